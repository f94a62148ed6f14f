/*
 * Implements the preset: factories that build it as a shared object and start a repeating save
 * check, copying and archiving, list operations that translate positions counted from the top into
 * indexes of the drawing-ordered array, hit-testing and selection, insertion mode, and the
 * output-size calculation. The watermark array and the name are shared with the background save
 * check and are touched only under m_watermarksLock; the save flag is atomic for the same reason.
 * Build presets through presetWithName or presetWithCoder: they create the object with
 * make_shared, which weak_from_this in the save check depends on, and they start the timer only
 * after every field is set.
 */
#include "model/VQPreset.h"

#include "runtime/VQDispatch.h"
#include "runtime/VQDispatchTimer.h"
#include "archive/VQKeyedArchiver.h"
#include "archive/VQKeyedUnarchiver.h"
#include "runtime/VQNotificationCenter.h"
#include "base/VQRect.h"

#include <algorithm>
#include <cmath>

namespace {

// One period for every preset, in milliseconds. It is atomic so that it can be set and read from
// different threads without a data race; each preset reads it only once, when its timer is
// created.
std::atomic<long long> saveCheckIntervalMs{5000};

// Runs during static initialisation so the unarchiver can map the archive class name to
// presetWithCoder, which means decoded presets also get their save check; the stored bool exists
// only to force the lambda to run.
[[maybe_unused]] const bool registered = [] {
    VQKeyedUnarchiver::registerClass(QStringLiteral("VQPreset"), [](VQKeyedUnarchiver &coder) {
        return std::static_pointer_cast<VQCoding>(VQPreset::presetWithCoder(coder));
    });
    return true;
}();

} // namespace

// MARK: Creation

VQPreset::VQPreset() = default;

VQPreset::~VQPreset()
{
    // Stop the save check before anything it reads goes away.
    if (m_saveTimer)
        m_saveTimer->cancel();
}

// A new preset gets a fresh random uuid; sharedSetup comes last so the first check sees a complete
// preset.
std::shared_ptr<VQPreset> VQPreset::presetWithName(const QString &name)
{
    auto preset = std::make_shared<VQPreset>();
    preset->m_name = name;
    preset->m_uuid = QUuid::createUuid();
    preset->sharedSetup();
    return preset;
}

std::shared_ptr<VQPreset> VQPreset::defaultPresetTemplate()
{
    return presetWithName(QStringLiteral("Default"));
}

// Decoding happens before sharedSetup so the timer never fires on a half-decoded preset.
std::shared_ptr<VQPreset> VQPreset::presetWithCoder(VQKeyedUnarchiver &coder)
{
    auto preset = std::make_shared<VQPreset>();
    preset->initWithCoder(coder);
    preset->sharedSetup();
    return preset;
}

// The interval is read once, here; changing it later does not affect a timer that is already
// running. The lambda captures a raw this, which the destructor's cancel keeps valid.
void VQPreset::sharedSetup()
{
    const auto interval = saveCheckInterval();
    m_saveTimer = std::make_unique<VQDispatchTimer>(interval, interval, [this] { saveCheckFired(); });
    m_saveTimer->start();
}

void VQPreset::setSaveCheckInterval(std::chrono::milliseconds interval)
{
    // Clamped to at least 1 ms, so a zero or negative interval becomes 1 ms.
    saveCheckIntervalMs.store(std::max<long long>(1, interval.count()));
}

std::chrono::milliseconds VQPreset::saveCheckInterval()
{
    return std::chrono::milliseconds(saveCheckIntervalMs.load());
}

