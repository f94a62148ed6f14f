/*
 * Reads a keyed archive back into QVariant values, refusing malformed or oversized input both
 * before and during decoding. unarchivedObject() caps the byte size and runs BinaryPlistCheck over
 * the raw bytes. It then parses them, lets Impl::load() check the envelope and collect "$objects",
 * and decodes the root with decodeUid(). Arrays, strings, data, UUIDs, colours and fonts are
 * decoded by Impl itself; any other class goes to a factory from the process-wide registry, which
 * reads its keys through the decode*() calls while Impl::frames holds its dictionary. Every object
 * is checked against the allowed-class lists and cached by UID; the first hard failure is sticky
 * and aborts the read, while softer problems become notes and read as nothing.
 */
#include "archive/VQKeyedUnarchiver.h"

#include "archive/VQArchivedColor.h"
#include "archive/VQArchivedFont.h"
#include "archive/VQBinaryPlist.h"
#include "archive/VQColorCoding.h"
#include "archive/VQKeyedArchiver.h"

#include <QColor>
#include <QColorSpace>
#include <QFont>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QSet>
#include <QUuid>
#include <QtDebug>

#include <plist/plist.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <exception>
#include <limits>
#include <optional>
#include <vector>

namespace {

// 256 MiB; larger input is refused before any parsing.
constexpr qsizetype kMaxArchiveBytes = qsizetype(256) * 1024 * 1024;
constexpr int kMaxLogLines = 16;

// ---------------------------------------------------------------------------------------
// Structural check of binary property-list bytes, run before the property-list parser sees
// them. The parser follows every reference afresh, so an object referenced many times is
// built many times over: a few kilobytes that share containers would unfold into billions
// of nodes. This walk visits each object once, sums what the parsed tree would hold, and
// refuses out-of-range offsets and references, unsupported markers, reference loops, deep
// nesting and trees that would grow too large.

constexpr quint64 kMaxPlistObjects = 8'000'000;  // entries of the offset table
constexpr quint64 kMaxTreeNodes = 16'000'000;    // nodes of the parsed tree
// 512 MiB of string and data content across the unfolded tree.
constexpr quint64 kMaxTreeBytes = quint64(512) << 20; // string and data bytes of the parsed tree
constexpr int kMaxPlistDepth = 32;

class BinaryPlistCheck
{
public:
    BinaryPlistCheck(const uchar *data, quint64 size)
        : m_data(data)
        , m_size(size)
    {
    }

    // Empty when the bytes are acceptable, else why not.
    QString run()
    {
        // The smallest acceptable input is the 8-byte "bplist00" header, one byte of object and
        // the 32-byte trailer.
        if (m_size < 8 + 1 + 32)
            return QStringLiteral("too short for a binary property list");
        if (std::memcmp(m_data, "bplist00", 8) != 0)
            return QStringLiteral("not a binary property list");
        // The trailer's last 26 bytes hold, in order, the offset size, the reference size and
        // three 8-byte big-endian values: object count, root index and offset-table position.
        const quint64 trailer = m_size - 32;
        m_offsetSize = m_data[trailer + 6];
        m_refSize = m_data[trailer + 7];
        m_count = read(trailer + 8, 8);
        const quint64 root = read(trailer + 16, 8);
        m_table = read(trailer + 24, 8);
        if (m_offsetSize < 1 || m_offsetSize > 8 || m_refSize < 1 || m_refSize > 8)
            return QStringLiteral("bad trailer");
        if (m_count == 0 || m_count > kMaxPlistObjects)
            return QStringLiteral("bad number of objects (%1)").arg(m_count);
        // The offset table must start after the header and its m_count entries must fit before the
        // trailer; for example, 10 objects with 2-byte offsets need 20 bytes there.
        if (root >= m_count || m_table < 9 || m_table > trailer
            || m_count > (trailer - m_table) / quint64(m_offsetSize))
            return QStringLiteral("bad trailer");
        // One slot per object: its visit state and the totals its subtree unfolds to.
        m_state.assign(m_count, 0);
        m_nodes.assign(m_count, 0);
        m_bytes.assign(m_count, 0);
        quint64 nodes = 0, bytes = 0;
        // Only success matters here; the root's totals are discarded once checked against the
        // limits.
        if (!visit(root, 1, false, nodes, bytes))
            return m_why;
        return {};
    }

private:
    struct Object
    {
        int type = 0;
        quint64 count = 0;   // elements of a container, bytes or characters otherwise
        quint64 payload = 0; // offset of the bytes after the marker and length
    };

    quint64 read(quint64 at, int bytes) const
    {
        // Reads the bytes as a big-endian unsigned value, as every multi-byte field of the format
        // is stored.
        quint64 value = 0;
        for (int i = 0; i < bytes; ++i)
            value = (value << 8) | m_data[at + quint64(i)];
        return value;
    }

    bool failed(const QString &why)
    {
        m_why = why;
        return false;
    }

