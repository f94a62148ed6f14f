/*
 * Exercises VQKeyedArchiver and VQKeyedUnarchiver, which write and read NSKeyedArchiver binary
 * property lists. VQTestThing codes one value of each supported kind through the coder's encode
 * and decode calls, and the suite registers its decode function under two class names before any
 * test runs. Written archives are inspected with libplist through small helpers that follow
 * $objects references, while layouts the archiver would not write are built with ArchiveBuilder,
 * or byte by byte with rawPlist and rawArray. WarningCounter swaps in a message handler so tests
 * can demand a set number of warning lines. Other tests bound the time, depth, shared references,
 * random bytes and concurrent class registration the reader has to handle.
 */
#include "archive/VQKeyedArchiver.h"
#include "archive/VQKeyedUnarchiver.h"

#include <QColor>
#include <QElapsedTimer>
#include <QFile>
#include <QFont>
#include <QMutex>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUuid>
#include <gtest/gtest.h>
#include <plist/plist.h>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <thread>
#include <vector>

namespace {

// ---- a small class that codes itself

class VQTestThing : public VQCoding
{
public:
    QPointF point;
    // Starts at zero, not at QSizeF's default of (-1, -1), so an unset size is written as the zero
    // size that a missing key reads back as.
    QSizeF size{0, 0};
    QRectF rect;
    float alpha = 0;
    double ratio = 0;
    bool flag = false;
    qint64 count = 0;
    QString title;
    QUuid uuid;
    QColor colour;
    QFont font;
    QByteArray blob;
    QVariant number;
    QVariantList children;
    // When set, encodeWithCoder names the children array NSMutableArray, and the layout test then
    // finds NSMutableArray, NSArray and NSObject as its classes.
    bool mutableChildren = false;
    // Settable, so the same C++ class can be written as VQOtherThing or VQUnregisteredThing in the
    // allowed-class test. archiveClassHierarchy puts this name before VQTestBase and NSObject.
    QString className = QStringLiteral("VQTestThing");

    QString archiveClassName() const override { return className; }
    QStringList archiveClassHierarchy() const override { return {className, QStringLiteral("VQTestBase"), QStringLiteral("NSObject")}; }

    // Writes every field under its own key. Null strings, UUIDs and byte arrays, and invalid
    // colours, are passed as an empty QVariant rather than as an empty value; the font is written
    // even when it is the default.
    void encodeWithCoder(VQKeyedArchiver &coder) const override
    {
        coder.encodePoint(QStringLiteral("point"), point);
        coder.encodeSize(QStringLiteral("size"), size);
        coder.encodeRect(QStringLiteral("rect"), rect);
        coder.encodeFloat(QStringLiteral("alpha"), alpha);
        coder.encodeDouble(QStringLiteral("ratio"), ratio);
        coder.encodeBool(QStringLiteral("flag"), flag);
        coder.encodeInteger(QStringLiteral("count"), count);
        coder.encodeObject(QStringLiteral("title"), title.isNull() ? QVariant() : QVariant(title));
        coder.encodeObject(QStringLiteral("uuid"), uuid.isNull() ? QVariant() : QVariant(uuid));
        coder.encodeObject(QStringLiteral("colour"), colour.isValid() ? QVariant(colour) : QVariant());
        coder.encodeObject(QStringLiteral("font"), font);
        coder.encodeObject(QStringLiteral("blob"), blob.isNull() ? QVariant() : QVariant(blob));
        coder.encodeObject(QStringLiteral("number"), number);
        // Set after every other field and just before the children, so children is the only array
        // this method writes after it.
        if (mutableChildren)
            coder.setArrayClassName(QStringLiteral("NSMutableArray"));
        coder.encodeObject(QStringLiteral("children"), children);
    }

    // Registered with VQKeyedUnarchiver as the factory for both VQTestThing and VQOtherThing. Each
    // object read names the classes it accepts for that key, and each scalar read falls back to
    // zero when the value is missing or mistyped, as MissingAndMistypedValuesReadAsZero checks.
    static VQCodingPtr decode(VQKeyedUnarchiver &coder)
    {
        auto thing = std::make_shared<VQTestThing>();
        thing->point = coder.decodePoint(QStringLiteral("point"));
        thing->size = coder.decodeSize(QStringLiteral("size"));
        thing->rect = coder.decodeRect(QStringLiteral("rect"));
        thing->alpha = coder.decodeFloat(QStringLiteral("alpha"));
        thing->ratio = coder.decodeDouble(QStringLiteral("ratio"));
        thing->flag = coder.decodeBool(QStringLiteral("flag"));
        thing->count = coder.decodeInteger(QStringLiteral("count"));
        thing->title = coder.decodeObject(QStringLiteral("title"), {QStringLiteral("NSString")}).toString();
        thing->uuid = coder.decodeObject(QStringLiteral("uuid"), {QStringLiteral("NSUUID")}).toUuid();
        thing->colour = coder.decodeObject(QStringLiteral("colour"), {QStringLiteral("NSColor")}).value<QColor>();
        thing->font = coder.decodeObject(QStringLiteral("font"), {QStringLiteral("NSFont")}).value<QFont>();
        thing->blob = coder.decodeObject(QStringLiteral("blob"), {QStringLiteral("NSData")}).toByteArray();
        thing->number = coder.decodeObject(QStringLiteral("number"), {QStringLiteral("NSNumber")});
        thing->children =
            coder.decodeObject(QStringLiteral("children"), {QStringLiteral("NSArray"), QStringLiteral("VQTestThing")})
                .toList();
        return thing;
    }
};

// Null when the value holds no coding object, or holds one that is not a VQTestThing, so tests can
// assert on the pointer alone.
std::shared_ptr<VQTestThing> thingOf(const QVariant &value)
{
    return std::dynamic_pointer_cast<VQTestThing>(value.value<VQCodingPtr>());
}

// Stores the thing as the base VQCodingPtr, the form in which the tests hand objects to the
// archiver and in which thingOf unpacks them.
QVariant wrap(const std::shared_ptr<VQTestThing> &thing)
{
    return QVariant::fromValue(VQCodingPtr(thing));
}

// ---- reading what was written

using Plist = std::unique_ptr<void, void (*)(plist_t)>;

// Parses binary property list bytes into a tree that plist_free releases when the holder goes
// away; the holder is empty if root is left null.
Plist parse(const QByteArray &data)
{
    plist_t root = nullptr;
    plist_from_bin(data.constData(), uint32_t(data.size()), &root);
    return Plist(root, plist_free);
}

QString stringOf(plist_t node)
{
    // Returning a placeholder instead of an empty string makes a wrong node type show up clearly
    // in a failed EXPECT_EQ.
    if (!node || plist_get_node_type(node) != PLIST_STRING)
        return QStringLiteral("<not a string>");
    uint64_t length = 0;
    const char *text = plist_get_string_ptr(node, &length);
    return QString::fromUtf8(text, qsizetype(length));
}

QByteArray dataOf(plist_t node)
{
    if (!node || plist_get_node_type(node) != PLIST_DATA)
        return "<not data>";
    uint64_t length = 0;
    const char *bytes = plist_get_data_ptr(node, &length);
    return QByteArray(bytes, qsizetype(length));
}

uint64_t uidOf(plist_t node)
{
    // Zero for a missing node or one that is not a UID. Uid 0 is the $null entry, so following a
    // missing reference lands on the "$null" string.
    uint64_t uid = 0;
    if (node && plist_get_node_type(node) == PLIST_UID)
        plist_get_uid_val(node, &uid);
    return uid;
}

plist_t objectAt(plist_t root, uint64_t uid)
{
    return plist_array_get_item(plist_dict_get_item(root, "$objects"), uint32_t(uid));
}

plist_t follow(plist_t root, plist_t dict, const char *key)
{
    // Looks up key in dict, takes its value as a UID and returns that entry of $objects; every
    // reference check in the tests goes through this step.
    return objectAt(root, uidOf(plist_dict_get_item(dict, key)));
}

QString classNameOf(plist_t root, plist_t dict)
{
    return stringOf(plist_dict_get_item(follow(root, dict, "$class"), "$classname"));
}

QStringList classesOf(plist_t root, plist_t dict)
{
    // Reads, in the order written, the $classes array of the class dictionary that dict's $class
    // points to, most specific class first.
    QStringList names;
    plist_t classes = plist_dict_get_item(follow(root, dict, "$class"), "$classes");
    for (uint32_t i = 0; i < plist_array_get_size(classes); ++i)
        names << stringOf(plist_array_get_item(classes, i));
    return names;
}

// ---- archives made by hand, for layouts the archiver never writes

class ArchiveBuilder
{
public:
    ArchiveBuilder()
        : m_objects(plist_new_array(), plist_free)
    {
        // Entry 0 is "$null", as in the archives the archiver writes, so the first node added
        // after it gets uid 1.
        add(plist_new_string("$null"));
    }

