/*
 * Builds a gradient's stops, keeping the given locations only when there is one per colour, and
 * otherwise spacing them evenly from 0 to 1.
 */
#include "graphics/VQGradient.h"

VQGradient::VQGradient(const QVector<QColor> &colors, const QVector<double> &locations)
    : m_colors(colors)
{
    if (locations.size() == colors.size()) {
        m_locations = locations;
        return;
    }
    // Without one location per colour, spread them evenly.
    const int n = int(colors.size());
    m_locations.reserve(n);
    // For example, three colours give 0, 0.5 and 1, while a single colour sits at 0.
    for (int i = 0; i < n; ++i)
        m_locations.append(n > 1 ? double(i) / double(n - 1) : 0.0);
}

VQGradient::VQGradient(const QVector<QColor> &colors)
    : VQGradient(colors, QVector<double>())
{
}