    bool object(quint64 index, Object &o)
    {
        const quint64 offset = read(m_table + index * quint64(m_offsetSize), m_offsetSize);
        // Objects must lie after the header and before the offset table.
        if (offset < 8 || offset >= m_table)
            return failed(QStringLiteral("object offset out of range"));
        const uchar marker = m_data[offset];
        quint64 pos = offset + 1;
        // The marker's high nibble is the type, the low nibble a size or a length.
        o.type = marker >> 4;
        const int low = marker & 0x0F;
        quint64 unit = 1;
        switch (o.type) {
        case 0x0: // booleans; null and fill are not read
            if (low != 0x8 && low != 0x9)
                return failed(QStringLiteral("unsupported object marker"));
            o.count = 0;
            break;
        case 0x1: // integer of 1, 2, 4, 8 or 16 bytes
            if (low > 4)
                return failed(QStringLiteral("bad integer"));
            // Example: low nibble 3 means 1 << 3 = 8 bytes; 4 means 16.
            o.count = quint64(1) << low;
            break;
        case 0x2: // real of 4 or 8 bytes
            if (low != 2 && low != 3)
                return failed(QStringLiteral("bad real"));
            o.count = quint64(1) << low;
            break;
        case 0x3: // date
            if (low != 3)
                return failed(QStringLiteral("bad date"));
            o.count = 8;
            break;
        case 0x8: // UID of 1 to 8 bytes
            if (low > 7)
                return failed(QStringLiteral("bad UID"));
            // A UID's low nibble is its byte count minus one.
            o.count = quint64(low) + 1;
            break;
        case 0x4: // data
        case 0x5: // ASCII string
        case 0x6: // UTF-16 string
        case 0xA: // array
        case 0xD: // dictionary
            o.count = quint64(low);
            // A low nibble of 0xF means the length follows as an integer object of 1, 2, 4 or 8
            // bytes.
            if (low == 0x0F) {
                if (pos >= m_table)
                    return failed(QStringLiteral("truncated object"));
                const uchar lengthMarker = m_data[pos];
                if ((lengthMarker >> 4) != 0x1 || (lengthMarker & 0x0F) > 3)
                    return failed(QStringLiteral("bad object length"));
                const quint64 lengthBytes = quint64(1) << (lengthMarker & 0x0F);
                ++pos;
                if (lengthBytes > m_table - pos)
                    return failed(QStringLiteral("truncated object"));
                o.count = read(pos, int(lengthBytes));
                pos += lengthBytes;
            }
            // unit turns count into payload bytes: 2 per UTF-16 unit, one reference per array
            // element, two references (key and value) per dictionary entry.
            if (o.type == 0x6)
                unit = 2;
            else if (o.type == 0xA)
                unit = quint64(m_refSize);
            else if (o.type == 0xD)
                unit = 2 * quint64(m_refSize);
            break;
        default:
            return failed(QStringLiteral("unsupported object marker"));
        }
        // Dividing rather than multiplying keeps the size test from overflowing, so a count near
        // 2^64 fails here instead of wrapping.
        if (pos > m_table || o.count > (m_table - pos) / unit)
            return failed(QStringLiteral("truncated object"));
        o.payload = pos;
        return true;
    }

    // nodes and bytes: what the object's subtree holds once parsed.
    bool visit(quint64 index, int depth, bool mustBeString, quint64 &nodes, quint64 &bytes)
    {
        // depth is 1 at the root, so at most 32 levels of nesting are accepted.
        if (depth > kMaxPlistDepth)
            return failed(QStringLiteral("property list nested too deeply"));
        const quint8 state = m_state[index];
        // State 1 means the object is on the current path, so reaching it again is a loop;
        // reaching a finished object only reuses its totals.
        if (state == 1)
            return failed(QStringLiteral("reference loop in the property list"));
        int type = state & 0x0F;
        // A finished object is walked once, yet its totals are added at every reference, as the
        // parser would build it again; an array naming one 1 KiB string 1000 times counts about 1
        // MiB.
        if (state & 0x10) {
            nodes = m_nodes[index];
            bytes = m_bytes[index];
        } else {
            m_state[index] = 1;
            Object o;
            if (!object(index, o))
                return false;
            type = o.type;
            nodes = 1;
            // Each node is charged 16 bytes plus its text or data, and 3 bytes for each UTF-16
            // unit to allow for UTF-8 growth.
            bytes = 16;
            if (o.type == 0x4 || o.type == 0x5)
                bytes += o.count;
            else if (o.type == 0x6)
                bytes += 3 * o.count;
            if (o.type == 0xA || o.type == 0xD) {
                const quint64 references = o.type == 0xD ? 2 * o.count : o.count;
                for (quint64 i = 0; i < references; ++i) {
                    const quint64 ref = read(o.payload + i * quint64(m_refSize), m_refSize);
                    if (ref >= m_count)
                        return failed(QStringLiteral("reference out of range in the property list"));
                    quint64 childNodes = 0, childBytes = 0;
                    // The first o.count references of a dictionary are its keys, which must be
                    // strings; the rest are its values.
                    const bool key = o.type == 0xD && i < o.count;
                    if (!visit(ref, depth + 1, key, childNodes, childBytes))
                        return false;
                    nodes += childNodes;
                    bytes += childBytes;
                    // Checked after every child, so an oversized tree is refused as soon as it
                    // passes a limit rather than after a full walk.
                    if (nodes > kMaxTreeNodes || bytes > kMaxTreeBytes)
                        return failed(QStringLiteral("property list too large once unfolded"));
                }
            }
            m_state[index] = quint8(0x10 | o.type);
            // The limits keep the totals below 2^32, so the quint32 slots can hold them.
            m_nodes[index] = quint32(nodes);
            m_bytes[index] = quint32(bytes);
        }
        // The key check runs on every reference, finished objects included, since one object may
        // be a key in one place and a value in another.
        if (mustBeString && type != 0x5 && type != 0x6)
            return failed(QStringLiteral("dictionary key is not a string"));
        return true;
    }

    const uchar *m_data;
    quint64 m_size;
    int m_offsetSize = 0;
    int m_refSize = 0;
    quint64 m_count = 0;
    quint64 m_table = 0;
    std::vector<quint8> m_state; // 0 unseen, 1 being visited, 0x10 | marker type when done
    std::vector<quint32> m_nodes;
    std::vector<quint32> m_bytes;
    QString m_why;
};

// ---------------------------------------------------------------------------------------
// Text forms of geometry and colours.

class NumberScanner
{
public:
    NumberScanner(const char *begin, const char *end)
        : m_pos(begin)
        , m_end(end)
    {
    }

