/*
 * Builds keyed archives from QVariant values and copies object graphs from one "$objects" list
 * into another. An Impl holds the "$top" and "$objects" nodes being built. It also keeps tables
 * that map class names, strings and VQCoding addresses to the UIDs already given, so repeats reuse
 * one entry. encodeValue() dispatches on the variant's type, and encodeCoding() pushes an object's
 * dictionary onto frames so that the public encode*() calls made from its encodeWithCoder() land
 * in it. GraphCopy moves an object with everything it references, remapping UIDs;
 * encodeArchived(), archivedDataWithObjectGraph() and appendObjectGraph() each drive it with their
 * own append and class rules, and envelopeBytes() wraps the result into binary property-list
 * bytes.
 */
#include "archive/VQKeyedArchiver.h"

#include "archive/VQArchivedColor.h"
#include "archive/VQArchivedFont.h"
#include "archive/VQBinaryPlist.h"
#include "archive/VQColorCoding.h"

#include <QColor>
#include <QColorSpace>
#include <QFont>
#include <QHash>
#include <QStringList>
#include <QUuid>
#include <QtDebug>

#include <plist/plist.h>

#include <charconv>
#include <cstring>
#include <functional>
#include <vector>

namespace {

// Parses an archive: the whole plist (the caller frees it), its "$objects" array (null when
// missing or not an array) and the uid of its root (0 when missing).
plist_t parseArchive(const QByteArray &archive, plist_t *objects, uint64_t *rootUid)
{
    // VQBinaryPlist::parse() answers null for bytes it cannot read; objects and rootUid are then
    // not written, so callers test the result first and keep their own initial values.
    plist_t plist = static_cast<plist_t>(VQBinaryPlist::parse(archive));
    if (!plist)
        return nullptr;
    // Each lookup below is guarded by a type check, so a readable plist of the wrong shape yields
    // objects null and rootUid 0 rather than a failure.
    const bool dict = plist_get_node_type(plist) == PLIST_DICT;
    // objects points inside the returned plist, so it is usable only until the caller frees that
    // plist.
    plist_t from = dict ? plist_dict_get_item(plist, "$objects") : nullptr;
    *objects = from && plist_get_node_type(from) == PLIST_ARRAY ? from : nullptr;
    plist_t top = dict ? plist_dict_get_item(plist, "$top") : nullptr;
    plist_t root = top && plist_get_node_type(top) == PLIST_DICT ? plist_dict_get_item(top, "root") : nullptr;
    *rootUid = 0;
    if (root && plist_get_node_type(root) == PLIST_UID)
        plist_get_uid_val(root, rootUid);
    return plist;
}


// Sets every entry of the dictionary from into the dictionary to, each value copied by copy.
void copyEntries(plist_t from, plist_t to, const std::function<plist_t(plist_t)> &copy)
{
    plist_dict_iter it = nullptr;
    plist_dict_new_iter(from, &it);
    for (;;) {
        char *key = nullptr;
        plist_t value = nullptr;
        plist_dict_next_item(from, it, &key, &value);
        // A null key marks the end of the entries.
        if (!key)
            break;
        plist_dict_set_item(to, key, copy(value));
        // The key handed out by plist_dict_next_item() is the caller's to free, as is the iterator
        // once the walk ends.
        free(key);
    }
    free(it);
}

// A deep copy that can be written again: strings are rebuilt from their text up to any zero
// byte, so that their stated length matches what is kept (see copyNode()).
plist_t plistCopy(plist_t node)
{
    // Only strings are rebuilt; arrays and dictionaries recurse so that strings nested at any
    // depth are rebuilt too, and every other type goes to plist_copy().
    switch (plist_get_node_type(node)) {
    case PLIST_STRING: {
        uint64_t length = 0;
        const char *text = plist_get_string_ptr(node, &length);
        // Example: a string with stated length 5 whose bytes are "ab\0cd" is rebuilt as "ab" of
        // length 2; a string with no text pointer becomes the empty string.
        return plist_new_string(text ? QByteArray(text, qsizetype(strnlen(text, size_t(length)))).constData() : "");
    }
    case PLIST_ARRAY: {
        plist_t array = plist_new_array();
        for (uint32_t i = 0; i < plist_array_get_size(node); ++i)
            plist_array_append_item(array, plistCopy(plist_array_get_item(node, i)));
        return array;
    }
    case PLIST_DICT: {
        plist_t dict = plist_new_dict();
        copyEntries(node, dict, plistCopy);
        return dict;
    }
    default:
        return plist_copy(node);
    }
}

// Keys of the object dictionaries that start with '$' are escaped with one more '$', so
// that they never collide with the archive's own "$class".
QByteArray archiveKey(const QString &key)
{
    // Example: "$class" becomes "$$class" while "NSName" stays as it is; the unarchiver escapes
    // its lookups the same way, so keys read back under the names they were written with.
    QByteArray utf8 = key.toUtf8();
    if (utf8.startsWith('$'))
        utf8.prepend('$');
    return utf8;
}

// The shortest text that reads back as the same double ("100", "50.5", "0.1").
QByteArray shortestNumber(double value)
{
    // std::to_chars with no format argument writes the shortest text that parses back to the same
    // double, which fits the 64-byte buffer.
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return QByteArray(buffer, int(result.ptr - buffer));
}

// Copies an object of one "$objects" list, with everything it references, into another.
// Each object is copied once (shared references stay shared, cycles stay cycles); class
// dictionaries go through classUid so that the target keeps one per class.
// Objects an extracted graph may hold: colours and fonts hold a handful.
constexpr int kMaxGraphObjects = 256;

// Copies depth-first from one UID of from. append places a node in the target and answers its new
// UID, while classUid answers the target UID for a class dictionary. copied maps source UIDs to
// target UIDs, so each source object is copied at most once. failed is sticky: once set, every
// later copy() answers 0, and the caller discards whatever was appended.
struct GraphCopy
{
    plist_t from = nullptr;
    std::function<quint64(plist_t)> append;
    std::function<quint64(plist_t)> classUid; // of a class dictionary of `from`
    QHash<quint64, quint64> copied;
    // archivedDataWithObjectGraph() lowers this to kMaxGraphObjects; the other callers keep this
    // bound.
    int maxObjects = 1'000'000; // more objects than this and the copy fails
    bool failed = false;

