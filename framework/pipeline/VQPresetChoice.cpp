/*
 * Picks a preset from a given list by a trimmed name and builds the warnings to show about that
 * pick. The constructor does all the choosing once. The accessors and warning methods only read
 * the stored preset, index and fallback flag. When no choice was made (no presets, or only the
 * untouched first-run one), they yield null, -1 and no warnings.
 */
#include "pipeline/VQPresetChoice.h"

#include <algorithm>

VQPresetChoice::VQPresetChoice(const QList<VQPresetPtr> &presets, const QString &name) : m_requested(name.trimmed())
{
    // Either case leaves m_index at -1 and m_preset null, which is what usable() tests.
    if (presets.isEmpty() || onlyFirstRunPreset(presets))
        return;
    m_index = 0;
    if (!m_requested.isEmpty()) {
        const auto found = std::find_if(presets.cbegin(), presets.cend(),
                                        [&](const VQPresetPtr &p) { return p && p->name() == m_requested; });
        if (found == presets.cend())
            m_fellBack = true;
        else
            m_index = found - presets.cbegin();
    }
    m_preset = presets.at(m_index);
}

bool VQPresetChoice::presetIsEmpty() const
{
    return m_preset && m_preset->watermarks().isEmpty();
}

QString VQPresetChoice::emptyPresetWarning(const VQPresetPtr &preset)
{
    if (!preset || !preset->watermarks().isEmpty())
        return {};
    return QStringLiteral("the preset \"%1\" has no watermarks; the image is written without any").arg(preset->name());
}

QString VQPresetChoice::fallbackWarning() const
{
    if (!m_preset || !m_fellBack)
        return {};
    return QStringLiteral("no preset named \"%1\"; using \"%2\"").arg(m_requested, m_preset->name());
}

QStringList VQPresetChoice::warnings() const
{
    QStringList warnings;
    if (!m_preset)
        return warnings;
    if (m_fellBack)
        warnings << fallbackWarning();
    if (const QString empty = emptyPresetWarning(m_preset); !empty.isEmpty())
        warnings << empty;
    return warnings;
}

bool VQPresetChoice::onlyFirstRunPreset(const QList<VQPresetPtr> &presets)
{
    if (presets.size() != 1 || !presets.first())
        return false;
    const VQPresetPtr &only = presets.first();
    const VQPresetPtr template_ = VQPreset::defaultPresetTemplate();
    // The first-run preset is recognised by comparing it with a fresh template: no watermarks, the
    // same name and the same resize setting.
    return only->watermarks().isEmpty() && only->name() == template_->name()
           && only->shouldResize() == template_->shouldResize();
}