    void skipSpaces()
    {
        while (m_pos < m_end && (*m_pos == ' ' || *m_pos == '\t' || *m_pos == '\n' || *m_pos == '\r'))
            ++m_pos;
    }

    bool expect(char c)
    {
        skipSpaces();
        if (m_pos >= m_end || *m_pos != c)
            return false;
        ++m_pos;
        return true;
    }

    bool number(double &value)
    {
        skipSpaces();
        // std::from_chars accepts a leading '-' but not '+', so a '+' is skipped here.
        if (m_pos < m_end && *m_pos == '+')
            ++m_pos;
        const auto result = std::from_chars(m_pos, m_end, value, std::chars_format::general);
        // Infinity and NaN texts parse but are refused, so only finite values come out.
        if (result.ec != std::errc() || !std::isfinite(value))
            return false;
        m_pos = result.ptr;
        return true;
    }

    bool atEnd()
    {
        skipSpaces();
        return m_pos >= m_end;
    }

private:
    const char *m_pos;
    const char *m_end;
};

bool scanPair(NumberScanner &scanner, double &a, double &b)
{
    // Reads "{a, b}" with spaces allowed around each token; "{ 3 , -4.5 }" gives 3 and -4.5.
    return scanner.expect('{') && scanner.number(a) && scanner.expect(',') && scanner.number(b)
        && scanner.expect('}');
}

std::optional<QByteArray> stringBytes(plist_t node)
{
    // Null for a missing or non-string node, an empty array for a string without text; the stated
    // length is used, so zero bytes inside are kept.
    if (!node || plist_get_node_type(node) != PLIST_STRING)
        return std::nullopt;
    uint64_t length = 0;
    const char *text = plist_get_string_ptr(node, &length);
    if (!text)
        return QByteArray();
    return QByteArray(text, qsizetype(length));
}

struct Registry
{
    QMutex mutex; // guards factories
    QHash<QString, VQKeyedUnarchiver::Factory> factories;
};

Registry &registry()
{
    // Process-wide, so factories registered anywhere serve every unarchiver.
    static Registry instance;
    return instance;
}

QByteArray archiveKey(const QString &key)
{
    // Must escape as the archiver does, so that keys starting with '$' are found.
    QByteArray utf8 = key.toUtf8();
    if (utf8.startsWith('$'))
        utf8.prepend('$');
    return utf8;
}

bool isArrayClass(const QString &name)
{
    return name == QLatin1String("NSArray") || name == QLatin1String("NSMutableArray");
}

// The class a mutable archive class answers to besides its own name.
QString immutableBase(const QString &name)
{
    // Lets a list that names only "NSArray", "NSString" or "NSData" also accept the mutable class.
    if (name == QLatin1String("NSMutableArray"))
        return QStringLiteral("NSArray");
    if (name == QLatin1String("NSMutableString"))
        return QStringLiteral("NSString");
    if (name == QLatin1String("NSMutableData"))
        return QStringLiteral("NSData");
    return {};
}

} // namespace

// ---------------------------------------------------------------------------------------

struct VQKeyedUnarchiver::Impl
{
    ~Impl()
    {
        // Every node in objects and frames lives inside plist, so they are usable only while it
        // does.
        if (plist)
            plist_free(plist);
    }

    VQKeyedUnarchiver *q = nullptr;
    plist_t plist = nullptr;
    // UID 0 is the "$null" entry, checked by load().
    std::vector<plist_t> objects;       // "$objects", indexed by UID
    std::vector<QSet<QString>> lists;   // allowed classes per decodeObject() list; 0: the top-level list
    QHash<QString, int> listIds;
    QHash<quint64, QString> classNames; // object UID → its validated class name
    QHash<quint64, QVariant> cache;     // decoded objects (arrays keyed with their list)
    QSet<quint64> active;               // objects being decoded
    std::vector<plist_t> frames;        // dictionaries a factory reads, innermost last
    // Counts object dictionaries being decoded, not plist nesting.
    int depth = 0;
    bool failed = false;
    QString failure;
    QString firstNote;
    QStringList notes; // the distinct problems, in order, a few at most
    QSet<QString> logged;

    void fail(const QString &why)
    {
        // Only the first failure's reason is kept; later calls change nothing.
        if (!failed) {
            failed = true;
            failure = why;
        }
    }

    // One log line per distinct problem, and only a few per archive.
    void note(const QString &line)
    {
        // firstNote becomes the error when the root reads as nothing without a failure.
        if (firstNote.isEmpty())
            firstNote = line;
        // notes keeps up to 16 distinct lines for the caller, apart from what is logged.
        if (notes.size() < 16 && !notes.contains(line))
            notes << line;
        // Up to kMaxLogLines distinct lines are logged; the next new one logs a single notice
        // instead, and after that nothing more is logged.
        if (logged.contains(line) || logged.size() > kMaxLogLines)
            return;
        logged.insert(line);
        if (logged.size() > kMaxLogLines)
            qWarning().noquote() << "Keyed archive: further problems are not logged";
        else
            qWarning().noquote() << "Keyed archive:" << line;
    }

    // Lists with the same names in any order or with repeats share one id; {"NSFont", "NSColor",
    // "NSFont"} and {"NSColor", "NSFont"} both key as "NSColor\nNSFont". An empty list keys as the
    // empty string, which unarchivedObject() maps to list 0.
    int listId(const QStringList &allowed)
    {
        QStringList sorted = allowed;
        sorted.sort();
        sorted.removeDuplicates();
        const QString key = sorted.join(QLatin1Char('\n'));
        const auto found = listIds.constFind(key);
        if (found != listIds.constEnd())
            return *found;
        const int id = int(lists.size());
        lists.emplace_back(sorted.begin(), sorted.end());
        listIds.insert(key, id);
        return id;
    }

