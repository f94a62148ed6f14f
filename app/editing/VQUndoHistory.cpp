/*
 * Records undoable steps for the preset store. beginStep or beginStoreStep snapshots the presets
 * an action may touch, endStep snapshots them again and pushes a Step holding each preset's before
 * and after state, and apply writes one side back into the store. Watermarks are kept as archives.
 * The picture files of image watermarks are hashed with SHA-1 and copied, by digest, into a
 * directory under the system temp path, so undo can put an earlier content back. Nested begin/end
 * pairs only count depth, and undo or redo asked for during an action waits for the outermost end.
 * Consecutive typing into one text merges into one step.
 */
#include "VQUndoHistory.h"

#include "archive/VQKeyedArchiver.h"
#include "archive/VQKeyedUnarchiver.h"
#include "files/VQAtomicFile.h"
#include "files/VQImageCache.h"
#include "model/VQImageWatermark.h"
#include "model/VQShapeWatermark.h"
#include "model/VQTextWatermark.h"
#include "model/VQWatermark.h"
#include "pipeline/VQPresetManager.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QSet>
#include <QUndoCommand>
#include <QUndoStack>

#include <sys/stat.h>

#include <algorithm>

namespace {

// The digest that stands for "no picture file".
const QByteArray kNoPicture = QByteArrayLiteral("-");

// Serves both to store a watermark and to compare a live object with its record in apply.
QByteArray archiveOf(const VQWatermarkPtr &watermark)
{
    return VQKeyedArchiver::archivedDataWithRootObject(
        QVariant::fromValue(std::static_pointer_cast<VQCoding>(watermark)));
}

// Only the class names VQWatermark lists are accepted; a failed decode, or an object that is not a
// watermark, gives null.
VQWatermarkPtr watermarkFromArchive(const QByteArray &data)
{
    static const QStringList classes = VQWatermark::archiveClassNames();
    return std::dynamic_pointer_cast<VQWatermark>(VQKeyedUnarchiver::unarchivedObject(data, classes).value<VQCodingPtr>());
}

// The cache file is the watermark's UUID in upper case, without braces, followed by ".png".
QString picturePathFor(const QUuid &watermark)
{
    return VQImageCache::imageCacheDestinationURLForFilename(
               watermark.toString(QUuid::WithoutBraces).toUpper() + QStringLiteral(".png"))
        .toLocalFile();
}

bool sameContent(const VQUndoHistory::PresetState &a, const VQUndoHistory::PresetState &b)
{
    // Everything but the position in the list, which removals elsewhere shift.
    VQUndoHistory::PresetState c = b;
    c.index = a.index;
    return a == c;
}

// Every shape other than a circle is named "Square"; a null or unknown watermark is named
// "Watermark".
QString kindName(const VQWatermarkPtr &watermark)
{
    if (!watermark)
        return QObject::tr("Watermark");
    switch (watermark->type()) {
    case VQWatermarkTypeText: return QObject::tr("Text");
    case VQWatermarkTypeImage: return QObject::tr("Image");
    case VQWatermarkTypeStrikethrough: return QObject::tr("Strikethrough");
    case VQWatermarkTypeShape: {
        auto shape = std::dynamic_pointer_cast<VQShapeWatermark>(watermark);
        return shape && shape->shapeType() == VQShapeTypeCircle ? QObject::tr("Circle") : QObject::tr("Square");
    }
    case VQWatermarkTypeArrow: return QObject::tr("Arrow");
    case VQWatermarkTypePixellate: return QObject::tr("Pixellate");
    default: return QObject::tr("Watermark");
    }
}

// The name of what changed between two states of one watermark.
QString watermarkChangeName(const VQUndoHistory::WatermarkState &before, const VQUndoHistory::WatermarkState &after,
                            bool *typing)
{
    const VQWatermarkPtr a = watermarkFromArchive(before.archive);
    const VQWatermarkPtr b = watermarkFromArchive(after.archive);
    // The order of the checks decides the name: a text whose string and size both changed is named
    // "Typing", not "Resize".
    if (before.picture != after.picture)
        return QObject::tr("Change Picture");
    if (before.visible != after.visible)
        return after.visible ? QObject::tr("Show %1").arg(kindName(b)) : QObject::tr("Hide %1").arg(kindName(b));
    if (!a || !b)
        return QObject::tr("Change %1").arg(kindName(b));
    auto ta = std::dynamic_pointer_cast<VQTextWatermark>(a), tb = std::dynamic_pointer_cast<VQTextWatermark>(b);
    if (ta && tb && ta->stringValue() != tb->stringValue()) {
        *typing = true;
        return QObject::tr("Typing");
    }
    if (a->size() != b->size())
        return QObject::tr("Resize");
    if (a->origin() != b->origin())
        return QObject::tr("Move");
    if (a->rotation() != b->rotation())
        return QObject::tr("Rotate");
    if (a->alpha() != b->alpha())
        return QObject::tr("Change Opacity");
    if (a->shadow() != b->shadow())
        return QObject::tr("Change Shadow");
    return QObject::tr("Change %1").arg(kindName(b));
}

// One step: the presets it changed, before and after.
class Step : public QUndoCommand
{
public:
    // typedInto is the text watermark being typed into, or null when the step is not typing.
    Step(VQUndoHistory *history, QList<VQUndoHistory::Change> changes, const QString &name, const QUuid &typedInto)
        : QUndoCommand(name), m_history(history), m_changes(std::move(changes)), m_typedInto(typedInto)
    {
    }

