// Being told that the desktop's tray came or went. Under an X server of the
// suite's own the test plays a panel's tray on a connection of its own: it
// takes the screen's tray selection with a window and announces it, and
// ends it by destroying that window; the tray icon then asks Qt again and
// follows. On a private session bus it plays the status-notifier watcher.
// Run a second time without X11, where that side quietly tells nothing.

#include "desktop/systemtrayicon.h"
#include "desktop/trayavailabilitywatcher.h"
#include "desktop/x11events.h"
#include "privatesessionbus.h"
#include "suitexserver.h"
#include "testmain.h"

#include <QDBusMessage>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QSignalSpy>

#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <utility>

namespace {

// A panel's tray as the X11 system-tray protocol has it: a window that owns
// the screen's selection _NET_SYSTEM_TRAY_S<screen>, announced to every
// client by a MANAGER message on the root window.
class TrayManager
{
public:
    TrayManager()
        : m_connection(xcb_connect(nullptr, nullptr))
    {
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
    }
    // Its windows are gone before the next test looks for a tray (a
    // connection's end alone leaves that to the server's own time).
    ~TrayManager()
    {
        for (const xcb_window_t window : m_windows)
            xcb_destroy_window(m_connection, window);
        sync();
        xcb_disconnect(m_connection);
    }

    bool isConnected() const { return !xcb_connection_has_error(m_connection); }

    // A new tray's window takes the selection, and says so unless told not to.
    xcb_window_t start(const char *selection = "_NET_SYSTEM_TRAY_S0", bool announce = true)
    {
        const xcb_window_t window = xcb_generate_id(m_connection);
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, window, m_root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
        m_windows.push_back(window);
        xcb_set_selection_owner(m_connection, window, atom(selection), XCB_CURRENT_TIME);
        if (announce) {
            xcb_client_message_event_t manager{};
            manager.response_type = XCB_CLIENT_MESSAGE;
            manager.format = 32;
            manager.window = m_root;
            manager.type = atom("MANAGER");
            manager.data.data32[0] = XCB_CURRENT_TIME;
            manager.data.data32[1] = atom(selection);
            manager.data.data32[2] = window;
            xcb_send_event(m_connection, false, m_root, XCB_EVENT_MASK_STRUCTURE_NOTIFY,
                           reinterpret_cast<const char *>(&manager));
        }
        sync();
        return window;
    }

    void move(xcb_window_t window)
    {
        const std::uint32_t position[] = {10, 10};
        xcb_configure_window(m_connection, window, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, position);
        sync();
    }

    void destroy(xcb_window_t window)
    {
        xcb_destroy_window(m_connection, window);
        m_windows.removeOne(window);
        sync();
    }

private:
    xcb_atom_t atom(const char *name) { return X11Events::InternAtom(m_connection, name); }
    void sync() { SyncWithXServer(m_connection); }

    xcb_connection_t *m_connection;
    xcb_window_t m_root = XCB_WINDOW_NONE;
    QList<xcb_window_t> m_windows;
};

// What a panel does, one step of a row.
enum class Step {
    Start,                 // a tray comes and announces itself
    StartOnAnotherScreen,  // another screen's tray does
    TakeOver,              // a second tray takes the selection from the first
    Move,                  // the tray's window is moved
    End,                   // the latest tray's window goes
    EndTheFormer,          // the window of the tray taken over from goes
};

const QString NotifierWatcher = QStringLiteral("org.kde.StatusNotifierWatcher");

} // namespace