    bool isAllowed(const QString &name, int list) const
    {
        // The top-level list applies everywhere, besides the list of the current call.
        if (lists[0].contains(name) || lists[size_t(list)].contains(name))
            return true;
        const QString base = immutableBase(name);
        return !base.isEmpty() && (lists[0].contains(base) || lists[size_t(list)].contains(base));
    }

    bool allow(const QString &name, int list)
    {
        if (isAllowed(name, list))
            return true;
        note(QStringLiteral("an object of class %1 is not allowed here; it is read as nothing").arg(name));
        return false;
    }

    plist_t frameItem(const QString &key) const
    {
        if (frames.empty())
            return nullptr;
        return plist_dict_get_item(frames.back(), archiveKey(key).constData());
    }

    // A scalar value of the current object, written in place or referenced.
    plist_t frameScalar(const QString &key) const
    {
        plist_t node = frameItem(key);
        // A value written in place is answered as it is; a reference is followed, but only to a
        // scalar entry.
        if (!node || plist_get_node_type(node) != PLIST_UID)
            return node;
        uint64_t uid = 0;
        plist_get_uid_val(node, &uid);
        // "$null" and out-of-range references read as missing.
        if (uid == 0 || uid >= objects.size())
            return nullptr;
        plist_t target = objects[uid];
        // Containers are objects, not scalars, so decodeInteger() and the like read them as
        // missing.
        return plist_get_node_type(target) == PLIST_DICT || plist_get_node_type(target) == PLIST_ARRAY ? nullptr : target;
    }

    // Checks the outer dictionary and collects "$objects"; answers the root UID.
    bool load(quint64 &rootUid)
    {
        if (plist_get_node_type(plist) != PLIST_DICT) {
            fail(QStringLiteral("the property list is not a dictionary"));
            return false;
        }
        const auto archiver = stringBytes(plist_dict_get_item(plist, "$archiver"));
        // The archiver name must be exactly "NSKeyedArchiver"; a missing or non-string entry is
        // refused too.
        if (!archiver || *archiver != "NSKeyedArchiver") {
            fail(QStringLiteral("not a keyed archive ($archiver)"));
            return false;
        }
        plist_t version = plist_dict_get_item(plist, "$version");
        uint64_t versionValue = 0;
        if (version && plist_get_node_type(version) == PLIST_UINT)
            plist_get_uint_val(version, &versionValue);
        if (versionValue != 100000) {
            fail(QStringLiteral("unsupported keyed archive version"));
            return false;
        }
        plist_t top = plist_dict_get_item(plist, "$top");
        plist_t root = top && plist_get_node_type(top) == PLIST_DICT ? plist_dict_get_item(top, "root") : nullptr;
        if (!root || plist_get_node_type(root) != PLIST_UID) {
            fail(QStringLiteral("no root object ($top)"));
            return false;
        }
        uint64_t uid = 0;
        plist_get_uid_val(root, &uid);
        rootUid = uid;

        plist_t array = plist_dict_get_item(plist, "$objects");
        if (!array || plist_get_node_type(array) != PLIST_ARRAY) {
            fail(QStringLiteral("no object table ($objects)"));
            return false;
        }
        const uint32_t count = plist_array_get_size(array);
        // At most maxObjects() entries; an empty table cannot hold "$null".
        if (count == 0 || count > uint32_t(maxObjects())) {
            fail(QStringLiteral("the archive holds %1 objects (at most %2 are read)").arg(count).arg(maxObjects()));
            return false;
        }
        objects.reserve(count);
        plist_array_iter iterator = nullptr;
        plist_array_new_iter(array, &iterator);
        if (!iterator) {
            fail(QStringLiteral("out of memory"));
            return false;
        }
        plist_t item = nullptr;
        // The loop stops at the end or one past count, and the size must then equal count exactly.
        do {
            item = nullptr;
            plist_array_next_item(array, iterator, &item);
            if (item)
                objects.push_back(item);
        } while (item && objects.size() <= count);
        free(iterator);
        if (objects.size() != count) {
            fail(QStringLiteral("bad object table"));
            return false;
        }
        const auto null = stringBytes(objects[0]);
        if (!null || *null != "$null") {
            fail(QStringLiteral("the object table does not start with $null"));
            return false;
        }
        // Only these types may sit directly in "$objects"; a reference or an array there refuses
        // the archive.
        for (plist_t object : objects) {
            switch (plist_get_node_type(object)) {
            case PLIST_STRING:
            case PLIST_BOOLEAN:
            case PLIST_UINT:
            case PLIST_REAL:
            case PLIST_DATA:
            case PLIST_DATE:
            case PLIST_DICT:
                break;
            default:
                fail(QStringLiteral("an entry of the object table has an unexpected type"));
                return false;
            }
        }
        // Root 0, "$null", is accepted and later reads as nothing.
        if (rootUid >= count) {
            fail(QStringLiteral("the root reference is out of range"));
            return false;
        }
        return true;
    }