    quint64 copy(quint64 uid, int depth)
    {
        // UID 0 stands for "$null" and is answered as 0 without copying anything.
        if (uid == 0 || failed)
            return 0;
        const auto found = copied.constFind(uid);
        if (found != copied.constEnd())
            return *found;
        // A reference past the end of from, a chain of references deeper than 32, or more copied
        // objects than maxObjects fails the whole copy.
        plist_t node = uid < plist_array_get_size(from) ? plist_array_get_item(from, uint32_t(uid)) : nullptr;
        if (!node || depth > 32 || copied.size() >= maxObjects) {
            failed = true;
            return 0;
        }
        // Strings, numbers, data and other non-dictionary entries are copied whole with
        // plistCopy().
        if (plist_get_node_type(node) != PLIST_DICT) {
            const quint64 result = append(plistCopy(node));
            copied.insert(uid, result);
            return result;
        }
        // A dictionary with "$classname" is a class description; classUid decides whether an entry
        // already in the target serves for it.
        if (plist_dict_get_item(node, "$classname")) {
            const quint64 result = classUid(node);
            copied.insert(uid, result);
            return result;
        }
        plist_t dict = plist_new_dict();
        const quint64 result = append(dict); // entered first: a reference back finds it
        copied.insert(uid, result);
        // Entries are copied only after the new dictionary is registered in copied; each value
        // goes through copyValue(), which rewrites references to target UIDs.
        copyEntries(node, dict, [this, depth](plist_t value) { return copyValue(value, depth); });
        return result;
    }