class TestTrayAvailabilityWatcher : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (const QString problem = m_bus.start(); !problem.isEmpty()) {
            std::fprintf(stderr, "No private session bus: %s\n", qPrintable(problem));
            return;
        }
        m_watcherBus = QDBusConnection::connectToBus(m_bus.address(), QStringLiteral("watcher"));
        m_panelBus = QDBusConnection::connectToBus(m_bus.address(), QStringLiteral("panel"));
    }

    // `told` is how often the watcher has told after each step.
    void followsTheX11Tray_data()
    {
        QTest::addColumn<bool>("trayAtStart");
        QTest::addColumn<QList<Step>>("steps");
        QTest::addColumn<QList<int>>("told");
        QTest::newRow("a tray comes") << false << QList{Step::Start} << QList{1};
        QTest::newRow("a tray comes and goes") << false << QList{Step::Start, Step::End} << QList{1, 2};
        QTest::newRow("the tray found at the start goes") << true << QList{Step::End} << QList{1};
        QTest::newRow("another screen's tray comes") << false << QList{Step::StartOnAnotherScreen} << QList{0};
        QTest::newRow("the tray's window is moved") << true << QList{Step::Move} << QList{0};
        QTest::newRow("a tray takes over, then goes")
            << true << QList{Step::TakeOver, Step::EndTheFormer, Step::End} << QList{1, 1, 2};
    }
    void followsTheX11Tray()
    {
        if (!OnX11())
            QSKIP("Needs the suite's X server");
        QFETCH(bool, trayAtStart);
        QFETCH(QList<Step>, steps);
        QFETCH(QList<int>, told);

        TrayManager panel;
        QVERIFY(panel.isConnected());
        xcb_window_t former = XCB_WINDOW_NONE;
        // A tray already there announced itself long before.
        xcb_window_t tray =
            trayAtStart ? panel.start("_NET_SYSTEM_TRAY_S0", false) : xcb_window_t(XCB_WINDOW_NONE);
        TrayAvailabilityWatcher watcher(m_watcherBus);
        QVERIFY(watcher.watchesX11());
        QSignalSpy changes(&watcher, &TrayAvailabilityWatcher::changed);
        QTest::qWait(50);
        QCOMPARE(changes.size(), 0);

        for (qsizetype i = 0; i < steps.size(); ++i) {
            switch (steps[i]) {
            case Step::Start:
                tray = panel.start();
                break;
            case Step::StartOnAnotherScreen:
                panel.start("_NET_SYSTEM_TRAY_S1");
                break;
            case Step::TakeOver:
                former = std::exchange(tray, panel.start());
                break;
            case Step::Move:
                panel.move(tray);
                break;
            case Step::End:
                panel.destroy(tray);
                break;
            case Step::EndTheFormer:
                panel.destroy(former);
                break;
            }
            QTRY_COMPARE(changes.size(), told[i]);
            // And no more than that.
            QTest::qWait(50);
            QCOMPARE(changes.size(), told[i]);
        }
    }

    // What the watcher asked of the X server is taken back when it goes or
    // the tray it followed is taken over; what Qt selected on its own
    // connection stays.
    void eventsAskedForAreGivenBack_data()
    {
        QTest::addColumn<bool>("takenOver");
        QTest::newRow("the watcher goes") << false;
        QTest::newRow("another tray takes over") << true;
    }
    void eventsAskedForAreGivenBack()
    {
        if (!OnX11())
            QSKIP("Needs the suite's X server");
        QFETCH(bool, takenOver);
        TrayManager panel;
        const xcb_window_t tray = panel.start("_NET_SYSTEM_TRAY_S0", false);
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(
            qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection())).data->root;
        const std::uint32_t onRoot = EventsOfQtsConnection(root);
        QCOMPARE(EventsOfQtsConnection(tray), 0u);

        auto watcher = std::make_unique<TrayAvailabilityWatcher>(m_watcherBus);
        QVERIFY(EventsOfQtsConnection(tray) & XCB_EVENT_MASK_STRUCTURE_NOTIFY);
        QVERIFY(EventsOfQtsConnection(root) & XCB_EVENT_MASK_STRUCTURE_NOTIFY);
        if (takenOver) {
            QSignalSpy changes(watcher.get(), &TrayAvailabilityWatcher::changed);
            panel.start();
            QTRY_COMPARE(changes.size(), 1);
        } else {
            watcher.reset();
            QCOMPARE(EventsOfQtsConnection(root), onRoot);
        }
        QCOMPARE(EventsOfQtsConnection(tray), 0u);
    }

    // The icon is shown and hidden as Qt itself finds the tray, asked only
    // when the desktop told of a change; a window hidden in the tray comes
    // back when the tray goes.
    void theTrayIconFollowsTheTray()
    {
        if (!OnX11())
            QSKIP("Needs the suite's X server");
        TrayManager panel;
        int asked = 0;
        SystemTrayIcon icon([&asked] {
            ++asked;
            return QSystemTrayIcon::isSystemTrayAvailable();
        });
        QCOMPARE(asked, 1);
        QVERIFY(!icon.systemTrayIcon()->isVisible());
        TrayStatus hidden;
        hidden.windowShown = false;
        icon.setStatus(hidden);
        QSignalSpy showWindow(&icon, &TrayIcon::showWindowRequested);

        const xcb_window_t tray = panel.start();
        // Well before a look on a clock every few seconds would find it.
        QTRY_VERIFY_WITH_TIMEOUT(icon.systemTrayIcon()->isVisible(), 3000);
        QCOMPARE(asked, 2);
        // Nothing happens, nothing is asked.
        QTest::qWait(2000);
        QCOMPARE(asked, 2);

        panel.destroy(tray);
        QTRY_VERIFY(!icon.systemTrayIcon()->isVisible());
        QCOMPARE(asked, 3);
        QCOMPARE(showWindow.size(), 1);
    }

    // The status-notifier watcher comes, a tray registers with it as its
    // host and goes, and the watcher goes.
    void followsTheStatusNotifierTray()
    {
        if (!m_watcherBus.isConnected() || !m_panelBus.isConnected())
            QSKIP("Needs the private session bus");
        TrayAvailabilityWatcher watcher(m_watcherBus);
        QVERIFY(watcher.watchesBus());
        QSignalSpy changes(&watcher, &TrayAvailabilityWatcher::changed);

        QVERIFY(m_panelBus.registerService(NotifierWatcher));
        QTRY_COMPARE(changes.size(), 1);
        for (const char *signal : {"StatusNotifierHostRegistered", "StatusNotifierHostUnregistered"}) {
            const int before = int(changes.size());
            QVERIFY(m_panelBus.send(QDBusMessage::createSignal(
                QStringLiteral("/StatusNotifierWatcher"), NotifierWatcher, QLatin1String(signal))));
            QTRY_COMPARE(changes.size(), before + 1);
        }
        QVERIFY(m_panelBus.unregisterService(NotifierWatcher));
        QTRY_COMPARE(changes.size(), 4);
        QTest::qWait(50);
        QCOMPARE(changes.size(), 4);
    }

    void quietWithoutX11()
    {
        if (OnX11())
            QSKIP("Runs where there is no X11");
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
        TrayAvailabilityWatcher watcher;
        QVERIFY(!watcher.watchesX11());
        // Nor is there the process's session bus here.
        QVERIFY(!watcher.watchesBus());
    }

private:
    PrivateSessionBus m_bus;
    QDBusConnection m_watcherBus{QString()};
    QDBusConnection m_panelBus{QString()};
};

PARLOWEN_TEST_MAIN_ON(TestTrayAvailabilityWatcher, PlatformWithSuiteXServer())
#include "tst_trayavailabilitywatcher.moc"
