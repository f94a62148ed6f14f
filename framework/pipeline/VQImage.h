#pragma once

// One picture of the image strip: a file, with what the strip shows of it.

#include "base/VQExport.h"
#include "imageio/VQImageSource.h"

#include <QString>

#include <memory>

class QUILLCORE_EXPORT VQImage
{
public:
    // Null for an empty path.
    static std::shared_ptr<VQImage> imageWithURL(const QString &path);
    explicit VQImage(const QString &path);

    QString url() const { return m_path; }
    // A new image source on the file, or null when it cannot be read.
    std::shared_ptr<VQImageSource> copyCGImageSource() const;
    QString imageRepresentation() const { return m_path; }
    // The strip identifies and titles pictures by their file URL.
    QString imageUID() const;
    QString imageTitle() const;
    // The file's size for people ("2.4 MB"); empty when the file is gone.
    QString imageSubtitle() const;

private:
    QString m_path;
};
