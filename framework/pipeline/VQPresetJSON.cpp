#include "VQPresetJSON.h"

#include "VQAtomicFile.h"
#include "VQContainer.h"
#include "VQKeyedArchiver.h"
#include "VQKeyedUnarchiver.h"
#include "VQPresetManager.h"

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

QString plistString(plist_t node)
{
    char *text = nullptr;
    plist_get_string_val(node, &text);
    const QString value = QString::fromUtf8(text ? text : "");
    free(text);
    return value;
}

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
    explicit Exporter(plist_t objects) : m_objects(objects) {}

    QJsonValue value(plist_t node, int depth)
    {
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
            return double(qint64(number));
        }
        case PLIST_REAL: {
            double number = 0;
            plist_get_real_val(node, &number);
            return std::isfinite(number) ? QJsonValue(number) : QJsonValue(0);
        }
        case PLIST_DATA: return QJsonObject{{QStringLiteral("data"), QString::fromLatin1(plistData(node).toBase64())}};
        default: return QJsonValue();
        }
    }

private:
    QJsonValue object(uint64_t uid, int depth)
    {
        plist_t node = plist_array_get_item(m_objects, uint32_t(uid));
        if (!node)
            return QJsonValue();
        if (plist_get_node_type(node) != PLIST_DICT)
            return plistString(node) == QLatin1String("$null") && uid == 0 ? QJsonValue() : value(node, depth);
        const QString className = classNameOf(node);
        if (className == QLatin1String("NSArray") || className == QLatin1String("NSMutableArray")) {
            QJsonArray array;
            plist_t items = plist_dict_get_item(node, "NS.objects");
            for (uint32_t i = 0; items && i < plist_array_get_size(items); ++i)
                array.append(value(plist_array_get_item(items, i), depth));
            return array;
        }
        if (className == QLatin1String("NSUUID")) {
            const QByteArray bytes = plistData(plist_dict_get_item(node, "NS.uuidbytes"));
            const QUuid uuid = bytes.size() == 16 ? QUuid::fromRfc4122(bytes) : QUuid();
            return QJsonObject{{QStringLiteral("uuid"), uuid.toString(QUuid::WithoutBraces).toUpper()}};
        }
        if (className == QLatin1String("NSColor")) {
            // Colours read better as their components than as archived bytes.
            const QVariant colour = VQKeyedUnarchiver::unarchivedObject(colourArchive(node), {QStringLiteral("NSColor")});
            if (colour.canConvert<QColor>()) {
                const QColor c = colour.value<QColor>();
                return QJsonObject{{QStringLiteral("rgba"), QJsonArray{roundComponent(c.redF()), roundComponent(c.greenF()),
                                                                       roundComponent(c.blueF()), roundComponent(c.alphaF())}}};
            }
        }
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

    // A one-object archive holding just this colour, to read it with the unarchiver.
    QByteArray colourArchive(plist_t colourDict)
    {
        plist_t objects = plist_new_array();
        plist_array_append_item(objects, plist_new_string("$null"));
        plist_t copy = plist_copy(colourDict);
        plist_dict_set_item(copy, "$class", plist_new_uid(2));
        plist_array_append_item(objects, copy);
        plist_t classDict = plist_new_dict();
        plist_dict_set_item(classDict, "$classname", plist_new_string("NSColor"));
        plist_t classes = plist_new_array();
        plist_array_append_item(classes, plist_new_string("NSColor"));
        plist_array_append_item(classes, plist_new_string("NSObject"));
        plist_dict_set_item(classDict, "$classes", classes);
        plist_array_append_item(objects, classDict);
        return VQKeyedArchiver::archivedDataWithObjects(objects, 1);
    }

    QString classNameOf(plist_t dict)
    {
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
    Importer() : m_objects(plist_new_array()) { plist_array_append_item(m_objects, plist_new_string("$null")); }
    ~Importer() { plist_free(m_objects); }

    QString error;

    // Answers the archive bytes with the given object as root, or empty with error set.
    QByteArray archive(const QJsonValue &root)
    {
        const uint64_t uid = reference(root, QStringLiteral("preset"), 0);
        if (!error.isEmpty())
            return QByteArray();
        return VQKeyedArchiver::archivedDataWithObjects(plist_copy(m_objects), uid);
    }

private:
    // A value that sits inline in an object's dictionary.
    plist_t inlineValue(const QJsonValue &value, const QString &place, int depth)
    {
        switch (value.type()) {
        case QJsonValue::Bool: return plist_new_bool(value.toBool());
        case QJsonValue::Double: {
            const double number = value.toDouble();
            if (std::floor(number) == number && std::fabs(number) < 9.0e15)
                return plist_new_uint(uint64_t(qint64(number)));
            return plist_new_real(number);
        }
        case QJsonValue::String: return plist_new_string(value.toString().toUtf8().constData());
        case QJsonValue::Array:
        case QJsonValue::Object: {
            const QJsonObject object = value.toObject();
            if (value.isObject() && object.size() == 1 && object.contains(QLatin1String("data")))
                return dataNode(object.value(QLatin1String("data")), place);
            return plist_new_uid(reference(value, place, depth));
        }
        default:
            fail(place, QStringLiteral("a value is missing"));
            return plist_new_bool(false);
        }
    }

    plist_t dataNode(const QJsonValue &text, const QString &place)
    {
        const auto decoded = QByteArray::fromBase64Encoding(text.toString().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (!text.isString() || !decoded)
            fail(place, QStringLiteral("\"data\" must be base64 text"));
        return plist_new_data(decoded.decoded.constData(), uint64_t(decoded.decoded.size()));
    }

    uint64_t append(plist_t node)
    {
        plist_array_append_item(m_objects, node);
        return plist_array_get_size(m_objects) - 1;
    }

    uint64_t classReference(const QString &name)
    {
        if (m_classes.contains(name))
            return m_classes.value(name);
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
        if (depth > 32) {
            fail(place, QStringLiteral("nested too deeply"));
            return 0;
        }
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
        if (object.size() == 1 && object.contains(QLatin1String("rgba"))) {
            const QJsonArray rgba = object.value(QLatin1String("rgba")).toArray();
            QStringList components;
            for (const QJsonValue &component : rgba)
                if (component.isDouble() && component.toDouble() >= 0 && component.toDouble() <= 1)
                    components << QString::number(component.toDouble(), 'g', 9);
            if ((components.size() != 3 && components.size() != 4) || components.size() != rgba.size())
                fail(place, QStringLiteral("\"rgba\" takes 3 or 4 numbers from 0 to 1"));
            const QByteArray text = components.join(QLatin1Char(' ')).toLatin1() + '\0';
            plist_t dict = plist_new_dict();
            plist_dict_set_item(dict, "NSColorSpace", plist_new_uint(1));
            plist_dict_set_item(dict, "NSRGB", plist_new_data(text.constData(), uint64_t(text.size())));
            plist_dict_set_item(dict, "$class", plist_new_uid(classReference(QStringLiteral("NSColor"))));
            return append(dict);
        }
        const QString className = object.value(QLatin1String("class")).toString();
        if (!VQPresetManager::archiveClassNames().contains(className)) {
            fail(place, className.isEmpty() ? QStringLiteral("an object without \"class\"")
                                            : QStringLiteral("unknown class \"%1\"").arg(className));
            return 0;
        }
        plist_t dict = plist_new_dict();
        for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
            if (it.key() == QLatin1String("class"))
                continue;
            const QString key = it.key().startsWith(QLatin1Char('$')) ? QLatin1Char('$') + it.key() : it.key();
            plist_dict_set_item(dict, key.toUtf8().constData(),
                                inlineValue(it.value(), place + QLatin1Char('.') + it.key(), depth + 1));
        }
        plist_dict_set_item(dict, "$class", plist_new_uid(classReference(className)));
        return append(dict);
    }

    void fail(const QString &place, const QString &reason)
    {
        if (error.isEmpty())
            error = QStringLiteral("%1: %2").arg(place, reason);
    }

    plist_t m_objects;
    QMap<QString, uint64_t> m_classes;
};

QString picturePath(const QString &uuid)
{
    return VQContainer::imagesFolder() + QLatin1Char('/') + uuid + QStringLiteral(".png");
}

int lineOfOffset(const QByteArray &json, int offset)
{
    return int(json.left(offset).count('\n')) + 1;
}

} // namespace

