#include "desktop/trayavailabilitywatcher.h"

#include <QAbstractEventDispatcher>
#include <QDBusServiceWatcher>
#include <QGuiApplication>

#include <xcb/xcb.h>

#include <cstdlib>

using namespace X11Events;

namespace {

// The status-notifier tray's watcher, which the desktop's tray (its host)
// registers with.
const QString NotifierWatcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString NotifierWatcherPath = QStringLiteral("/StatusNotifierWatcher");
const QString NotifierWatcherInterface = QStringLiteral("org.kde.StatusNotifierWatcher");

} // namespace

TrayAvailabilityWatcher::TrayAvailabilityWatcher(QObject *parent)
    : TrayAvailabilityWatcher(QDBusConnection::sessionBus(), parent)
{
}

TrayAvailabilityWatcher::TrayAvailabilityWatcher(const QDBusConnection &bus, QObject *parent)
    : QObject(parent)
    , m_bus(bus)
{
    watchX11();
    watchBus();
}

TrayAvailabilityWatcher::~TrayAvailabilityWatcher()
{
    if (!m_connection)
        return;
    if (auto *dispatcher = QAbstractEventDispatcher::instance())
        dispatcher->removeNativeEventFilter(this);
    DeselectEvents(m_connection, m_owner, m_addedOnOwner);
    DeselectEvents(m_connection, m_root, m_addedOnRoot);
    xcb_flush(m_connection);
}

void TrayAvailabilityWatcher::watchX11()
{
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection())
        return;
    // The tray of the screen the display names, as Qt's own tray icon uses.
    char *host = nullptr;
    int display = 0;
    int screen = 0;
    if (xcb_parse_display(nullptr, &host, &display, &screen))
        std::free(host);
    else
        screen = 0;
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(x11->connection()));
    for (int skipped = 0; skipped < screen && screens.rem; ++skipped)
        xcb_screen_next(&screens);
    if (!screens.rem)
        return;
    m_connection = x11->connection();
    m_root = screens.data->root;
    m_managerAtom = InternAtom(m_connection, "MANAGER");
    const QByteArray selection = "_NET_SYSTEM_TRAY_S" + QByteArray::number(screen);
    m_selectionAtom = InternAtom(m_connection, selection.constData());

    QAbstractEventDispatcher::instance()->installNativeEventFilter(this);
    // A new tray tells every client through the root window.
    m_addedOnRoot = SelectEvents(m_connection, m_root, XCB_EVENT_MASK_STRUCTURE_NOTIFY);
    followOwner();
}

void TrayAvailabilityWatcher::watchBus()
{
    if (!m_bus.isConnected())
        return;
    m_serviceWatcher = new QDBusServiceWatcher(NotifierWatcherService, m_bus,
                                               QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(m_serviceWatcher, &QDBusServiceWatcher::serviceOwnerChanged, this,
            &TrayAvailabilityWatcher::tell);
    // The bus delivers the signals of whichever program owns the name now.
    for (const QString &signal :
         {QStringLiteral("StatusNotifierHostRegistered"), QStringLiteral("StatusNotifierHostUnregistered")})
        m_bus.connect(NotifierWatcherService, NotifierWatcherPath, NotifierWatcherInterface, signal, this,
                      SLOT(onHostsChanged()));
}

void TrayAvailabilityWatcher::onHostsChanged()
{
    tell();
}

void TrayAvailabilityWatcher::followOwner()
{
    // Looked up again after its events are selected: an owner that went in
    // between has left the selection without one, and no end of it would
    // be heard otherwise.
    for (;;) {
        const auto reply = Owned(xcb_get_selection_owner_reply(
            m_connection, xcb_get_selection_owner(m_connection, m_selectionAtom), nullptr));
        const Window owner = reply ? reply->owner : Window(XCB_WINDOW_NONE);
        if (owner == m_owner)
            return;
        DeselectEvents(m_connection, m_owner, m_addedOnOwner);
        m_owner = owner;
        m_addedOnOwner = SelectEvents(m_connection, m_owner, XCB_EVENT_MASK_STRUCTURE_NOTIFY);
    }
}

bool TrayAvailabilityWatcher::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    switch (event->response_type & ~0x80) {
    case XCB_CLIENT_MESSAGE: {
        const auto *announced = static_cast<const xcb_client_message_event_t *>(message);
        if (announced->window == m_root && announced->type == m_managerAtom && announced->format == 32
            && announced->data.data32[1] == m_selectionAtom) {
            followOwner();
            tell();
        }
        break;
    }
    case XCB_DESTROY_NOTIFY: {
        const auto *destroyed = static_cast<const xcb_destroy_notify_event_t *>(message);
        if (destroyed->window == m_owner && m_owner != XCB_WINDOW_NONE) {
            // The selection went with its window; the next tray announces itself.
            m_owner = XCB_WINDOW_NONE;
            m_addedOnOwner = 0;
            tell();
        }
        break;
    }
    default:
        break;
    }
    // Qt sees every event as before.
    return false;
}

void TrayAvailabilityWatcher::tell()
{
    // From the event loop, once Qt has handled the event too (its tray icon
    // keeps the tray's window it found until it hears that it went).
    if (m_telling)
        return;
    m_telling = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_telling = false;
            emit changed();
        },
        Qt::QueuedConnection);
}