    std::optional<QString> classNameOf(quint64 uid, plist_t dict)
    {
        // Each object's class is resolved once and then answered from classNames.
        const auto found = classNames.constFind(uid);
        if (found != classNames.constEnd())
            return *found;
        plist_t classRef = plist_dict_get_item(dict, "$class");
        uint64_t classUid = 0;
        if (classRef && plist_get_node_type(classRef) == PLIST_UID)
            plist_get_uid_val(classRef, &classUid);
        // The class reference must point past "$null" at a dictionary.
        plist_t classDict = classUid > 0 && classUid < objects.size() ? objects[classUid] : nullptr;
        if (!classDict || plist_get_node_type(classDict) != PLIST_DICT) {
            fail(QStringLiteral("object %1 has no valid class reference").arg(uid));
            return std::nullopt;
        }
        const auto name = stringBytes(plist_dict_get_item(classDict, "$classname"));
        plist_t classes = plist_dict_get_item(classDict, "$classes");
        // "$classes" may be missing, but when present must be an array; only "$classname" is read.
        if (!name || name->isEmpty() || (classes && plist_get_node_type(classes) != PLIST_ARRAY)) {
            fail(QStringLiteral("object %1 has a malformed class").arg(uid));
            return std::nullopt;
        }
        const QString className = QString::fromUtf8(*name);
        classNames.insert(uid, className);
        return className;
    }

    // A value that refers to an object: a UID (anything else reads as nothing).
    QVariant decodeReference(plist_t node, int list)
    {
        if (!node)
            return {};
        // Strings, numbers and data written in place rather than referenced are read as
        // the objects they stand for.
        if (plist_get_node_type(node) != PLIST_UID)
            return plist_get_node_type(node) == PLIST_DICT || plist_get_node_type(node) == PLIST_ARRAY
                       ? QVariant()
                       : decodeScalar(node, list);
        uint64_t uid = 0;
        plist_get_uid_val(node, &uid);
        return decodeUid(uid, list);
    }

    QVariant decodeUid(quint64 uid, int list)
    {
        // After a failure everything reads as nothing, so decoding unwinds quickly.
        if (failed || uid == 0)
            return {};
        if (uid >= objects.size()) {
            fail(QStringLiteral("reference %1 is out of range").arg(uid));
            return {};
        }
        plist_t node = objects[uid];
        // Non-dictionary entries are scalars, checked against the allowed lists under the class
        // names NSString, NSNumber and NSData.
        if (plist_get_node_type(node) != PLIST_DICT)
            return decodeScalar(node, list);
        return decodeObjectDictionary(uid, node, list);
    }

    QVariant decodeScalar(plist_t node, int list)
    {
        switch (plist_get_node_type(node)) {
        case PLIST_STRING: {
            if (!allow(QStringLiteral("NSString"), list))
                return {};
            // The node was just found to be a string, so stringBytes() has a value.
            return QString::fromUtf8(*stringBytes(node));
        }
        case PLIST_BOOLEAN: {
            if (!allow(QStringLiteral("NSNumber"), list))
                return {};
            uint8_t value = 0;
            plist_get_bool_val(node, &value);
            return QVariant(value != 0);
        }
        case PLIST_UINT: {
            if (!allow(QStringLiteral("NSNumber"), list))
                return {};
            uint64_t value = 0;
            plist_get_uint_val(node, &value);
            // Unsigned plist values come back as qint64, so values written from negatives read as
            // negatives again.
            return QVariant(qint64(value));
        }
        case PLIST_REAL: {
            if (!allow(QStringLiteral("NSNumber"), list))
                return {};
            double value = 0;
            plist_get_real_val(node, &value);
            return QVariant(value);
        }
        case PLIST_DATA: {
            if (!allow(QStringLiteral("NSData"), list))
                return {};
            uint64_t length = 0;
            const char *bytes = plist_get_data_ptr(node, &length);
            return QByteArray(bytes, bytes ? qsizetype(length) : 0);
        }
        default:
            // Dates are the only other entry type load() lets through.
            note(QStringLiteral("an inline date is not supported; it is read as nothing"));
            return {};
        }
    }

    QVariant decodeObjectDictionary(quint64 uid, plist_t node, int list)
    {
        const std::optional<QString> className = classNameOf(uid, node);
        // Allowed is checked before the cache, so an object cached under one list is still refused
        // by a stricter one.
        if (!className || !allow(*className, list))
            return {};
        // An array's elements are checked against the list it is read with, so the same
        // array read with another list is another result.
        const quint64 key = isArrayClass(*className) ? (quint64(list + 1) << 32) | uid : uid;
        const auto found = cache.constFind(key);
        if (found != cache.constEnd())
            return *found;
        // active holds the keys on the current decoding path; meeting one again is a reference
        // cycle.
        if (active.contains(key)) {
            fail(QStringLiteral("object %1 refers to itself").arg(uid));
            return {};
        }
        if (depth >= maxDepth()) {
            fail(QStringLiteral("objects nested deeper than %1").arg(maxDepth()));
            return {};
        }
        active.insert(key);
        ++depth;
        QVariant value = decodeDictionary(uid, node, *className, list);
        --depth;
        active.remove(key);
        // A failure anywhere below discards this value and keeps it out of the cache.
        if (failed)
            return {};
        cache.insert(key, value);
        return value;
    }

    QVariant decodeDictionary(quint64 uid, plist_t dict, const QString &className, int list)
    {
        if (isArrayClass(className))
            return decodeArray(dict, list);
        if (className == QLatin1String("NSUUID"))
            return decodeUuid(dict);
        if (className == QLatin1String("NSColor"))
            return decodeColor(uid, dict, list);
        if (className == QLatin1String("NSFont"))
            return decodeFont(uid, dict);
        if (className == QLatin1String("NSString") || className == QLatin1String("NSMutableString"))
            return decodeStringObject(dict);
        if (className == QLatin1String("NSData") || className == QLatin1String("NSMutableData"))
            return decodeDataObject(dict);

        // The factory is copied out under the lock and called without it, so a factory may
        // register classes or decode nested objects without waiting on the mutex.
        Factory factory;
        {
            Registry &r = registry();
            QMutexLocker locker(&r.mutex);
            factory = r.factories.value(className);
        }
        if (!factory) {
            note(QStringLiteral("no class is registered for %1; the object is read as nothing").arg(className));
            return {};
        }
        // While the factory runs, its decode*() calls read this dictionary; nested objects push
        // their own frames above it.
        frames.push_back(dict);
        VQCodingPtr object;
        // Exceptions are caught so that frames is popped on every path and a throwing factory only
        // costs its object.
        try {
            object = factory(*q);
        } catch (const std::exception &e) {
            note(QStringLiteral("reading an object of class %1 failed: %2").arg(className, QString::fromUtf8(e.what())));
        } catch (...) {
            note(QStringLiteral("reading an object of class %1 failed").arg(className));
        }
        frames.pop_back();
        if (!object) {
            if (!failed)
                note(QStringLiteral("an object of class %1 was refused").arg(className));
            return {};
        }
        return QVariant::fromValue(object);
    }

