#pragma once

// A named, ordered list of watermarks with the settings that apply when images are saved
// with it (output resizing, location-data stripping). It is also the canvas's editing
// façade: hit-testing across its watermarks, selection, insertion mode, and a periodic
// save check that turns edits into a "preset-should-save" notification.
//
// The watermarks are kept in drawing order: element 0 is drawn first (bottom-most). The
// operations that take or give a list position count from the top: position 0 is the last
// element, the top-most watermark.
//
// Threads: edited on the main thread. Every access to the watermark array holds its lock,
// which the save check (on a background thread) also takes, so the array may be read or
// changed from any thread. Rendering works on a copy of the preset.

#include "archive/VQCoding.h"
#include "base/VQExport.h"
#include "model/VQWatermark.h"

#include <QImage>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QUuid>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>

class VQDispatchTimer;
class VQGraphicsContext;
class VQKeyedArchiver;
class VQKeyedUnarchiver;

enum VQResizeConstraint : unsigned {
    VQResizeConstraintWidth = 0,
    VQResizeConstraintHeight = 1,
    VQResizeConstraintLongerSide = 2,
};

enum VQResizeMethod : unsigned {
    VQResizeMethodPixels = 0,
    VQResizeMethodPercentage = 1,
};

// Archive keys.
inline constexpr char kVQNameKey[] = "name";
inline constexpr char kVQUUIDKey[] = "uuid";
inline constexpr char kVQWatermarksKey[] = "watermarks";
inline constexpr char kVQResizeConstraint[] = "resize-constraint";
inline constexpr char kVQResizeMethod[] = "resize-method";
inline constexpr char kVQResizeValue[] = "resize-value";
inline constexpr char kVQResizeShouldResize[] = "shouldResize";
inline constexpr char kVQShouldStripMetadata[] = "should-strip-metadata";

// Notification names.
inline constexpr char kVQPresetChanged[] = "preset-changed";
inline constexpr char kVQPresetShouldSave[] = "preset-should-save";
inline constexpr char kVQWatermarkInsertionEnded[] = "insertion-ended";

class QUILLCORE_EXPORT VQPreset : public VQCoding, public std::enable_shared_from_this<VQPreset>
{
public:
    // A preset with the given name, no watermarks, and its save check running.
    static std::shared_ptr<VQPreset> presetWithName(const QString &name);
    // A new preset named "Default".
    static std::shared_ptr<VQPreset> defaultPresetTemplate();
    // A preset rebuilt from an archive, with its save check running.
    static std::shared_ptr<VQPreset> presetWithCoder(VQKeyedUnarchiver &coder);

    // A plain preset without a save check (what copies start from).
    VQPreset();
    ~VQPreset() override;

    // A snapshot with the same name and uuid and copies of every watermark. Copies have
    // no save check.
    std::shared_ptr<VQPreset> copy() const;
    // The same snapshot made with each watermark's renderingCopy(): for rendering only.
    std::shared_ptr<VQPreset> renderingCopy() const;

    void encodeWithCoder(VQKeyedArchiver &coder) const override;
    QString archiveClassName() const override;
    QStringList archiveClassHierarchy() const override;

    // Properties.
    QString name() const;
    void setName(const QString &name); // also marks the preset for saving
    QUuid uuid() const { return m_uuid; }
    void setUuid(const QUuid &uuid) { m_uuid = uuid; }
    QString uuidString() const;
    QList<VQWatermarkPtr> watermarks() const; // a snapshot, in drawing order
    bool shouldResize() const { return m_shouldResize; }
    void setShouldResize(bool on) { m_shouldResize = on; }
    unsigned resizeConstraint() const { return m_resizeConstraint; }
    void setResizeConstraint(unsigned c) { m_resizeConstraint = c; }
    unsigned resizeMethod() const { return m_resizeMethod; }
    void setResizeMethod(unsigned m) { m_resizeMethod = m; }
    double resizeValue() const { return m_resizeValue; }
    void setResizeValue(double v) { m_resizeValue = v; }
    bool shouldStripMetadata() const { return m_shouldStripMetadata; }
    void setShouldStripMetadata(bool on) { m_shouldStripMetadata = on; }
    bool shouldSave() const { return m_shouldSave.load(); }
    void setShouldSave(bool on) { m_shouldSave.store(on); }

