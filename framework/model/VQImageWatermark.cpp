#include "model/VQImageWatermark.h"

#include "files/VQAtomicFile.h"
#include "graphics/VQGraphicsContext.h"
#include "model/VQGraphicsUtilities.h"
#include "files/VQImageCache.h"
#include "graphics/VQVectorPicture.h"
#include "archive/VQKeyedArchiver.h"
#include "archive/VQKeyedUnarchiver.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QMutex>

#include <cmath>

namespace {

[[maybe_unused]] const bool registered = [] {
    VQKeyedUnarchiver::registerClass(QStringLiteral("VQImageWatermark"), [](VQKeyedUnarchiver &coder) {
        auto watermark = std::make_shared<VQImageWatermark>();
        watermark->initWithCoder(coder);
        return std::static_pointer_cast<VQCoding>(watermark);
    });
    return true;
}();

// The blur of the drop shadow (see VQWatermark::applyShadow), which widens each tile.
constexpr double kShadowBlur = 7.0;

// Pictures larger than this many pixels are refused on reading: a hostile or corrupt file
// must not exhaust memory when it is decoded.
constexpr qint64 kMaximumPicturePixels = qint64(16384) * 16384;

QImage readPicture(const QString &path)
{
    if (path.isEmpty() || !QFile::exists(path))
        return QImage();
    QImageReader reader(path);
    reader.setAutoTransform(false);
    const QSize size = reader.size();
    if (size.isValid() && qint64(size.width()) * size.height() > kMaximumPicturePixels) {
        qWarning("VQImageWatermark: the picture %s is too large to load", qPrintable(path));
        return QImage();
    }
    QImage picture = reader.read();
    if (picture.isNull())
        qWarning("VQImageWatermark: cannot read the picture %s: %s", qPrintable(path),
                 qPrintable(reader.errorString()));
    return picture;
}

} // namespace

// The decoded picture, shared between a watermark and its rendering copies.
struct VQImageWatermark::PictureCache
{
    QMutex lock;
    bool loaded = false; // guarded by lock
    QImage picture;      // guarded by lock
    bool vectorLoaded = false;   // guarded by lock
    VQVectorPicture vector;      // guarded by lock; null for a raster picture
    QImage raster;               // guarded by lock: the vector drawn at the last size asked
};

namespace {

VQVectorPicture readVector(const QString &path)
{
    if (path.isEmpty() || !QFile::exists(path))
        return VQVectorPicture();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > VQVectorPicture::kMaximumBytes)
        return VQVectorPicture();
    QString error;
    const VQVectorPicture picture = VQVectorPicture::fromData(file.readAll(), &error);
    if (picture.isNull())
        qWarning("VQImageWatermark: the vector picture %s is refused: %s", qPrintable(path), qPrintable(error));
    return picture;
}

} // namespace

VQImageWatermark::VQImageWatermark()
    : m_cache(std::make_shared<PictureCache>())
{
}

VQImageWatermark::~VQImageWatermark() = default;

std::shared_ptr<VQImageWatermark> VQImageWatermark::imageWatermark()
{
    auto watermark = std::make_shared<VQImageWatermark>();
    watermark->initWatermarkWithOptions({{QLatin1String(kVQWatermarkTypeKey), unsigned(VQWatermarkTypeImage)},
                                         {QLatin1String(kVQWatermarkTitleKey), QStringLiteral("Image")},
                                         {QLatin1String(kVQWatermarkSizeKey), QSizeF(300, 300)},
                                         {QLatin1String(kVQWatermarkProportionalKey), true}});
    watermark->setVisible(true);
    return watermark;
}

QString VQImageWatermark::filename() const
{
    return uuidString() + QStringLiteral(".png");
}

QString VQImageWatermark::vectorFilename() const
{
    return uuidString() + QStringLiteral(".svg");
}

QUrl VQImageWatermark::imageURL() const
{
    return VQImageCache::imageCacheDestinationURLForFilename(filename());
}

void VQImageWatermark::forgetPicture()
{
    // A fresh cache: rendering copies that share the old one keep what they decoded.
    m_cache = std::make_shared<PictureCache>();
}