    uint64_t add(plist_t node)
    {
        // The index a node is appended at is its uid; m_count mirrors the size of the array.
        plist_array_append_item(m_objects.get(), node);
        return m_count++;
    }

    uint64_t classUid(const char *name)
    {
        // One class dictionary per name, cached in m_classes, with a hierarchy of just the name
        // and NSObject. Only the first call for a name adds a dictionary to $objects.
        auto found = m_classes.find(name);
        if (found != m_classes.end())
            return found->second;
        plist_t classes = plist_new_array();
        plist_array_append_item(classes, plist_new_string(name));
        plist_array_append_item(classes, plist_new_string("NSObject"));
        plist_t dict = plist_new_dict();
        plist_dict_set_item(dict, "$classname", plist_new_string(name));
        plist_dict_set_item(dict, "$classes", classes);
        return m_classes[name] = add(dict);
    }

    plist_t object(const char *className, uint64_t *uid = nullptr)
    {
        // The class dictionary is added before the object, so on a fresh builder
        // object("VQTestThing") puts the class at uid 1 and the object at uid 2. The object's uid
        // goes to *uid when asked for, and the dictionary is returned for the caller to fill.
        plist_t dict = plist_new_dict();
        plist_dict_set_item(dict, "$class", plist_new_uid(classUid(className)));
        const uint64_t added = add(dict);
        if (uid)
            *uid = added;
        return dict;
    }

    uint64_t array(const std::vector<uint64_t> &uids, plist_t *objectsOut = nullptr)
    {
        uint64_t uid = 0;
        // An NSArray object whose NS.objects list holds the given uids. objectsOut hands back that
        // list, so a caller can append references made later, such as one to the array itself.
        plist_t dict = object("NSArray", &uid);
        plist_t list = plist_new_array();
        for (uint64_t element : uids)
            plist_array_append_item(list, plist_new_uid(element));
        plist_dict_set_item(dict, "NS.objects", list);
        if (objectsOut)
            *objectsOut = list;
        return uid;
    }

