#pragma once

// A colour gradient: colours at locations between 0 and 1.

#include "base/VQExport.h"

#include <QColor>
#include <QVector>

class QUILLCORE_EXPORT VQGradient
{
public:
    VQGradient(const QVector<QColor> &colors, const QVector<double> &locations);
    // Evenly spaced stops when no locations are given.
    explicit VQGradient(const QVector<QColor> &colors);

    const QVector<QColor> &colors() const { return m_colors; }
    const QVector<double> &locations() const { return m_locations; }

private:
    QVector<QColor> m_colors;
    QVector<double> m_locations;
};
