#pragma once

// What VQImageProperties holds: the properties' own values beside the source's metadata,
// which VQMetadataCopy writes into new files. Private to the platform layer.

#include "imageio/VQImageProperties.h"
#include "metadata/VQSourceMetadata.h"

#include <QSharedData>
#include <QVariantMap>

struct VQImageProperties::Data : QSharedData, VQSourceMetadata {
    QVariantMap scalars;
};
