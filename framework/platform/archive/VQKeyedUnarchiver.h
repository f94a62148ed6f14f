#pragma once

// Reads a keyed archive written by VQKeyedArchiver (or any archive of the same layout).
//
// Decoding never trusts the bytes: a foreign, truncated or hostile archive yields a null
// result and a log line. UIDs out of range, reference cycles, nesting deeper than
// maxDepth() and more than maxObjects() objects are refused. An object of a class that is
// neither allowed at the place it is decoded nor in the list given to
// unarchivedObject() decodes as null.
//
// Decoded objects come back as QVariant holding the types listed in VQKeyedArchiver.h:
// QString, bool, qint64, double, QUuid, QByteArray, VQArchivedColor (colours, converted
// to sRGB, see VQColorCoding), VQArchivedFont, QVariantList or a VQCodingPtr made by the
// factory registered for its class name; value<QColor>() and value<QFont>() of a colour and
// a font give the colour and the face to draw. An object referenced twice is decoded once
// and shared. Colours and fonts keep the archived object they were read from.

#include "archive/VQCoding.h"
#include "base/VQExport.h"

#include <QByteArray>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>

class QUILLCORE_EXPORT VQKeyedUnarchiver
{
public:
    using Factory = std::function<VQCodingPtr(VQKeyedUnarchiver &coder)>;

    // Registers the factory that rebuilds objects archived under className; it reads
    // its values from the coder and answers the object, or null to refuse it.
    static void registerClass(const QString &className, Factory factory);

    // The root object of an archive, or null. allowedClasses are the archive class names
    // that may appear anywhere in the graph besides those a decodeObject() call allows
    // ("NSArray", "NSString", "NSNumber", "NSUUID", "NSColor", "NSFont", "NSData" or a
    // registered class).
    // notes, when given, receives the problems read past (objects read as nothing and the
    // like), even when the root was read.
    static QVariant unarchivedObject(const QByteArray &data, const QStringList &allowedClasses,
                                     QString *error = nullptr, QStringList *notes = nullptr);

    static int maxDepth();   // 64
    static int maxObjects(); // 1,000,000

    // Inside a factory: values of the object being read. Missing or mistyped values give
    // null, false, 0 or zero geometry.
    bool containsValue(const QString &key) const;
    QVariant decodeObject(const QString &key, const QStringList &allowedClasses);
    bool decodeBool(const QString &key);
    qint64 decodeInteger(const QString &key);
    float decodeFloat(const QString &key);
    double decodeDouble(const QString &key);
    QPointF decodePoint(const QString &key);
    QSizeF decodeSize(const QString &key);
    QRectF decodeRect(const QString &key);

    ~VQKeyedUnarchiver();

private:
    VQKeyedUnarchiver();
    struct Impl;
    std::unique_ptr<Impl> d;
};