    plist_t copyValue(plist_t value, int depth)
    {
        // A reference is followed one level deeper and rewritten to the target UID; a target that
        // fails comes back as 0, a "$null" reference, with failed set.
        if (plist_get_node_type(value) == PLIST_UID) {
            uint64_t target = 0;
            plist_get_uid_val(value, &target);
            return plist_new_uid(copy(target, depth + 1));
        }
        // Arrays such as "NS.objects" are walked element by element at the same depth, so the
        // references they hold are remapped too.
        if (plist_get_node_type(value) == PLIST_ARRAY) {
            plist_t array = plist_new_array();
            for (uint32_t i = 0; i < plist_array_get_size(value); ++i)
                plist_array_append_item(array, copyValue(plist_array_get_item(value, i), depth));
            return array;
        }
        return plistCopy(value);
    }
};

QByteArray srgbProfile()
{
    // Built on first use and kept; when Qt gives no profile bytes, colours are written without
    // "NSICC".
    static const QByteArray profile = QColorSpace(QColorSpace::SRgb).iccProfile();
    return profile;
}

} // namespace

// State of one archive being written. count mirrors the size of objects and is the UID the next
// appended node receives.
struct VQKeyedArchiver::Impl
{
    Impl()
        : top(plist_new_dict())
        , objects(plist_new_array())
    {
        // UID 0 is the "$null" string, and top is the outermost frame, so encode*() calls made
        // outside any object write into "$top".
        plist_array_append_item(objects, plist_new_string("$null"));
        count = 1;
        frames.push_back(top);
    }

    ~Impl()
    {
        plist_free(top);
        plist_free(objects);
    }

    VQKeyedArchiver *q = nullptr;
    plist_t top;     // "$top", the dictionary written to outside any object
    plist_t objects; // "$objects"
    quint64 count = 0;
    std::vector<plist_t> frames; // dictionaries being written, innermost last
    // The first hierarchy given for a class name is the one recorded; later calls with the same
    // name reuse it whatever they pass.
    QHash<QString, quint64> classUids;
    // Equal strings share one entry, so a repeated font name or key text is written once.
    QHash<QString, quint64> stringUids;
    QHash<const VQCoding *, quint64> codingUids;
    std::vector<VQCodingPtr> keepAlive; // so that an address is never reused while writing
    QString arrayClassName = QStringLiteral("NSArray");

    quint64 append(plist_t node)
    {
        // The array takes the node over, and the UID answered is its index, since count tracks the
        // array's size.
        plist_array_append_item(objects, node);
        return count++;
    }

    void set(const QString &key, plist_t node)
    {
        // Writes into the innermost frame, escaping the key; a key already there is replaced.
        plist_dict_set_item(frames.back(), archiveKey(key).constData(), node);
    }

    quint64 classUid(const QString &name, QStringList hierarchy)
    {
        const auto found = classUids.constFind(name);
        if (found != classUids.constEnd())
            return *found;
        // Example: ("NSFont", {}) records ["NSFont", "NSObject"], and ("NSMutableArray",
        // ["NSArray"]) records ["NSMutableArray", "NSArray", "NSObject"].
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
        const quint64 uid = append(plist_new_string(string.toUtf8().constData()));
        stringUids.insert(string, uid);
        return uid;
    }

    quint64 encodeCoding(const VQCodingPtr &object)
    {
        // A null pointer is written as a "$null" reference.
        if (!object)
            return 0;
        // Identity is the object's address, not its contents, so two equal but separate objects
        // are each written.
        const auto found = codingUids.constFind(object.get());
        if (found != codingUids.constEnd())
            return *found;
        quint64 uid = 0;
        plist_t dict = newObject(object->archiveClassName(), object->archiveClassHierarchy(), &uid);
        // Registered before its keys are written: a reference back to it while it is being
        // written points at this same entry.
        codingUids.insert(object.get(), uid);
        keepAlive.push_back(object);
        // The object's encodeWithCoder() calls reach this dictionary through frames; objects it
        // encodes push and pop their own frames, so the stack unwinds back to this one before the
        // pop below.
        frames.push_back(dict);
        object->encodeWithCoder(*q);
        frames.pop_back();
        return uid;
    }

