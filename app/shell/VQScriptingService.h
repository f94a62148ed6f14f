#pragma once

// The scripting commands of the running application on the session bus: interface
// com.talvenor.Quillon.Scripting at /com/talvenor/Quillon (the file
// com.talvenor.Quillon.Scripting.xml beside this one describes it).
//
//   Watermark(s path, s presetName, s saveLocation): watermarks a file, or every image in a
//     folder, with the named preset (trimmed; the first preset when no preset has the
//     name) into the folder, under the source names made unique there. Answers at once;
//     the images are written in the background by a batch of the command's own, which
//     keeps its image list and preset store alive until the last image is written. The
//     window's list is never touched. When the batch ends, the signal WatermarkFinished
//     carries its outcome: every file written, every image not written with the reason,
//     and the warnings (a preset name that was not found, a preset without watermarks).
//   Presets() -> as: the stored preset names in store order; empty when there are none.
//
// What can be known at once is a bus error with a plain message, never a quiet success:
//   com.talvenor.Quillon.Error.RelativePath  path or saveLocation is not an absolute path
//   com.talvenor.Quillon.Error.NoSuchFile    the path does not exist
//   com.talvenor.Quillon.Error.NotAnImage    the file is not an image Quillon reads (by its
//                                            first bytes)
//   com.talvenor.Quillon.Error.NoImages      the folder holds no image Quillon reads
//   com.talvenor.Quillon.Error.NoSuchFolder  the save location is missing or not writable
//   com.talvenor.Quillon.Error.NoPresets     the store holds no preset (or cannot be read,
//                                            or holds only the empty first-run preset)
// What fails later (a corrupt photo, a full disk) is in the outcome.
//
// Each call reads presets.bin afresh, as it is on disk then.
//
// Threads: the main thread (bus calls are delivered there); the batch writes on its pool.

#include <QDBusConnection>
#include <QDBusContext>
#include <QMap>
#include <QObject>
#include <QStringList>

class VQScriptingService : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.talvenor.Quillon.Scripting")

public:
    static constexpr char kObjectPath[] = "/com/talvenor/Quillon";
    static constexpr char kInterface[] = "com.talvenor.Quillon.Scripting";
    static constexpr char kErrorRelativePath[] = "com.talvenor.Quillon.Error.RelativePath";
    static constexpr char kErrorNoSuchFile[] = "com.talvenor.Quillon.Error.NoSuchFile";
    static constexpr char kErrorNotAnImage[] = "com.talvenor.Quillon.Error.NotAnImage";
    static constexpr char kErrorNoImages[] = "com.talvenor.Quillon.Error.NoImages";
    static constexpr char kErrorNoSuchFolder[] = "com.talvenor.Quillon.Error.NoSuchFolder";
    static constexpr char kErrorNoPresets[] = "com.talvenor.Quillon.Error.NoPresets";

    explicit VQScriptingService(QObject *parent = nullptr);

    // What the service's object exports: its slots, its bus signal (internal signals stay
    // off the bus) and the adaptors on it.
    static QDBusConnection::RegisterOptions exportOptions();

    // Makes a service owned by parent and registers it at kObjectPath on the connection
    // (the object path only: the bus name belongs to whoever owns the application's
    // service). Null when the path is taken or the connection is not connected.
    static VQScriptingService *registerOn(QDBusConnection &connection, QObject *parent);

    // Batches started by Watermark that have not ended yet.
    int runningBatches() const { return m_running; }

public Q_SLOTS:
    void Watermark(const QString &path, const QString &presetName, const QString &saveLocation);
    QStringList Presets();

Q_SIGNALS:
    // On the bus: a batch started by Watermark has ended. path and saveLocation as they were
    // given, the preset used, the files written, the images not written (source path →
    // reason), and the warnings about the run.
    Q_SCRIPTABLE void WatermarkFinished(const QString &path, const QString &saveLocation, const QString &preset,
                                        const QStringList &written, const QMap<QString, QString> &failed,
                                        const QStringList &warnings);
    // In the application: the same end, counted.
    void batchFinished(int written, int failed);

private:
    // Answers the error on the bus when called over it; logs it otherwise.
    void fail(const char *name, const QString &message);

    int m_running = 0;
};
