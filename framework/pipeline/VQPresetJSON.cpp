/*
 * Converts a preset between its keyed binary archive and a readable JSON document. Export archives
 * the preset and walks the archive's object table from its root with Exporter, turning references
 * into nested JSON, colours into rgba components and data into base64. It then adds the PNG and
 * SVG files of the preset's watermarks. Import checks the header, rebuilds an object table with
 * Importer and unarchives it into a preset. It checks every picture before writing any of them
 * under new uuids. Importer keeps only its first error, which callers read after archive()
 * returns.
 */
#include "pipeline/VQPresetJSON.h"

#include "graphics/VQVectorPicture.h"
#include "archive/VQArchivedColor.h"
#include "files/VQAtomicFile.h"
#include "archive/VQBinaryPlist.h"
#include "files/VQContainer.h"
#include "archive/VQKeyedArchiver.h"
#include "archive/VQKeyedUnarchiver.h"
#include "pipeline/VQPresetManager.h"

#include <QColor>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QUuid>

#include <plist/plist.h>

#include <cmath>
#include <memory>

namespace {

using PlistPtr = std::unique_ptr<std::remove_pointer_t<plist_t>, decltype(&plist_free)>;

// libplist hands back a malloc'd copy, which is freed here; when no text comes back (text stays
// null), the result is an empty string.
QString plistString(plist_t node)
{
    char *text = nullptr;
    plist_get_string_val(node, &text);
    const QString value = QString::fromUtf8(text ? text : "");
    free(text);
    return value;
}

// The length is used only when bytes were returned, so a node that yields no data gives an empty
// array.
QByteArray plistData(plist_t node)
{
    char *bytes = nullptr;
    uint64_t length = 0;
    plist_get_data_val(node, &bytes, &length);
    const QByteArray value(bytes ? bytes : "", bytes ? qsizetype(length) : 0);
    free(bytes);
    return value;
}

// MARK: Archive to JSON

class Exporter
{
public:
    // m_objects is the archive's $objects array, borrowed from the parsed root, so that root must
    // outlive the Exporter.
    explicit Exporter(plist_t objects) : m_objects(objects) {}

