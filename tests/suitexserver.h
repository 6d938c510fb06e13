#pragma once

// For the suites that watch X windows from Qt's own connection: the suite's
// X server as the platform, and what Qt's connection asked to hear of a
// window. A suite run with PARLOWEN_TEST_WITHOUT_X11 set gets the offscreen
// platform instead, to check what a watcher does where there is no X11.

#include "privatexserver.h"

#include <QGuiApplication>

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

// Evaluated first thing in main(), before the application object exists.
inline const char *PlatformWithSuiteXServer()
{
    // Without a session bus, Qt's desktop integration would have libdbus try
    // to start one through the X server (which leaks, and is no part of
    // what is tested here).
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus");
    if (qEnvironmentVariableIsSet("PARLOWEN_TEST_WITHOUT_X11"))
        return "offscreen";
    static PrivateXServer server;
    static const QString problem = server.start();
    if (!problem.isEmpty()) {
        std::fprintf(stderr, "No X server for the suite: %s\n", qPrintable(problem));
        return "offscreen";
    }
    qputenv("DISPLAY", server.display().toLocal8Bit());
    return "xcb";
}

inline bool OnX11()
{
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

// The events Qt's connection to the X server receives from a window.
inline std::uint32_t EventsOfQtsConnection(xcb_window_t window)
{
    xcb_connection_t *connection = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
    xcb_get_window_attributes_reply_t *reply = xcb_get_window_attributes_reply(
        connection, xcb_get_window_attributes(connection, window), nullptr);
    const std::uint32_t events = reply ? reply->your_event_mask : 0;
    std::free(reply);
    return events;
}

// Returns once the X server has done everything asked of it on `connection`
// so far.
inline void SyncWithXServer(xcb_connection_t *connection)
{
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
}