QByteArray VQPresetJSON::exportPreset(const VQPresetPtr &preset)
{
    if (!preset)
        return QByteArray();
    const QByteArray archive = VQKeyedArchiver::archivedDataWithRootObject(
        QVariant::fromValue(std::static_pointer_cast<VQCoding>(preset)));
    plist_t root = nullptr;
    plist_from_bin(archive.constData(), uint32_t(archive.size()), &root);
    PlistPtr owner(root, &plist_free);
    QJsonValue body;
    if (root) {
        Exporter exporter(plist_dict_get_item(root, "$objects"));
        body = exporter.value(plist_dict_get_item(plist_dict_get_item(root, "$top"), "root"), 0);
    }
    QJsonObject pictures;
    for (const QString &id : preset->allWatermarkIDs()) {
        QFile file(picturePath(id));
        if (file.open(QIODevice::ReadOnly))
            pictures.insert(id, QString::fromLatin1(file.readAll().toBase64()));
    }
    QJsonObject document{{QStringLiteral("format"), QString::fromLatin1(kFormatName)},
                         {QStringLiteral("version"), kFormatVersion},
                         {QStringLiteral("preset"), body}};
    if (!pictures.isEmpty())
        document.insert(QStringLiteral("pictures"), pictures);
    return QJsonDocument(document).toJson(QJsonDocument::Indented);
}

VQPresetPtr VQPresetJSON::importPreset(const QByteArray &json, QString *error)
{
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
    const QVariant root = VQKeyedUnarchiver::unarchivedObject(archive, VQPresetManager::archiveClassNames(), &reason);
    auto preset = std::dynamic_pointer_cast<VQPreset>(root.value<VQCodingPtr>());
    if (!preset)
        return refuse(QStringLiteral("preset: %1").arg(reason.isEmpty() ? QStringLiteral("not a readable preset") : reason));

    // Pictures: checked whole before anything is written.
    const QJsonObject pictures = top.value(QLatin1String("pictures")).toObject();
    QMap<QString, QByteArray> pictureBytes;
    for (const QString &id : preset->allWatermarkIDs()) {
        const auto decoded = QByteArray::fromBase64Encoding(pictures.value(id).toString().toLatin1(),
                                                            QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded || decoded.decoded.isEmpty())
            return refuse(QStringLiteral("pictures.%1: missing or not base64").arg(id));
        if (!decoded.decoded.startsWith("\x89PNG\r\n\x1a\n"))
            return refuse(QStringLiteral("pictures.%1: not a PNG picture").arg(id));
        pictureBytes.insert(id, decoded.decoded);
    }
    for (const VQWatermarkPtr &watermark : preset->watermarks()) {
        if (watermark->type() != VQWatermarkTypeImage)
            continue;
        const QByteArray bytes = pictureBytes.value(watermark->uuidString());
        watermark->setUuid(QUuid::createUuid());
        QString writeError;
        if (!VQAtomicFile::write(picturePath(watermark->uuidString()), bytes, VQAtomicFile::NoReplace, &writeError))
            return refuse(QStringLiteral("pictures: %1").arg(writeError));
    }
    return preset;
}