    QJsonValue value(plist_t node, int depth)
    {
        // Depth rises only when a UID reference is followed. Past 64 hops the value becomes null,
        // which ends any reference cycle between objects.
        if (!node || depth > 64)
            return QJsonValue();
        switch (plist_get_node_type(node)) {
        case PLIST_UID: {
            uint64_t uid = 0;
            plist_get_uid_val(node, &uid);
            return object(uid, depth + 1);
        }
        case PLIST_STRING: return plistString(node);
        case PLIST_BOOLEAN: {
            uint8_t flag = 0;
            plist_get_bool_val(node, &flag);
            return bool(flag);
        }
        case PLIST_UINT: {
            uint64_t number = 0;
            plist_get_uint_val(node, &number);
            // JSON holds only doubles, so the integer is read as signed 64-bit and then converted.
            // This lets Importer's negative whole numbers, stored in two's complement, come back
            // negative.
            return double(qint64(number));
        }
        case PLIST_REAL: {
            double number = 0;
            plist_get_real_val(node, &number);
            // NaN and infinities have no JSON form, so they are written as 0.
            return std::isfinite(number) ? QJsonValue(number) : QJsonValue(0);
        }
        // Data becomes a one-key object {"data": base64}, the same shape Importer::inlineValue
        // turns back into a data node.
        case PLIST_DATA: return QJsonObject{{QStringLiteral("data"), QString::fromLatin1(plistData(node).toBase64())}};
        // Any other node type, such as an inline array or dictionary, exports as null.
        default: return QJsonValue();
        }
    }

private:
    QJsonValue object(uint64_t uid, int depth)
    {
        // uid is an index into $objects; an index past the end gives null.
        plist_t node = plist_array_get_item(m_objects, uint32_t(uid));
        if (!node)
            return QJsonValue();
        if (plist_get_node_type(node) != PLIST_DICT)
            return plistString(node) == QLatin1String("$null") && uid == 0 ? QJsonValue() : value(node, depth);
        const QString className = classNameOf(node);
        // Both array classes export as a plain JSON array, so the mutable distinction is lost;
        // Importer writes every array back as NSArray.
        if (className == QLatin1String("NSArray") || className == QLatin1String("NSMutableArray")) {
            QJsonArray array;
            plist_t items = plist_dict_get_item(node, "NS.objects");
            for (uint32_t i = 0; items && i < plist_array_get_size(items); ++i)
                array.append(value(plist_array_get_item(items, i), depth));
            return array;
        }
        if (className == QLatin1String("NSUUID")) {
            const QByteArray bytes = plistData(plist_dict_get_item(node, "NS.uuidbytes"));
            // Anything but exactly 16 bytes becomes the null uuid; the text is uppercase and has
            // no braces.
            const QUuid uuid = bytes.size() == 16 ? QUuid::fromRfc4122(bytes) : QUuid();
            return QJsonObject{{QStringLiteral("uuid"), uuid.toString(QUuid::WithoutBraces).toUpper()}};
        }
        if (className == QLatin1String("NSColor")) {
            // Colours read better as their components than as archived bytes; a colour in
            // another form than the one written for its components keeps that form.
            const QByteArray graph = VQKeyedArchiver::archivedDataWithObjectGraph(m_objects, uid);
            const auto colour = VQKeyedUnarchiver::unarchivedObject(graph, {QStringLiteral("NSColor")}).value<VQArchivedColor>();
            if (colour.isValid()) {
                const QColor c = colour.color();
                // Each component is rounded to six decimals; for example, 0.50196078 becomes
                // 0.501961.
                QJsonObject result{{QStringLiteral("rgba"), QJsonArray{roundComponent(c.redF()), roundComponent(c.greenF()),
                                                                        roundComponent(c.blueF()), roundComponent(c.alphaF())}}};
                // The archived bytes go into the JSON only when they differ from what archiving
                // the same QColor afresh gives, so an ordinary colour exports as rgba alone. On
                // import, a colour given as rgba alone is archived afresh.
                if (graph != freshColourGraph(c))
                    result.insert(QStringLiteral("archived"), QString::fromLatin1(graph.toBase64()));
                return result;
            }
        }
        // Generic objects, and colours that could not be read, land here. The class name goes
        // under "class", and the $class reference is dropped because "class" replaces it.
        QJsonObject result{{QStringLiteral("class"), className}};
        plist_dict_iter it = nullptr;
        plist_dict_new_iter(node, &it);
        for (;;) {
            char *key = nullptr;
            plist_t item = nullptr;
            plist_dict_next_item(node, it, &key, &item);
            if (!key)
                break;
            const QString name = QString::fromUtf8(key);
            free(key);
            if (name != QLatin1String("$class"))
                result.insert(name.startsWith(QLatin1String("$$")) ? name.mid(1) : name, value(item, depth));
        }
        free(it);
        return result;
    }

    // A colour's components, to the precision a colour holds.
    static double roundComponent(double v) { return std::round(v * 1e6) / 1e6; }

    // The object graph a colour chosen here is written as, laid out as an extracted one.
    static QByteArray freshColourGraph(const QColor &colour)
    {
        // The colour is archived the way a freshly chosen colour is saved, and then its root graph
        // is cut out with the same call used on exported colours, so the two byte arrays are
        // comparable.
        const QByteArray archive = VQKeyedArchiver::archivedDataWithRootObject(QVariant(colour));
        plist_t root = static_cast<plist_t>(VQBinaryPlist::parse(archive));
        PlistPtr owner(root, &plist_free);
        // An archive that cannot be parsed gives empty bytes here, so the exported colour keeps
        // its archived form.
        if (!root)
            return {};
        uint64_t uid = 0;
        plist_get_uid_val(plist_dict_get_item(plist_dict_get_item(root, "$top"), "root"), &uid);
        return VQKeyedArchiver::archivedDataWithObjectGraph(plist_dict_get_item(root, "$objects"), uid);
    }

