/*
 * Writes a keyed archive as a binary property list through libplist. Every archived value becomes
 * an entry of the "$objects" array and is referenced elsewhere by a UID, its index there; entry 0
 * is "$null", so UID 0 means nil. Impl keeps a stack of dictionaries being written. An object's
 * encodeWithCoder calls back into the public encode methods, which write into the innermost one,
 * or into "$top" outside any object. Strings, class descriptions and objects are each written once
 * and reused by UID. archivedDataWithRootObject encodes the root into "$top", and envelopeBytes
 * wraps and serializes both parts.
 */
#include "VQKeyedArchiver.h"

#include <QColor>
#include <QFont>
#include <QHash>
#include <QStringList>
#include <QUuid>
#include <QtDebug>

#include <plist/plist.h>

#include <charconv>
#include <vector>

namespace {

// Keys of the object dictionaries that start with '$' are escaped with one more '$', so
// that they never collide with the archive's own "$class".
QByteArray archiveKey(const QString &key)
{
    QByteArray utf8 = key.toUtf8();
    // Example: the key "$class" is written as "$$class", and "$$x" as "$$$x".
    if (utf8.startsWith('$'))
        utf8.prepend('$');
    return utf8;
}

// The shortest text that reads back as the same double ("100", "50.5", "0.1").
QByteArray shortestNumber(double value)
{
    char buffer[64];
    // With no format argument to_chars gives the shortest text that round-trips, so 100.0 prints
    // "100" and 0.1 prints "0.1".
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return QByteArray(buffer, int(result.ptr - buffer));
}

// Colour components print in plain decimals, shortest for the single-precision value.
QByteArray componentNumber(float value)
{
    char buffer[64];
    // Fixed format never uses an exponent, so 1.0f prints "1" and 0.5f prints "0.5".
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    return QByteArray(buffer, int(result.ptr - buffer));
}

} // namespace

struct VQKeyedArchiver::Impl
{
    Impl()
        : top(plist_new_dict())
        , objects(plist_new_array())
    {
        // Entry 0 is written before anything else, so count starts at 1 and no real value ever
        // gets UID 0.
        plist_array_append_item(objects, plist_new_string("$null"));
        count = 1;
        // The first frame is "$top", so keyed writes made outside any object land there.
        frames.push_back(top);
    }

    ~Impl()
    {
        // Frees whatever the archiver still owns; archivedDataWithRootObject sets both pointers to
        // nullptr once the envelope has taken them over.
        plist_free(top);
        plist_free(objects);
    }

    // Back pointer that lets encodeCoding pass the public archiver to an object's encodeWithCoder.
    VQKeyedArchiver *q = nullptr;
    plist_t top;     // "$top", the dictionary written to outside any object
    plist_t objects; // "$objects"
    // Always the number of entries in "$objects", so it is also the UID the next appended node
    // gets.
    quint64 count = 0;
    std::vector<plist_t> frames; // dictionaries being written, innermost last
    // Keyed by class name, so the hierarchy given at a name's first use is the one written.
    QHash<QString, quint64> classUids;
    QHash<QString, quint64> stringUids;
    QHash<const VQCoding *, quint64> codingUids;
    std::vector<VQCodingPtr> keepAlive; // so that an address is never reused while writing
    QString arrayClassName = QStringLiteral("NSArray");

    // The returned UID is the node's index in "$objects".
    quint64 append(plist_t node)
    {
        plist_array_append_item(objects, node);
        return count++;
    }

    void set(const QString &key, plist_t node)
    {
        plist_dict_set_item(frames.back(), archiveKey(key).constData(), node);
    }

    quint64 classUid(const QString &name, QStringList hierarchy)
    {
        const auto found = classUids.constFind(name);
        if (found != classUids.constEnd())
            return *found;
        // Normalises the chain to run from the class itself to NSObject: "VQPreset" with an empty
        // list gives ["VQPreset", "NSObject"].
        if (hierarchy.isEmpty() || hierarchy.first() != name)
            hierarchy.prepend(name);
        if (hierarchy.last() != QLatin1String("NSObject"))
            hierarchy.append(QStringLiteral("NSObject"));
        plist_t classes = plist_new_array();
        for (const QString &entry : std::as_const(hierarchy))
            plist_array_append_item(classes, plist_new_string(entry.toUtf8().constData()));
        plist_t dict = plist_new_dict();
        plist_dict_set_item(dict, "$classes", classes);
        plist_dict_set_item(dict, "$classname", plist_new_string(name.toUtf8().constData()));
        const quint64 uid = append(dict);
        classUids.insert(name, uid);
        return uid;
    }

