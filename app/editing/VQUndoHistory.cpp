#include "VQUndoHistory.h"

#include "files/VQAtomicFile.h"
#include "files/VQImageCache.h"
#include "model/VQImageWatermark.h"
#include "archive/VQKeyedArchiver.h"
#include "archive/VQKeyedUnarchiver.h"
#include "pipeline/VQPresetManager.h"
#include "model/VQWatermark.h"

#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QUndoCommand>
#include <QUndoStack>

namespace {

// How long edits pause before they become a step of their own.
constexpr int kSettleMs = 600;

QByteArray archiveOf(const VQPresetPtr &preset)
{
    return VQKeyedArchiver::archivedDataWithRootObject(
        QVariant::fromValue(std::static_pointer_cast<VQCoding>(preset)));
}

VQPresetPtr presetFromArchive(const QByteArray &data)
{
    QStringList classes{QStringLiteral("VQPreset")};
    classes += VQWatermark::archiveClassNames();
    return std::dynamic_pointer_cast<VQPreset>(VQKeyedUnarchiver::unarchivedObject(data, classes).value<VQCodingPtr>());
}

QString picturePath(const QString &filename)
{
    return VQImageCache::imageCacheDestinationURLForFilename(filename).toLocalFile();
}

// One change of the store: the state before and after it.
class StoreChange : public QUndoCommand
{
public:
    StoreChange(VQUndoHistory *history, VQUndoHistory::StoreState before, VQUndoHistory::StoreState after)
        : m_history(history), m_before(std::move(before)), m_after(std::move(after))
    {
        for (const QUuid &uuid : m_after.order)
            if (m_before.archives.value(uuid) != m_after.archives.value(uuid))
                m_changed << uuid;
        for (const QUuid &uuid : m_before.order)
            if (!m_after.archives.contains(uuid))
                m_changed << uuid;
        setText(m_before.order != m_after.order ? QObject::tr("Presets") : QObject::tr("Preset"));
    }

    void undo() override { m_history->restore(m_before, m_changed); }
    void redo() override
    {
        if (m_first) {
            m_first = false; // the change has happened already
            return;
        }
        m_history->restore(m_after, m_changed);
    }

private:
    VQUndoHistory *m_history;
    VQUndoHistory::StoreState m_before, m_after;
    QList<QUuid> m_changed;
    bool m_first = true;
};

} // namespace

VQUndoHistory::VQUndoHistory(const std::shared_ptr<VQPresetManager> &store, QObject *parent)
    : QObject(parent), m_store(store), m_stack(new QUndoStack(this))
{
    m_settleTimer.setSingleShot(true);
    m_settleTimer.setInterval(kSettleMs);
    connect(&m_settleTimer, &QTimer::timeout, this, &VQUndoHistory::settle);
    m_last = capture();
    // Pictures the history can bring back stay on disk while it lives.
    if (store) {
        QPointer<VQUndoHistory> self(this);
        store->setAssetKeeper([self] { return self ? self->picturePaths() : QStringList(); });
    }
}

VQUndoHistory::~VQUndoHistory()
{
    if (auto store = m_store.lock())
        store->setAssetKeeper({});
}

VQUndoHistory::StoreState VQUndoHistory::capture()
{
    StoreState state;
    auto store = m_store.lock();
    if (!store)
        return state;
    for (const VQPresetPtr &preset : store->allPresets()) {
        state.order << preset->uuid();
        state.archives.insert(preset->uuid(), archiveOf(preset));
        for (const VQWatermarkPtr &watermark : preset->watermarks()) {
            auto image = std::dynamic_pointer_cast<VQImageWatermark>(watermark);
            if (!image)
                continue;
            const QString name = image->filename();
            const QString path = picturePath(name);
            const QFileInfo info(path);
            if (!info.exists())
                continue;
            const qint64 stamp = info.lastModified().toMSecsSinceEpoch();
            auto cached = m_pictureCache.constFind(name);
            if (cached == m_pictureCache.constEnd() || cached->first != stamp) {
                QFile file(path);
                if (!file.open(QIODevice::ReadOnly))
                    continue;
                cached = m_pictureCache.insert(name, {stamp, file.readAll()});
            }
            state.pictures.insert(name, cached->second);
        }
    }
    return state;
}