    QString classNameOf(plist_t dict)
    {
        // $class must be a UID into the table; otherwise the class name is empty.
        plist_t reference = plist_dict_get_item(dict, "$class");
        uint64_t uid = 0;
        if (!reference || plist_get_node_type(reference) != PLIST_UID)
            return QString();
        plist_get_uid_val(reference, &uid);
        plist_t classDict = plist_array_get_item(m_objects, uint32_t(uid));
        plist_t name = classDict ? plist_dict_get_item(classDict, "$classname") : nullptr;
        return name ? plistString(name) : QString();
    }

    plist_t m_objects;
};

// MARK: JSON to archive

class Importer
{
public:
    // Slot 0 of the new table is "$null", so uid 0 means nil, as in the archives Exporter reads.
    Importer() : m_objects(plist_new_array()) { plist_array_append_item(m_objects, plist_new_string("$null")); }
    // The table is owned here and freed on destruction; archive() passes on a copy of it.
    ~Importer() { plist_free(m_objects); }

    QString error;

    // Answers the archive bytes with the given object as root, or empty with error set.
    QByteArray archive(const QJsonValue &root)
    {
        // The root's place is "preset", the prefix of every error path. For example, an array held
        // under key k reports errors as "preset.k[2].name: reason".
        const uint64_t uid = reference(root, QStringLiteral("preset"), 0);
        // Any failure in the tree discards the whole archive, even one that returned a placeholder
        // node.
        if (!error.isEmpty())
            return QByteArray();
        return VQKeyedArchiver::archivedDataWithObjects(VQKeyedArchiver::copyNode(m_objects), uid);
    }

private:
    // A value that sits inline in an object's dictionary.
    plist_t inlineValue(const QJsonValue &value, const QString &place, int depth)
    {
        switch (value.type()) {
        case QJsonValue::Bool: return plist_new_bool(value.toBool());
        case QJsonValue::Double: {
            const double number = value.toDouble();
            // Whole numbers below 9e15 in size become integer nodes and all others become reals:
            // 12.0 gives uint 12, and 12.5 gives a real. A negative whole number such as -3 is
            // stored as its 64-bit two's complement.
            if (std::floor(number) == number && std::fabs(number) < 9.0e15)
                return plist_new_uint(uint64_t(qint64(number)));
            return plist_new_real(number);
        }
        case QJsonValue::String: return plist_new_string(value.toString().toUtf8().constData());
        case QJsonValue::Null: return plist_new_uid(0); // nil
        case QJsonValue::Array:
        case QJsonValue::Object: {
            const QJsonObject object = value.toObject();
            // Only an object whose sole key is "data" is inline data. Anything else, arrays
            // included, becomes a separate table entry referenced by uid.
            if (value.isObject() && object.size() == 1 && object.contains(QLatin1String("data")))
                return dataNode(object.value(QLatin1String("data")), place);
            return plist_new_uid(reference(value, place, depth));
        }
        default:
            // For an undefined value, a false placeholder keeps the dictionary well formed while
            // the recorded error stops archive().
            fail(place, QStringLiteral("a value is missing"));
            return plist_new_bool(false);
        }
    }

