#pragma once

// Tells the person something through the desktop's notifications
// (org.freedesktop.Notifications on the session bus), for runs started by a file manager,
// which shows nothing a program writes to standard error.
//
// Threads: main thread.

#include <QString>

class VQDesktopNotifier
{
public:
    // Shows one notification titled "Watermark with Quillon"; answers whether the
    // notification service took it (false without a session bus or a service). Waits at
    // most a few seconds for the answer.
    static bool notify(const QString &message);
    // The body shown for a message line: its first letter capitalised, a full stop added.
    static QString sentence(const QString &message);
    // The sentence as the notification's body, safe where the body is read as markup.
    static QString bodyText(const QString &message);
};