void VQUndoHistory::beginGesture()
{
    if (m_restoring)
        return;
    if (m_gestureDepth++ == 0) {
        // What changed before the gesture is a step of its own.
        m_settleTimer.stop();
        settle();
    }
}

void VQUndoHistory::endGesture()
{
    if (m_restoring || m_gestureDepth == 0)
        return;
    if (--m_gestureDepth == 0)
        settle();
}

void VQUndoHistory::noteChange()
{
    if (m_restoring || m_gestureDepth > 0)
        return;
    m_settleTimer.start();
}

void VQUndoHistory::settle()
{
    if (m_restoring)
        return;
    StoreState now = capture();
    if (now == m_last)
        return;
    // Pictures of the state before stay known to the step even once their files are gone.
    m_stack->push(new StoreChange(this, m_last, now));
    m_last = std::move(now);
    // Every step is on disk as soon as it is one.
    if (auto store = m_store.lock())
        store->savePresets();
}

void VQUndoHistory::rebase()
{
    if (m_restoring)
        return;
    m_settleTimer.stop();
    m_last = capture();
}

QStringList VQUndoHistory::picturePaths() const
{
    QStringList paths;
    for (auto it = m_pictureCache.constBegin(); it != m_pictureCache.constEnd(); ++it)
        paths << picturePath(it.key());
    return paths;
}

void VQUndoHistory::restore(const StoreState &state, const QList<QUuid> &changed)
{
    auto store = m_store.lock();
    if (!store)
        return;
    m_restoring = true;
    m_settleTimer.stop();
    if (!changed.isEmpty() && state.archives.contains(changed.first()))
        emit presetShouldBecomeCurrent(changed.first());

    // Pictures first, so that the presets find them.
    for (auto it = state.pictures.constBegin(); it != state.pictures.constEnd(); ++it) {
        const QString path = picturePath(it.key());
        if (!path.isEmpty() && !QFileInfo::exists(path))
            VQAtomicFile::write(path, it.value(), VQAtomicFile::NoReplace);
    }
    // Presets still in the store keep their objects (the canvas and the lists hold them);
    // their contents are put back in place. Others are made from their archives.
    // Presets the step did not change stay as they are now: one another program changed,
    // added or removed since is left so.
    QList<VQPresetPtr> presets;
    for (const QUuid &uuid : state.order) {
        VQPresetPtr existing = store->presetWithID(uuid);
        if (!changed.contains(uuid)) {
            if (existing)
                presets << existing;
            continue;
        }
        const VQPresetPtr decoded = presetFromArchive(state.archives.value(uuid));
        if (!decoded)
            continue;
        if (!existing) {
            presets << decoded;
            continue;
        }
        existing->setName(decoded->name());
        existing->setShouldResize(decoded->shouldResize());
        existing->setResizeConstraint(decoded->resizeConstraint());
        existing->setResizeMethod(decoded->resizeMethod());
        existing->setResizeValue(decoded->resizeValue());
        existing->setShouldStripMetadata(decoded->shouldStripMetadata());
        existing->setWatermarks(decoded->watermarks());
        presets << existing;
    }
    for (const VQPresetPtr &preset : store->allPresets())
        if (!state.archives.contains(preset->uuid()) && !changed.contains(preset->uuid()))
            presets << preset;
    while (store->count() > 0)
        store->removeObjectFromPresetsAtIndex(store->count() - 1);
    for (qsizetype i = 0; i < presets.size(); ++i)
        store->insertObject(presets.at(i), i);
    store->savePresets();
    m_last = state;
    m_last.order.clear();
    for (const VQPresetPtr &preset : std::as_const(presets)) {
        m_last.order << preset->uuid();
        if (!changed.contains(preset->uuid()))
            m_last.archives.insert(preset->uuid(), archiveOf(preset));
    }
    for (auto it = m_last.archives.begin(); it != m_last.archives.end();)
        it = m_last.order.contains(it.key()) ? std::next(it) : m_last.archives.erase(it);
    m_restoring = false;
    emit presetsRestored();
}