bool VQImageWatermark::setImage(const QImage &picture)
{
    if (picture.isNull() || picture.width() <= 0 || picture.height() <= 0)
        return false;

    bool stored = false;
    if (m_renderingOnly) {
        // A rendering copy writes nothing: the picture lives in memory only.
        forgetPicture();
        QMutexLocker lock(&m_cache->lock);
        m_cache->picture = picture;
        m_cache->loaded = true;
        m_cache->vectorLoaded = true; // a raster picture: no vectors, whatever the folder holds
        stored = true;
    } else {
        QByteArray data;
        QBuffer buffer(&data);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "png");
        if (!writer.write(picture)) {
            qWarning("VQImageWatermark: cannot encode the picture: %s", qPrintable(writer.errorString()));
        } else {
            const QString path = imageURL().toLocalFile();
            QString error;
            if (path.isEmpty())
                qWarning("VQImageWatermark: no folder for the picture of %s", qPrintable(uuidString()));
            else if (!VQAtomicFile::write(path, data, VQAtomicFile::Replace, &error))
                qWarning("VQImageWatermark: cannot write %s: %s", qPrintable(path), qPrintable(error));
            else
                stored = true;
        }
        if (stored) {
            // A raster picture replaces a vector one.
            const QString vector = VQImageCache::imageCacheDestinationURLForFilename(vectorFilename()).toLocalFile();
            if (!vector.isEmpty() && QFile::exists(vector))
                QFile::remove(vector);
        }
        forgetPicture();
    }

    const QSizeF pixels(picture.width(), picture.height());
    setHasMaxSize(true);
    setMaxSize(pixels);
    const QRectF b = bounds();
    const QSizeF room = b.width() > 0 && b.height() > 0 ? b.size() : QSizeF(1024, 768);
    setSize(CGSizeLargerThanSize(room, pixels) ? VQMakeSizeWithAspectRatioInsideSize(pixels, room) : pixels);
    if (!std::isfinite(origin().x()) || !std::isfinite(origin().y()))
        setOrigin(QPointF(0, 0));
    calculateRelativePosition();
    return stored;
}

bool VQImageWatermark::writeVector(const QByteArray &svg)
{
    if (m_renderingOnly)
        return true;
    const QString path = VQImageCache::imageCacheDestinationURLForFilename(vectorFilename()).toLocalFile();
    QString error;
    if (path.isEmpty() || !VQAtomicFile::write(path, svg, VQAtomicFile::Replace, &error)) {
        qWarning("VQImageWatermark: cannot write %s: %s", qPrintable(path), qPrintable(error));
        return false;
    }
    return true;
}

bool VQImageWatermark::setVectorPicture(const QByteArray &svg, QString *error)
{
    const VQVectorPicture vector = VQVectorPicture::fromData(svg, error);
    if (vector.isNull())
        return false;
    const QImage rendition = vector.rasterizeWithLongerSide(kVectorRenditionSide);
    if (rendition.isNull()) {
        if (error)
            *error = QStringLiteral("it cannot be drawn");
        return false;
    }
    // The PNG first (it removes any older SVG), then the SVG beside it.
    bool stored = setImage(rendition);
    stored = writeVector(vector.data()) && stored;
    // Drawn from its vectors, the logo is sharp at any size: no cap.
    setHasMaxSize(false);
    // The size setImage chose fits the rendition into the bounds; keep the drawing's
    // proportions, which the rendition's whole pixels may round.
    {
        QMutexLocker lock(&m_cache->lock);
        m_cache->vector = vector;
        m_cache->vectorLoaded = true;
    }
    if (!stored && error)
        *error = QStringLiteral("it could not be stored in the images folder");
    return stored;
}

QByteArray VQImageWatermark::vectorPicture() const
{
    const std::shared_ptr<PictureCache> cache = m_cache;
    QMutexLocker lock(&cache->lock);
    if (!cache->vectorLoaded) {
        cache->vector = readVector(VQImageCache::imageCacheDestinationURLForFilename(vectorFilename()).toLocalFile());
        cache->vectorLoaded = true;
    }
    return cache->vector.data();
}

QImage VQImageWatermark::image() const
{
    if (m_renderingOnly)
        return internalImage();
    return readPicture(imageURL().toLocalFile());
}

QImage VQImageWatermark::internalImage() const
{
    const std::shared_ptr<PictureCache> cache = m_cache;
    QMutexLocker lock(&cache->lock);
    if (!cache->loaded) {
        cache->picture = readPicture(imageURL().toLocalFile());
        // A missing file is looked for again next time; a file that exists but cannot be
        // decoded is not retried on every drawing.
        cache->loaded = !cache->picture.isNull() || QFile::exists(imageURL().toLocalFile());
    }
    return cache->picture;
}

