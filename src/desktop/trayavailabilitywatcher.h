#pragma once

#include "desktop/x11events.h"

#include <QAbstractNativeEventFilter>
#include <QDBusConnection>
#include <QObject>

#include <cstdint>

class QDBusServiceWatcher;

// Tells when the desktop's tray may have come or gone, so that the tray
// icon asks whether there is one only then: a program started at login may
// come up before the panel, and a panel may be restarted, but asking every
// few seconds would wake the program all day. Two ways of having a tray are
// followed, each by being told, never by polling:
// - the X11 system tray: a tray announces itself to every client with a
//   MANAGER message on the root window, and goes with the window that owns
//   the tray's selection (read from Qt's own connection to the X server);
// - the status-notifier tray on the session bus: its watcher service taking
//   or leaving its name, and the hosts it announces.
// Where there is no X11 or no session bus, that side quietly tells nothing.
class TrayAvailabilityWatcher : public QObject, private QAbstractNativeEventFilter
{
    Q_OBJECT

public:
    // On the session bus.
    explicit TrayAvailabilityWatcher(QObject *parent = nullptr);
    TrayAvailabilityWatcher(const QDBusConnection &bus, QObject *parent = nullptr);
    ~TrayAvailabilityWatcher() override;

    bool watchesX11() const { return m_connection != nullptr; }
    bool watchesBus() const { return m_serviceWatcher != nullptr; }

signals:
    // Something happened that may have brought or taken away the tray; ask
    // again. Comes after Qt has seen the same news, so that Qt's own idea
    // of the tray is up to date by then, and once for a burst of news.
    void changed();

private slots:
    void onHostsChanged();

private:
    void watchX11();
    void watchBus();
    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;
    // Follows the window that owns the tray's selection now, to hear of its end.
    void followOwner();
    void tell();

    xcb_connection_t *m_connection = nullptr;
    X11Events::Window m_root = 0;
    X11Events::Atom m_managerAtom = 0;
    X11Events::Atom m_selectionAtom = 0;
    std::uint32_t m_addedOnRoot = 0;
    // The tray's window, and what the watcher selected on it.
    X11Events::Window m_owner = 0;
    std::uint32_t m_addedOnOwner = 0;

    QDBusConnection m_bus;
    QDBusServiceWatcher *m_serviceWatcher = nullptr;

    bool m_telling = false;
};