    plist_t dataNode(const QJsonValue &text, const QString &place)
    {
        const auto decoded = QByteArray::fromBase64Encoding(text.toString().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        // A non-string value, or base64 that does not decode, records an error, but a node is
        // still made, so the caller always gets one.
        if (!text.isString() || !decoded)
            fail(place, QStringLiteral("\"data\" must be base64 text"));
        return plist_new_data(decoded.decoded.constData(), uint64_t(decoded.decoded.size()));
    }

    uint64_t append(plist_t node)
    {
        plist_array_append_item(m_objects, node);
        // A new object's uid is its index, which is the table size minus one after appending.
        return plist_array_get_size(m_objects) - 1;
    }

    uint64_t classReference(const QString &name)
    {
        // Each class dictionary is written once per archive and shared by uid.
        if (m_classes.contains(name))
            return m_classes.value(name);
        // $classes lists the class, then its bases, then NSObject. VQTextWatermark gets
        // [VQTextWatermark, VQWatermark, NSObject], and a class missing from this map gets [name,
        // NSObject].
        static const QMap<QString, QStringList> bases{
            {"VQTextWatermark", {"VQWatermark"}},       {"VQImageWatermark", {"VQWatermark"}},
            {"VQShapeWatermark", {"VQWatermark"}},      {"VQStrikethroughWatermark", {"VQWatermark"}},
            {"VQArrowWatermark", {"VQWatermark"}},      {"VQPixellateWatermark", {"VQWatermark"}},
            {"NSMutableArray", {"NSArray"}},
        };
        plist_t dict = plist_new_dict();
        plist_dict_set_item(dict, "$classname", plist_new_string(name.toUtf8().constData()));
        plist_t classes = plist_new_array();
        for (const QString &each : QStringList{name} + bases.value(name) + QStringList{QStringLiteral("NSObject")})
            plist_array_append_item(classes, plist_new_string(each.toUtf8().constData()));
        plist_dict_set_item(dict, "$classes", classes);
        const uint64_t uid = append(dict);
        m_classes.insert(name, uid);
        return uid;
    }

    // An object of the archive: strings inline, arrays and classes as dictionaries.
    uint64_t reference(const QJsonValue &value, const QString &place, int depth)
    {
        // Depth rises by one for each array element and object member. Past 32 levels the
        // reference is 0 (nil) and the error is set.
        if (depth > 32) {
            fail(place, QStringLiteral("nested too deeply"));
            return 0;
        }
        // Every call appends a new entry, so equal strings are not shared.
        if (value.isString())
            return append(plist_new_string(value.toString().toUtf8().constData()));
        if (value.isArray()) {
            plist_t items = plist_new_array();
            const QJsonArray array = value.toArray();
            for (qsizetype i = 0; i < array.size(); ++i)
                plist_array_append_item(items, plist_new_uid(reference(array.at(i), QStringLiteral("%1[%2]").arg(place).arg(i), depth + 1)));
            plist_t dict = plist_new_dict();
            plist_dict_set_item(dict, "NS.objects", items);
            plist_dict_set_item(dict, "$class", plist_new_uid(classReference(QStringLiteral("NSArray"))));
            return append(dict);
        }
        if (value.isBool() || value.isDouble())
            return append(inlineValue(value, place, depth));
        if (!value.isObject()) {
            fail(place, QStringLiteral("a value is missing"));
            return 0;
        }
        const QJsonObject object = value.toObject();
        // An object with only "uuid" is a uuid. An unreadable value records an error, but a
        // dictionary holding the null uuid's bytes is still built.
        if (object.size() == 1 && object.contains(QLatin1String("uuid"))) {
            const QUuid uuid = QUuid::fromString(object.value(QLatin1String("uuid")).toString());
            if (uuid.isNull())
                fail(place, QStringLiteral("\"uuid\" is not a UUID"));
            const QByteArray bytes = uuid.toRfc4122();
            plist_t dict = plist_new_dict();
            plist_dict_set_item(dict, "NS.uuidbytes", plist_new_data(bytes.constData(), uint64_t(bytes.size())));
            plist_dict_set_item(dict, "$class", plist_new_uid(classReference(QStringLiteral("NSUUID"))));
            return append(dict);
        }
        // Any object containing "rgba" is a colour, whatever its other keys are; colour() then
        // reports any extra keys.
        if (object.contains(QLatin1String("rgba")))
            return colour(object, place);
        const QString className = object.value(QLatin1String("class")).toString();
        // Only the classes listed by VQPresetManager::archiveClassNames() are accepted, the same
        // list importPreset gives the unarchiver.
        if (!VQPresetManager::archiveClassNames().contains(className)) {
            fail(place, className.isEmpty() ? QStringLiteral("an object without \"class\"")
                                            : QStringLiteral("unknown class \"%1\"").arg(className));
            return 0;
        }
        plist_t dict = plist_new_dict();
        const bool font = className == QLatin1String("NSFont");
        for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
            if (it.key() == QLatin1String("class"))
                continue;
            // A font in the form archives write it: its name referenced, its size a real.
            if (font && it.key() == QLatin1String("NSName") && it.value().isString()) {
                plist_dict_set_item(dict, "NSName", plist_new_uid(reference(it.value(), place + QStringLiteral(".NSName"), depth + 1)));
                continue;
            }
            if (font && it.key() == QLatin1String("NSSize") && it.value().isDouble()) {
                // Without this, a whole-number size such as 12 would become an integer node
                // through inlineValue.
                plist_dict_set_item(dict, "NSSize", plist_new_real(it.value().toDouble()));
                continue;
            }
            // A key starting with "$" gets a second "$", so it cannot collide with the archive's
            // own keys such as $class; Exporter strips the extra one again.
            const QString key = it.key().startsWith(QLatin1Char('$')) ? QLatin1Char('$') + it.key() : it.key();
            plist_dict_set_item(dict, key.toUtf8().constData(),
                                inlineValue(it.value(), place + QLatin1Char('.') + it.key(), depth + 1));
        }
        plist_dict_set_item(dict, "$class", plist_new_uid(classReference(className)));
        return append(dict);
    }