    void undo() override { m_history->apply(m_changes, false); }
    // QUndoStack::push calls redo at once, so the first call is skipped; later redos replay the
    // after states.
    void redo() override
    {
        if (m_first) {
            m_first = false; // the action has happened already
            return;
        }
        m_history->apply(m_changes, true);
    }

    QUuid typedInto() const { return m_typedInto; }
    // More typing into the same text: the step now ends where the typing does.
    bool takeTyping(const QList<VQUndoHistory::Change> &later, const QUuid &typedInto)
    {
        // Merges only single-preset steps for the same preset and the same text watermark; the
        // step keeps its original before, so one undo reverts all of the merged typing.
        if (typedInto.isNull() || typedInto != m_typedInto || later.size() != 1 || m_changes.size() != 1
            || later.first().uuid != m_changes.first().uuid)
            return false;
        m_changes.first().after = later.first().after;
        return true;
    }

private:
    VQUndoHistory *m_history;
    QList<VQUndoHistory::Change> m_changes;
    QUuid m_typedInto;
    bool m_first = true;
};

} // namespace

VQUndoHistory::VQUndoHistory(const std::shared_ptr<VQPresetManager> &store, QObject *parent)
    : QObject(parent), m_store(store), m_stack(new QUndoStack(this)),
      m_versions(QDir::tempPath() + QStringLiteral("/quillon-history-XXXXXX"))
{
    // Beyond the limit, QUndoStack drops the oldest steps.
    m_stack->setUndoLimit(kVQUndoLimit);
    // Pictures the history can bring back stay on disk while it lives.
    if (store) {
        // The QPointer makes the keeper return an empty list once the history is gone.
        QPointer<VQUndoHistory> self(this);
        store->setAssetKeeper([self] { return self ? self->picturePaths() : QStringList(); });
    }
}

VQUndoHistory::~VQUndoHistory()
{
    // Detaches the keeper so the store no longer asks a destroyed history for paths.
    if (auto store = m_store.lock())
        store->setAssetKeeper({});
}

QString VQUndoHistory::versionPath(const QByteArray &digest) const
{
    return m_versions.filePath(QString::fromLatin1(digest) + QStringLiteral(".png"));
}

// Returns the hex SHA-1 digest of the file and keeps a copy of each new content. A missing path or
// an unreadable file gives kNoPicture. An unchanged size, inode and time returns the cached digest
// without reading the file.
QByteArray VQUndoHistory::keepPicture(const QString &path)
{
    struct stat info {};
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &info) != 0) {
        m_digests.remove(path);
        return kNoPicture;
    }
    // A picture is rewritten by replacing its file, so a file with the same inode, size and
    // time is the one read before.
    const qint64 modified = qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    const qint64 size = qint64(info.st_size) ^ (qint64(info.st_ino) << 40);
    auto known = m_digests.constFind(path);
    if (known != m_digests.constEnd() && known->size == size && known->modified == modified)
        return known->digest;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return kNoPicture;
    const QByteArray data = file.readAll();
    const QByteArray digest = QCryptographicHash::hash(data, QCryptographicHash::Sha1).toHex();
    const QString version = versionPath(digest);
    // An existing version is never rewritten; a failed write only warns, and the digest is still
    // returned.
    if (m_versions.isValid() && !QFile::exists(version)) {
        QString error;
        if (!VQAtomicFile::write(version, data, VQAtomicFile::NoReplace, &error))
            qWarning("VQUndoHistory: cannot keep a picture version: %s", qPrintable(error));
    }
    m_digests.insert(path, {size, modified, digest});
    return digest;
}

