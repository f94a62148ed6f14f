#pragma once

// Raising the window when a second `quillon PHOTO` hands its photos over. A compositor
// lets a program take the focus only with a token from the launch that asked for it: the
// second instance passes on what its launcher gave it (XDG_ACTIVATION_TOKEN on Wayland,
// DESKTOP_STARTUP_ID on X11) in the platform data of org.freedesktop.Application, and the
// running window adopts the token before it asks to be activated.
//
// Threads: main thread only.

#include <QVariantMap>

class VQActivationToken
{
public:
    // The platform data to send along with Activate or Open.
    static QVariantMap platformData();

    // Makes the window system use the token from a received platform data for the next
    // activation; answers whether there was one for this platform.
    static bool adopt(const QVariantMap &platformData);
};