    // A colour: its sRGB components, and the archived form it keeps while they match it.
    uint64_t colour(const QJsonObject &object, const QString &place)
    {
        // Each unexpected key calls fail(), but only the first error is kept, and the colour is
        // still built.
        for (auto it = object.constBegin(); it != object.constEnd(); ++it)
            if (it.key() != QLatin1String("rgba") && it.key() != QLatin1String("archived"))
                fail(place, QStringLiteral("a colour holds only \"rgba\" and \"archived\""));
        const QJsonArray rgba = object.value(QLatin1String("rgba")).toArray();
        std::vector<double> components;
        // Components that are not numbers or lie outside 0 to 1 are dropped, and the size check
        // below catches that. [1, 0.5, 2] keeps two and is refused; [1, 0.5, 0] is an opaque
        // orange, since alpha defaults to 1.
        for (const QJsonValue &component : rgba)
            if (component.isDouble() && component.toDouble() >= 0 && component.toDouble() <= 1)
                components.push_back(component.toDouble());
        if ((components.size() != 3 && components.size() != 4) || qsizetype(components.size()) != rgba.size()) {
            fail(place, QStringLiteral("\"rgba\" takes 3 or 4 numbers from 0 to 1"));
            return 0;
        }
        const QColor wanted = QColor::fromRgbF(float(components[0]), float(components[1]), float(components[2]),
                                               float(components.size() > 3 ? components[3] : 1.0));
        QByteArray archive;
        if (object.contains(QLatin1String("archived"))) {
            const auto decoded = QByteArray::fromBase64Encoding(object.value(QLatin1String("archived")).toString().toLatin1(),
                                                                QByteArray::AbortOnBase64DecodingErrors);
            const auto read = decoded ? VQKeyedUnarchiver::unarchivedObject(decoded.decoded, {QStringLiteral("NSColor")})
                                            .value<VQArchivedColor>()
                                      : VQArchivedColor();
            if (!read.isValid()) {
                fail(place, QStringLiteral("\"archived\" is not an archived colour"));
                return 0;
            }
            // Components edited by hand win over the archived form.
            const QColor c = read.color();
            // Both sides are QColors compared within half of the sixth decimal, so a component
            // rounded to six decimals on export still matches its archived value.
            const auto same = [](double a, double b) { return std::fabs(a - b) <= 0.5e-6; };
            if (same(c.redF(), wanted.redF()) && same(c.greenF(), wanted.greenF()) && same(c.blueF(), wanted.blueF())
                && same(c.alphaF(), wanted.alphaF()))
                archive = read.archive();
        }
        // With no archived form, or with components edited by hand, the wanted colour is archived
        // afresh.
        if (archive.isEmpty())
            archive = VQKeyedArchiver::archivedDataWithRootObject(QVariant(wanted));
        // The returned uid is the colour's root in this table. 0, the "$null" slot, is treated as
        // failure.
        const uint64_t uid = VQKeyedArchiver::appendObjectGraph(m_objects, archive);
        if (uid == 0)
            fail(place, QStringLiteral("the colour cannot be archived"));
        return uid;
    }