    quint64 encodeArray(const QVariantList &list)
    {
        quint64 uid = 0;
        const QStringList hierarchy = arrayClassName == QLatin1String("NSMutableArray")
            ? QStringList{QStringLiteral("NSMutableArray"), QStringLiteral("NSArray"), QStringLiteral("NSObject")}
            : QStringList{arrayClassName, QStringLiteral("NSObject")};
        // The array's dictionary enters "$objects" before any element, so its elements get higher
        // UIDs than the array itself.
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
        // toRfc4122() gives the 16 bytes the unarchiver requires of "NS.uuidbytes".
        const QByteArray bytes = uuid.toRfc4122();
        plist_dict_set_item(dict, "NS.uuidbytes", plist_new_data(bytes.constData(), quint64(bytes.size())));
        return uid;
    }

    // A colour chosen here, as current systems archive an sRGB colour: its components
    // in the sRGB space (named and with its profile), and the calibrated-RGB legacy values
    // older readers take.
    quint64 encodeColor(const QColor &color)
    {
        if (!color.isValid())
            return 0;
        // Colours held in another spec (HSV, CMYK and so on) are converted to RGB first, so the
        // components are red, green, blue and alpha as fractions.
        const QColor rgb = color.toRgb();
        const double alpha = rgb.alphaF();
        QByteArray components = VQColorCoding::formatComponents({rgb.redF(), rgb.greenF(), rgb.blueF(), alpha});
        std::vector<double> legacy = VQColorCoding::sRgbToGenericRgb(rgb);
        // The legacy text carries alpha only when the colour is not opaque: three numbers for an
        // opaque colour, four for one at half alpha.
        if (alpha != 1.0)
            legacy.push_back(alpha);
        QByteArray legacyText = VQColorCoding::formatComponents(legacy);
        // The legacy text is stored with a terminating zero byte; the "NSComponents" data is not.
        legacyText.append('\0');

        quint64 uid = 0;
        plist_t dict = newObject(QStringLiteral("NSColor"), {QStringLiteral("NSColor"), QStringLiteral("NSObject")}, &uid);
        plist_dict_set_item(dict, "NSColorSpace", plist_new_uint(1));
        plist_dict_set_item(dict, "NSComponents", plist_new_data(components.constData(), quint64(components.size())));
        plist_dict_set_item(dict, "NSRGB", plist_new_data(legacyText.constData(), quint64(legacyText.size())));
        // The colour space is its own entry in "$objects" and the profile bytes another,
        // referenced from "NSICC"; one colour thus adds three entries, plus the NSColor and
        // NSColorSpace class dictionaries when they are new.
        quint64 spaceUid = 0;
        plist_t space = newObject(QStringLiteral("NSColorSpace"), {QStringLiteral("NSColorSpace"), QStringLiteral("NSObject")}, &spaceUid);
        plist_dict_set_item(space, "NSID", plist_new_uint(7));
        const QByteArray profile = srgbProfile();
        if (!profile.isEmpty())
            plist_dict_set_item(space, "NSICC", plist_new_uid(append(plist_new_data(profile.constData(), quint64(profile.size())))));
        plist_dict_set_item(dict, "NSCustomColorSpace", plist_new_uid(spaceUid));
        return uid;
    }

    quint64 encodeFont(const VQArchivedFont &font)
    {
        // An invalid font is written as nothing, a "$null" reference from its key.
        if (!font.isValid())
            return 0;
        quint64 uid = 0;
        plist_t dict = newObject(QStringLiteral("NSFont"), {QStringLiteral("NSFont"), QStringLiteral("NSObject")}, &uid);
        // The name is a shared string entry, so fonts with one PostScript name refer to the same
        // entry.
        plist_dict_set_item(dict, "NSName", plist_new_uid(encodeString(font.postScriptName())));
        plist_dict_set_item(dict, "NSSize", plist_new_real(font.size()));
        plist_dict_set_item(dict, "NSfFlags", plist_new_uint(quint64(font.flags())));
        return uid;
    }