void VQUndoHistory::putPictureBack(const QUuid &watermark, const QByteArray &digest)
{
    const QString path = picturePathFor(watermark);
    // Nothing is done when the file already has the wanted content.
    if (path.isEmpty() || keepPicture(path) == digest)
        return;
    if (digest == kNoPicture) {
        QFile::remove(path); // its content is kept among the versions
        m_digests.remove(path);
        return;
    }
    QFile version(versionPath(digest));
    if (!version.open(QIODevice::ReadOnly)) {
        qWarning("VQUndoHistory: the picture version %s is gone", digest.constData());
        return;
    }
    QString error;
    if (!VQAtomicFile::write(path, version.readAll(), VQAtomicFile::Replace, &error))
        qWarning("VQUndoHistory: cannot put back %s: %s", qPrintable(path), qPrintable(error));
}

// A light capture keeps the settings and the list of watermark objects but archives nothing. A
// full capture also records each watermark. An unknown UUID gives a default state whose exists is
// false.
VQUndoHistory::PresetState VQUndoHistory::capture(const QUuid &uuid, bool light)
{
    PresetState state;
    auto store = m_store.lock();
    if (!store)
        return state;
    const QList<VQPresetPtr> presets = store->allPresets();
    for (int i = 0; i < presets.size(); ++i) {
        const VQPresetPtr &preset = presets.at(i);
        if (preset->uuid() != uuid)
            continue;
        state.exists = true;
        state.index = i;
        state.name = preset->name();
        state.shouldResize = preset->shouldResize();
        state.resizeConstraint = preset->resizeConstraint();
        state.resizeMethod = preset->resizeMethod();
        state.resizeValue = preset->resizeValue();
        state.shouldStripMetadata = preset->shouldStripMetadata();
        state.objects = preset->watermarks();
        if (light) {
            state.light = true;
            break;
        }
        // The callback, if set, is given the preset before its watermarks are archived.
        if (m_geometry)
            m_geometry(preset);
        record(state, state.objects);
        break;
    }
    return state;
}

void VQUndoHistory::record(PresetState &state, const QList<VQWatermarkPtr> &watermarks)
{
    state.light = false;
    state.watermarks.clear();
    for (const VQWatermarkPtr &watermark : watermarks) {
        WatermarkState w;
        w.uuid = watermark->uuid();
        w.archive = archiveOf(watermark);
        w.bounds = watermark->bounds();
        w.visible = watermark->isVisible();
        if (watermark->type() == VQWatermarkTypeImage) {
            // Image watermarks also get their picture digest and are remembered in
            // m_knownPictures, which picturePaths reports to the store's asset keeper.
            w.picture = keepPicture(picturePathFor(w.uuid));
            m_knownPictures.insert(w.uuid, true);
        }
        state.watermarks << w;
    }
}

void VQUndoHistory::beginStep()
{
    // Edits made by apply itself are not recorded.
    if (m_restoring)
        return;
    // Only the outermost begin takes a snapshot: a full capture of the current preset alone.
    if (m_depth++ > 0)
        return;
    m_storeScope = false;
    m_before.clear();
    if (const VQPresetPtr current = m_current ? m_current() : VQPresetPtr())
        m_before.insert(current->uuid(), capture(current->uuid()));
}

void VQUndoHistory::beginStoreStep()
{
    if (m_restoring)
        return;
    // This may open an action or join one that beginStep opened; the current preset's full
    // capture, if present, is kept.
    if (m_depth++ == 0)
        m_before.clear();
    if (m_storeScope)
        return;
    // Every preset, including those an enclosing action did not reach yet.
    m_storeScope = true;
    if (auto store = m_store.lock())
        for (const VQPresetPtr &preset : store->allPresets())
            if (!m_before.contains(preset->uuid()))
                m_before.insert(preset->uuid(), capture(preset->uuid(), true));
}