    // The archive with root as its root object; tweak may change the outer dictionary.
    QByteArray build(uint64_t root, const std::function<void(plist_t)> &tweak = {}) const
    {
        // The objects are copied, so one builder can build several archives. tweak runs after the
        // standard keys are set, so it can overwrite any of them.
        Plist plist(plist_new_dict(), plist_free);
        plist_t top = plist_new_dict();
        plist_dict_set_item(top, "root", plist_new_uid(root));
        plist_dict_set_item(plist.get(), "$archiver", plist_new_string("NSKeyedArchiver"));
        plist_dict_set_item(plist.get(), "$version", plist_new_uint(100000));
        plist_dict_set_item(plist.get(), "$top", top);
        plist_dict_set_item(plist.get(), "$objects", plist_copy(m_objects.get()));
        if (tweak)
            tweak(plist.get());
        char *bytes = nullptr;
        uint32_t length = 0;
        plist_to_bin(plist.get(), &bytes, &length);
        QByteArray data(bytes, qsizetype(length));
        plist_to_bin_free(bytes);
        return data;
    }

private:
    Plist m_objects;
    uint64_t m_count = 0;
    // Maps a class name to the uid of its class dictionary.
    std::map<std::string, uint64_t> m_classes;
};

// A binary property list written byte by byte: object 0 is the root; references take
// refSize bytes.
QByteArray rawPlist(const std::vector<QByteArray> &objects, int refSize)
{
    auto appendBigEndian = [](QByteArray &out, quint64 value, int bytes) {
        for (int i = bytes - 1; i >= 0; --i)
            out.append(char((value >> (8 * i)) & 0xFF));
    };
    // The "bplist00" header comes first, then each object's bytes, with each object's starting
    // offset recorded for the offset table.
    QByteArray out = "bplist00";
    std::vector<quint64> offsets;
    for (const QByteArray &object : objects) {
        offsets.push_back(quint64(out.size()));
        out += object;
    }
    const quint64 table = quint64(out.size());
    for (quint64 offset : offsets)
        appendBigEndian(out, offset, 4);
    // The 32-byte trailer of the binary property list format: six unused bytes, an offset size of
    // 4, the reference size, the object count, top object 0 and the position of the offset table,
    // each of the last three as eight big-endian bytes.
    out += QByteArray(6, '\0');
    out += char(4);
    out += char(refSize);
    appendBigEndian(out, objects.size(), 8);
    appendBigEndian(out, 0, 8);
    appendBigEndian(out, table, 8);
    return out;
}

QByteArray rawArray(const std::vector<quint32> &refs, int refSize)
{
    QByteArray out;
    // Two marker bytes, then the element count as four big-endian bytes, then each reference in
    // refSize bytes; refSize has to match the one passed to rawPlist.
    out += char(0xAF);
    out += char(0x12);
    for (int i = 3; i >= 0; --i)
        out += char((refs.size() >> (8 * i)) & 0xFF);
    for (quint32 ref : refs)
        for (int i = refSize - 1; i >= 0; --i)
            out += char((ref >> (8 * i)) & 0xFF);
    return out;
}

// ---- log lines

QMutex g_warningsMutex;
// A global, because a message handler is a plain function; the mutex covers warnings logged from
// any thread.
int g_warnings = 0;

void countWarnings(QtMsgType type, const QMessageLogContext &, const QString &)
{
    // Only warnings are counted, and no message of any type is passed on, which keeps all of them
    // out of the test output.
    if (type == QtWarningMsg) {
        QMutexLocker locker(&g_warningsMutex);
        ++g_warnings;
    }
}

// Counts (and keeps out of the test output) the warnings logged while it lives.
struct WarningCounter
{
    WarningCounter()
    {
        // Resets the count before installing the handler, so the count covers only this object's
        // lifetime, and the destructor puts the previous handler back. reset and count are static,
        // so every holder reads the one shared count.
        reset();
        previous = qInstallMessageHandler(countWarnings);
    }
    ~WarningCounter() { qInstallMessageHandler(previous); }
    static void reset()
    {
        QMutexLocker locker(&g_warningsMutex);
        g_warnings = 0;
    }
    static int count()
    {
        QMutexLocker locker(&g_warningsMutex);
        return g_warnings;
    }
    QtMessageHandler previous;
};

// The default allowed list for unarchive; the layout test shows that a thing's children array and
// its title still read with only this name allowed.
const QStringList kThing{QStringLiteral("VQTestThing")};

QVariant unarchive(const QByteArray &data, const QStringList &allowed = kThing, QString *error = nullptr)
{
    return VQKeyedUnarchiver::unarchivedObject(data, allowed, error);
}

std::shared_ptr<VQTestThing> sampleThing()
{
    // Values that test the written forms. 3.0000000000000004 needs seventeen significant digits,
    // and 1e-7 and 1e21 come out in exponent form. The title holds characters outside ASCII,
    // including one beyond the Basic Multilingual Plane. count is negative and needs more than 32
    // bits, and the blob holds a zero byte and a 0xFF byte.
    auto thing = std::make_shared<VQTestThing>();
    thing->point = QPointF(100, 50.5);
    thing->size = QSizeF(0.1, 1e-7);
    thing->rect = QRectF(-1.25, 2, 3.0000000000000004, 1e21);
    thing->alpha = 0.3f;
    thing->ratio = 0.1;
    thing->flag = true;
    thing->count = -1234567890123;
    thing->title = QStringLiteral("Grüße ✓ 😀");
    thing->uuid = QUuid::fromString(QStringLiteral("{6B29FC40-CA47-1067-B31D-00DD010662DA}"));
    thing->colour = QColor::fromRgbF(0.3f, 0.6f, 1.0f, 0.25f);
    thing->font = QFont(QStringLiteral("DejaVu Sans"));
    thing->font.setStyleName(QStringLiteral("Bold Oblique"));
    thing->font.setPointSizeF(24.5);
    thing->blob = QByteArray("\x00\x01\xFFz", 4);
    thing->number = 0.75;
    return thing;
}

class VQKeyedArchiverTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // Registration happens once for the whole suite. VQOtherThing shares the decoder, while
        // VQUnregisteredThing stays unregistered for RefusesClassesThatAreNotAllowed.
        VQKeyedUnarchiver::registerClass(QStringLiteral("VQTestThing"), &VQTestThing::decode);
        VQKeyedUnarchiver::registerClass(QStringLiteral("VQOtherThing"), &VQTestThing::decode);
    }
};

} // namespace

TEST_F(VQKeyedArchiverTest, RoundTripKeepsEveryValue)
{
    auto child = std::make_shared<VQTestThing>();
    child->title = QStringLiteral("child");
    child->number = true;
    auto grandchild = std::make_shared<VQTestThing>();
    grandchild->number = qint64(-7);
    child->children = {wrap(grandchild)};
    auto thing = sampleThing();
    // A child thing with a grandchild of its own, a plain string, an empty QVariant and an int;
    // the allowed list below adds NSString and NSNumber for the two inline values.
    thing->children = {wrap(child), QStringLiteral("a string"), QVariant(), 42};

    const QVariant decoded = unarchive(VQKeyedArchiver::archivedDataWithRootObject(wrap(thing)),
                                       {QStringLiteral("VQTestThing"), QStringLiteral("NSString"), QStringLiteral("NSNumber")});
    const auto copy = thingOf(decoded);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->point, thing->point);
    EXPECT_EQ(copy->size.width(), thing->size.width());
    EXPECT_EQ(copy->size.height(), thing->size.height());
    EXPECT_EQ(copy->rect.x(), thing->rect.x());
    EXPECT_EQ(copy->rect.y(), thing->rect.y());
    EXPECT_EQ(copy->rect.width(), thing->rect.width());
    EXPECT_EQ(copy->rect.height(), thing->rect.height());
    // The float alpha and the double ratio must come back exactly, not rounded through another
    // width.
    EXPECT_EQ(copy->alpha, 0.3f);
    EXPECT_EQ(copy->ratio, 0.1);
    EXPECT_TRUE(copy->flag);
    EXPECT_EQ(copy->count, -1234567890123);
    EXPECT_EQ(copy->title, thing->title);
    EXPECT_EQ(copy->uuid, thing->uuid);
    EXPECT_EQ(copy->colour, thing->colour);
    EXPECT_EQ(copy->font.family(), QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(copy->font.weight(), QFont::Bold);
    EXPECT_TRUE(copy->font.italic());
    EXPECT_EQ(copy->font.pointSizeF(), 24.5);
    EXPECT_EQ(copy->blob, thing->blob);
    EXPECT_EQ(copy->number.typeId(), QMetaType::Double);
    EXPECT_EQ(copy->number.toDouble(), 0.75);

    // The null element is not written; the others keep their order.
    ASSERT_EQ(copy->children.size(), 3);
    const auto childCopy = thingOf(copy->children[0]);
    ASSERT_TRUE(childCopy);
    EXPECT_EQ(childCopy->title, QStringLiteral("child"));
    // true stays a bool rather than 1, while the 42 at index 2 comes back widened to qint64.
    EXPECT_EQ(childCopy->number, QVariant(true));
    ASSERT_EQ(childCopy->children.size(), 1);
    EXPECT_EQ(thingOf(childCopy->children[0])->number, QVariant(qint64(-7)));
    EXPECT_EQ(copy->children[1], QVariant(QStringLiteral("a string")));
    EXPECT_EQ(copy->children[2], QVariant(qint64(42)));
}

