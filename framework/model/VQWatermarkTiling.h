#pragma once

// How a text or picture watermark repeats across the whole photo: on or off, the angle of
// the tiles (each drawn turned by it, on a lattice turned by it) and the gap between them
// as a fraction of the mark's own size. The lattice passes through the mark itself, so
// moving or resizing the one mark on the canvas moves every tile with it.
//
// Archived as three extra keys of the watermark ("tiled", "tileAngle", "tileSpacing");
// readers that do not know them draw the mark once.

#include "base/VQExport.h"

#include <QList>
#include <QRectF>
#include <QTransform>

class VQKeyedArchiver;
class VQWatermark;
class VQKeyedUnarchiver;

inline constexpr char kVQWatermarkTiledKey[] = "tiled";
inline constexpr char kVQWatermarkTileAngleKey[] = "tileAngle";
inline constexpr char kVQWatermarkTileSpacingKey[] = "tileSpacing";

class QUILLCORE_EXPORT VQWatermarkTiling
{
public:
    static constexpr double kDefaultAngle = 30.0;  // degrees, counter-clockwise
    static constexpr double kDefaultSpacing = 0.5; // of the mark's width across, of its height along
    static constexpr double kMaximumSpacing = 10.0;
    // A mark tiny against its photo would need millions of tiles: past this many the lattice
    // is spread out so that about this many cover the photo.
    static constexpr int kMaximumTiles = 4000;

    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool on) { m_enabled = on; }
    double angle() const { return m_angle; }
    // Any finite angle, kept within (-180, 180]; anything else is ignored.
    void setAngle(double degrees);
    double spacing() const { return m_spacing; }
    // Clamped to 0 … kMaximumSpacing; a value that is not a number is ignored.
    void setSpacing(double spacing);

    // The tiling of a watermark of a kind that tiles (text and image); off for the others.
    static VQWatermarkTiling of(const VQWatermark *watermark);
    // Gives a watermark of a kind that tiles this tiling; false for the other kinds.
    static bool apply(VQWatermark *watermark, const VQWatermarkTiling &tiling);
    static bool canTile(const VQWatermark *watermark);

    bool operator==(const VQWatermarkTiling &other) const = default;

    // Writes the three keys only when tiling is on, so untiled marks archive as before.
    void encodeWithCoder(VQKeyedArchiver &coder) const;
    // Missing keys leave the defaults (off, 30°, 0.5).
    void initWithCoder(VQKeyedUnarchiver &coder);

    // The transforms that carry a mark drawn in markRect (its own unrotated rectangle) onto
    // each tile whose footprint meets photoRect: rotation by the angle about the tile's
    // centre, then the shift to the tile. The first is the mark's own place. margin widens
    // each tile's footprint (shadows). Rows are staggered by half a step. Empty when the
    // mark or the photo has no area. Work is proportional to the tiles answered (plus one
    // step per row).
    QList<QTransform> tileTransforms(const QRectF &markRect, const QRectF &photoRect, double margin = 0) const;

private:
    bool m_enabled = false;
    double m_angle = kDefaultAngle;
    double m_spacing = kDefaultSpacing;
};
