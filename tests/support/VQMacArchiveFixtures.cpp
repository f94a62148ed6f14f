/*
 * Builds keyed archives by hand as libplist trees, makes NSColor and NSFont fixtures with expected
 * results, and compares or edits archives object by object. A Builder appends nodes to an
 * "$objects" array, numbering them in append order, and hands the array to VQKeyedArchiver for
 * encoding. Side parses an archive and finds its objects and root UID. compareUids and
 * compareNodes walk two archives from their roots in step, following UIDs and reporting the first
 * difference as a path. The replace and extract functions pair Side with VQKeyedArchiver's
 * object-graph calls.
 */
#include "VQMacArchiveFixtures.h"

#include "archive/VQKeyedArchiver.h"

#include <QColorSpace>
#include <QSet>

#include <plist/plist.h>

#include <functional>
#include <memory>

namespace {

using Plist = std::unique_ptr<void, void (*)(plist_t)>;

// A failed parse leaves root null, which gives an empty Plist that callers test with !plist.
Plist parse(const QByteArray &data)
{
    plist_t root = nullptr;
    plist_from_bin(data.constData(), uint32_t(data.size()), &root);
    return Plist(root, plist_free);
}

// Builds one archive: "$objects" by hand, the root at UID 1.
class Builder
{
public:
    // UID 0 is the "$null" string, so the first object added gets UID 1.
    Builder() { add(plist_new_string("$null")); }

    uint64_t add(plist_t node)
    {
        plist_array_append_item(m_objects, node);
        return m_count++;
    }

    // The dict takes its UID before fill runs, and its class dict is added after, so objects
    // created inside fill fall between them. In customColour, NSColor gets 1, its NSColorSpace 2,
    // that space's class 3 and NSColor's class 4. An empty classes list defaults to the class name
    // followed by NSObject.
    uint64_t object(const char *className, const std::function<void(plist_t)> &fill, QStringList classes = {})
    {
        plist_t dict = plist_new_dict();
        const uint64_t uid = add(dict);
        fill(dict);
        if (classes.isEmpty())
            classes = {QString::fromLatin1(className), QStringLiteral("NSObject")};
        plist_t list = plist_new_array();
        for (const QString &name : classes)
            plist_array_append_item(list, plist_new_string(name.toUtf8().constData()));
        plist_t classDict = plist_new_dict();
        plist_dict_set_item(classDict, "$classname", plist_new_string(className));
        plist_dict_set_item(classDict, "$classes", list);
        plist_dict_set_item(dict, "$class", plist_new_uid(add(classDict)));
        return uid;
    }

    uint64_t string(const char *text) { return add(plist_new_string(text)); }
    uint64_t data(const QByteArray &bytes) { return add(plist_new_data(bytes.constData(), uint64_t(bytes.size()))); }

    QByteArray archive(uint64_t root)
    {
        // std::exchange hands the filled array over and leaves a fresh empty one, so the
        // destructor does not free the array passed to the archiver.
        return VQKeyedArchiver::archivedDataWithObjects(std::exchange(m_objects, plist_new_array()), root);
    }