TEST_F(VQKeyedArchiverTest, WritesTheKeyedArchiveLayout)
{
    auto thing = sampleThing();
    // Components 1, 0 and 0.5 with alpha 1. QColor keeps 16-bit components, so 0.5 is stored as
    // 32768/65535 = 0.5000076294, which is exactly what the NSComponents text must show.
    thing->colour = QColor::fromRgbF(1, 0, 0.5f, 1);
    auto child = std::make_shared<VQTestThing>();
    // The same child twice, in an NSMutableArray, to check both the shared entry and the mutable
    // class name.
    thing->children = {wrap(child), wrap(child)};
    thing->mutableChildren = true;
    const QByteArray data = VQKeyedArchiver::archivedDataWithRootObject(wrap(thing));
    ASSERT_TRUE(data.startsWith("bplist00"));
    const Plist plist = parse(data);
    plist_t root = plist.get();
    ASSERT_TRUE(root);

    EXPECT_EQ(stringOf(plist_dict_get_item(root, "$archiver")), QStringLiteral("NSKeyedArchiver"));
    uint64_t version = 0;
    plist_get_uint_val(plist_dict_get_item(root, "$version"), &version);
    EXPECT_EQ(version, 100000u);
    EXPECT_EQ(stringOf(objectAt(root, 0)), QStringLiteral("$null"));
    plist_t object = follow(root, plist_dict_get_item(root, "$top"), "root");
    ASSERT_TRUE(object);
    EXPECT_EQ(classesOf(root, object),
              (QStringList{QStringLiteral("VQTestThing"), QStringLiteral("VQTestBase"), QStringLiteral("NSObject")}));

    // Geometry is written as text in the {x, y} and {{x, y}, {w, h}} forms, using the shortest
    // digits that give the exact value back: 1e-07 and 1e+21 in exponent form, and
    // 3.0000000000000004 in full.
    const std::vector<std::pair<const char *, QString>> strings = {
        {"point", QStringLiteral("{100, 50.5}")},
        {"size", QStringLiteral("{0.1, 1e-07}")},
        {"rect", QStringLiteral("{{-1.25, 2}, {3.0000000000000004, 1e+21}}")},
    };
    for (const auto &[key, expected] : strings)
        EXPECT_EQ(stringOf(plist_dict_get_item(object, key)), expected) << key;
    double alpha = 0;
    plist_get_real_val(plist_dict_get_item(object, "alpha"), &alpha);
    // alpha is written as a real that holds the float widened to double, not the decimal 0.3.
    EXPECT_EQ(alpha, double(0.3f));
    EXPECT_EQ(plist_get_node_type(plist_dict_get_item(object, "flag")), PLIST_BOOLEAN);
    // The negative count is pinned as a PLIST_UINT node, which is the node type libplist reports
    // for it.
    EXPECT_EQ(plist_get_node_type(plist_dict_get_item(object, "count")), PLIST_UINT);
    EXPECT_EQ(stringOf(follow(root, object, "title")), thing->title);
    EXPECT_EQ(plist_get_node_type(follow(root, object, "number")), PLIST_REAL);
    EXPECT_EQ(dataOf(follow(root, object, "blob")), thing->blob);

    plist_t uuid = follow(root, object, "uuid");
    EXPECT_EQ(classNameOf(root, uuid), QStringLiteral("NSUUID"));
    EXPECT_EQ(dataOf(plist_dict_get_item(uuid, "NS.uuidbytes")), thing->uuid.toRfc4122());

    plist_t colour = follow(root, object, "colour");
    EXPECT_EQ(classNameOf(root, colour), QStringLiteral("NSColor"));
    uint64_t space = 0;
    plist_get_uint_val(plist_dict_get_item(colour, "NSColorSpace"), &space);
    EXPECT_EQ(space, 1u);
    EXPECT_EQ(dataOf(plist_dict_get_item(colour, "NSComponents")), QByteArray("1 0 0.5000076294 1"));

    plist_t font = follow(root, object, "font");
    EXPECT_EQ(classNameOf(root, font), QStringLiteral("NSFont"));
    // The PostScript name fontconfig gives the face.
    EXPECT_EQ(stringOf(follow(root, font, "NSName")), QStringLiteral("DejaVuSans-BoldOblique"));
    double fontSize = 0;
    plist_get_real_val(plist_dict_get_item(font, "NSSize"), &fontSize);
    EXPECT_EQ(fontSize, 24.5);
    uint64_t flags = 0;
    plist_get_uint_val(plist_dict_get_item(font, "NSfFlags"), &flags);
    EXPECT_EQ(flags, 16u);

    // The same child twice: one entry, referenced twice; one class dictionary per class.
    plist_t children = follow(root, object, "children");
    EXPECT_EQ(classesOf(root, children),
              (QStringList{QStringLiteral("NSMutableArray"), QStringLiteral("NSArray"), QStringLiteral("NSObject")}));
    plist_t uids = plist_dict_get_item(children, "NS.objects");
    ASSERT_EQ(plist_array_get_size(uids), 2u);
    EXPECT_EQ(uidOf(plist_array_get_item(uids, 0)), uidOf(plist_array_get_item(uids, 1)));
    EXPECT_EQ(uidOf(plist_dict_get_item(object, "$class")),
              uidOf(plist_dict_get_item(objectAt(root, uidOf(plist_array_get_item(uids, 0))), "$class")));
    // Counts the class dictionaries named VQTestThing in $objects: the root and the child must
    // share one.
    int thingClassDicts = 0;
    plist_t objects = plist_dict_get_item(root, "$objects");
    for (uint32_t i = 0; i < plist_array_get_size(objects); ++i)
        thingClassDicts += stringOf(plist_dict_get_item(plist_array_get_item(objects, i), "$classname")) == "VQTestThing";
    EXPECT_EQ(thingClassDicts, 1);

    // Read back, the shared child is one object, and a mutable array reads as an array.
    const auto copy = thingOf(unarchive(data));
    ASSERT_TRUE(copy);
    ASSERT_EQ(copy->children.size(), 2);
    EXPECT_TRUE(thingOf(copy->children[0]));
    // Shared entries decode to a single shared object, so both list slots hold the same pointer.
    EXPECT_EQ(thingOf(copy->children[0]), thingOf(copy->children[1]));
}