    // An object kept as it was read (a one-object archive), copied in; 0 when it cannot be.
    quint64 encodeArchived(const QByteArray &archive)
    {
        plist_t from = nullptr;
        uint64_t rootUid = 0;
        plist_t plist = parseArchive(archive, &from, &rootUid);
        if (!plist)
            return 0;
        quint64 result = 0;
        // An archive whose root is "$null" or missing, or that has no "$objects", copies nothing
        // and answers 0, so encodeValue() falls back to encoding the value afresh.
        if (from && plist_get_node_type(from) == PLIST_ARRAY && rootUid > 0) {
            // Copied aside first: a copy that fails halfway leaves nothing behind.
            const quint64 start = count;
            std::vector<plist_t> added;
            GraphCopy graph;
            graph.from = from;
            // UIDs are predicted as start plus the position in added; they hold because nothing
            // else is appended to objects until added is moved over, in the same order, below.
            graph.append = [&](plist_t node) {
                added.push_back(node);
                return start + added.size() - 1;
            };
            QHash<QString, quint64> newClasses;
            // A class already written to this archive, or already added by this copy, is reused by
            // name; only classes new to both are copied.
            graph.classUid = [&](plist_t classDict) -> quint64 {
                const auto name = stringOf(plist_dict_get_item(classDict, "$classname"));
                if (classUids.contains(name))
                    return classUids.value(name);
                if (newClasses.contains(name))
                    return newClasses.value(name);
                added.push_back(plistCopy(classDict));
                const quint64 uid = start + added.size() - 1;
                newClasses.insert(name, uid);
                return uid;
            };
            result = graph.copy(rootUid, 0);
            if (graph.failed || result == 0) {
                for (plist_t node : added)
                    plist_free(node);
                result = 0;
            } else {
                // append() hands out count++ in order, matching the UIDs predicted while copying.
                for (plist_t node : added)
                    append(node);
                // New class UIDs join classUids only once their dictionaries are really in
                // objects, so a failed copy leaves the table as it was.
                for (auto it = newClasses.constBegin(); it != newClasses.constEnd(); ++it)
                    classUids.insert(it.key(), it.value());
            }
        }
        // Everything kept was copied out with plistCopy(), so the parsed archive can be freed
        // here.
        plist_free(plist);
        return result;
    }

    // Uses the stated length, so text after a zero byte is kept; a missing or non-string node
    // gives an empty string, which then serves as the class-name key.
    static QString stringOf(plist_t node)
    {
        if (!node || plist_get_node_type(node) != PLIST_STRING)
            return {};
        uint64_t length = 0;
        const char *text = plist_get_string_ptr(node, &length);
        return QString::fromUtf8(text, qsizetype(length));
    }

    // The UID of the value's entry in "$objects", or 0 when nothing was written.
    quint64 encodeValue(const QVariant &value)
    {
        if (!value.isValid())
            return 0;
        // The project's own types are tested before the switch, since their type ids are not among
        // the built-in QMetaType cases below.
        if (value.metaType() == QMetaType::fromType<VQCodingPtr>())
            return encodeCoding(value.value<VQCodingPtr>());
        if (value.metaType() == QMetaType::fromType<VQArchivedColor>()) {
            const auto colour = value.value<VQArchivedColor>();
            if (!colour.isValid())
                return 0;
            // A colour read from an archive is written back from that archive when its graph
            // copies; when it holds no archive or the copy fails, it is written from its QColor.
            const quint64 uid = colour.hasArchive() ? encodeArchived(colour.archive()) : 0;
            return uid != 0 ? uid : encodeColor(colour.color());
        }
        if (value.metaType() == QMetaType::fromType<VQArchivedFont>()) {
            const auto font = value.value<VQArchivedFont>();
            if (!font.isValid())
                return 0;
            const quint64 uid = font.hasArchive() ? encodeArchived(font.archive()) : 0;
            return uid != 0 ? uid : encodeFont(font);
        }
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
            // Signed values keep their two's-complement bits in an unsigned plist integer;
            // decodeInteger() casts them back, so -1 reads back as -1.
            return append(plist_new_uint(quint64(value.toLongLong())));
        case QMetaType::UInt:
        case QMetaType::ULong:
        case QMetaType::ULongLong:
        case QMetaType::UShort:
        case QMetaType::UChar:
            return append(plist_new_uint(value.toULongLong()));
        case QMetaType::Float:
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
            // A QFont is converted to a VQArchivedFont and written with encodeFont().
            return encodeFont(VQArchivedFont(value.value<QFont>()));
        case QMetaType::QVariantList:
            return encodeArray(value.toList());
        // Each string becomes a shared string entry referenced from the array.
        case QMetaType::QStringList: {
            QVariantList list;
            for (const QString &string : value.toStringList())
                list.append(string);
            return encodeArray(list);
        }
        default:
            // An unsupported type is logged and written as a "$null" reference, or left out when
            // it is an array element.
            qWarning().noquote() << "Keyed archive: a value of type" << value.metaType().name()
                                 << "cannot be archived; it is left out";
            return 0;
        }
    }
};