    ~Builder() { plist_free(m_objects); }

private:
    plist_t m_objects = plist_new_array();
    uint64_t m_count = 0;
};

void setData(plist_t dict, const char *key, const QByteArray &bytes)
{
    plist_dict_set_item(dict, key, plist_new_data(bytes.constData(), uint64_t(bytes.size())));
}

QByteArray nul(const char *text)
{
    // QByteArray(text) stops before the terminator; this appends one zero byte, so "1" becomes 2
    // bytes, as in the legacy values below.
    return QByteArray(text) + '\0';
}

// An NSColor with components in a custom space; space fills the NSColorSpace object.
QByteArray customColour(uint64_t colorSpace, const char *legacyKey, const QByteArray &legacy, const char *components,
                        const std::function<void(Builder &, plist_t)> &space)
{
    Builder b;
    const uint64_t root = b.object("NSColor", [&](plist_t dict) {
        plist_dict_set_item(dict, "NSColorSpace", plist_new_uint(colorSpace));
        // components is converted through QByteArray(const char *), so it has no trailing zero,
        // unlike the legacy value built with nul().
        setData(dict, "NSComponents", components);
        setData(dict, legacyKey, legacy);
        // It is created inside the NSColor's fill, so the space object and its class come before
        // the colour's class dict.
        const uint64_t spaceUid = b.object("NSColorSpace", [&](plist_t s) { space(b, s); });
        plist_dict_set_item(dict, "NSCustomColorSpace", plist_new_uid(spaceUid));
    });
    return b.archive(root);
}

QByteArray legacyColour(uint64_t colorSpace, const char *key, const QByteArray &value)
{
    Builder b;
    const uint64_t root = b.object("NSColor", [&](plist_t dict) {
        plist_dict_set_item(dict, "NSColorSpace", plist_new_uint(colorSpace));
        setData(dict, key, value);
    });
    return b.archive(root);
}

QByteArray font(const char *name, double size, uint64_t flags)
{
    Builder b;
    const uint64_t root = b.object("NSFont", [&](plist_t dict) {
        plist_dict_set_item(dict, "NSName", plist_new_uid(b.string(name)));
        plist_dict_set_item(dict, "NSSize", plist_new_real(size));
        plist_dict_set_item(dict, "NSfFlags", plist_new_uint(flags));
    });
    return b.archive(root);
}

QString describe(plist_t node)
{
    switch (plist_get_node_type(node)) {
    case PLIST_STRING: {
        uint64_t length = 0;
        const char *text = plist_get_string_ptr(node, &length);
        return QStringLiteral("string \"%1\"").arg(QString::fromUtf8(text, qsizetype(length)));
    }
    case PLIST_UINT: {
        uint64_t v = 0;
        plist_get_uint_val(node, &v);
        return QStringLiteral("integer %1").arg(v);
    }
    case PLIST_REAL: {
        double v = 0;
        plist_get_real_val(node, &v);
        // 17 significant digits print any two different doubles differently, so a reported
        // mismatch never shows two equal-looking reals.
        return QStringLiteral("real %1").arg(v, 0, 'g', 17);
    }
    case PLIST_BOOLEAN: {
        uint8_t v = 0;
        plist_get_bool_val(node, &v);
        return QStringLiteral("bool %1").arg(v);
    }
    case PLIST_DATA: {
        uint64_t length = 0;
        const char *bytes = plist_get_data_ptr(node, &length);
        return QStringLiteral("data %1").arg(QString::fromLatin1(QByteArray(bytes, qsizetype(length)).toHex()));
    }
    default:
        return QStringLiteral("type %1").arg(int(plist_get_node_type(node)));
    }
}

struct Side
{
    Plist plist{nullptr, plist_free};
    plist_t objects = nullptr;
    uint64_t root = 0;

    // plist owns the parsed tree; objects and root point into it and are valid only while this
    // Side lives.
    explicit Side(const QByteArray &data)
        : plist(parse(data))
    {
        if (!plist)
            return;
        // Without "$objects", objects stays null; without "$top" or its root entry, root stays 0.
        objects = plist_dict_get_item(plist.get(), "$objects");
        plist_t top = plist_dict_get_item(plist.get(), "$top");
        plist_t r = top ? plist_dict_get_item(top, "root") : nullptr;
        if (r)
            plist_get_uid_val(r, &root);
    }