TEST_F(VQKeyedArchiverTest, ReadsGeometryColoursAndFontsLeniently)
{
    struct Case
    {
        const char *point;
        QPointF expectedPoint;
        const char *rect;
        QRectF expectedRect;
    };
    // Whitespace, tabs, a leading + and E exponents are accepted. A missing comma, a missing part,
    // trailing text or a non-numeric value such as nan makes the whole value read as zero, shown
    // by the empty QPointF and QRectF.
    const Case cases[] = {
        {"{1,2}", {1, 2}, "{{1,2},{3,4}}", {1, 2, 3, 4}},
        {"  { 1.5e2 ,\t-3 } ", {150, -3}, "{ { +1 , 2.5 } , { 3E1 , 4 } }", {1, 2.5, 30, 4}},
        {"{1 2}", {}, "{{1, 2}}", {}},
        {"{1, 2", {}, "{{1, 2}, {3, 4}} tail", {}},
        {"{nan, 1}", {}, "{{a, b}, {c, d}}", {}},
    };
    for (const Case &c : cases) {
        ArchiveBuilder builder;
        uint64_t uid = 0;
        plist_t dict = builder.object("VQTestThing", &uid);
        plist_dict_set_item(dict, "point", plist_new_string(c.point));
        plist_dict_set_item(dict, "rect", plist_new_string(c.rect));
        const auto thing = thingOf(unarchive(builder.build(uid)));
        ASSERT_TRUE(thing) << c.point;
        EXPECT_EQ(thing->point, c.expectedPoint) << c.point;
        EXPECT_EQ(thing->rect, c.expectedRect) << c.rect;
    }

    struct ColourCase
    {
        uint64_t space;
        const char *key;
        QByteArray bytes;
        QColor expected;
    };
    // Space 2 with only three values gets alpha 1, a component of 1.7 is clamped to 1, and the
    // trailing NUL is optional. In space 4, a lone white of 1 gives opaque white. Two values in
    // space 1, words in place of numbers, and NSRGB under space 3 each give an invalid colour.
    const ColourCase colours[] = {
        // Device spaces: the values as they stand (the calibrated ones are converted, see
        // VQColorCodingTest).
        {2, "NSRGB", QByteArray("1 0 0 0.5\0", 10), QColor::fromRgbF(1, 0, 0, 0.5f)},
        {2, "NSRGB", QByteArray("0 1 0.25\0", 9), QColor::fromRgbF(0, 1, 0.25f, 1)},
        {2, "NSRGB", QByteArray("0.3 0.6 1.7"), QColor::fromRgbF(0.3f, 0.6f, 1, 1)},
        {4, "NSWhite", QByteArray("0.5 0.25\0", 9), QColor::fromRgbF(0.5f, 0.5f, 0.5f, 0.25f)},
        {4, "NSWhite", QByteArray("1\0", 2), QColor::fromRgbF(1, 1, 1, 1)},
        {1, "NSRGB", QByteArray("1 0\0", 4), QColor()},
        {1, "NSRGB", QByteArray("red green blue\0", 15), QColor()},
        {3, "NSRGB", QByteArray("1 1 1\0", 6), QColor()},
    };
    for (const ColourCase &c : colours) {
        WarningCounter warnings;
        ArchiveBuilder builder;
        uint64_t thingUid = 0, colourUid = 0;
        plist_t thing = builder.object("VQTestThing", &thingUid);
        plist_t colour = builder.object("NSColor", &colourUid);
        plist_dict_set_item(colour, "NSColorSpace", plist_new_uint(c.space));
        plist_dict_set_item(colour, c.key, plist_new_data(c.bytes.constData(), quint64(c.bytes.size())));
        plist_dict_set_item(thing, "colour", plist_new_uid(colourUid));
        const auto decoded = thingOf(unarchive(builder.build(thingUid)));
        ASSERT_TRUE(decoded) << c.bytes.constData();
        EXPECT_EQ(decoded->colour, c.expected) << c.bytes.constData();
        // A colour that cannot be read logs exactly one warning and leaves the field invalid; a
        // readable one logs nothing.
        EXPECT_EQ(WarningCounter::count(), c.expected.isValid() ? 0 : 1) << c.bytes.constData();
    }

    struct FontCase
    {
        const char *name;
        const char *family;
        bool bold;
    };
    // A name with a -Bold suffix splits into its family and a bold weight. A name without such a
    // suffix, including "-Odd-", is kept whole as the family.
    const FontCase fonts[] = {
        {"Helvetica-Bold", "Helvetica", true},
        {"Nimbus Sans", "Nimbus Sans", false},
        {"-Odd-", "-Odd-", false},
    };
    for (const FontCase &c : fonts) {
        ArchiveBuilder builder;
        uint64_t thingUid = 0, fontUid = 0;
        plist_t thing = builder.object("VQTestThing", &thingUid);
        plist_t font = builder.object("NSFont", &fontUid);
        // NSName is a reference to a separate string entry, as the archiver writes it, and NSSize
        // is a real; pointSizeF must come back as 96.
        plist_dict_set_item(font, "NSName", plist_new_uid(builder.add(plist_new_string(c.name))));
        plist_dict_set_item(font, "NSSize", plist_new_real(96));
        plist_dict_set_item(thing, "font", plist_new_uid(fontUid));
        const auto decoded = thingOf(unarchive(builder.build(thingUid)));
        ASSERT_TRUE(decoded) << c.name;
        EXPECT_EQ(decoded->font.family(), QLatin1String(c.family)) << c.name;
        EXPECT_EQ(decoded->font.bold(), c.bold) << c.name;
        EXPECT_EQ(decoded->font.pointSizeF(), 96) << c.name;
    }
}

TEST_F(VQKeyedArchiverTest, MissingAndMistypedValuesReadAsZero)
{
    ArchiveBuilder builder;
    uint64_t uid = 0;
    plist_t dict = builder.object("VQTestThing", &uid);
    // Each value has the wrong plist type or shape for its key, such as a uint for the point
    // string and three numbers for a size. All of them read as zero or empty without failing the
    // decode.
    plist_dict_set_item(dict, "point", plist_new_uint(3));
    plist_dict_set_item(dict, "size", plist_new_string("{1, 2, 3}"));
    plist_dict_set_item(dict, "alpha", plist_new_string("0.5"));
    plist_dict_set_item(dict, "ratio", plist_new_bool(1));
    // A uint of 2 for the bool reads as true, and a real of -3.9 for the integer truncates toward
    // zero to -3.
    plist_dict_set_item(dict, "flag", plist_new_uint(2));
    plist_dict_set_item(dict, "count", plist_new_real(-3.9));
    // A string written in place of a reference is read as the object it stands for.
    plist_dict_set_item(dict, "title", plist_new_string("inline, not a reference"));
    uint64_t badUuid = 0;
    plist_t uuid = builder.object("NSUUID", &badUuid);
    // Five bytes where a UUID needs sixteen.
    plist_dict_set_item(uuid, "NS.uuidbytes", plist_new_data("short", 5));
    plist_dict_set_item(dict, "uuid", plist_new_uid(badUuid));
    plist_dict_set_item(dict, "number", plist_new_uid(builder.add(plist_new_string("not a number"))));

    WarningCounter warnings;
    QString error;
    const auto thing = thingOf(unarchive(builder.build(uid), kThing, &error));
    ASSERT_TRUE(thing);
    // Bad values inside an object do not fail the archive: error stays empty and the thing is
    // still returned.
    EXPECT_TRUE(error.isEmpty());
    EXPECT_EQ(thing->point, QPointF());
    EXPECT_EQ(thing->size, QSizeF(0, 0));
    EXPECT_EQ(thing->alpha, 0);
    EXPECT_EQ(thing->ratio, 0);
    EXPECT_TRUE(thing->flag);
    EXPECT_EQ(thing->count, -3);
    EXPECT_EQ(thing->title, "inline, not a reference");
    EXPECT_TRUE(thing->uuid.isNull());
    EXPECT_FALSE(thing->number.isValid());
    EXPECT_TRUE(thing->children.isEmpty());
    // The malformed UUID and the string where only numbers are allowed: one line each.
    EXPECT_EQ(WarningCounter::count(), 2);
}

