#pragma once

// Faces through fontconfig: which installed face a PostScript name stands for, and the
// PostScript name of a face. The answers for names are kept, since text is measured many
// times over while a size is fitted. Any thread.

#include "base/VQExport.h"

#include <QFont>
#include <QString>

class QUILLCORE_EXPORT VQFontResolver
{
public:
    // The family and style of the installed face with exactly this PostScript name.
    static bool installedFace(const QString &postScriptName, QString *family, QString *style);
    // The PostScript name fontconfig gives the face a font is drawn with; a family that is
    // only a substitute's alias keeps its own name, as other systems know it.
    static QString postScriptNameOf(const QFont &font);
};
