/*
 * Reports, as a hold, whether the active X11 window has the _NET_WM_STATE_FULLSCREEN state. The
 * constructor takes Qt's xcb connection, interns three atoms, installs itself as a native event
 * filter and selects property changes on the root window. followActiveWindow reads
 * _NET_ACTIVE_WINDOW, moves the event selection to that window and calls readState, which scans
 * the window's state atoms. nativeEventFilter reruns these on the matching property notifies and
 * forgets the window when it is destroyed. The destructor takes back only the selections the
 * watcher added.
 */
#include "desktop/fullscreenwatcher.h"

#include "desktop/x11events.h"

#include <QAbstractEventDispatcher>
#include <QGuiApplication>

#include <xcb/xcb.h>

#include <algorithm>

using X11Events::Owned;

namespace {

// How many atoms a window's state is read up to; a state lists a handful.
constexpr std::uint32_t MaxStateAtoms = 64;

} // namespace

FullScreenWatcher::FullScreenWatcher(QObject *parent)
    : HoldSource(parent)
{
    // qGuiApp is null without a QGuiApplication, and the X11 native interface is null outside the
    // xcb platform; either case leaves m_connection null, so isAvailable is false.
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection())
        return;
    m_connection = x11->connection();
    const xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(m_connection));
    // A setup that lists no screens gives no root window to watch; m_connection is cleared so the
    // destructor does nothing.
    if (!screens.rem) {
        m_connection = nullptr;
        return;
    }
    m_root = screens.data->root;
    m_activeWindowAtom = atom("_NET_ACTIVE_WINDOW");
    m_stateAtom = atom("_NET_WM_STATE");
    m_fullScreenAtom = atom("_NET_WM_STATE_FULLSCREEN");

    QAbstractEventDispatcher::instance()->installNativeEventFilter(this);
    m_addedOnRoot = selectEvents(m_root, XCB_EVENT_MASK_PROPERTY_CHANGE);
    followActiveWindow();
}

FullScreenWatcher::~FullScreenWatcher()
{
    // An unavailable watcher installed no filter and selected nothing.
    if (!m_connection)
        return;
    if (auto *dispatcher = QAbstractEventDispatcher::instance())
        dispatcher->removeNativeEventFilter(this);
    deselectEvents(m_watched, m_addedOnWatched);
    deselectEvents(m_root, m_addedOnRoot);
    // Sends the deselect requests now rather than leaving them in the connection's buffer.
    xcb_flush(m_connection);
}

QString FullScreenWatcher::unavailableReason() const
{
    if (isAvailable())
        return {};
    return QStringLiteral(
        "Not available on this desktop: only an X11 session shows which window is full screen.");
}

FullScreenWatcher::Atom FullScreenWatcher::atom(const char *name) const
{
    return X11Events::InternAtom(m_connection, name);
}

std::uint32_t FullScreenWatcher::selectEvents(Window window, std::uint32_t events)
{
    return X11Events::SelectEvents(m_connection, window, events);
}

void FullScreenWatcher::deselectEvents(Window window, std::uint32_t events)
{
    X11Events::DeselectEvents(m_connection, window, events);
}

void FullScreenWatcher::followActiveWindow()
{
    Window active = XCB_WINDOW_NONE;
    // Asks for one 32-bit item of type WINDOW; a missing property, another format or a value
    // shorter than 4 bytes leaves active at XCB_WINDOW_NONE.
    const auto reply = Owned(xcb_get_property_reply(
        m_connection,
        xcb_get_property(m_connection, false, m_root, m_activeWindowAtom, XCB_ATOM_WINDOW, 0, 1),
        nullptr));
    if (reply && reply->format == 32 && xcb_get_property_value_length(reply.get()) >= 4)
        active = *static_cast<const Window *>(xcb_get_property_value(reply.get()));

    // When the active window is unchanged, its selection stays and only its state is read again.
    if (active != m_watched) {
        deselectEvents(m_watched, m_addedOnWatched);
        m_watched = active;
        // Selected before the state is read, so that no change falls between.
        m_addedOnWatched = selectEvents(m_watched, XCB_EVENT_MASK_PROPERTY_CHANGE
                                                       | XCB_EVENT_MASK_STRUCTURE_NOTIFY);
    }
    readState();
}

void FullScreenWatcher::readState()
{
    bool fullScreen = false;
    if (m_watched != XCB_WINDOW_NONE) {
        const auto reply = Owned(xcb_get_property_reply(
            m_connection,
            xcb_get_property(m_connection, false, m_watched, m_stateAtom, XCB_ATOM_ATOM, 0, MaxStateAtoms),
            nullptr));
        if (reply && reply->format == 32) {
            const auto *states = static_cast<const Atom *>(xcb_get_property_value(reply.get()));
            // The value length is in bytes; with format 32, 12 bytes give a count of 3 atoms.
            const int count = xcb_get_property_value_length(reply.get()) / 4;
            fullScreen = std::find(states, states + count, m_fullScreenAtom) != states + count;
        }
    }
    setActive(fullScreen);
}

bool FullScreenWatcher::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    // The top bit marks events another client sent with SendEvent; masking it off handles those
    // like the server's own.
    switch (event->response_type & ~0x80) {
    case XCB_PROPERTY_NOTIFY: {
        const auto *change = static_cast<const xcb_property_notify_event_t *>(message);
        // A change of _NET_ACTIVE_WINDOW on the root moves the watch, while a change of
        // _NET_WM_STATE on the watched window only rereads that window's state.
        if (change->window == m_root && change->atom == m_activeWindowAtom)
            followActiveWindow();
        else if (change->window == m_watched && m_watched != XCB_WINDOW_NONE && change->atom == m_stateAtom)
            readState();
        break;
    }
    case XCB_DESTROY_NOTIFY: {
        const auto *destroyed = static_cast<const xcb_destroy_notify_event_t *>(message);
        if (destroyed->window == m_watched && m_watched != XCB_WINDOW_NONE) {
            // Nothing is left to take back, nor to be full screen, until the
            // window manager names the next active window.
            m_watched = XCB_WINDOW_NONE;
            m_addedOnWatched = 0;
            setActive(false);
        }
        break;
    }
    default:
        break;
    }
    // Qt sees every event as before.
    return false;
}

void FullScreenWatcher::setActive(bool active)
{
    // Only a real change emits activeChanged.
    if (m_active == active)
        return;
    m_active = active;
    emit activeChanged(active);
}