    // The UID is narrowed to libplist's 32-bit array index.
    plist_t at(uint64_t uid) const { return plist_array_get_item(objects, uint32_t(uid)); }
};

QString compareNodes(const Side &a, plist_t x, const Side &b, plist_t y, const QString &place, QSet<QString> &seen);

QString compareUids(const Side &a, uint64_t ua, const Side &b, uint64_t ub, const QString &place, QSet<QString> &seen)
{
    // UID 0 is nil: nil on both sides matches, nil on only one side is a difference.
    if ((ua == 0) != (ub == 0))
        return place + QStringLiteral(": nil on one side only");
    if (ua == 0)
        return {};
    const QString pair = QStringLiteral("%1/%2").arg(ua).arg(ub);
    // Each pair of UIDs is compared once. A pair seen again, including one still being compared,
    // counts as equal, so shared objects and reference cycles end the walk.
    if (seen.contains(pair))
        return {};
    seen.insert(pair);
    return compareNodes(a, a.at(ua), b, b.at(ub), place, seen);
}

QString compareNodes(const Side &a, plist_t x, const Side &b, plist_t y, const QString &place, QSet<QString> &seen)
{
    if (!x || !y)
        return place + QStringLiteral(": missing");
    if (plist_get_node_type(x) != plist_get_node_type(y))
        return place + QStringLiteral(": %1 against %2").arg(describe(x), describe(y));
    switch (plist_get_node_type(x)) {
    case PLIST_UID: {
        uint64_t ua = 0, ub = 0;
        plist_get_uid_val(x, &ua);
        plist_get_uid_val(y, &ub);
        // Following a UID leaves place unchanged, so a path reads like
        // root.NSCustomColorSpace.NSID across object references.
        return compareUids(a, ua, b, ub, place, seen);
    }
    case PLIST_ARRAY: {
        if (plist_array_get_size(x) != plist_array_get_size(y))
            return place + QStringLiteral(": arrays of different lengths");
        for (uint32_t i = 0; i < plist_array_get_size(x); ++i) {
            const QString why = compareNodes(a, plist_array_get_item(x, i), b, plist_array_get_item(y, i),
                                             QStringLiteral("%1[%2]").arg(place).arg(i), seen);
            if (!why.isEmpty())
                return why;
        }
        return {};
    }
    case PLIST_DICT: {
        // With equal sizes, finding every key of x in y means both dicts hold the same keys.
        if (plist_dict_get_size(x) != plist_dict_get_size(y))
            return place + QStringLiteral(": %1 keys against %2").arg(plist_dict_get_size(x)).arg(plist_dict_get_size(y));
        plist_dict_iter it = nullptr;
        plist_dict_new_iter(x, &it);
        QString why;
        for (;;) {
            char *key = nullptr;
            plist_t value = nullptr;
            plist_dict_next_item(x, it, &key, &value);
            if (!key)
                break;
            const QString name = QString::fromUtf8(key);
            plist_t other = plist_dict_get_item(y, key);
            free(key);
            // After the first difference the loop still runs to the end, so every key from the
            // iterator is freed; only the first reason is kept.
            if (why.isEmpty())
                why = other ? compareNodes(a, value, b, other, place + QLatin1Char('.') + name, seen)
                            : place + QStringLiteral(": no key ") + name;
        }
        free(it);
        return why;
    }
    default:
        // Other node types are compared by value, and describe shows both values in the message.
        if (!plist_compare_node_value(x, y))
            return place + QStringLiteral(": %1 against %2").arg(describe(x), describe(y));
        return {};
    }
}

} // namespace

