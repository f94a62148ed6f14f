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
//   QColor ("NSColor", calibrated RGB "NSRGB" "r g b a\0"),
//   QFont ("NSFont" with "NSName", "NSSize", "NSfFlags" 16),
//   QVariantList ("NSArray" with "NS.objects"),
//   VQCodingPtr (the object's own class and keys).
// A null QVariant is not written. The same VQCoding object encoded twice is stored once.

#include "VQCoding.h"
#include "VQExport.h"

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