    QVariant decodeArray(plist_t dict, int list)
    {
        plist_t uids = plist_dict_get_item(dict, "NS.objects");
        if (!uids || plist_get_node_type(uids) != PLIST_ARRAY) {
            fail(QStringLiteral("an array without NS.objects"));
            return {};
        }
        QVariantList elements;
        // The reservation is capped at 4096, so a declared count alone does not allocate much.
        elements.reserve(qsizetype(qMin<uint32_t>(plist_array_get_size(uids), 4096)));
        plist_array_iter iterator = nullptr;
        plist_array_new_iter(uids, &iterator);
        if (!iterator) {
            fail(QStringLiteral("out of memory"));
            return {};
        }
        for (;;) {
            plist_t item = nullptr;
            plist_array_next_item(uids, iterator, &item);
            if (!item)
                break;
            if (plist_get_node_type(item) != PLIST_UID) {
                fail(QStringLiteral("an array element is not a reference"));
                break;
            }
            uint64_t uid = 0;
            plist_get_uid_val(item, &uid);
            // Elements are read with the same list as their array.
            QVariant element = decodeUid(uid, list);
            if (failed)
                break;
            // An array holds no nil: refused elements are left out.
            if (element.isValid())
                elements.append(std::move(element));
        }
        free(iterator);
        if (failed)
            return {};
        return elements;
    }

    QVariant decodeUuid(plist_t dict)
    {
        plist_t bytesNode = plist_dict_get_item(dict, "NS.uuidbytes");
        uint64_t length = 0;
        const char *bytes = bytesNode && plist_get_node_type(bytesNode) == PLIST_DATA
            ? plist_get_data_ptr(bytesNode, &length)
            : nullptr;
        if (!bytes || length != 16) {
            note(QStringLiteral("a malformed UUID is read as nothing"));
            return {};
        }
        return QUuid::fromRfc4122(QByteArray(bytes, 16));
    }

    // The object a value refers to (or the value itself when written in place); null for
    // "$null" and references out of range.
    plist_t resolved(plist_t node) const
    {
        if (!node || plist_get_node_type(node) != PLIST_UID)
            return node;
        uint64_t uid = 0;
        plist_get_uid_val(node, &uid);
        // UID 0 and out-of-range UIDs resolve to null.
        return uid > 0 && uid < objects.size() ? objects[uid] : nullptr;
    }

    // Bytes written in place, referenced, or held by an NSData object.
    QByteArray bytesOf(plist_t node) const
    {
        node = resolved(node);
        // An NSData object is looked through to its "NS.data", or failing that its "NS.bytes".
        if (node && plist_get_node_type(node) == PLIST_DICT) {
            plist_t inner = plist_dict_get_item(node, "NS.data");
            node = resolved(inner ? inner : plist_dict_get_item(node, "NS.bytes"));
        }
        if (!node || plist_get_node_type(node) != PLIST_DATA)
            return {};
        uint64_t length = 0;
        const char *bytes = plist_get_data_ptr(node, &length);
        return QByteArray(bytes, bytes ? qsizetype(length) : 0);
    }

    qint64 integerOf(plist_t node, qint64 missing) const
    {
        node = resolved(node);
        // missing is also answered for values of any non-integer type.
        if (!node || plist_get_node_type(node) != PLIST_UINT)
            return missing;
        uint64_t value = 0;
        plist_get_uint_val(node, &value);
        return qint64(value);
    }

    // The object as it stands in this archive, as its own archive: kept with the value so
    // that it is written back unchanged.
    QByteArray extract(quint64 uid) const
    {
        // Empty when the graph copy fails, for example when the object reaches more than 256
        // objects or nests deeper than 32.
        return VQKeyedArchiver::archivedDataWithObjectGraph(plist_dict_get_item(plist, "$objects"), uid);
    }