// Runs on the timer's background thread. The destructor cancels the timer and waits for a
// running check, so `this` is alive here; what runs later on the main queue holds only
// weak or owning references.
void VQPreset::saveCheckFired()
{
    // At most one notification is posted per tick. The preset's own flag is checked first, and if
    // it is set the watermarks are not examined on that tick. Otherwise the first flagged
    // watermark in drawing order wins. Flags are cleared on the main queue rather than here, so a
    // tick that runs before that block may post again.
    auto &center = VQNotificationCenter::defaultCenter();
    if (shouldSave()) {
        // The preset may be gone by the time the block runs; the notification is still posted, but
        // no flag is cleared.
        std::weak_ptr<VQPreset> weak = weak_from_this();
        VQDispatch::asyncMain([weak, &center] {
            center.postNotification(kVQPresetShouldSave);
            if (auto preset = weak.lock())
                preset->setShouldSave(false);
        });
        return;
    }
    std::lock_guard lock(m_watermarksLock);
    for (const VQWatermarkPtr &watermark : m_watermarks) {
        if (watermark->shouldSave()) {
            // The watermark is captured as an owning pointer, so its flag can be cleared even if
            // it has since left the list.
            VQDispatch::asyncMain([watermark, &center] {
                center.postNotification(kVQPresetShouldSave);
                watermark->setShouldSave(false);
            });
            return;
        }
    }
}

// The two copies differ only in which per-watermark copier is used.
std::shared_ptr<VQPreset> VQPreset::copy() const
{
    return copyWith(&VQWatermark::copy);
}

std::shared_ptr<VQPreset> VQPreset::renderingCopy() const
{
    return copyWith(&VQWatermark::renderingCopy);
}

// The name and the list are copied under the lock, so a concurrent edit cannot be seen half-done.
// The copier is called through a pointer to member, so each watermark's own override runs. The
// save flag and the insertion state are not copied, and the plain constructor starts no timer.
std::shared_ptr<VQPreset> VQPreset::copyWith(VQWatermarkPtr (VQWatermark::*copier)() const) const
{
    auto preset = std::make_shared<VQPreset>();
    {
        std::lock_guard lock(m_watermarksLock);
        preset->m_name = m_name;
        for (const VQWatermarkPtr &watermark : m_watermarks)
            preset->m_watermarks.append(((*watermark).*copier)());
    }
    preset->m_uuid = m_uuid;
    preset->m_resizeConstraint = m_resizeConstraint;
    preset->m_resizeMethod = m_resizeMethod;
    preset->m_resizeValue = m_resizeValue;
    preset->m_shouldResize = m_shouldResize;
    preset->m_shouldStripMetadata = m_shouldStripMetadata;
    return preset;
}

// MARK: Archiving

void VQPreset::initWithCoder(VQKeyedUnarchiver &coder)
{
    // An archive without the key yields an empty list. An element that does not decode to a
    // VQWatermark is dropped without error.
    QStringList arrayClasses = VQWatermark::archiveClassNames();
    arrayClasses << QStringLiteral("NSArray") << QStringLiteral("NSMutableArray");
    const QVariantList list = coder.decodeObject(kVQWatermarksKey, arrayClasses).toList();
    for (const QVariant &element : list) {
        if (auto watermark = std::dynamic_pointer_cast<VQWatermark>(element.value<VQCodingPtr>()))
            m_watermarks.append(watermark);
    }
    m_name = coder.decodeObject(kVQNameKey, {QStringLiteral("NSString")}).toString();
    m_uuid = coder.decodeObject(kVQUUIDKey, {QStringLiteral("NSUUID")}).value<QUuid>();
    // Images name their preset by uuid; a preset without one gets a fresh identity.
    if (m_uuid.isNull())
        m_uuid = QUuid::createUuid();
    const QStringList number{QStringLiteral("NSNumber")};
    m_shouldResize = coder.decodeObject(kVQResizeShouldResize, number).toBool();
    m_shouldStripMetadata = coder.decodeObject(kVQShouldStripMetadata, number).toBool();
    // The constraint and method are stored without a range check; an unknown value falls into the
    // default branches of scaleSizeWithPresetResizeSettings, which return the size unchanged.
    m_resizeConstraint = unsigned(coder.decodeInteger(kVQResizeConstraint));
    m_resizeMethod = unsigned(coder.decodeInteger(kVQResizeMethod));
    m_resizeValue = coder.decodeFloat(kVQResizeValue);
}