TEST_F(VQKeyedArchiverTest, RefusesClassesThatAreNotAllowed)
{
    auto other = std::make_shared<VQTestThing>();
    other->className = QStringLiteral("VQOtherThing");
    auto unregistered = std::make_shared<VQTestThing>();
    unregistered->className = QStringLiteral("VQUnregisteredThing");
    auto thing = std::make_shared<VQTestThing>();
    // A root thing with three children, written as VQTestThing, as VQOtherThing, which is
    // registered, and as VQUnregisteredThing, which is not.
    thing->children = {wrap(std::make_shared<VQTestThing>()), wrap(other), wrap(unregistered)};
    const QByteArray data = VQKeyedArchiver::archivedDataWithRootObject(wrap(thing));

    struct Case
    {
        QStringList allowed;
        bool root;
        int children;
    };
    // Without VQTestThing allowed, the root is refused with an error; with it allowed, one child
    // reads. Allowing all three names reads two children, because the unregistered class has no
    // decoder. Every case logs at least one warning for what it dropped.
    const Case cases[] = {
        {{}, false, 0},
        {{QStringLiteral("NSArray")}, false, 0},
        {kThing, true, 1},
        {{QStringLiteral("VQTestThing"), QStringLiteral("VQOtherThing"), QStringLiteral("VQUnregisteredThing")}, true, 2},
    };
    for (const Case &c : cases) {
        WarningCounter warnings;
        QString error;
        const auto decoded = thingOf(unarchive(data, c.allowed, &error));
        EXPECT_EQ(bool(decoded), c.root) << c.allowed.join(',').toStdString();
        EXPECT_EQ(error.isEmpty(), c.root) << c.allowed.join(',').toStdString();
        EXPECT_GE(WarningCounter::count(), 1);
        if (decoded) {
            EXPECT_EQ(decoded->children.size(), c.children) << c.allowed.join(',').toStdString();
        }
    }

    // Inline values answer to NSString, NSNumber and NSData.
    const QByteArray string = VQKeyedArchiver::archivedDataWithRootObject(QStringLiteral("text"));
    WarningCounter warnings;
    // An archive whose root is a string reads only when NSString is allowed.
    EXPECT_FALSE(unarchive(string, {QStringLiteral("NSNumber")}).isValid());
    EXPECT_EQ(unarchive(string, {QStringLiteral("NSString")}), QVariant(QStringLiteral("text")));
    const QByteArray array = VQKeyedArchiver::archivedDataWithRootObject(QVariantList{1, 2.5, true});
    EXPECT_EQ(unarchive(array, {QStringLiteral("NSArray"), QStringLiteral("NSNumber")}),
              QVariant(QVariantList{qint64(1), 2.5, true}));
    // With NSNumber not allowed, the array still reads, but its numbers are dropped, which leaves
    // an empty list rather than a failure.
    EXPECT_EQ(unarchive(array, {QStringLiteral("NSArray")}), QVariant(QVariantList{}));
}

TEST_F(VQKeyedArchiverTest, InteroperatesWithPythonPlistlib)
{
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (python.isEmpty())
        GTEST_SKIP() << "python3 is not installed";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString ours = dir.filePath(QStringLiteral("ours.bin"));
    const QString theirs = dir.filePath(QStringLiteral("theirs.bin"));
    auto thing = sampleThing();
    thing->children = {wrap(std::make_shared<VQTestThing>())};
    {
        QFile file(ours);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(VQKeyedArchiver::archivedDataWithRootObject(wrap(thing)));
    }

    // The script checks our archive's header, its null entry, the root's class hierarchy, the
    // point text, count, flag, the UTF-8 title, the colour's class, a NUL-terminated NSRGB, and
    // the class reference the child shares. It then writes its own archive, with one child
    // referenced twice from an NSMutableArray, a calibrated white colour, a bold Helvetica font
    // and UUID bytes 0 to 15.
    const char *script = R"(
import plistlib, sys
from plistlib import UID
with open(sys.argv[1], 'rb') as f:
    d = plistlib.load(f)
assert isinstance(d, dict), d
assert d['$archiver'] == 'NSKeyedArchiver' and d['$version'] == 100000
o = d['$objects']
assert o[0] == '$null'
root = o[d['$top']['root'].data]
assert isinstance(root, dict) and isinstance(root['$class'], UID)
cls = o[root['$class'].data]
assert cls['$classname'] == 'VQTestThing' and cls['$classes'] == ['VQTestThing', 'VQTestBase', 'NSObject'], cls
assert root['point'] == '{100, 50.5}' and root['count'] == -1234567890123 and root['flag'] is True
assert o[root['title'].data] == 'Grüße ✓ 😀'
assert o[o[root['colour'].data]['$class'].data]['$classname'] == 'NSColor'
assert o[root['colour'].data]['NSRGB'].endswith(b'\0')
children = o[root['children'].data]
assert o[children['NS.objects'][0].data]['$class'] == root['$class']

objects = ['$null',
    {'$class': UID(2), 'title': UID(3), 'alpha': 0.5, 'flag': True, 'count': -7,
     'point': '{3,4}', 'rect': '{{1, 2}, {30, 40}}', 'colour': UID(4), 'font': UID(6),
     'children': UID(9), 'uuid': UID(12)},
    {'$classname': 'VQTestThing', '$classes': ['VQTestThing', 'NSObject']},
    'Grüße',
    {'$class': UID(5), 'NSColorSpace': 3, 'NSWhite': b'0.5 0.25\0'},
    {'$classname': 'NSColor', '$classes': ['NSColor', 'NSObject']},
    {'$class': UID(7), 'NSName': UID(8), 'NSSize': 24.0, 'NSfFlags': 16},
    {'$classname': 'NSFont', '$classes': ['NSFont', 'NSObject']},
    'Helvetica-Bold',
    {'$class': UID(10), 'NS.objects': [UID(11), UID(11)]},
    {'$classname': 'NSMutableArray', '$classes': ['NSMutableArray', 'NSArray', 'NSObject']},
    {'$class': UID(2), 'title': UID(3)},
    {'$class': UID(13), 'NS.uuidbytes': bytes(range(16))},
    {'$classname': 'NSUUID', '$classes': ['NSUUID', 'NSObject']},
]
archive = {'$archiver': 'NSKeyedArchiver', '$version': 100000, '$top': {'root': UID(1)}, '$objects': objects}
with open(sys.argv[2], 'wb') as f:
    plistlib.dump(archive, f, fmt=plistlib.FMT_BINARY)
)";
    QProcess process;
    // The script is passed with -c, so ours and theirs become sys.argv[1] and sys.argv[2]. A
    // non-zero exit prints the Python assertion from standard error.
    process.start(python, {QStringLiteral("-c"), QString::fromUtf8(script), ours, theirs});
    ASSERT_TRUE(process.waitForFinished(30000));
    ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();

    QFile file(theirs);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const auto decoded = thingOf(unarchive(file.readAll()));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->title, QStringLiteral("Grüße"));
    EXPECT_EQ(decoded->alpha, 0.5f);
    EXPECT_TRUE(decoded->flag);
    EXPECT_EQ(decoded->count, -7);
    EXPECT_EQ(decoded->point, QPointF(3, 4));
    EXPECT_EQ(decoded->rect, QRectF(1, 2, 30, 40));
    // Calibrated white 0.5 is a grey of gamma 1.8: linear 0.5^1.8, which sRGB writes 0.5723.
    EXPECT_NEAR(decoded->colour.redF(), 0.5723, 1.0 / 255);
    EXPECT_NEAR(decoded->colour.alphaF(), 0.25, 1e-4);
    // Helvetica-Bold splits into the family Helvetica and a bold weight, as in the lenient font
    // cases.
    EXPECT_EQ(decoded->font.family(), QStringLiteral("Helvetica"));
    EXPECT_TRUE(decoded->font.bold());
    EXPECT_EQ(decoded->font.pointSizeF(), 24);
    EXPECT_EQ(decoded->uuid.toRfc4122(), QByteArray::fromHex("000102030405060708090a0b0c0d0e0f"));
    ASSERT_EQ(decoded->children.size(), 2);
    EXPECT_EQ(thingOf(decoded->children[0])->title, QStringLiteral("Grüße"));
    // The child referenced twice in the script's list reads as one shared object.
    EXPECT_EQ(thingOf(decoded->children[0]), thingOf(decoded->children[1]));
}

