#pragma once

// Writes an object graph as a keyed archive in the binary property-list layout:
// a dictionary with "$archiver" "NSKeyedArchiver", "$version" 100000, "$top" {"root": UID}
// and "$objects" (index 0 is "$null"). Objects are referenced by UID; scalars written with
// the encodeBool/Integer/Float/Double/Point/Size/Rect calls sit inline in the object's
// dictionary.
//
// Objects are passed as QVariant holding one of:
//   QString (inline string), bool / integers / double / float (inline numbers),
//   QUuid ("NSUUID" with "NS.uuidbytes"), QByteArray (inline data),
//   VQArchivedColor and QColor ("NSColor": a colour read from an archive as it was read,
//     any other as current systems archive an sRGB colour, see VQColorCoding),
//   VQArchivedFont and QFont ("NSFont" with "NSName", "NSSize", "NSfFlags": a font read
//     from an archive as it was read, any other under its PostScript name, flags 16),
//   QVariantList ("NSArray" with "NS.objects"),
//   VQCodingPtr (the object's own class and keys).
// A null QVariant (and an invalid colour or font) is written as a reference to "$null";
// arrays leave nil elements out. The same VQCoding object encoded twice is stored once.

#include "archive/VQCoding.h"
#include "base/VQExport.h"

#include <QByteArray>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QVariant>

#include <memory>

class QUILLCORE_EXPORT VQKeyedArchiver
{
public:
    VQKeyedArchiver();
    ~VQKeyedArchiver();

    // The archive of the object graph below root, as binary property-list bytes.
    static QByteArray archivedDataWithRootObject(const QVariant &root);
    // The archive of an "$objects" list built elsewhere (a libplist array, which this takes
    // over) whose root is the object at rootUid. Empty when it cannot be written.
    static QByteArray archivedDataWithObjects(void *objects, quint64 rootUid);
    // The archive of the object at uid of an "$objects" list (a libplist array, left as it
    // is) and of everything it references, as its own keyed archive. Empty when a reference
    // is out of range, the graph is nested deeper than 32 or holds more than 256 objects.
    static QByteArray archivedDataWithObjectGraph(const void *objects, quint64 uid);
    // Appends the root object of an archive, with everything it references, to an
    // "$objects" list (a libplist array); answers its UID there, or 0 when the archive
    // cannot be read.
    static quint64 appendObjectGraph(void *objects, const QByteArray &archive);
    // A deep copy of a libplist node that can always be written again. (libplist's own copy
    // keeps a string's stated length but copies it only up to a zero byte, and writing such
    // a copy reads past its end; a read archive's strings may hold zero bytes.)
    static void *copyNode(const void *node);

    // Inside encodeWithCoder(): values of the object being written.
    void encodeObject(const QString &key, const QVariant &object);
    void encodeBool(const QString &key, bool value);
    void encodeInteger(const QString &key, qint64 value);
    void encodeFloat(const QString &key, float value);
    void encodeDouble(const QString &key, double value);
    void encodePoint(const QString &key, const QPointF &point); // "{x, y}"
    void encodeSize(const QString &key, const QSizeF &size);     // "{w, h}"
    void encodeRect(const QString &key, const QRectF &rect);     // "{{x, y}, {w, h}}"

    // Archive class recorded for arrays: "NSArray" (default) or "NSMutableArray".
    void setArrayClassName(const QString &name);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
