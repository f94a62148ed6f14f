#pragma once

// The preset a run started from outside the window takes (quillon watermark, quillon-ext,
// the scripting interface), and what the person must be told about that choice.
//
// A name (white space at either end ignored) picks the first preset with that name; an
// empty name, or one no preset has, takes the first preset. A store whose only preset is
// the empty "Default" preset written on a first run holds nothing to watermark with, and
// counts as holding no preset. Falling back from an unknown name, and a preset that has no
// watermarks, are warnings.
//
// Threads: any (it reads a list it is given).

#include "base/VQExport.h"
#include "model/VQPreset.h"

#include <QList>
#include <QString>
#include <QStringList>

class QUILLCORE_EXPORT VQPresetChoice
{
public:
    VQPresetChoice(const QList<VQPresetPtr> &presets, const QString &name);

    // Whether there is a preset to use; false for an empty store or one holding only the
    // first-run preset.
    bool usable() const { return m_index >= 0; }
    // The chosen preset and its index in the list; null and -1 when not usable.
    VQPresetPtr preset() const { return m_preset; }
    qsizetype index() const { return m_index; }
    // The name asked for (trimmed), and whether no preset had it.
    QString requestedName() const { return m_requested; }
    bool fellBack() const { return m_fellBack; }
    // Whether the chosen preset draws nothing on the image.
    bool presetIsEmpty() const;

    // Sentences without a final full stop, one per thing to tell: the fallback, an empty preset.
    QStringList warnings() const;
    // The warning about the fallback alone (empty when there was none).
    QString fallbackWarning() const;
    // The warning about a preset without watermarks (empty when it has some).
    static QString emptyPresetWarning(const VQPresetPtr &preset);

    // Whether the list is just the preset a first run writes, untouched since.
    static bool onlyFirstRunPreset(const QList<VQPresetPtr> &presets);

private:
    VQPresetPtr m_preset;
    qsizetype m_index = -1;
    QString m_requested;
    bool m_fellBack = false;
};