// The name and the list are gathered under the lock and encoded after it is released, so archiving
// the watermarks never holds the preset's lock.
void VQPreset::encodeWithCoder(VQKeyedArchiver &coder) const
{
    QVariantList list;
    QString name;
    {
        std::lock_guard lock(m_watermarksLock);
        name = m_name;
        for (const VQWatermarkPtr &watermark : m_watermarks)
            list.append(QVariant::fromValue(std::static_pointer_cast<VQCoding>(watermark)));
    }
    coder.encodeObject(kVQNameKey, name);
    coder.encodeObject(kVQUUIDKey, QVariant::fromValue(m_uuid));
    coder.encodeObject(kVQWatermarksKey, list);
    coder.encodeInteger(kVQResizeConstraint, m_resizeConstraint);
    coder.encodeInteger(kVQResizeMethod, m_resizeMethod);
    // The value is narrowed to float here and decoded as a float, so a double such as 0.1 does not
    // come back exactly.
    coder.encodeFloat(kVQResizeValue, float(m_resizeValue));
    coder.encodeObject(kVQResizeShouldResize, m_shouldResize);
    coder.encodeObject(kVQShouldStripMetadata, m_shouldStripMetadata);
}

QString VQPreset::archiveClassName() const
{
    return QStringLiteral("VQPreset");
}

QStringList VQPreset::archiveClassHierarchy() const
{
    return {QStringLiteral("VQPreset"), QStringLiteral("NSObject")};
}

// MARK: Properties

QString VQPreset::name() const
{
    // Takes the array's lock because the name shares it with the save check and with copies.
    std::lock_guard lock(m_watermarksLock);
    return m_name;
}

void VQPreset::setName(const QString &name)
{
    {
        std::lock_guard lock(m_watermarksLock);
        m_name = name;
    }
    // Setting the flag is enough: the next save check posts the notification.
    setShouldSave(true);
}

QString VQPreset::uuidString() const
{
    // Gives the standard 8-4-4-4-12 hexadecimal form in upper case, without braces.
    return m_uuid.toString(QUuid::WithoutBraces).toUpper();
}

QList<VQWatermarkPtr> VQPreset::watermarks() const
{
    std::lock_guard lock(m_watermarksLock);
    return m_watermarks;
}

// MARK: List operations

int VQPreset::numberOfWatermarks() const
{
    std::lock_guard lock(m_watermarksLock);
    return int(m_watermarks.size());
}

// Example with 3 watermarks: position 0 reads element 2 (the top one), position 2 reads element 0.
// An out-of-range position gives null.
VQWatermarkPtr VQPreset::watermarkAtIndex(int position) const
{
    std::lock_guard lock(m_watermarksLock);
    const int count = int(m_watermarks.size());
    if (position < 0 || position >= count)
        return nullptr;
    return m_watermarks.at(count - 1 - position);
}

// The new watermark is appended, so it lands on top. For text, shape and pixellate watermarks,
// relative placement and size (and dynamic font size for text) are switched on asynchronously on
// the main queue, so the flags are not yet set when this returns. The watermark then becomes the
// only editable one. The preset is not marked for saving here.
void VQPreset::addWatermark(const VQWatermarkPtr &watermark)
{
    if (!watermark)
        return;
    const unsigned type = watermark->type();
    if (type == VQWatermarkTypeText || type == VQWatermarkTypeShape || type == VQWatermarkTypePixellate) {
        VQDispatch::asyncMain([watermark, type] {
            if (type == VQWatermarkTypeText)
                watermark->setShouldUseDynamicFontSize(true);
            watermark->setShouldUseRelativePosition(true);
            watermark->setShouldUseRelativeSize(true);
        });
    }
    {
        std::lock_guard lock(m_watermarksLock);
        m_watermarks.append(watermark);
    }
    enableEditingForWatermark(watermark);
    sendPresetChangedNotification();
}