    // List operations; positions count from the top.
    int numberOfWatermarks() const;
    VQWatermarkPtr watermarkAtIndex(int position) const;
    void addWatermark(const VQWatermarkPtr &watermark);
    // Replaces the whole list (drawing order) as it stands, deleting no picture: what undo
    // puts back.
    void setWatermarks(const QList<VQWatermarkPtr> &watermarks);
    void insertWatermark(const VQWatermarkPtr &watermark, int position);
    void removeWatermark(const VQWatermarkPtr &watermark);
    void removeWatermarkAtIndex(int position);
    VQWatermarkPtr duplicateWatermark(const VQWatermarkPtr &watermark) const;
    VQWatermarkPtr watermarkWithID(const QUuid &uuid) const;
    // The list position (counted from the top) of the watermark equal to the argument,
    // or -1 when there is none.
    int indexOfWatermark(const VQWatermarkPtr &watermark) const;
    // The uuid strings of every image watermark, in drawing order.
    QStringList allWatermarkIDs() const;
    void sendPresetChangedNotification() const;

    // Selection and editing.
    VQWatermarkPtr selectedWatermark() const;
    void enableEditingForWatermark(const VQWatermarkPtr &watermark);
    VQWatermarkPtr watermarkAtPoint(const QPointF &point, double scale);
    bool watermarkAtPoint(VQWatermarkPtr *hit, const QPointF &point, double scale);
    VQWatermarkHandle handleAtPoint(const QPointF &point, const VQWatermarkPtr &watermark, double scale) const;
    QRectF offsetWatermark(const VQWatermarkPtr &watermark, double dx, double dy);
    void resizeWatermark(const VQWatermarkPtr &watermark, VQWatermarkHandle handle, const QPointF &point);

    // Insertion mode.
    void enableInsertionForWatermark(const VQWatermarkPtr &watermark);
    bool insertionModeEnabled() const { return m_shouldInsert; }
    void insertedWatermarkAtPoint(const QPointF &point);
    void cancelWatermarkInsert();

    // Rendering.
    void setWatermarkBounds(const QRectF &bounds);
    void renderInContext(VQGraphicsContext &context);
    void setEnableExportMode();
    void setPixellateImageSource(const QImage &image);
    QSizeF scaleSizeWithPresetResizeSettings(const QSizeF &size) const;

    // The save check's period; tests shorten it. Applies to checks started afterwards.
    static void setSaveCheckInterval(std::chrono::milliseconds interval);
    static std::chrono::milliseconds saveCheckInterval();

private:
    void sharedSetup();
    std::shared_ptr<VQPreset> copyWith(VQWatermarkPtr (VQWatermark::*copier)() const) const;
    void initWithCoder(VQKeyedUnarchiver &coder);
    void saveCheckFired();
    bool walkForHit(VQWatermarkPtr *hit, const QPointF &point, double scale);

    QString m_name;
    QUuid m_uuid;
    mutable std::mutex m_watermarksLock; // guards m_watermarks and m_name
    QList<VQWatermarkPtr> m_watermarks;
    bool m_shouldResize = false;
    unsigned m_resizeConstraint = 0;
    unsigned m_resizeMethod = 0;
    double m_resizeValue = 0;
    bool m_shouldStripMetadata = false;
    std::atomic<bool> m_shouldSave{false};
    bool m_shouldInsert = false;
    VQWatermarkPtr m_watermarkToInsert;
    std::unique_ptr<VQDispatchTimer> m_saveTimer;
};

using VQPresetPtr = std::shared_ptr<VQPreset>;