    void fail(const QString &place, const QString &reason)
    {
        // Only the first failure is kept; later ones are ignored.
        if (error.isEmpty())
            error = QStringLiteral("%1: %2").arg(place, reason);
    }

    plist_t m_objects;
    QMap<QString, uint64_t> m_classes;
};

QString picturePath(const QString &uuid)
{
    // An image watermark's picture lives in the images folder as <uuid>.png, and its vector form
    // as <uuid>.svg. Export and import both use these names.
    return VQContainer::imagesFolder() + QLatin1Char('/') + uuid + QStringLiteral(".png");
}

QString vectorPath(const QString &uuid)
{
    return VQContainer::imagesFolder() + QLatin1Char('/') + uuid + QStringLiteral(".svg");
}

int lineOfOffset(const QByteArray &json, int offset)
{
    return int(json.left(offset).count('\n')) + 1;
}

} // namespace

QByteArray VQPresetJSON::exportPreset(const VQPresetPtr &preset)
{
    // A null preset exports as empty bytes.
    if (!preset)
        return QByteArray();
    const QByteArray archive = VQKeyedArchiver::archivedDataWithRootObject(
        QVariant::fromValue(std::static_pointer_cast<VQCoding>(preset)));
    plist_t root = static_cast<plist_t>(VQBinaryPlist::parse(archive));
    PlistPtr owner(root, &plist_free);
    // If the archive cannot be parsed, "preset" is written as JSON null, which importPreset
    // refuses because it has no "VQPreset" class.
    QJsonValue body;
    if (root) {
        Exporter exporter(plist_dict_get_item(root, "$objects"));
        body = exporter.value(plist_dict_get_item(plist_dict_get_item(root, "$top"), "root"), 0);
    }
    QJsonObject pictures, vectors;
    // A watermark whose picture files cannot be opened is left out of "pictures" or
    // "vectorPictures" without a word.
    for (const QString &id : preset->allWatermarkIDs()) {
        QFile file(picturePath(id));
        if (file.open(QIODevice::ReadOnly))
            pictures.insert(id, QString::fromLatin1(file.readAll().toBase64()));
        QFile vector(vectorPath(id));
        if (vector.open(QIODevice::ReadOnly))
            vectors.insert(id, QString::fromLatin1(vector.readAll().toBase64()));
    }
    QJsonObject document{{QStringLiteral("format"), QString::fromLatin1(kFormatName)},
                         {QStringLiteral("version"), kFormatVersion},
                         {QStringLiteral("preset"), body}};
    if (!pictures.isEmpty())
        document.insert(QStringLiteral("pictures"), pictures);
    if (!vectors.isEmpty())
        document.insert(QStringLiteral("vectorPictures"), vectors);
    return QJsonDocument(document).toJson(QJsonDocument::Indented);
}

