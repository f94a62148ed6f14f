#pragma once

// Where the pictures of image watermarks are kept: the "images" folder of the application
// folder in the shared container. Each picture is a file named after its watermark. A
// container path like those of VQContainer, so the model reaches it without the pipeline.

#include "base/VQExport.h"

#include <QString>
#include <QUrl>

class QUILLCORE_EXPORT VQImageCache
{
public:
    // The images folder as a file URL, created with its parents when missing; an empty URL
    // when it cannot be created.
    static QUrl imageCacheDestinationURL();
    // The images folder plus filename. Empty when the folder is unavailable or filename is
    // not a plain file name (empty, ".", "..", or containing a path separator).
    static QUrl imageCacheDestinationURLForFilename(const QString &filename);
};