std::vector<VQMacFixture> VQMacColorFixtures()
{
    // The expected profiles are Qt's own sRGB and Display P3 ICC data, so the archives hold
    // whatever Qt generates.
    const QByteArray srgbProfile = QColorSpace(QColorSpace::SRgb).iccProfile();
    const QByteArray p3Profile = QColorSpace(QColorSpace::DisplayP3).iccProfile();
    std::vector<VQMacFixture> fixtures;

    fixtures.push_back({"sRGB with an ICC profile (NSID 7, NSICC in an NSMutableData)",
                        customColour(1, "NSRGB", nul("0.1564897001 0.413073808 0.9984152317"), "0.1973060291 0.5129697036 1 1",
                                     [&](Builder &b, plist_t s) {
                                         plist_dict_set_item(s, "NSID", plist_new_uint(7));
                                         // The profile is wrapped in an NSMutableData object with
                                         // a three-class chain and referenced from NSICC by UID;
                                         // another fixture below stores it as a plain data node
                                         // instead.
                                         const uint64_t data = b.object("NSMutableData", [&](plist_t d) { setData(d, "NS.data", srgbProfile); },
                                                                        {"NSMutableData", "NSData", "NSObject"});
                                         plist_dict_set_item(s, "NSICC", plist_new_uid(data));
                                     }),
                        QColor::fromRgbF(0.1973060291f, 0.5129697036f, 1), "sRGB: the components themselves"});
    fixtures.push_back({"sRGB by identifier (NSID 7)",
                        customColour(1, "NSRGB", nul("0.0394 0.1601 0.1983"), "0.02745098039 0.2117647059 0.2588235294 1",
                                     [](Builder &, plist_t s) { plist_dict_set_item(s, "NSID", plist_new_uint(7)); }),
                        QColor::fromRgbF(0.02745098039f, 0.2117647059f, 0.2588235294f), "sRGB: the components themselves"});
    fixtures.push_back({"sRGB by a profile alone (NSICC as data)",
                        customColour(1, "NSRGB", nul("0 0 0"), "0 0 0 1",
                                     [&](Builder &b, plist_t s) { plist_dict_set_item(s, "NSICC", plist_new_uid(b.data(srgbProfile))); }),
                        QColor::fromRgbF(0, 0, 0), "sRGB: the components themselves"});
    {
        // Expected: Display P3 (QColorSpace::DisplayP3: its primaries, D65, the sRGB curve) to
        // sRGB with the standard P3-to-sRGB matrix: (0.1379, 0.1557, 0.2039) → (0.1336, 0.1564,
        // 0.2083).
        fixtures.push_back({"Display P3 (NSSpaceID 12 with its profile)",
                            customColour(1, "NSRGB", nul("0.1010213643 0.1160109416 0.1569404155"),
                                         "0.1379175782 0.1556759477 0.2039278448 1",
                                         [&](Builder &b, plist_t s) {
                                             plist_dict_set_item(s, "NSICC", plist_new_uid(b.data(p3Profile)));
                                             plist_dict_set_item(s, "NSSpaceID", plist_new_uint(12));
                                         }),
                            QColor::fromRgbF(0.1336f, 0.1564f, 0.2083f), "Display P3 → sRGB"});
    }
    fixtures.push_back({"grey in a custom space (NSID 9)",
                        customColour(3, "NSWhite", nul("0.6027"), "0.6666666667 1",
                                     [](Builder &, plist_t s) { plist_dict_set_item(s, "NSID", plist_new_uint(9)); }),
                        QColor::fromRgbF(0.6667f, 0.6667f, 0.6667f), "grey with the sRGB curve: the component itself"});
    fixtures.push_back({"calibrated RGB with alpha",
                        legacyColour(1, "NSRGB", nul("0.1564897001 0.413073808 0.9984152317 0.5")),
                        QColor::fromRgbF(0.1973f, 0.5130f, 1, 0.5f),
                        "Generic RGB (its primaries, D65, gamma 1.8) → sRGB: the sRGB components the Mac "
                        "archived beside these values"});
    fixtures.push_back({"calibrated RGB, the issue's values", legacyColour(1, "NSRGB", nul("0.0394 0.1601 0.1983")),
                        QColor::fromRgbF(0.0275f, 0.2118f, 0.2588f), "Generic RGB → sRGB"});
    fixtures.push_back({"device RGB", legacyColour(2, "NSRGB", nul("0.03529411765 0.01176470588 0")),
                        QColor::fromRgbF(0.03529411765f, 0.01176470588f, 0), "device RGB is drawn as it stands"});
    fixtures.push_back({"calibrated white", legacyColour(3, "NSWhite", nul("0.6027")), QColor::fromRgbF(0.6667f, 0.6667f, 0.6667f),
                        "grey of gamma 1.8: linear 0.6027^1.8 = 0.402, which sRGB writes 0.6667"});
    fixtures.push_back({"calibrated white 1", legacyColour(3, "NSWhite", nul("1")), QColor::fromRgbF(1, 1, 1), "white"});
    {
        Builder b;
        // A catalog colour: the catalog and colour names are UIDs to strings, plus a nested
        // NSColor whose NSWhite data is "0" with its zero byte, giving the expected black.
        const uint64_t root = b.object("NSColor", [&](plist_t dict) {
            plist_dict_set_item(dict, "NSColorSpace", plist_new_uint(6));
            plist_dict_set_item(dict, "NSCatalogName", plist_new_uid(b.string("System")));
            plist_dict_set_item(dict, "NSColorName", plist_new_uid(b.string("controlTextColor")));
            const uint64_t fallback = b.object("NSColor", [&](plist_t f) {
                plist_dict_set_item(f, "NSColorSpace", plist_new_uint(3));
                setData(f, "NSWhite", QByteArray("0\0", 2));
            });
            plist_dict_set_item(dict, "NSColor", plist_new_uid(fallback));
        });
        fixtures.push_back({"catalog colour through its fallback", b.archive(root), QColor::fromRgbF(0, 0, 0), "its fallback, black"});
    }
    // The expected colour takes the NSRGB legacy values 0.2, 0.4, 0.6, not the 0.9 grey held in
    // NSComponents.
    fixtures.push_back({"unknown identifier: the legacy values",
                        customColour(2, "NSRGB", nul("0.2 0.4 0.6"), "0.9 0.9 0.9 1",
                                     [](Builder &, plist_t s) { plist_dict_set_item(s, "NSID", plist_new_uint(99)); }),
                        QColor::fromRgbF(0.2f, 0.4f, 0.6f), "device RGB fallback as it stands"});
    return fixtures;
}

