#pragma once

// Objects that write themselves into a keyed archive and are rebuilt from one.
//
// A class that codes itself names its archive class ("VQPreset") and the chain of classes
// recorded with it (most derived first, ending in "NSObject"), writes its values with
// encodeWithCoder(), and registers a factory with VQKeyedUnarchiver::registerClass()
// that rebuilds it from a VQKeyedUnarchiver.

#include "base/VQExport.h"

#include <QMetaType>
#include <QString>
#include <QStringList>

#include <memory>

class VQKeyedArchiver;

class QUILLCORE_EXPORT VQCoding
{
public:
    virtual ~VQCoding();
    virtual QString archiveClassName() const = 0;
    virtual QStringList archiveClassHierarchy() const = 0;
    virtual void encodeWithCoder(VQKeyedArchiver &coder) const = 0;
};

using VQCodingPtr = std::shared_ptr<VQCoding>;
Q_DECLARE_METATYPE(VQCodingPtr)