void VQUndoHistory::endStep()
{
    if (m_restoring || m_depth == 0)
        return;
    if (m_depth > 1) {
        --m_depth;
        return;
    }
    // What the action left queued for the main thread (a new watermark's placement turns
    // relative right after it is added) is part of the action.
    QCoreApplication::sendPostedEvents(QCoreApplication::instance(), QEvent::MetaCall);
    m_depth = 0;
    auto store = m_store.lock();
    QList<QUuid> uuids;
    // Without the store scope, only presets captured at the start are compared; with it, every
    // preset now in the store is compared, including new ones.
    if (store) {
        for (const VQPresetPtr &preset : store->allPresets())
            if (m_storeScope || m_before.contains(preset->uuid()))
                uuids << preset->uuid();
    }
    // Presets that left the store, in their old order.
    QList<QUuid> gone;
    for (auto it = m_before.constBegin(); it != m_before.constEnd(); ++it)
        if (!uuids.contains(it.key()))
            gone << it.key();
    std::sort(gone.begin(), gone.end(),
              [&](const QUuid &a, const QUuid &b) { return m_before.value(a).index < m_before.value(b).index; });
    uuids += gone;

    QList<Change> changes;
    QList<QUuid> keptBefore, keptAfter; // presets on both sides, in each side's order
    QHash<QUuid, PresetState> after;
    for (const QUuid &uuid : uuids) {
        // operator[] gives a preset added during the action a default before state whose exists is
        // false.
        PresetState &before = m_before[uuid];
        if (!before.light) {
            after.insert(uuid, capture(uuid));
            continue;
        }
        // Taken before an action on the list: its watermarks are recorded only when the
        // preset left, changed its watermark list or its settings.
        PresetState now = capture(uuid, true);
        // The same objects and the same settings need no records; if only the settings differ,
        // both sides share the new records.
        if (now.exists && now.objects == before.objects) {
            if (!now.sameSettings(before)) {
                now = capture(uuid);
                before.watermarks = now.watermarks;
                before.light = false;
            }
        } else {
            // The list changed or the preset left, so the before records are taken from the old
            // objects as they stand now.
            record(before, before.objects);
            if (now.exists)
                now = capture(uuid);
        }
        after.insert(uuid, now);
    }
    for (const QUuid &uuid : uuids) {
        const PresetState before = m_before.value(uuid);
        const PresetState &now = after[uuid];
        if (before.exists && now.exists) {
            keptBefore << uuid;
            keptAfter << uuid;
        }
        if (!sameContent(before, now))
            changes << Change{uuid, before, now};
    }
    // A reorder changes the places of presets whose content stayed.
    std::sort(keptBefore.begin(), keptBefore.end(),
              [&](const QUuid &a, const QUuid &b) { return m_before.value(a).index < m_before.value(b).index; });
    if (keptBefore != keptAfter)
        for (const QUuid &uuid : keptAfter)
            if (std::none_of(changes.cbegin(), changes.cend(), [&](const Change &c) { return c.uuid == uuid; })) {
                Change change{uuid, m_before.value(uuid), after.value(uuid)};
                // A light after state is replaced by a full capture so the step has records to
                // restore; before shares them.
                if (change.after.light) {
                    change.after = capture(uuid);
                    change.before.watermarks = change.after.watermarks;
                    change.before.light = false;
                }
                changes << change;
            }
    m_before.clear();
    m_storeScope = false;
    for (Change &change : changes) {
        change.before.objects.clear(); // the records are the state; the objects may go
        change.after.objects.clear();
    }

    if (!changes.isEmpty()) {
        bool typing = false;
        QUuid typedInto;
        const QString name = nameOf(changes);
        if (name == tr("Typing") && changes.size() == 1) {
            typing = true;
            const Change &c = changes.first();
            // The last watermark that differs within the common length is taken as the one typed
            // into.
            for (int i = 0; i < c.after.watermarks.size() && i < c.before.watermarks.size(); ++i)
                if (!(c.after.watermarks.at(i) == c.before.watermarks.at(i)))
                    typedInto = c.after.watermarks.at(i).uuid;
        }
        // The command just below the stack's current index is the last step done.
        auto *top = m_stack->index() > 0 ? dynamic_cast<Step *>(const_cast<QUndoCommand *>(
                                               m_stack->command(m_stack->index() - 1)))
                                         : nullptr;
        // Merging needs an open run of typing and nothing redoable above the current index.
        const bool merged = typing && m_typingOpen && m_stack->index() == m_stack->count() && top
                            && top->takeTyping(changes, typedInto);
        if (!merged)
            m_stack->push(new Step(this, changes, name, typedInto));
        // Any step other than typing closes the run; apply closes it as well.
        m_typingOpen = typing;
        if (store)
            store->savePresets(); // every step is on disk as soon as it is one
    }

    // Undo and redo asked for during the action.
    while (m_pendingMoves < 0) {
        ++m_pendingMoves;
        m_stack->undo();
    }
    while (m_pendingMoves > 0) {
        --m_pendingMoves;
        m_stack->redo();
    }
}