VQPresetPtr VQPresetJSON::importPreset(const QByteArray &json, QString *error)
{
    // refuse stores the message when the caller asked for one and yields a null preset, so each
    // failure is a single return.
    const auto refuse = [error](const QString &reason) {
        if (error)
            *error = reason;
        return VQPresetPtr();
    };
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return refuse(QStringLiteral("line %1: %2").arg(lineOfOffset(json, parseError.offset)).arg(parseError.errorString()));
    const QJsonObject top = document.object();
    if (!document.isObject() || top.value(QLatin1String("format")).toString() != QLatin1String(kFormatName))
        return refuse(QStringLiteral("line 1: not a Quillon preset (\"format\" must be \"%1\")").arg(kFormatName));
    // A missing or non-integer version reads as 0 and is refused.
    if (top.value(QLatin1String("version")).toInt() != kFormatVersion)
        return refuse(QStringLiteral("version: only version %1 is understood").arg(kFormatVersion));
    const QJsonValue body = top.value(QLatin1String("preset"));
    if (body.toObject().value(QLatin1String("class")).toString() != QLatin1String("VQPreset"))
        return refuse(QStringLiteral("preset: must be an object of class \"VQPreset\""));

    Importer importer;
    const QByteArray archive = importer.archive(body);
    if (archive.isEmpty())
        return refuse(importer.error.isEmpty() ? QStringLiteral("preset: cannot be archived") : importer.error);
    QString reason;
    // The archive is unarchived with the same class list Importer accepted. A root that is not a
    // VQPreset casts to null and is refused.
    const QVariant root = VQKeyedUnarchiver::unarchivedObject(archive, VQPresetManager::archiveClassNames(), &reason);
    auto preset = std::dynamic_pointer_cast<VQPreset>(root.value<VQCodingPtr>());
    if (!preset)
        return refuse(QStringLiteral("preset: %1").arg(reason.isEmpty() ? QStringLiteral("not a readable preset") : reason));

    // Pictures: checked whole before anything is written.
    const QJsonObject pictures = top.value(QLatin1String("pictures")).toObject();
    QMap<QString, QByteArray> pictureBytes;
    // Every watermark id of the preset needs a picture entry. It is checked only for the fixed
    // signature bytes that begin every PNG file, not fully decoded.
    for (const QString &id : preset->allWatermarkIDs()) {
        const auto decoded = QByteArray::fromBase64Encoding(pictures.value(id).toString().toLatin1(),
                                                            QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded || decoded.decoded.isEmpty())
            return refuse(QStringLiteral("pictures.%1: missing or not base64").arg(id));
        if (!decoded.decoded.startsWith("\x89PNG\r\n\x1a\n"))
            return refuse(QStringLiteral("pictures.%1: not a PNG picture").arg(id));
        pictureBytes.insert(id, decoded.decoded);
    }
    // Vector logos, beside their PNG: checked as the window checks a dropped one.
    const QJsonObject vectors = top.value(QLatin1String("vectorPictures")).toObject();
    QMap<QString, QByteArray> vectorBytes;
    for (auto it = vectors.begin(); it != vectors.end(); ++it) {
        // Each vector key must name an id that already has a picture, so no vector file is written
        // without its PNG.
        if (!pictureBytes.contains(it.key()))
            return refuse(QStringLiteral("vectorPictures.%1: no image watermark has this uuid").arg(it.key()));
        const auto decoded = QByteArray::fromBase64Encoding(it.value().toString().toLatin1(),
                                                            QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded || decoded.decoded.isEmpty())
            return refuse(QStringLiteral("vectorPictures.%1: missing or not base64").arg(it.key()));
        QString why;
        if (VQVectorPicture::fromData(decoded.decoded, &why).isNull())
            return refuse(QStringLiteral("vectorPictures.%1: refused: %2").arg(it.key(), why));
        vectorBytes.insert(it.key(), decoded.decoded);
    }
    // Files are written only after all the checks above have passed.
    for (const VQWatermarkPtr &watermark : preset->watermarks()) {
        if (watermark->type() != VQWatermarkTypeImage)
            continue;
        // The bytes are looked up under the old uuid before setUuid replaces it.
        const QByteArray bytes = pictureBytes.value(watermark->uuidString());
        const QByteArray vector = vectorBytes.value(watermark->uuidString());
        // The fresh uuid keeps an imported preset from sharing picture files with one already
        // stored; the files are then written with NoReplace.
        watermark->setUuid(QUuid::createUuid());
        QString writeError;
        if (!VQAtomicFile::write(picturePath(watermark->uuidString()), bytes, VQAtomicFile::NoReplace, &writeError))
            return refuse(QStringLiteral("pictures: %1").arg(writeError));
        if (!vector.isEmpty()
            && !VQAtomicFile::write(vectorPath(watermark->uuidString()), vector, VQAtomicFile::NoReplace, &writeError))
            return refuse(QStringLiteral("vectorPictures: %1").arg(writeError));
    }
    return preset;
}
