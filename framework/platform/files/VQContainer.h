#pragma once

// The folder Quillon shares between its programs: presets.bin and the pictures of image
// watermarks live below it.
//
// It is $QUILLON_CONTAINER when set, else $XDG_DATA_HOME (default ~/.local/share)
// followed by "Talvenor"; a path set with setContainerPathOverride() wins over both.

#include "base/VQExport.h"

#include <QString>

inline constexpr char kVQGroupIdentifier[] = "4J7QX2N9PB.com.Talvenor";
inline constexpr char kVQGroupContainerSubpath[] = "Quillon";
inline constexpr char kVQPresetArchiveFilename[] = "presets.bin";
inline constexpr char kVQWatermarkImagesDirectory[] = "images";

class QUILLCORE_EXPORT VQContainer
{
public:
    // The container folder (not created here).
    static QString containerPath();
    // <container>/Quillon, created when missing; empty when it cannot be created.
    static QString applicationFolder();
    // <container>/Quillon/images, created when missing; empty when it cannot be created.
    static QString imagesFolder();

    static void setContainerPathOverride(const QString &path);
};