void VQUndoHistory::undo()
{
    // During an action the move is only counted, and endStep performs it.
    if (m_depth > 0) {
        --m_pendingMoves;
        return;
    }
    m_stack->undo();
}

void VQUndoHistory::redo()
{
    if (m_depth > 0) {
        ++m_pendingMoves;
        return;
    }
    m_stack->redo();
}

QString VQUndoHistory::nameOf(const QList<Change> &changes)
{
    // Additions name the step before removals, and removals before edits; when no change differs
    // in content, every change is a pure move, so the step is a reorder.
    int added = 0, removed = 0, edited = 0;
    const Change *single = nullptr;
    for (const Change &change : changes) {
        if (!change.before.exists && change.after.exists)
            ++added;
        else if (change.before.exists && !change.after.exists)
            ++removed;
        else if (!sameContent(change.before, change.after)) {
            ++edited;
            single = &change;
        }
    }
    if (added > 0)
        return added > 1 ? tr("Add Presets") : tr("Add Preset");
    if (removed > 0)
        return removed > 1 ? tr("Remove Presets") : tr("Remove Preset");
    if (edited == 0)
        return tr("Reorder Presets");
    if (edited > 1)
        return tr("Change Presets");
    const PresetState &a = single->before, &b = single->after;
    if (a.name != b.name)
        return tr("Rename Preset");
    if (a.shouldResize != b.shouldResize || a.resizeConstraint != b.resizeConstraint
        || a.resizeMethod != b.resizeMethod || a.resizeValue != b.resizeValue)
        return tr("Change Resizing");
    if (a.shouldStripMetadata != b.shouldStripMetadata)
        return tr("Change Location Data");
    QList<QUuid> was, is;
    for (const WatermarkState &w : a.watermarks)
        was << w.uuid;
    for (const WatermarkState &w : b.watermarks)
        is << w.uuid;
    for (const WatermarkState &w : b.watermarks)
        if (!was.contains(w.uuid))
            return tr("Add %1").arg(kindName(watermarkFromArchive(w.archive)));
    for (const WatermarkState &w : a.watermarks)
        if (!is.contains(w.uuid))
            return tr("Remove %1").arg(kindName(watermarkFromArchive(w.archive)));
    if (was != is)
        return tr("Reorder Watermarks");
    QList<int> differing;
    // The lists have equal length here because the UUID lists are equal.
    for (int i = 0; i < a.watermarks.size(); ++i)
        if (!(a.watermarks.at(i) == b.watermarks.at(i)))
            differing << i;
    if (differing.size() != 1)
        return tr("Change Watermarks");
    bool typing = false;
    // The flag is not used here; endStep recognises typing by comparing the name with "Typing".
    return watermarkChangeName(a.watermarks.at(differing.first()), b.watermarks.at(differing.first()), &typing);
}

QStringList VQUndoHistory::picturePaths() const
{
    QStringList paths;
    // Lists every picture path the history has recorded, for the store to keep.
    for (auto it = m_knownPictures.constBegin(); it != m_knownPictures.constEnd(); ++it)
        paths << picturePathFor(it.key());
    return paths;
}