VQKeyedArchiver::VQKeyedArchiver()
    : d(std::make_unique<Impl>())
{
    // q lets Impl hand this archiver to each object's encodeWithCoder().
    d->q = this;
}

VQKeyedArchiver::~VQKeyedArchiver() = default;

namespace {

// The binary property list of an archive: takes over top ("$top") and objects ("$objects").
QByteArray envelopeBytes(plist_t top, plist_t objects)
{
    // The envelope takes top and objects over, so freeing it after writing frees them too.
    plist_t plist = plist_new_dict();
    // 100000 is the only version the unarchiver's load() accepts.
    plist_dict_set_item(plist, "$version", plist_new_uint(100000));
    plist_dict_set_item(plist, "$archiver", plist_new_string("NSKeyedArchiver"));
    plist_dict_set_item(plist, "$top", top);
    plist_dict_set_item(plist, "$objects", objects);

    char *bytes = nullptr;
    uint32_t length = 0;
    plist_to_bin(plist, &bytes, &length);
    plist_free(plist);
    // A write that yields no bytes gives an empty QByteArray.
    if (!bytes || length == 0) {
        qWarning().noquote() << "Keyed archive: the property list could not be written";
        if (bytes)
            plist_to_bin_free(bytes);
        return {};
    }
    QByteArray result(bytes, qsizetype(length));
    plist_to_bin_free(bytes);
    return result;
}

} // namespace

QByteArray VQKeyedArchiver::archivedDataWithRootObject(const QVariant &root)
{
    // A fresh archiver per call, so the UID tables and the array class start over each time.
    VQKeyedArchiver archiver;
    Impl &d = *archiver.d;
    // The root is always referenced, a null root as "$null".
    plist_dict_set_item(d.top, "root", plist_new_uid(d.encodeValue(root)));
    plist_t top = d.top;
    plist_t objects = d.objects;
    // Nulled so that Impl's destructor does not free what the envelope now owns.
    d.top = nullptr; // now owned by the envelope
    d.objects = nullptr;
    // With no frames left, encode*() calls on this archiver write nothing.
    d.frames.clear();
    return envelopeBytes(top, objects);
}

QByteArray VQKeyedArchiver::archivedDataWithObjectGraph(const void *objects, quint64 uid)
{
    // from is only read: each node kept is copied with plistCopy(), so the source list stays as it
    // is.
    plist_t from = const_cast<void *>(objects);
    if (!from || plist_get_node_type(from) != PLIST_ARRAY)
        return {};
    plist_t to = plist_new_array();
    plist_array_append_item(to, plist_new_string("$null"));
    // The target's UID 0 is its own "$null", matching GraphCopy's mapping of 0 to 0.
    quint64 count = 1;
    QHash<QString, quint64> classes;
    GraphCopy graph;
    graph.from = from;
    graph.maxObjects = kMaxGraphObjects;
    graph.append = [&](plist_t node) {
        plist_array_append_item(to, node);
        return count++;
    };
    // Classes are shared by name within the extracted graph, so a colour and its colour space each
    // add their class dictionary once.
    graph.classUid = [&](plist_t classDict) -> quint64 {
        const QString name = Impl::stringOf(plist_dict_get_item(classDict, "$classname"));
        if (!classes.contains(name))
            classes.insert(name, graph.append(plistCopy(classDict)));
        return classes.value(name);
    };
    const quint64 root = graph.copy(uid, 0);
    // On failure the partial list is freed; on success archivedDataWithObjects() takes it over.
    if (graph.failed || root == 0) {
        plist_free(to);
        return {};
    }
    return archivedDataWithObjects(to, root);
}

