#pragma once

// The application: settings defaults, the dark look, the main window and its controller,
// and the single running instance.
//
// Start-up: defaults from "Quillon-Defaults", the style kit on the application, stale
// drag folders swept, then the bus service com.talvenor.Quillon (org.freedesktop.Application
// and the scripting interface com.talvenor.Quillon.Scripting). When another Quillon
// already owns the service, the photos of this command line go to it (Open) and this
// process ends with 0. Without a session bus every process opens a window of its own.
// The application quits when its window closes and writes its settings on the way out.
//
// Threads: main thread only.

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <memory>

class VQMainController;

inline constexpr char kVQBusService[] = "com.talvenor.Quillon";
inline constexpr char kVQBusPath[] = "/com/talvenor/Quillon";

class VQAppDelegate : public QObject
{
    Q_OBJECT

public:
    explicit VQAppDelegate(QObject *parent = nullptr);
    ~VQAppDelegate() override;

    // What happened to the bus service.
    enum class Instance { Primary, HandedOver, NoBus };

    // Claims the service, or hands the files to the instance that holds it.
    Instance claimInstance(const QStringList &paths);
    // Sets up the window with the files and shows it.
    void launch(const QStringList &paths, bool scheduleSweep = true);
    // Both, as main() wants them: answers whether this process should run its event loop.
    bool start(const QStringList &arguments);

    VQMainController *mainController() const { return m_controller.get(); }

    // Command-line file arguments as absolute paths (file: URIs taken as well).
    static QStringList pathsFromArguments(const QStringList &arguments);
    // Hands files to the running instance; answers whether it took them.
    static bool sendOpenToRunningInstance(const QStringList &paths);

private:
    std::unique_ptr<VQMainController> m_controller;
    QObject *m_busObject = nullptr;
    bool m_ownsService = false;
};