void VQUndoHistory::apply(const QList<Change> &changes, bool after)
{
    auto store = m_store.lock();
    if (!store)
        return;
    // m_restoring makes begin and end ignore the edits made below.
    m_restoring = true;
    m_typingOpen = false;
    for (const Change &change : changes)
        if ((after ? change.after : change.before).exists) {
            emit presetShouldBecomeCurrent(change.uuid);
            break;
        }

    // Presets that go, or change places, leave the list first; the others are edited in place.
    QList<const Change *> placed;
    QHash<QUuid, VQPresetPtr> taken;
    bool reorder = false;
    // If any change is a pure move, each existing preset in the changes is taken out and
    // reinserted at its recorded index.
    for (const Change &change : changes)
        if (change.before.exists && change.after.exists && sameContent(change.before, change.after))
            reorder = true;
    for (const Change &change : changes) {
        const PresetState &state = after ? change.after : change.before;
        const VQPresetPtr existing = store->presetWithID(change.uuid);
        // The removed preset is kept in taken, so the same object is reused on reinsertion.
        if (existing && (!state.exists || reorder)) {
            const QList<VQPresetPtr> all = store->allPresets();
            store->removeObjectFromPresetsAtIndex(all.indexOf(existing));
            taken.insert(change.uuid, existing);
        }
        if (state.exists && (!existing || reorder))
            placed << &change;
    }

    for (const Change &change : changes) {
        const PresetState &state = after ? change.after : change.before;
        if (!state.exists)
            continue;
        // The preset is looked up in the store, then among those taken out, and is made anew with
        // the recorded UUID only if both fail.
        VQPresetPtr preset = store->presetWithID(change.uuid);
        if (!preset)
            preset = taken.value(change.uuid);
        if (!preset) {
            preset = VQPreset::presetWithName(state.name);
            preset->setUuid(change.uuid);
            taken.insert(change.uuid, preset);
        }
        if (preset->name() != state.name)
            preset->setName(state.name);
        preset->setShouldResize(state.shouldResize);
        preset->setResizeConstraint(state.resizeConstraint);
        preset->setResizeMethod(state.resizeMethod);
        preset->setResizeValue(state.resizeValue);
        preset->setShouldStripMetadata(state.shouldStripMetadata);

        // Watermarks whose state is the recorded one keep their objects (and their rows);
        // the others are made from their records, as they were.
        QList<VQWatermarkPtr> watermarks;
        for (const WatermarkState &recorded : state.watermarks) {
            const VQWatermarkPtr old = preset->watermarkWithID(recorded.uuid);
            bool pictureChanged = false;
            // Only image watermarks have a picture record; the check comes before the file is put
            // back so that a changed picture forces a new object.
            if (!recorded.picture.isEmpty()) {
                const QString path = picturePathFor(recorded.uuid);
                pictureChanged = keepPicture(path) != recorded.picture;
                putPictureBack(recorded.uuid, recorded.picture);
            }
            // A watermark that already matches its record keeps its object.
            if (old && !pictureChanged && old->isVisible() == recorded.visible && archiveOf(old) == recorded.archive) {
                watermarks << old;
                continue;
            }
            VQWatermarkPtr restored = watermarkFromArchive(recorded.archive);
            if (!restored)
                continue;
            restored->setRecordedBounds(recorded.bounds);
            restored->setVisible(recorded.visible);
            // A restored watermark is editable only if the object it replaces was editable.
            restored->setEditable(old && old->isEditable());
            watermarks << restored;
        }
        preset->setWatermarks(watermarks);
        preset->setShouldSave(false);
    }

    // Inserting in ascending target index keeps earlier insertions from shifting later targets;
    // each index is clamped to the list's current size.
    std::sort(placed.begin(), placed.end(), [after](const Change *a, const Change *b) {
        return (after ? a->after : a->before).index < (after ? b->after : b->before).index;
    });
    for (const Change *change : placed) {
        const PresetState &state = after ? change->after : change->before;
        store->insertObject(taken.value(change->uuid), std::clamp<qsizetype>(state.index, 0, store->count()));
    }
    store->savePresets();
    m_restoring = false;
    // Emitted only after the store is saved and recording is back on.
    emit presetsRestored();
}
