#pragma once

// The image resources of a Photoshop APP13 segment ("Photoshop 3.0" and a list of "8BIM"
// blocks: IPTC, its digest, copyright flag, URL, thumbnails…). Every block is kept as it
// stands, except the thumbnails, which show the photo without its watermarks.

#include "base/VQExport.h"

#include <QByteArray>

class QUILLCORE_EXPORT VQPhotoshopResources
{
public:
    // The payload of an APP13 segment without its thumbnail resources (0x0409, 0x040C).
    // False when the resources cannot be walked; *removed counts the blocks taken out.
    static bool removeThumbnails(QByteArray &payload, int *removed = nullptr);

    static bool isPhotoshopPayload(const QByteArray &payload);
};