TEST_F(VQKeyedArchiverTest, RefusesMalformedArchivesWithOneLogLine)
{
    using Tweak = std::function<void(plist_t)>;
    // Tweaks that build applies after the standard keys: setObject replaces one entry of $objects,
    // and setKey replaces one outer key.
    auto setObject = [](uint32_t index, plist_t node) {
        return Tweak([=](plist_t root) { plist_array_set_item(plist_dict_get_item(root, "$objects"), node, index); });
    };
    auto setKey = [](const char *key, plist_t node) {
        return Tweak([=](plist_t root) { plist_dict_set_item(root, key, node); });
    };

    struct Case
    {
        const char *name;
        std::function<QByteArray()> make;
    };
    // Each case breaks one rule, either of the archive layout or of the property list itself. All
    // are read with VQTestThing, NSArray and NSString allowed, and each must fail with an error
    // text, exactly one warning, and in under two seconds.
    const Case cases[] = {
        {"wrong $archiver", [&] { ArchiveBuilder b; return b.build(b.array({}), setKey("$archiver", plist_new_string("Other"))); }},
        {"$version mistyped", [&] { ArchiveBuilder b; return b.build(b.array({}), setKey("$version", plist_new_string("100000"))); }},
        {"$top without root", [&] { ArchiveBuilder b; return b.build(b.array({}), setKey("$top", plist_new_dict())); }},
        {"$objects not an array", [&] { ArchiveBuilder b; return b.build(b.array({}), setKey("$objects", plist_new_dict())); }},
        {"root out of range", [&] { ArchiveBuilder b; b.array({}); return b.build(99); }},
        {"no $null first", [&] { ArchiveBuilder b; return b.build(b.array({}), setObject(0, plist_new_string("x"))); }},
        {"array in $objects", [&] {
             ArchiveBuilder b;
             const uint64_t root = b.array({});
             // A bare plist array as an entry of $objects; the archive must be refused even though
             // the root never references it.
             b.add(plist_new_array());
             return b.build(root);
         }},
        {"object without $class", [&] { ArchiveBuilder b; return b.build(b.add(plist_new_dict())); }},
        {"$class out of range", [&] {
             ArchiveBuilder b;
             plist_t dict = plist_new_dict();
             plist_dict_set_item(dict, "$class", plist_new_uid(1000));
             return b.build(b.add(dict));
         }},
        {"$class not a class", [&] {
             ArchiveBuilder b;
             plist_t dict = plist_new_dict();
             const uint64_t uid = b.add(dict);
             // The dictionary's $class points back to the dictionary itself, not to a class
             // dictionary.
             plist_dict_set_item(dict, "$class", plist_new_uid(uid));
             return b.build(uid);
         }},
        {"element out of range", [&] { ArchiveBuilder b; return b.build(b.array({12345})); }},
        {"NS.objects missing", [&] { ArchiveBuilder b; uint64_t uid = 0; b.object("NSArray", &uid); return b.build(uid); }},
        {"array holds itself", [&] {
             ArchiveBuilder b;
             plist_t list = nullptr;
             const uint64_t uid = b.array({}, &list);
             // Appended after the array was built, so the array's only element is its own uid.
             plist_array_append_item(list, plist_new_uid(uid));
             return b.build(uid);
         }},
        {"two arrays hold each other", [&] {
             ArchiveBuilder b;
             plist_t first = nullptr;
             const uint64_t a = b.array({}, &first);
             const uint64_t second = b.array({a});
             plist_array_append_item(first, plist_new_uid(second));
             return b.build(a);
         }},
        {"object holds itself", [&] {
             ArchiveBuilder b;
             uint64_t thing = 0;
             plist_t dict = b.object("VQTestThing", &thing);
             plist_dict_set_item(dict, "children", plist_new_uid(b.array({thing})));
             return b.build(thing);
         }},
        {"nested deeper than allowed", [&] {
             ArchiveBuilder b;
             uint64_t uid = b.add(plist_new_string("leaf"));
             // maxDepth() + 1 arrays around the leaf, one level more than the reader allows.
             for (int i = 0; i < VQKeyedUnarchiver::maxDepth() + 1; ++i)
                 uid = b.array({uid});
             return b.build(uid);
         }},
        {"deep property list", [&] {
             ArchiveBuilder b;
             uint64_t uid = 0;
             plist_t dict = b.object("VQTestThing", &uid);
             plist_t nested = plist_new_array();
             // 100 arrays nested inline inside one object's value, not through $objects
             // references, so the depth lies in the property list itself.
             for (int i = 0; i < 100; ++i) {
                 plist_t outer = plist_new_array();
                 plist_array_append_item(outer, nested);
                 nested = outer;
             }
             plist_dict_set_item(dict, "extra", nested);
             return b.build(uid);
         }},
        {"too many objects", [&] {
             ArchiveBuilder b;
             const uint64_t root = b.array({});
             // maxObjects() booleans, together with $null and the root array, bring the total to
             // maxObjects() + 2 entries.
             for (int i = 0; i < VQKeyedUnarchiver::maxObjects(); ++i)
                 b.add(plist_new_bool(1));
             return b.build(root);
         }},
        {"not a property list", [] { return QByteArray("{\"json\": true}"); }},
        {"XML property list", [] { return QByteArray("<?xml version=\"1.0\"?><plist><dict/></plist>"); }},
        {"empty", [] { return QByteArray(); }},
        {"shared containers unfold exponentially", [] {
             // 24 arrays, each holding the next 16 times: 16^24 nodes once unfolded.
             std::vector<QByteArray> objects;
             for (quint32 i = 0; i < 24; ++i)
                 objects.push_back(rawArray(std::vector<quint32>(16, i + 1), 1));
             // The final object is the leaf that the 24th array refers to; array i refers to
             // object i + 1.
             objects.push_back(QByteArray("\x51x"));
             return rawPlist(objects, 1);
         }},
        {"property list a million levels deep", [] {
             std::vector<QByteArray> objects;
             // A million arrays, each holding the next, need four-byte references, because the
             // indices pass 65535.
             const quint32 levels = 1'000'000;
             for (quint32 i = 0; i < levels; ++i)
                 objects.push_back(rawArray({i + 1}, 4));
             objects.push_back(QByteArray("\x51x"));
             return rawPlist(objects, 4);
         }},
        {"property list reference loop", [] { return rawPlist({rawArray({1}, 1), rawArray({0}, 1)}, 1); }},
    };
    for (const Case &c : cases) {
        const QByteArray data = c.make();
        WarningCounter warnings;
        QString error;
        QElapsedTimer timer;
        timer.start();
        EXPECT_FALSE(unarchive(data, {QStringLiteral("VQTestThing"), QStringLiteral("NSArray"), QStringLiteral("NSString")},
                               &error)
                         .isValid())
            << c.name;
        // A time limit, so a case the reader walks for too long fails instead of merely running
        // slowly.
        EXPECT_LT(timer.elapsed(), 2000) << c.name;
        EXPECT_FALSE(error.isEmpty()) << c.name;
        EXPECT_EQ(WarningCounter::count(), 1) << c.name << ": " << error.toStdString();
    }
}

