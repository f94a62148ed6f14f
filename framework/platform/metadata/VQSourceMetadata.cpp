#include "metadata/VQSourceMetadata.h"

#include <algorithm>
#include <cmath>
#include <mutex>

namespace {

// The XMP toolkit inside exiv2 must be initialised once before any thread uses it, and its
// global registry needs a lock when several threads parse or write XMP at once.
std::recursive_mutex xmpToolkitMutex;

void xmpToolkitLock(void *, bool lock)
{
    if (lock)
        xmpToolkitMutex.lock();
    else
        xmpToolkitMutex.unlock();
}

// Resolutions beyond any scanner's are damage.
constexpr double kMaxResolution = 1'000'000;

} // namespace

void VQMetadataDetail::ensureExiv2()
{
    static std::once_flag once;
    std::call_once(once, [] {
        Exiv2::XmpParser::initialize(xmpToolkitLock, nullptr);
        // Camera files are full of harmless oddities exiv2 would complain about on every read;
        // what matters to the user is reported by the writer itself ("written without …").
        Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
    });
}

bool VQMetadataDetail::isLocationKey(const std::string &key)
{
    // The property's own name: after the last path step and namespace prefix, without an index.
    std::string name = key.substr(key.find_last_of('/') == std::string::npos ? 0 : key.find_last_of('/') + 1);
    if (const auto colon = name.find_last_of(':'); colon != std::string::npos)
        name = name.substr(colon + 1);
    if (const auto dot = name.find_last_of('.'); dot != std::string::npos)
        name = name.substr(dot + 1);
    if (const auto bracket = name.find('['); bracket != std::string::npos)
        name = name.substr(0, bracket);
    std::string lower(name.size(), ' ');
    std::transform(name.begin(), name.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return lower.rfind("gps", 0) == 0 || lower.find("latitude") != std::string::npos
        || lower.find("longitude") != std::string::npos;
}

double VQMetadataDetail::rationalValue(const Exiv2::Exifdatum &datum)
{
    try {
        if (datum.count() < 1)
            return 0;
        const float value = datum.toFloat(0);
        return std::isfinite(value) ? double(value) : 0.0;
    } catch (...) {
        return 0;
    }
}

Exiv2::URationalValue VQMetadataDetail::rationalFor(double dpi)
{
    dpi = std::clamp(dpi, 0.0, kMaxResolution);
    const double whole = std::round(dpi);
    if (std::abs(dpi - whole) < 1e-6)
        return Exiv2::URationalValue(Exiv2::URational(uint32_t(whole), 1));
    return Exiv2::URationalValue(Exiv2::URational(uint32_t(std::round(dpi * 1000)), 1000));
}

// Tags of the first directory that describe how a TIFF file stores its pixels (size, strips,
// compression). They come along when the source is a TIFF and would be false in any output,
// whose encoder states its own.
bool VQMetadataDetail::isImageStructureTag(const Exiv2::Exifdatum &datum)
{
    if (datum.groupName() != "Image")
        return false;
    switch (datum.tag()) {
    case 0x00FE: case 0x00FF: case 0x0100: case 0x0101: case 0x0102: case 0x0103: case 0x0106:
    case 0x0107: case 0x0108: case 0x0109: case 0x010A: case 0x0111: case 0x0115: case 0x0116:
    case 0x0117: case 0x0118: case 0x0119: case 0x011C: case 0x0122: case 0x0123: case 0x0124:
    case 0x0125: case 0x013D: case 0x0140: case 0x0142: case 0x0143: case 0x0144: case 0x0145:
    case 0x014A: case 0x0152: case 0x0153: case 0x0154: case 0x0155: case 0x015B: case 0x0200:
    case 0x0201: case 0x0202: case 0x0211: case 0x0212: case 0x0214:
        return true;
    default:
        return false;
    }
}

bool VQMetadataDetail::prepareExif(const VQSourceMetadata &d, const VQSourceMetadata::Output &output,
                                   Exiv2::ExifData &exif, QString *error)
{
    // Everything the properties hold, except pictures of the photo (the thumbnail, images of
    // sub-directories, maker-note previews), blocks the writer keeps elsewhere, and the
    // orientation, which follows the top-level key alone.
    exif.clear();
    for (const auto &datum : d.exif) {
        const std::string key = datum.key();
        const std::string group = datum.groupName();
        const std::string name = datum.tagName();
        const bool picture = group == "Thumbnail" || group.rfind("SubImage", 0) == 0 || group.rfind("SubThumb", 0) == 0
            || group.find("Preview") != std::string::npos || name.find("Preview") != std::string::npos
            || name.find("Thumbnail") != std::string::npos || name.find("JpgFromRaw") != std::string::npos;
        if (picture || key == "Exif.Image.Orientation" || key == "Exif.Image.InterColorProfile"
            || key == "Exif.Image.XMLPacket" || key == "Exif.Image.IPTCNAA" || key == "Exif.Image.ImageResources"
            || isImageStructureTag(datum))
            continue;
        exif.add(datum);
    }
    const QSize outputSize = output.size;
    const int orientation = output.orientation;
    // Present in the source as read: callers remove resolution and orientation from the
    // parsed tags before the rules put them back.
    const auto present = [&d](const char *key) {
        const Exiv2::ExifKey k(key);
        return d.exifTagsRead.count({k.groupName(), k.tag()}) > 0;
    };
    try {
        if (orientation >= 1 && orientation <= 8) // asked for by the caller
            exif["Exif.Image.Orientation"] = uint16_t(orientation);
        // Updated where they were, never added.
        if (present("Exif.Photo.PixelXDimension"))
            exif["Exif.Photo.PixelXDimension"] = uint32_t(outputSize.width());
        if (present("Exif.Photo.PixelYDimension"))
            exif["Exif.Photo.PixelYDimension"] = uint32_t(outputSize.height());
        const double dpiX = output.dpiX;
        const double dpiY = output.dpiY;
        const bool tiff = d.sourceType == QLatin1String("public.tiff");
        if (dpiX > 0 && (tiff || present("Exif.Image.XResolution")))
            exif["Exif.Image.XResolution"] = rationalFor(dpiX);
        if (dpiY > 0 && (tiff || present("Exif.Image.YResolution")))
            exif["Exif.Image.YResolution"] = rationalFor(dpiY);
        if ((dpiX > 0 || dpiY > 0) && (tiff || present("Exif.Image.ResolutionUnit")))
            exif["Exif.Image.ResolutionUnit"] = uint16_t(2);
        // The focal-plane resolutions count pixels of the sensor's picture: they scale with it.
        if (d.storedSize.isValid() && !d.storedSize.isEmpty() && !outputSize.isEmpty()) {
            const double scale = double(std::max(outputSize.width(), outputSize.height()))
                / double(std::max(d.storedSize.width(), d.storedSize.height()));
            for (const char *key : {"Exif.Photo.FocalPlaneXResolution", "Exif.Photo.FocalPlaneYResolution"}) {
                auto it = exif.findKey(Exiv2::ExifKey(key));
                if (it != exif.end() && it->count() == 1 && std::abs(scale - 1) > 1e-9)
                    it->setValue(rationalFor(rationalValue(*it) * scale).toString(0));
            }
        }
    } catch (const std::exception &e) {
        if (error)
            *error = QStringLiteral("could not prepare the metadata: %1").arg(QString::fromLocal8Bit(e.what()));
        return false;
    }
    return true;
}