void VQPreset::insertWatermark(const VQWatermarkPtr &watermark, int position)
{
    if (!watermark)
        return;
    std::lock_guard lock(m_watermarksLock);
    const int count = int(m_watermarks.size());
    // A position past the end would be a caller's mistake; it lands at the bottom.
    const int index = std::clamp(count - position, 0, count);
    m_watermarks.insert(index, watermark);
}

void VQPreset::setWatermarks(const QList<VQWatermarkPtr> &watermarks)
{
    {
        std::lock_guard lock(m_watermarksLock);
        m_watermarks = watermarks;
    }
    sendPresetChangedNotification();
}

void VQPreset::removeWatermark(const VQWatermarkPtr &watermark)
{
    if (!watermark)
        return;
    // An image watermark's picture is removed before the watermark leaves the list.
    if (watermark->type() == VQWatermarkTypeImage)
        watermark->removeImage();
    {
        std::lock_guard lock(m_watermarksLock);
        m_watermarks.removeAll(watermark); // identity, not uuid equality
    }
    sendPresetChangedNotification();
}

void VQPreset::removeWatermarkAtIndex(int position)
{
    VQWatermarkPtr watermark = watermarkAtIndex(position);
    if (!watermark)
        return;
    removeWatermark(watermark);
    // removeWatermark has already posted, so a removal by position posts the changed notification
    // twice.
    sendPresetChangedNotification();
}

VQWatermarkPtr VQPreset::duplicateWatermark(const VQWatermarkPtr &watermark) const
{
    if (!watermark)
        return nullptr;
    VQWatermarkPtr duplicate = watermark->copy();
    // A kind whose copy already took an identity of its own (the image kind, whose picture
    // file is named after it) keeps it.
    if (duplicate->isEqualToWatermark(watermark))
        duplicate->setUuid(QUuid::createUuid());
    return duplicate;
}

// Returns the bottom-most match in drawing order, or null when no watermark has that uuid.
VQWatermarkPtr VQPreset::watermarkWithID(const QUuid &uuid) const
{
    std::lock_guard lock(m_watermarksLock);
    for (const VQWatermarkPtr &watermark : m_watermarks)
        if (watermark->uuid() == uuid)
            return watermark;
    return nullptr;
}

int VQPreset::indexOfWatermark(const VQWatermarkPtr &watermark) const
{
    std::lock_guard lock(m_watermarksLock);
    const int count = int(m_watermarks.size());
    // Walks from the top and compares with isEqualToWatermark rather than by pointer identity, so
    // the top-most equal watermark decides the position.
    for (int position = 0; position < count; ++position)
        if (m_watermarks.at(count - 1 - position)->isEqualToWatermark(watermark))
            return position;
    return -1;
}

QStringList VQPreset::allWatermarkIDs() const
{
    QStringList ids;
    std::lock_guard lock(m_watermarksLock);
    for (const VQWatermarkPtr &watermark : m_watermarks)
        if (watermark->type() == VQWatermarkTypeImage)
            ids.append(watermark->uuidString());
    return ids;
}

void VQPreset::sendPresetChangedNotification() const
{
    VQNotificationCenter::defaultCenter().postNotificationOnMainQueue(kVQPresetChanged);
}

// MARK: Selection and editing

VQWatermarkPtr VQPreset::selectedWatermark() const
{
    std::lock_guard lock(m_watermarksLock);
    // The top-most editable watermark, or null when none is editable.
    for (auto it = m_watermarks.crbegin(); it != m_watermarks.crend(); ++it)
        if ((*it)->isEditable())
            return *it;
    return nullptr;
}

