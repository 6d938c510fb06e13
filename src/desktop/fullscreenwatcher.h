#pragma once

#include "desktop/holdsource.h"

#include <QAbstractNativeEventFilter>

#include <cstdint>

struct xcb_connection_t;

// Whether a full-screen window has the focus (a presentation, a film): on
// while the window the window manager names as active has the full-screen
// state. Followed through the X server's property-change events on the root
// window (which window is active) and on the active window (its state), read
// from Qt's own connection to the X server, so nothing is polled. Only an
// X11 session tells this; elsewhere the watcher is unavailable and never on.
class FullScreenWatcher : public HoldSource, private QAbstractNativeEventFilter
{
    Q_OBJECT

public:
    explicit FullScreenWatcher(QObject *parent = nullptr);
    ~FullScreenWatcher() override;

    bool isActive() const override { return m_active; }
    bool isAvailable() const override { return m_connection != nullptr; }
    QString unavailableReason() const override;

private:
    // X11 ids; xcb's own types are plain 32-bit numbers.
    using Window = std::uint32_t;
    using Atom = std::uint32_t;

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

    Atom atom(const char *name) const;
    // Asks for the events the watcher needs on a window and returns those
    // of them that nobody on Qt's connection had asked for, to be taken back
    // later; Qt's own windows keep what Qt selected.
    std::uint32_t selectEvents(Window window, std::uint32_t events);
    void deselectEvents(Window window, std::uint32_t events);

    void followActiveWindow();
    void readState();
    void setActive(bool active);

    xcb_connection_t *m_connection = nullptr;
    Window m_root = 0;
    Atom m_activeWindowAtom = 0;
    Atom m_stateAtom = 0;
    Atom m_fullScreenAtom = 0;
    std::uint32_t m_addedOnRoot = 0;

    // The active window, and what the watcher selected on it.
    Window m_watched = 0;
    std::uint32_t m_addedOnWatched = 0;

    bool m_active = false;
};