    // A new object dictionary of the given class, already in "$objects".
    plist_t newObject(const QString &className, const QStringList &hierarchy, quint64 *uid)
    {
        plist_t dict = plist_new_dict();
        *uid = append(dict);
        plist_dict_set_item(dict, "$class", plist_new_uid(classUid(className, hierarchy)));
        return dict;
    }

    quint64 encodeString(const QString &string)
    {
        const auto found = stringUids.constFind(string);
        if (found != stringUids.constEnd())
            return *found;
        // Equal strings share one entry: encoding "abc" twice returns the same UID.
        const quint64 uid = append(plist_new_string(string.toUtf8().constData()));
        stringUids.insert(string, uid);
        return uid;
    }

    quint64 encodeCoding(const VQCodingPtr &object)
    {
        if (!object)
            return 0;
        const auto found = codingUids.constFind(object.get());
        if (found != codingUids.constEnd())
            return *found;
        quint64 uid = 0;
        plist_t dict = newObject(object->archiveClassName(), object->archiveClassHierarchy(), &uid);
        // Registered before its keys are written: a reference back to it while it is being
        // written points at this same entry.
        codingUids.insert(object.get(), uid);
        keepAlive.push_back(object);
        // Pushing the object's dictionary makes the encode calls inside encodeWithCoder write its
        // keys; popping restores the enclosing frame.
        frames.push_back(dict);
        object->encodeWithCoder(*q);
        frames.pop_back();
        return uid;
    }

    quint64 encodeArray(const QVariantList &list)
    {
        quint64 uid = 0;
        // The class chain follows the current array class name, so a mutable array also lists
        // NSArray between itself and NSObject.
        const QStringList hierarchy = arrayClassName == QLatin1String("NSMutableArray")
            ? QStringList{QStringLiteral("NSMutableArray"), QStringLiteral("NSArray"), QStringLiteral("NSObject")}
            : QStringList{arrayClassName, QStringLiteral("NSObject")};
        // The array's own entry is appended first, so its UID is lower than the UIDs of the
        // elements encoded below.
        plist_t dict = newObject(arrayClassName, hierarchy, &uid);
        plist_t uids = plist_new_array();
        for (const QVariant &element : list) {
            // An array holds no nil: null and unsupported elements are left out.
            const quint64 elementUid = encodeValue(element);
            if (elementUid != 0)
                plist_array_append_item(uids, plist_new_uid(elementUid));
        }
        plist_dict_set_item(dict, "NS.objects", uids);
        return uid;
    }

    quint64 encodeUuid(const QUuid &uuid)
    {
        quint64 uid = 0;
        plist_t dict = newObject(QStringLiteral("NSUUID"), {QStringLiteral("NSUUID"), QStringLiteral("NSObject")}, &uid);
        // The 16 bytes are stored in RFC 4122 byte order.
        const QByteArray bytes = uuid.toRfc4122();
        plist_dict_set_item(dict, "NS.uuidbytes", plist_new_data(bytes.constData(), quint64(bytes.size())));
        return uid;
    }

    quint64 encodeColor(const QColor &color)
    {
        // An invalid colour writes nothing and returns 0, so encodeObject leaves its key out.
        if (!color.isValid())
            return 0;
        float r = 0, g = 0, b = 0, a = 0;
        color.toRgb().getRgbF(&r, &g, &b, &a);
        QByteArray text = componentNumber(r) + ' ' + componentNumber(g) + ' ' + componentNumber(b) + ' '
            + componentNumber(a);
        // The terminating NUL is part of the data: opaque red is stored as "1 0 0 1" plus NUL, 8
        // bytes.
        text.append('\0');
        quint64 uid = 0;
        plist_t dict = newObject(QStringLiteral("NSColor"), {QStringLiteral("NSColor"), QStringLiteral("NSObject")}, &uid);
        plist_dict_set_item(dict, "NSColorSpace", plist_new_uint(1));
        plist_dict_set_item(dict, "NSRGB", plist_new_data(text.constData(), quint64(text.size())));
        return uid;
    }