TEST_F(VQKeyedArchiverTest, SharedReferencesDecodeOnce)
{
    // Thirty levels of arrays, each holding the next level 5000 times: decoding follows
    // each level once, and the result shares its lists.
    const int levels = 30;
    const int fanout = 5000;
    ArchiveBuilder builder;
    uint64_t uid = builder.add(plist_new_string("leaf"));
    for (int level = 0; level < levels; ++level)
        uid = builder.array(std::vector<uint64_t>(fanout, uid));
    const QByteArray data = builder.build(uid);

    QElapsedTimer timer;
    timer.start();
    const QVariant decoded = unarchive(data, {QStringLiteral("NSArray"), QStringLiteral("NSString")});
    EXPECT_LT(timer.elapsed(), 3000);
    QVariant walk = decoded;
    for (int level = 0; level < levels; ++level) {
        const QVariantList list = walk.toList();
        ASSERT_EQ(list.size(), fanout) << level;
        // Follows the last element down; every level must still list fanout entries, ending at the
        // leaf string.
        walk = list.last();
    }
    EXPECT_EQ(walk, QVariant(QStringLiteral("leaf")));
}

TEST_F(VQKeyedArchiverTest, SurvivesTruncatedRandomAndMutatedBytes)
{
    auto thing = sampleThing();
    thing->children = {wrap(std::make_shared<VQTestThing>()), QVariantList{1, QStringLiteral("x")}};
    const QByteArray good = VQKeyedArchiver::archivedDataWithRootObject(wrap(thing));
    const QStringList everything{QStringLiteral("VQTestThing"), QStringLiteral("NSArray"), QStringLiteral("NSString"),
                                 QStringLiteral("NSNumber")};
    ASSERT_TRUE(thingOf(unarchive(good, everything)));

    WarningCounter warnings;
    // Every strict prefix of a good archive, from empty up to one byte short, must fail.
    for (qsizetype length = 0; length < good.size(); ++length)
        EXPECT_FALSE(unarchive(good.left(length), everything).isValid()) << length;

    std::mt19937 random(20240611);
    auto byte = [&] { return char(random() & 0xFF); };
    for (int i = 0; i < 300; ++i) {
        QByteArray bytes(qsizetype(random() % 600), '\0');
        for (char &b : bytes)
            b = byte();
        // Half of the random buffers start with the bplist00 header, so they get past the header
        // check and into parsing.
        if (i % 2)
            bytes.prepend("bplist00");
        EXPECT_FALSE(unarchive(bytes, everything).isValid());
    }
    // Mutations keep most of the structure, so they reach the decoding itself.
    for (int i = 0; i < 3000; ++i) {
        QByteArray bytes = good;
        const int changes = 1 + int(random() % 4);
        for (int c = 0; c < changes; ++c)
            bytes[qsizetype(random() % quint32(bytes.size()))] = byte();
        // The result is not checked, since a mutated archive may still decode; the loop requires
        // only that each call returns.
        unarchive(bytes, everything);
    }
}

TEST_F(VQKeyedArchiverTest, RegistersClassesWhileOtherThreadsDecode)
{
    auto thing = sampleThing();
    thing->children = {wrap(std::make_shared<VQTestThing>())};
    const QByteArray data = VQKeyedArchiver::archivedDataWithRootObject(wrap(thing));
    std::atomic<int> decoded{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 3; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 200; ++i)
                decoded += bool(thingOf(unarchive(data)));
        });
    // Three threads decode the same archive 200 times each while this thread registers 500 new
    // class names. A total of 600 successful decodes means none failed while the registry grew.
    for (int i = 0; i < 500; ++i)
        VQKeyedUnarchiver::registerClass(QStringLiteral("VQScratchThing%1").arg(i), &VQTestThing::decode);
    for (std::thread &thread : threads)
        thread.join();
    EXPECT_EQ(decoded, 600);
}
