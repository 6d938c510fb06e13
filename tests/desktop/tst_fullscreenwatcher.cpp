// A full-screen window with the focus, under an X server of the suite's own:
// another X client's window, whose state and activation the test sets on the
// server as a window manager would. Run a second time without X11, where the
// watcher says why it cannot know.

#include "desktop/fullscreenwatcher.h"
#include "desktop/x11events.h"
#include "suitexserver.h"
#include "testmain.h"

#include <QGuiApplication>
#include <QSignalSpy>
#include <QWidget>

#include <xcb/xcb.h>

#include <memory>

namespace {

// Another program's windows, and the window manager's part: the active
// window on the root and each window's state.
class OtherClient
{
public:
    OtherClient()
        : m_connection(xcb_connect(nullptr, nullptr))
    {
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
    }
    ~OtherClient() { xcb_disconnect(m_connection); }

    bool isConnected() const { return !xcb_connection_has_error(m_connection); }

    xcb_window_t createWindow()
    {
        const xcb_window_t window = xcb_generate_id(m_connection);
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, window, m_root, 0, 0, 320, 240, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
        xcb_map_window(m_connection, window);
        sync();
        return window;
    }

    void setFullScreen(xcb_window_t window, bool fullScreen)
    {
        // A state with something else in it, as a real one usually has.
        QList<xcb_atom_t> state{atom("_NET_WM_STATE_ABOVE")};
        if (fullScreen)
            state << atom("_NET_WM_STATE_FULLSCREEN");
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, window, atom("_NET_WM_STATE"),
                            XCB_ATOM_ATOM, 32, state.size(), state.constData());
        sync();
    }

    void activate(xcb_window_t window)
    {
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, m_root, atom("_NET_ACTIVE_WINDOW"),
                            XCB_ATOM_WINDOW, 32, 1, &window);
        sync();
    }

    void destroy(xcb_window_t window)
    {
        xcb_destroy_window(m_connection, window);
        sync();
    }

private:
    xcb_atom_t atom(const char *name) { return X11Events::InternAtom(m_connection, name); }
    void sync() { SyncWithXServer(m_connection); }

    xcb_connection_t *m_connection;
    xcb_window_t m_root = XCB_WINDOW_NONE;
};

enum class Change { Nothing, LeaveFullScreen, DestroyWindow, ActivateWindow, EnterFullScreen };

} // namespace

class TestFullScreenWatcher : public QObject
{
    Q_OBJECT

private slots:
    // The window is another program's; "active" means the window manager
    // names it on the root, else a second window is the active one.
    void followsTheActiveWindow_data()
    {
        QTest::addColumn<bool>("fullScreen");
        QTest::addColumn<bool>("active");
        QTest::addColumn<bool>("before");
        QTest::addColumn<Change>("change");
        QTest::addColumn<bool>("after");
        QTest::newRow("full screen and active") << true << true << true << Change::Nothing << true;
        QTest::newRow("full screen, another window active") << true << false << false << Change::Nothing << false;
        QTest::newRow("active, not full screen") << false << true << false << Change::Nothing << false;
        QTest::newRow("its full screen ends") << true << true << true << Change::LeaveFullScreen << false;
        QTest::newRow("it is closed") << true << true << true << Change::DestroyWindow << false;
        QTest::newRow("it becomes active") << true << false << false << Change::ActivateWindow << true;
        QTest::newRow("it goes full screen") << false << true << false << Change::EnterFullScreen << true;
    }
    void followsTheActiveWindow()
    {
        if (!OnX11())
            QSKIP("Needs the suite's X server");
        QFETCH(bool, fullScreen);
        QFETCH(bool, active);
        QFETCH(bool, before);
        QFETCH(Change, change);
        QFETCH(bool, after);

        OtherClient client;
        QVERIFY(client.isConnected());
        const xcb_window_t window = client.createWindow();
        const xcb_window_t other = client.createWindow();
        client.setFullScreen(window, fullScreen);
        client.activate(active ? window : other);

        FullScreenWatcher watcher;
        QVERIFY(watcher.isAvailable());
        QCOMPARE(watcher.isActive(), before);
        // The events of the set-up are behind us, so that only the change
        // can bring what follows.
        QTest::qWait(50);
        QCOMPARE(watcher.isActive(), before);
        QSignalSpy changes(&watcher, &HoldSource::activeChanged);

        switch (change) {
        case Change::Nothing:
            break;
        case Change::LeaveFullScreen:
            client.setFullScreen(window, false);
            break;
        case Change::DestroyWindow:
            client.destroy(window);
            break;
        case Change::ActivateWindow:
            client.activate(window);
            break;
        case Change::EnterFullScreen:
            client.setFullScreen(window, true);
            break;
        }
        QTRY_COMPARE(watcher.isActive(), after);
        QCOMPARE(changes.size(), before == after ? 0 : 1);
    }