void VQPreset::enableEditingForWatermark(const VQWatermarkPtr &watermark)
{
    std::lock_guard lock(m_watermarksLock);
    // Every watermark ends up editable exactly when it equals the argument; watermarkAtPoint
    // passes null when nothing is hit.
    for (const VQWatermarkPtr &each : m_watermarks)
        each->setEditable(each->isEqualToWatermark(watermark));
}

// Searches from the top so that a watermark drawn over others wins the hit. The result is written
// after the lock is released, and hit must not be null.
bool VQPreset::walkForHit(VQWatermarkPtr *hit, const QPointF &point, double scale)
{
    VQWatermarkPtr found;
    {
        std::lock_guard lock(m_watermarksLock);
        for (auto it = m_watermarks.crbegin(); it != m_watermarks.crend(); ++it) {
            if ((*it)->containsPoint(point, scale)) {
                found = *it;
                break;
            }
        }
    }
    *hit = found;
    return found != nullptr;
}

VQWatermarkPtr VQPreset::watermarkAtPoint(const QPointF &point, double scale)
{
    // In insertion mode the pending watermark is returned without any hit test.
    if (m_shouldInsert)
        return m_watermarkToInsert;
    VQWatermarkPtr hit;
    if (!walkForHit(&hit, point, scale)) {
        enableEditingForWatermark(nullptr);
        return nullptr;
    }
    // The first click on a watermark only selects it and returns null; a click on the watermark
    // that is already editable returns it, so a drag can begin. A miss clears every selection.
    if (hit->isEditable())
        return hit;
    enableEditingForWatermark(hit);
    return nullptr;
}

// Changes the selection in the same way, but reports any hit whether or not it was already
// selected, ignores insertion mode, and accepts a null out-pointer.
bool VQPreset::watermarkAtPoint(VQWatermarkPtr *hit, const QPointF &point, double scale)
{
    VQWatermarkPtr found;
    const bool any = walkForHit(&found, point, scale);
    if (!any)
        enableEditingForWatermark(nullptr);
    else if (!found->isEditable())
        enableEditingForWatermark(found);
    if (hit)
        *hit = found;
    return any;
}

VQWatermarkHandle VQPreset::handleAtPoint(const QPointF &point, const VQWatermarkPtr &watermark, double scale) const
{
    return watermark ? watermark->handleUnderPoint(point, scale) : VQWatermarkHandleNone;
}

QRectF VQPreset::offsetWatermark(const VQWatermarkPtr &watermark, double dx, double dy)
{
    if (!watermark)
        return QRectF();
    const QRectF before = watermark->frame();
    watermark->offsetOriginBy(dx, dy);
    QRectF after = watermark->frame();
    // Example: an arrow whose new frame is 100 × 40 is grown by 100 on each side, to 300 × 240,
    // before the union. The union of the old and new frames is the area to redraw.
    if (watermark->type() == VQWatermarkTypeArrow) {
        // The arrow's head reaches beyond the rectangle its ends span.
        const double grow = std::max(after.width(), after.height());
        after = VQRectInset(after, -grow, -grow);
    }
    return VQRectUnion(before, after);
}

void VQPreset::resizeWatermark(const VQWatermarkPtr &watermark, VQWatermarkHandle handle, const QPointF &point)
{
    if (watermark)
        watermark->resizeByMovingHandle(handle, point);
}

// MARK: Insertion mode

void VQPreset::enableInsertionForWatermark(const VQWatermarkPtr &watermark)
{
    m_watermarkToInsert = watermark;
    m_shouldInsert = true;
}

void VQPreset::insertedWatermarkAtPoint(const QPointF &point)
{
    VQWatermarkPtr watermark = m_watermarkToInsert;
    if (!watermark)
        return;
    // A text watermark's origin is placed 245 to the left of the point; every other kind is placed
    // at the point itself.
    const double x = watermark->type() == VQWatermarkTypeText ? point.x() - 245 : point.x();
    watermark->setOrigin(QPointF(x, point.y()));
    // The relative position is derived from the new origin before the watermark is added.
    // Insertion mode stays on until cancelWatermarkInsert.
    watermark->calculateRelativePosition();
    watermark->setEditable(true);
    addWatermark(watermark);
    setShouldSave(true);
}