    quint64 encodeFont(const QFont &font)
    {
        QString name = font.family();
        QString style = font.styleName();
        // The style loses its spaces and is joined to the family with a hyphen: family "Helvetica
        // Neue" with style "Bold Italic" gives "Helvetica Neue-BoldItalic".
        if (!style.isEmpty() && style != QLatin1String("Regular"))
            name += QLatin1Char('-') + style.remove(QLatin1Char(' '));
        // A font sized in pixels reports a point size of -1, so its pixel size is used, clamped at
        // 0.
        const double size = font.pointSizeF() > 0 ? font.pointSizeF() : double(qMax(0, font.pixelSize()));
        quint64 uid = 0;
        plist_t dict = newObject(QStringLiteral("NSFont"), {QStringLiteral("NSFont"), QStringLiteral("NSObject")}, &uid);
        // The font name goes through encodeString, so fonts with the same name share one string
        // entry.
        plist_dict_set_item(dict, "NSName", plist_new_uid(encodeString(name)));
        plist_dict_set_item(dict, "NSSize", plist_new_real(size));
        plist_dict_set_item(dict, "NSfFlags", plist_new_uint(16));
        return uid;
    }

    // The UID of the value's entry in "$objects", or 0 when nothing was written.
    quint64 encodeValue(const QVariant &value)
    {
        if (!value.isValid())
            return 0;
        // Checked before the switch because VQCodingPtr is a custom type whose id is not among the
        // cases.
        if (value.metaType() == QMetaType::fromType<VQCodingPtr>())
            return encodeCoding(value.value<VQCodingPtr>());
        switch (value.typeId()) {
        case QMetaType::QString:
            return encodeString(value.toString());
        case QMetaType::Bool:
            return append(plist_new_bool(value.toBool()));
        case QMetaType::Int:
        case QMetaType::Long:
        case QMetaType::LongLong:
        case QMetaType::Short:
        case QMetaType::SChar:
        case QMetaType::Char:
            return append(plist_new_uint(quint64(value.toLongLong())));
        case QMetaType::UInt:
        case QMetaType::ULong:
        case QMetaType::ULongLong:
        case QMetaType::UShort:
        case QMetaType::UChar:
            return append(plist_new_uint(value.toULongLong()));
        case QMetaType::Float:
            // Floats are widened to double, since the property list stores reals as doubles.
            return append(plist_new_real(double(value.toFloat())));
        case QMetaType::Double:
            return append(plist_new_real(value.toDouble()));
        case QMetaType::QByteArray: {
            const QByteArray bytes = value.toByteArray();
            return append(plist_new_data(bytes.constData(), quint64(bytes.size())));
        }
        case QMetaType::QUuid:
            return encodeUuid(value.toUuid());
        case QMetaType::QColor:
            return encodeColor(value.value<QColor>());
        case QMetaType::QFont:
            return encodeFont(value.value<QFont>());
        case QMetaType::QVariantList:
            return encodeArray(value.toList());
        // String lists are converted to variant lists so they go through the same array and
        // string-sharing path.
        case QMetaType::QStringList: {
            QVariantList list;
            for (const QString &string : value.toStringList())
                list.append(string);
            return encodeArray(list);
        }
        default:
            qWarning().noquote() << "Keyed archive: a value of type" << value.metaType().name()
                                 << "cannot be archived; it is left out";
            return 0;
        }
    }
};

VQKeyedArchiver::VQKeyedArchiver()
    : d(std::make_unique<Impl>())
{
    // Set as soon as Impl exists, because encodeCoding needs it the first time an object is
    // encoded.
    d->q = this;
}

VQKeyedArchiver::~VQKeyedArchiver() = default;