void VQImageWatermark::removeImage()
{
    if (!m_renderingOnly) {
        for (const QString &name : {filename(), vectorFilename()}) {
            const QString path = VQImageCache::imageCacheDestinationURLForFilename(name).toLocalFile();
            if (!path.isEmpty() && QFile::exists(path))
                QFile::remove(path);
        }
    }
    forgetPicture();
}

void VQImageWatermark::initWithCoder(VQKeyedUnarchiver &coder)
{
    VQWatermark::initWithCoder(coder);
    m_tiling.initWithCoder(coder);
}

void VQImageWatermark::encodeWithCoder(VQKeyedArchiver &coder) const
{
    VQWatermark::encodeWithCoder(coder);
    m_tiling.encodeWithCoder(coder);
}

QString VQImageWatermark::archiveClassName() const
{
    return QStringLiteral("VQImageWatermark");
}

QStringList VQImageWatermark::archiveClassHierarchy() const
{
    return {QStringLiteral("VQImageWatermark"), QStringLiteral("VQWatermark"), QStringLiteral("NSObject")};
}

std::shared_ptr<VQWatermark> VQImageWatermark::copy() const
{
    auto watermark = std::make_shared<VQImageWatermark>();
    copyBaseInto(*watermark);
    watermark->m_tiling = m_tiling;
    const QSizeF relativeSize = this->relativeSize();
    const QPointF relativePosition = this->relativePosition();
    const unsigned quadrant = relativeQuadrant();
    // Read the picture while the copy still has the source's uuid (so its file).
    const QByteArray vector = vectorPicture();
    const QImage picture = vector.isEmpty() ? image() : QImage();
    watermark->setUuid(QUuid::createUuid());
    if (!vector.isEmpty())
        watermark->setVectorPicture(vector);
    else if (!picture.isNull())
        watermark->setImage(picture);
    watermark->setRelativeSize(relativeSize);
    watermark->setRelativePosition(relativePosition);
    watermark->setRelativeQuadrant(quadrant);
    return watermark;
}

std::shared_ptr<VQWatermark> VQImageWatermark::renderingCopy() const
{
    auto watermark = std::make_shared<VQImageWatermark>();
    copyBaseInto(*watermark);
    watermark->m_tiling = m_tiling;
    watermark->m_cache = m_cache;
    watermark->m_renderingOnly = true;
    return watermark;
}

QImage VQImageWatermark::pictureForDrawing(const VQGraphicsContext &context, const QRectF &rect) const
{
    if (vectorPicture().isEmpty())
        return internalImage();
    // The vectors drawn at the pixel size the rectangle covers in the context (its scale
    // and the device's), so edges are as sharp at 6,000 pixels as at 100. Every tile and
    // every photo of the same size reuse one raster.
    const QTransform ctm = context.getCTM();
    const double sx = std::hypot(ctm.m11(), ctm.m12()), sy = std::hypot(ctm.m21(), ctm.m22());
    const double w = std::ceil(rect.width() * sx - 1e-6), h = std::ceil(rect.height() * sy - 1e-6);
    if (!(w >= 1 && h >= 1) || w * h > double(VQVectorPicture::kMaximumRasterPixels))
        return internalImage();
    const QSize pixels{int(w), int(h)};
    const std::shared_ptr<PictureCache> cache = m_cache;
    QMutexLocker lock(&cache->lock);
    if (cache->raster.size() != pixels)
        cache->raster = cache->vector.rasterize(pixels);
    return cache->raster.isNull() ? QImage() : cache->raster;
}

void VQImageWatermark::renderInContext(VQGraphicsContext &context)
{
    if (!isVisible() || VQSizeEqualToSize(bounds().size(), QSizeF(0, 0)))
        return;
    const QRectF rect = drawRect();
    const QImage picture = pictureForDrawing(context, rect);
    if (picture.isNull())
        return;
    const QList<QTransform> tiles = m_tiling.isEnabled() ? m_tiling.tileTransforms(rect, bounds(), 2 * kShadowBlur)
                                                          : QList<QTransform>{QTransform()};
    for (const QTransform &tile : tiles) {
        CGContextSaveStateWithCompletion(context, [&] {
            context.concatCTM(tile);
            applyShadow(context);
            context.setAlpha(alpha());
            context.concatCTM(rotationTransform());
            context.drawImage(rect, picture);
        });
    }
    VQWatermark::renderInContext(context);
    if (isEditable())
        drawHandlesInContext(context);
}