quint64 VQKeyedArchiver::appendObjectGraph(void *objects, const QByteArray &archive)
{
    plist_t to = objects;
    if (!to || plist_get_node_type(to) != PLIST_ARRAY)
        return 0;
    plist_t from = nullptr;
    uint64_t rootUid = 0;
    plist_t plist = parseArchive(archive, &from, &rootUid);
    if (!plist)
        return 0;
    quint64 result = 0;
    if (from && plist_get_node_type(from) == PLIST_ARRAY) {
        std::vector<plist_t> added;
        // New nodes follow the list's current entries, so the first one's UID is the list's
        // present size.
        const quint64 start = plist_array_get_size(to);
        GraphCopy graph;
        graph.from = from;
        graph.append = [&](plist_t node) {
            added.push_back(node);
            return start + added.size() - 1;
        };
        // Here class dictionaries are not shared by name: each source class gets a fresh copy,
        // even when the list already holds one of that name.
        graph.classUid = [&](plist_t classDict) { return graph.append(plistCopy(classDict)); };
        result = graph.copy(rootUid, 0);
        // A missing root gives rootUid 0, which copy() answers with 0 without failing; either way
        // result stays 0.
        if (graph.failed)
            result = 0;
        // Nodes go into the target only when the whole graph copied; otherwise each is freed,
        // leaving the list as it was.
        for (plist_t node : added) {
            if (result)
                plist_array_append_item(to, node);
            else
                plist_free(node);
        }
    }
    plist_free(plist);
    return result;
}

void *VQKeyedArchiver::copyNode(const void *node)
{
    // Null answers null; plistCopy() explains why strings are rebuilt.
    return node ? plistCopy(const_cast<plist_t>(node)) : nullptr;
}

QByteArray VQKeyedArchiver::archivedDataWithObjects(void *objects, quint64 rootUid)
{
    // objects passes to envelopeBytes(), which frees it along with the envelope once written.
    plist_t top = plist_new_dict();
    plist_dict_set_item(top, "root", plist_new_uid(rootUid));
    return envelopeBytes(top, objects);
}

void VQKeyedArchiver::encodeObject(const QString &key, const QVariant &object)
{
    // Without a frame there is no dictionary to write into, so the call does nothing.
    if (d->frames.empty())
        return;
    // Nil, like anything that cannot be written, is a reference to "$null".
    d->set(key, plist_new_uid(d->encodeValue(object)));
}

void VQKeyedArchiver::encodeBool(const QString &key, bool value)
{
    if (!d->frames.empty())
        d->set(key, plist_new_bool(value));
}

void VQKeyedArchiver::encodeInteger(const QString &key, qint64 value)
{
    // Negative values keep their bits in an unsigned plist integer, as in encodeValue().
    if (!d->frames.empty())
        d->set(key, plist_new_uint(quint64(value)));
}

void VQKeyedArchiver::encodeFloat(const QString &key, float value)
{
    // Stored as a double; widening a float is exact.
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
    // Example: (100, 50.5) becomes "{100, 50.5}", the text decodePoint() scans back.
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
    // Example: QRectF(0, 0, 100, 50.5) becomes "{{0, 0}, {100, 50.5}}".
    d->set(key, plist_new_string(text.constData()));
}

void VQKeyedArchiver::setArrayClassName(const QString &name)
{
    // Any name other than "NSMutableArray" resets to "NSArray"; the choice applies to arrays this
    // archiver encodes afterwards.
    d->arrayClassName = name == QLatin1String("NSMutableArray") ? name : QStringLiteral("NSArray");
}
