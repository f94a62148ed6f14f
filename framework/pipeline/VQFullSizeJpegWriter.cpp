/*
 * Saves a single-frame JPEG at its own size, redrawing only where watermarks fall. encodedData
 * checks the source and turns a stored-turned photo upright through
 * VQJpegCoefficientWriter::turnedUpright. It then measures each mark's frame, widened for edges
 * and shadow, as a y-down rectangle of the upright photo. Those areas go with density and profile
 * to VQJpegCoefficientWriter::rewrite, whose draw callback renders the preset onto the pixels it
 * hands over. VQImageDestination::jpegWithMetadata then adds the metadata, and each refusal
 * answers empty with a reason in *fallback.
 */
#include "pipeline/VQFullSizeJpegWriter.h"

#include "graphics/VQGraphicsContext.h"
#include "imageio/VQImageDestination.h"
#include "imageio/VQImageSource.h"
#include "model/VQPreset.h"
#include "pipeline/VQWatermarkRendering.h"

#include <QColorSpace>

#include <cmath>

namespace {

// What a mark may draw beyond its frame: antialiased edges, and the drop shadow's blur.
constexpr double kEdgeReach = 4;
// With a shadow a mark's area grows by 20 pixels on each side (4 + 16), and any shadowed mark also
// sets the rewrite's margin to 16.
constexpr double kShadowReach = 16;

// The JFIF density the ordinary path states for a resolution (0: none stated).
int jfifDensity(double dpi, int imageDefault)
{
    if (!(dpi > 0))
        return imageDefault;
    // The negated test above also sends NaN to the default. The value goes through whole dots per
    // metre and back: 300 dpi gives 11811 and then 300, 72 gives 2835 and then 72. The cap at 1e6
    // keeps the int conversion in range.
    const int dotsPerMeter = int(std::lround(std::min(dpi, 1e6) / 0.0254));
    return int(std::lround(dotsPerMeter * 0.0254));
}

} // namespace

bool VQFullSizeJpegWriter::applies(const VQImageSource *source, const VQPreset *preset)
{
    // A null preset counts as not resizing.
    return source && source->typeIdentifier() == QLatin1String("public.jpeg") && source->frameCount() == 1
           && !(preset && preset->shouldResize());
}

QByteArray VQFullSizeJpegWriter::encodedData(const VQImageSource *source, VQPreset *preset,
                                             const VQImageProperties &properties, QString *fallback,
                                             QStringList *warnings, VQJpegCoefficientWriter::Statistics *statistics)
{
    const auto fail = [fallback](const QString &why) {
        if (fallback)
            *fallback = why;
        return QByteArray();
    };
    if (!applies(source, preset))
        return fail(QStringLiteral("not a JPEG at its own size"));
    const QSizeF stored = source->pixelSize();
    // The product is taken in double so a huge width times height cannot overflow.
    if (stored.width() * stored.height() > double(VQImageSource::maxPixelCount()))
        return fail(QStringLiteral("more pixels than allowed"));
    // A photo stored turned is turned upright by moving its blocks, where that is exact.
    QByteArray jpeg = source->data();
    const unsigned orientation = source->orientation();
    // Orientations 0 and 1 need no turn; anything above 8 is refused.
    if (orientation > 1) {
        if (orientation > 8)
            return fail(QStringLiteral("orientation"));
        jpeg = VQJpegCoefficientWriter::turnedUpright(jpeg, orientation, nullptr);
        if (jpeg.isEmpty())
            return fail(QStringLiteral("orientation"));
    }

    const QSizeF size = VQWatermarkedImageSize(source, preset);
    const int width = int(size.width()), height = int(size.height());
    if (width <= 0 || height <= 0)
        return fail(QStringLiteral("no readable size"));

    VQJpegCoefficientWriter::Options options;
    options.maxPixels = VQImageSource::maxPixelCount();
    if (preset) {
        preset->setEnableExportMode();
        preset->setWatermarkBounds(CGRectFromCGSize(size));
        bool pixellates = false;
        bool shadows = false;
        for (const auto &watermark : preset->watermarks()) {
            pixellates = pixellates || watermark->type() == VQWatermarkTypePixellate;
            shadows = shadows || watermark->shadow() != 0;
            const double reach = kEdgeReach + (watermark->shadow() != 0 ? kShadowReach : 0);
            // Frames are y up; the photo's pixels y down.
            const QRectF frame = watermark->frame();
            // With height 1000, a frame at y 100 of height 50 and reach 4 gives top 846 and height
            // 58.
            const QRectF down(frame.x() - reach, height - frame.y() - frame.height() - reach,
                              frame.width() + 2 * reach, frame.height() + 2 * reach);
            // One mark with an invalid or non-finite rectangle refuses the whole file.
            if (!down.isValid() || !std::isfinite(down.x()) || !std::isfinite(down.y()) || !std::isfinite(down.width())
                || !std::isfinite(down.height()))
                return fail(QStringLiteral("a mark without a measurable area"));
            options.areas << down.toAlignedRect().intersected(QRect(0, 0, width, height));
        }
        options.margin = shadows ? int(kShadowReach) : 0;
        if (pixellates) {
            // Pixellation shows the photo as decoded, as on the ordinary path.
            const QImage photo = source->createImage();
            if (photo.isNull())
                return fail(QStringLiteral("the photo could not be decoded for pixellation"));
            preset->setPixellateImageSource(photo);
        }
    }

    // Density and colour profile as the ordinary path's encoder states them.
    const double dpiX = properties.value(kVQImagePropertyDPIWidth).toDouble();
    const double dpiY = properties.value(kVQImagePropertyDPIHeight).toDouble();
    // Density is stated only when at least one resolution is positive; the other axis takes the
    // default density a fresh QImage reports.
    if (dpiX > 0 || dpiY > 0) {
        const QImage fresh(1, 1, QImage::Format_RGB32);
        options.dpiX = jfifDensity(dpiX, int(std::lround(fresh.dotsPerMeterX() * 0.0254)));
        options.dpiY = jfifDensity(dpiY, int(std::lround(fresh.dotsPerMeterY() * 0.0254)));
    }
    if (!properties.iccProfile().isEmpty()) {
        const QColorSpace space = QColorSpace::fromIccProfile(properties.iccProfile());
        if (space.isValid())
            options.iccProfile = space.iccProfile();
    }

    // Receives a piece of the photo with its top-left in y-down pixels; without a preset the piece
    // stays as it was.
    const auto draw = [&](QImage &pixels, const QPoint &origin) {
        if (!preset)
            return;
        auto canvas = VQGraphicsContext::createBitmapContextWithImage(std::move(pixels), QImage::Format_ARGB32_Premultiplied);
        if (!canvas)
            return;
        // The photo's y-up space, shifted so that the part lands on this canvas.
        canvas->translateCTM(-origin.x(), origin.y() + canvas->height() - height);
        preset->renderInContext(*canvas);
        pixels = canvas->takeImage();
    };
    QString reason;
    const QByteArray coded = VQJpegCoefficientWriter::rewrite(jpeg, options, draw, &reason, statistics);
    if (coded.isEmpty())
        return fail(reason);
    const QByteArray result = VQImageDestination::jpegWithMetadata(coded, properties, QSize(width, height),
                                                                   options.iccProfile, &reason, warnings);
    if (result.isEmpty())
        return fail(reason);
    return result;
}
