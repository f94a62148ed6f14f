#pragma once

// One preset as a JSON document, to share, review and keep under version control: every
// archived field of the preset and its watermarks under the archive's own key names, and
// the pictures of image watermarks as base64 PNG. The layout is described in
// docs/presets-json.md.
//
// The document is made from the preset's keyed archive and turned back into one, so it
// holds exactly what presets.bin holds.

#include "base/VQExport.h"
#include "model/VQPreset.h"

#include <QByteArray>
#include <QString>

class QUILLCORE_EXPORT VQPresetJSON
{
public:
    // The document of a preset; pictures are read from the images folder.
    static QByteArray exportPreset(const VQPresetPtr &preset);

    // The preset of a document, or null with error set ("line 3: ..." for syntax, the
    // place in the document for content). Every image watermark gets a fresh uuid and its
    // picture is written into the images folder under it, so an imported preset never
    // shares a picture file with another. Nothing is written when the document is refused.
    static VQPresetPtr importPreset(const QByteArray &json, QString *error);

    static constexpr char kFormatName[] = "quillon-preset";
    static constexpr int kFormatVersion = 1;
};