    QVariant decodeColor(quint64 uid, plist_t dict, int list)
    {
        VQColorCoding::Source source;
        // -1 when the key is missing or not an integer.
        source.colorSpace = integerOf(plist_dict_get_item(dict, "NSColorSpace"), -1);
        source.rgb = bytesOf(plist_dict_get_item(dict, "NSRGB"));
        source.white = bytesOf(plist_dict_get_item(dict, "NSWhite"));
        source.cmyk = bytesOf(plist_dict_get_item(dict, "NSCMYK"));
        source.components = bytesOf(plist_dict_get_item(dict, "NSComponents"));
        plist_t space = resolved(plist_dict_get_item(dict, "NSCustomColorSpace"));
        if (space && plist_get_node_type(space) == PLIST_DICT) {
            source.hasCustomSpace = true;
            source.spaceNSID = integerOf(plist_dict_get_item(space, "NSID"), 0);
            source.spaceID = integerOf(plist_dict_get_item(space, "NSSpaceID"), 0);
            source.icc = bytesOf(plist_dict_get_item(space, "NSICC"));
        }
        if (source.colorSpace == 6) {
            // A named colour of a catalogue, archived with its value as a fallback colour.
            const QVariant fallback = decodeReference(plist_dict_get_item(dict, "NSColor"), list);
            if (failed)
                return {};
            if (fallback.metaType() == QMetaType::fromType<VQArchivedColor>() && fallback.value<VQArchivedColor>().isValid())
                source.fallback = fallback.value<VQArchivedColor>().color();
        }
        const std::optional<QColor> colour = VQColorCoding::toSRgb(source);
        if (!colour || !colour->isValid()) {
            note(QStringLiteral("a colour that cannot be read is read as nothing"));
            return {};
        }
        // Only a note: the colour was read already; this flags a custom space with components and
        // a profile but neither id, whose profile Qt cannot read.
        if (source.hasCustomSpace && !source.components.isEmpty() && !source.icc.isEmpty() && source.spaceNSID == 0
            && source.spaceID == 0 && !QColorSpace::fromIccProfile(source.icc).isValid())
            note(QStringLiteral("a colour profile that cannot be read; the colour is read from its legacy values"));
        // The colour keeps its own graph so the archiver can write it back as it was read.
        return QVariant::fromValue(VQArchivedColor(*colour, extract(uid)));
    }

    QVariant decodeFont(quint64 uid, plist_t dict)
    {
        plist_t nameNode = plist_dict_get_item(dict, "NSName");
        QString name;
        if (nameNode && plist_get_node_type(nameNode) == PLIST_UID) {
            uint64_t nameUid = 0;
            plist_get_uid_val(nameNode, &nameUid);
            // An out-of-range name reference fails the whole read; UID 0 or a non-string target
            // leaves the name empty.
            if (nameUid >= objects.size()) {
                fail(QStringLiteral("reference %1 is out of range").arg(nameUid));
                return {};
            }
            if (const auto bytes = nameUid > 0 ? stringBytes(objects[nameUid]) : std::nullopt)
                name = QString::fromUtf8(*bytes);
        } else if (const auto bytes = stringBytes(nameNode)) {
            name = QString::fromUtf8(*bytes);
        }
        if (name.isEmpty()) {
            note(QStringLiteral("a font without a name is read as nothing"));
            return {};
        }
        plist_t sizeNode = plist_dict_get_item(dict, "NSSize");
        double size = 0;
        if (sizeNode && plist_get_node_type(sizeNode) == PLIST_REAL) {
            plist_get_real_val(sizeNode, &size);
        } else if (sizeNode && plist_get_node_type(sizeNode) == PLIST_UINT) {
            uint64_t value = 0;
            plist_get_uint_val(sizeNode, &value);
            size = double(qint64(value));
        }
        // A size that is not finite or lies outside (0, 100000] becomes 0.
        if (!std::isfinite(size) || size <= 0 || size > 100000)
            size = 0;
        const qint64 flags = integerOf(plist_dict_get_item(dict, "NSfFlags"), VQArchivedFont::kDefaultFlags);
        return QVariant::fromValue(VQArchivedFont(name, size, flags, extract(uid)));
    }

    QVariant decodeStringObject(plist_t dict)
    {
        plist_t value = plist_dict_get_item(dict, "NS.string");
        if (value && plist_get_node_type(value) == PLIST_UID) {
            uint64_t uid = 0;
            plist_get_uid_val(value, &uid);
            // UID 0 and out-of-range references leave no string, which is then noted as malformed.
            value = uid > 0 && uid < objects.size() ? objects[uid] : nullptr;
        }
        if (const auto bytes = stringBytes(value))
            return QString::fromUtf8(*bytes);
        note(QStringLiteral("a malformed string object is read as nothing"));
        return {};
    }

    QVariant decodeDataObject(plist_t dict)
    {
        plist_t value = plist_dict_get_item(dict, "NS.data");
        if (!value)
            value = plist_dict_get_item(dict, "NS.bytes");
        if (value && plist_get_node_type(value) == PLIST_UID) {
            uint64_t uid = 0;
            plist_get_uid_val(value, &uid);
            value = uid > 0 && uid < objects.size() ? objects[uid] : nullptr;
        }
        if (value && plist_get_node_type(value) == PLIST_DATA) {
            uint64_t length = 0;
            const char *bytes = plist_get_data_ptr(value, &length);
            return QByteArray(bytes, bytes ? qsizetype(length) : 0);
        }
        note(QStringLiteral("a malformed data object is read as nothing"));
        return {};
    }

    std::optional<QByteArray> frameString(const QString &key) const
    {
        return stringBytes(frameScalar(key));
    }
};

VQKeyedUnarchiver::VQKeyedUnarchiver()
    : d(std::make_unique<Impl>())
{
    d->q = this;
}

VQKeyedUnarchiver::~VQKeyedUnarchiver() = default;

void VQKeyedUnarchiver::registerClass(const QString &className, Factory factory)
{
    Registry &r = registry();
    QMutexLocker locker(&r.mutex);
    // A null factory removes the class; registering a name again replaces its factory.
    if (factory)
        r.factories.insert(className, std::move(factory));
    else
        r.factories.remove(className);
}

int VQKeyedUnarchiver::maxDepth()
{
    return 64;
}

int VQKeyedUnarchiver::maxObjects()
{
    return 1'000'000;
}