void VQPreset::cancelWatermarkInsert()
{
    // Editable watermarks recompute their relative position from their current frames. Insertion
    // ended is posted synchronously, whereas the changed notification goes through the main queue.
    for (const VQWatermarkPtr &watermark : watermarks())
        if (watermark->isEditable())
            watermark->calculateRelativePosition();
    m_shouldInsert = false;
    m_watermarkToInsert.reset();
    VQNotificationCenter::defaultCenter().postNotification(kVQWatermarkInsertionEnded);
}

// MARK: Rendering

void VQPreset::setWatermarkBounds(const QRectF &bounds)
{
    // This and the loops below iterate a snapshot, so the lock is not held while each watermark
    // does its work, and calls from a watermark back into the preset cannot deadlock.
    for (const VQWatermarkPtr &watermark : watermarks())
        watermark->setBounds(bounds);
}

void VQPreset::renderInContext(VQGraphicsContext &context)
{
    // Drawing runs from element 0 upward, so later watermarks cover earlier ones.
    for (const VQWatermarkPtr &watermark : watermarks())
        watermark->renderInContext(context);
}

void VQPreset::setEnableExportMode()
{
    for (const VQWatermarkPtr &watermark : watermarks())
        watermark->setEditable(false);
}

void VQPreset::setPixellateImageSource(const QImage &image)
{
    for (const VQWatermarkPtr &watermark : watermarks())
        if (watermark->type() == VQWatermarkTypePixellate)
            watermark->setPixellateImageSource(image);
}

QSizeF VQPreset::scaleSizeWithPresetResizeSettings(const QSizeF &size) const
{
    const double w = size.width(), h = size.height();
    const double aspect = w / h;
    if (!m_shouldResize)
        return size;

    const auto byWidth = [&](double targetWidth) { return QSizeF(targetWidth, targetWidth / aspect); };
    const auto byHeight = [&](double targetHeight) { return QSizeF(aspect * targetHeight, targetHeight); };
    unsigned constraint = m_resizeConstraint;
    // Longer side picks width when the aspect ratio is at least 1. Example: for 4000 × 3000, the
    // aspect is 1.33, so width is used.
    if (constraint == VQResizeConstraintLongerSide)
        constraint = aspect >= 1 ? VQResizeConstraintWidth : VQResizeConstraintHeight;

    if (m_resizeMethod == VQResizeMethodPercentage) {
        double p = m_resizeValue;
        // A value above 1 is read as a percentage capped at 100 and a value of at most 1 as a
        // fraction, with a floor of 5%. Example: 50 on 4000 × 3000 by width gives 2000 × 1500, and
        // 0.02 becomes 0.05, giving 200 × 150.
        if (p > 1.0)
            p = std::min(p / 100.0, 1.0);
        const double f = std::max(0.05, p);
        switch (constraint) {
        case VQResizeConstraintWidth: return byWidth(w * f);
        case VQResizeConstraintHeight: return byHeight(h * f);
        default: return size;
        }
    }
    if (m_resizeMethod == VQResizeMethodPixels) {
        switch (constraint) {
        case VQResizeConstraintWidth: {
            // The target is at least 5% of the side, and a target larger than the side leaves the
            // size unchanged, so there is no enlarging. Example: a height of 1200 on 4000 × 3000
            // gives 1600 × 1200, while a width of 5000 leaves it at 4000 × 3000.
            const double t = std::max(0.05 * w, m_resizeValue);
            return t > w ? size : byWidth(t);
        }
        case VQResizeConstraintHeight: {
            const double t = std::max(0.05 * h, m_resizeValue);
            return t > h ? size : byHeight(t);
        }
        default: return size;
        }
    }
    return size;
}