std::vector<VQMacFixture> VQMacFontFixtures()
{
    // Font fixtures leave the expected colour and the explanation empty.
    return {
        {"Menlo-Regular 14", font("Menlo-Regular", 14, 16), {}, ""},
        {"SFMono-Regular 13", font("SFMono-Regular", 13, 16), {}, ""},
        {"Helvetica-Bold 12, other flags", font("Helvetica-Bold", 12, 1044), {}, ""},
    };
}

QString VQCompareArchivedObjects(const QByteArray &a, const QByteArray &b)
{
    // An empty result means the archives match; otherwise it names the first place where they
    // differ.
    const Side x(a), y(b);
    // A parse failure and a plist without "$objects" are both reported as not an archive.
    if (!x.objects || !y.objects)
        return QStringLiteral("not an archive");
    QSet<QString> seen;
    return compareUids(x, x.root, y, y.root, QStringLiteral("root"), seen);
}

QByteArray VQReplaceArchivedObject(const QByteArray &archive, const char *key, const QByteArray &objectArchive)
{
    Side side(archive);
    if (!side.objects)
        return {};
    // The work is done on a copy of "$objects", so the parsed tree, which side still owns and
    // frees, is left as it was.
    plist_t objects = plist_copy(side.objects);
    const quint64 uid = VQKeyedArchiver::appendObjectGraph(objects, objectArchive);
    // The root dict's key is set to the UID of the appended graph, replacing any existing entry
    // under that key; the root UID stays the same.
    plist_dict_set_item(plist_array_get_item(objects, uint32_t(side.root)), key, plist_new_uid(uid));
    return VQKeyedArchiver::archivedDataWithObjects(objects, side.root);
}

QByteArray VQArchivedObjectUnder(const QByteArray &archive, const char *key)
{
    Side side(archive);
    if (!side.objects)
        return {};
    plist_t value = plist_dict_get_item(side.at(side.root), key);
    uint64_t uid = 0;
    // Only a UID value counts; an absent key, another node type or a nil UID of 0 gives an empty
    // result.
    if (value && plist_get_node_type(value) == PLIST_UID)
        plist_get_uid_val(value, &uid);
    return uid ? VQKeyedArchiver::archivedDataWithObjectGraph(side.objects, uid) : QByteArray();
}