QVariant VQKeyedUnarchiver::unarchivedObject(const QByteArray &data, const QStringList &allowedClasses,
                                             QString *error, QStringList *notes)
{
    if (notes)
        notes->clear();
    if (error)
        error->clear();
    // Each refusal is logged and reported through error.
    auto refuse = [error](const QString &why) {
        qWarning().noquote() << "Keyed archive not read:" << why;
        if (error)
            *error = why;
        return QVariant();
    };
    if (data.isEmpty())
        return refuse(QStringLiteral("the data is empty"));
    if (data.size() > kMaxArchiveBytes)
        return refuse(QStringLiteral("the data is too large (%1 bytes)").arg(data.size()));
    // The structural check runs on the raw bytes before libplist builds anything.
    const QString why =
        BinaryPlistCheck(reinterpret_cast<const uchar *>(data.constData()), quint64(data.size())).run();
    if (!why.isEmpty())
        return refuse(why);

    VQKeyedUnarchiver coder;
    Impl &d = *coder.d;
    d.plist = static_cast<plist_t>(VQBinaryPlist::parse(data));
    if (!d.plist)
        return refuse(QStringLiteral("the property list cannot be parsed"));
    // List 0 is the top-level list alone: the one a decodeObject() call with no list gets.
    d.lists.emplace_back(allowedClasses.begin(), allowedClasses.end());
    d.listIds.insert(QString(), 0);
    quint64 rootUid = 0;
    if (!d.load(rootUid))
        return refuse(d.failure);
    // Root UID 0 reads as nothing without a failure.
    const QVariant root = d.decodeUid(rootUid, 0);
    if (notes)
        *notes = d.notes;
    if (d.failed)
        return refuse(d.failure);
    // A root read as nothing without a failure is answered empty, with the first note as its
    // reason.
    if (!root.isValid() && error)
        *error = d.firstNote;
    return root;
}

bool VQKeyedUnarchiver::containsValue(const QString &key) const
{
    // True for any value under the key, "$null" references included.
    return d->frameItem(key) != nullptr;
}

QVariant VQKeyedUnarchiver::decodeObject(const QString &key, const QStringList &allowedClasses)
{
    if (d->failed)
        return {};
    // The list given here joins list 0 for this object and everything it references.
    return d->decodeReference(d->frameItem(key), d->listId(allowedClasses));
}

bool VQKeyedUnarchiver::decodeBool(const QString &key)
{
    // Missing or non-numeric values read as false; integers read as true when not zero.
    plist_t node = d->frameScalar(key);
    if (!node)
        return false;
    switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
        uint8_t value = 0;
        plist_get_bool_val(node, &value);
        return value != 0;
    }
    case PLIST_UINT: {
        uint64_t value = 0;
        plist_get_uint_val(node, &value);
        return value != 0;
    }
    default:
        return false;
    }
}

qint64 VQKeyedUnarchiver::decodeInteger(const QString &key)
{
    plist_t node = d->frameScalar(key);
    if (!node)
        return 0;
    switch (plist_get_node_type(node)) {
    case PLIST_UINT: {
        uint64_t value = 0;
        plist_get_uint_val(node, &value);
        return qint64(value);
    }
    case PLIST_REAL: {
        double value = 0;
        plist_get_real_val(node, &value);
        if (!std::isfinite(value))
            return 0;
        // The literal rounds to 2^63 as a double; values at or past it clamp to the qint64 limits,
        // so 1e19 gives the maximum.
        constexpr double limit = 9223372036854775807.0; // 2^63
        if (value >= limit)
            return std::numeric_limits<qint64>::max();
        if (value <= -limit)
            return std::numeric_limits<qint64>::min();
        // Truncates toward zero: 2.9 gives 2, -2.9 gives -2.
        return qint64(value);
    }
    case PLIST_BOOLEAN: {
        uint8_t value = 0;
        plist_get_bool_val(node, &value);
        return value ? 1 : 0;
    }
    default:
        return 0;
    }
}

double VQKeyedUnarchiver::decodeDouble(const QString &key)
{
    plist_t node = d->frameScalar(key);
    if (!node)
        return 0;
    switch (plist_get_node_type(node)) {
    case PLIST_REAL: {
        double value = 0;
        plist_get_real_val(node, &value);
        return value;
    }
    case PLIST_UINT: {
        uint64_t value = 0;
        plist_get_uint_val(node, &value);
        // The unsigned bits are read as signed first, matching decodeInteger().
        return double(qint64(value));
    }
    default:
        return 0;
    }
}

float VQKeyedUnarchiver::decodeFloat(const QString &key)
{
    // Narrowed from the double reading, so integers also read as floats.
    return float(decodeDouble(key));
}

QPointF VQKeyedUnarchiver::decodePoint(const QString &key)
{
    const auto text = d->frameString(key);
    if (!text)
        return {};
    NumberScanner scanner(text->constData(), text->constData() + text->size());
    double x = 0, y = 0;
    // Trailing text makes the whole value read as zero, as "{1, 2}x" does.
    if (!scanPair(scanner, x, y) || !scanner.atEnd())
        return {};
    return {x, y};
}

QSizeF VQKeyedUnarchiver::decodeSize(const QString &key)
{
    const auto text = d->frameString(key);
    if (!text)
        return {0, 0};
    NumberScanner scanner(text->constData(), text->constData() + text->size());
    double w = 0, h = 0;
    if (!scanPair(scanner, w, h) || !scanner.atEnd())
        return {0, 0};
    return {w, h};
}

QRectF VQKeyedUnarchiver::decodeRect(const QString &key)
{
    const auto text = d->frameString(key);
    if (!text)
        return {};
    NumberScanner scanner(text->constData(), text->constData() + text->size());
    double x = 0, y = 0, w = 0, h = 0;
    // Example: "{{0, 0}, {100, 50.5}}" gives origin (0, 0) and size 100 by 50.5.
    if (!scanner.expect('{') || !scanPair(scanner, x, y) || !scanner.expect(',') || !scanPair(scanner, w, h)
        || !scanner.expect('}') || !scanner.atEnd())
        return {};
    return {x, y, w, h};
}