namespace {

// The binary property list of an archive: takes over top ("$top") and objects ("$objects").
QByteArray envelopeBytes(plist_t top, plist_t objects)
{
    plist_t plist = plist_new_dict();
    // The whole envelope is freed below, and with it the top and objects nodes it has taken over.
    plist_dict_set_item(plist, "$version", plist_new_uint(100000));
    plist_dict_set_item(plist, "$archiver", plist_new_string("NSKeyedArchiver"));
    plist_dict_set_item(plist, "$top", top);
    plist_dict_set_item(plist, "$objects", objects);

    char *bytes = nullptr;
    uint32_t length = 0;
    plist_to_bin(plist, &bytes, &length);
    plist_free(plist);
    // On failure an empty QByteArray is returned, and any buffer libplist did produce is released.
    if (!bytes || length == 0) {
        qWarning().noquote() << "Keyed archive: the property list could not be written";
        if (bytes)
            plist_to_bin_free(bytes);
        return {};
    }
    // The bytes are copied into a QByteArray so libplist's buffer can be freed at once.
    QByteArray result(bytes, qsizetype(length));
    plist_to_bin_free(bytes);
    return result;
}

} // namespace

QByteArray VQKeyedArchiver::archivedDataWithRootObject(const QVariant &root)
{
    VQKeyedArchiver archiver;
    Impl &d = *archiver.d;
    // The root is always referenced, a null root as "$null".
    plist_dict_set_item(d.top, "root", plist_new_uid(d.encodeValue(root)));
    plist_t top = d.top;
    plist_t objects = d.objects;
    // Without this, the Impl destructor would free nodes the envelope has already freed.
    d.top = nullptr; // now owned by the envelope
    d.objects = nullptr;
    // The frame stack still points at the old top dictionary, so it is emptied along with it.
    d.frames.clear();
    return envelopeBytes(top, objects);
}

QByteArray VQKeyedArchiver::archivedDataWithObjects(void *objects, quint64 rootUid)
{
    // The caller's objects array is taken over as "$objects", and rootUid must index an entry in
    // it.
    plist_t top = plist_new_dict();
    plist_dict_set_item(top, "root", plist_new_uid(rootUid));
    return envelopeBytes(top, objects);
}

void VQKeyedArchiver::encodeObject(const QString &key, const QVariant &object)
{
    // No frame is open once archivedDataWithRootObject has handed its dictionaries on, and calls
    // then write nothing.
    if (d->frames.empty())
        return;
    const quint64 uid = d->encodeValue(object);
    // A value that encodes to nothing leaves the key absent instead of pointing it at "$null".
    if (uid != 0)
        d->set(key, plist_new_uid(uid));
}

void VQKeyedArchiver::encodeBool(const QString &key, bool value)
{
    if (!d->frames.empty())
        d->set(key, plist_new_bool(value));
}

void VQKeyedArchiver::encodeInteger(const QString &key, qint64 value)
{
    if (!d->frames.empty())
        d->set(key, plist_new_uint(quint64(value)));
}

void VQKeyedArchiver::encodeFloat(const QString &key, float value)
{
    if (!d->frames.empty())
        d->set(key, plist_new_real(double(value)));
}

void VQKeyedArchiver::encodeDouble(const QString &key, double value)
{
    if (!d->frames.empty())
        d->set(key, plist_new_real(value));
}

void VQKeyedArchiver::encodePoint(const QString &key, const QPointF &point)
{
    if (d->frames.empty())
        return;
    // Written as text, so a point (10, 20.5) is stored as the string "{10, 20.5}".
    const QByteArray text = '{' + shortestNumber(point.x()) + ", " + shortestNumber(point.y()) + '}';
    d->set(key, plist_new_string(text.constData()));
}

void VQKeyedArchiver::encodeSize(const QString &key, const QSizeF &size)
{
    if (d->frames.empty())
        return;
    const QByteArray text = '{' + shortestNumber(size.width()) + ", " + shortestNumber(size.height()) + '}';
    d->set(key, plist_new_string(text.constData()));
}

void VQKeyedArchiver::encodeRect(const QString &key, const QRectF &rect)
{
    if (d->frames.empty())
        return;
    // QRectF's x()/y() are the rectangle's origin, the corner with the smallest coordinates.
    const QByteArray text = "{{" + shortestNumber(rect.x()) + ", " + shortestNumber(rect.y()) + "}, {"
        + shortestNumber(rect.width()) + ", " + shortestNumber(rect.height()) + "}}";
    d->set(key, plist_new_string(text.constData()));
}

void VQKeyedArchiver::setArrayClassName(const QString &name)
{
    // Any name other than "NSMutableArray" falls back to "NSArray"; the choice applies to arrays
    // encoded after this call.
    d->arrayClassName = name == QLatin1String("NSMutableArray") ? name : QStringLiteral("NSArray");
}