    // Once the focus has moved on, the former window's state is not the
    // active one's.
    void aWindowLeftBehindNoLongerCounts()
    {
        if (!OnX11())
            QSKIP("Needs the suite's X server");
        OtherClient client;
        const xcb_window_t first = client.createWindow();
        const xcb_window_t second = client.createWindow();
        client.activate(first);
        FullScreenWatcher watcher;
        client.activate(second);
        client.setFullScreen(first, true);
        client.setFullScreen(second, false);
        QTest::qWait(100);
        QVERIFY(!watcher.isActive());
        client.setFullScreen(second, true);
        QTRY_VERIFY(watcher.isActive());
    }

    // What the watcher asked of the X server on a window it followed is
    // taken back when it moves on or goes, and no more: Qt's own windows
    // keep the events Qt asked for.
    void eventsAskedForAreGivenBack_data()
    {
        QTest::addColumn<bool>("qtsOwn");
        QTest::addColumn<bool>("watcherGoes");
        QTest::newRow("another program's, the focus moves on") << false << false;
        QTest::newRow("another program's, the watcher goes") << false << true;
        QTest::newRow("Qt's own, the focus moves on") << true << false;
        QTest::newRow("Qt's own, the watcher goes") << true << true;
    }
    void eventsAskedForAreGivenBack()
    {
        if (!OnX11())
            QSKIP("Needs the suite's X server");
        QFETCH(bool, qtsOwn);
        QFETCH(bool, watcherGoes);
        OtherClient client;
        QWidget widget;
        widget.show();
        QVERIFY(QTest::qWaitForWindowExposed(&widget));
        const xcb_window_t window = qtsOwn ? xcb_window_t(widget.winId()) : client.createWindow();
        const std::uint32_t before = EventsOfQtsConnection(window);

        auto watcher = std::make_unique<FullScreenWatcher>();
        client.setFullScreen(window, true);
        client.activate(window);
        QTRY_VERIFY(watcher->isActive());
        // Qt already hears of every change of its own windows.
        QCOMPARE(EventsOfQtsConnection(window) == before, qtsOwn);
        if (watcherGoes) {
            watcher.reset();
        } else {
            client.activate(client.createWindow());
            QTRY_VERIFY(!watcher->isActive());
        }
        QCOMPARE(EventsOfQtsConnection(window), before);
    }

    void unavailableWithoutX11()
    {
        if (OnX11())
            QSKIP("Runs where there is no X11");
        FullScreenWatcher watcher;
        QVERIFY(!watcher.isAvailable());
        QVERIFY(!watcher.isActive());
        QCOMPARE(watcher.unavailableReason(),
                 QStringLiteral("Not available on this desktop: only an X11 session shows which "
                                "window is full screen."));
    }
};

PARLOWEN_TEST_MAIN_ON(TestFullScreenWatcher, PlatformWithSuiteXServer())
#include "tst_fullscreenwatcher.moc"
