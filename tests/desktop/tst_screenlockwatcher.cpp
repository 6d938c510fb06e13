// The screen lock as the desktop tells it: a screen saver on a private
// session bus and logind on a private bus given as the system bus. Both are
// small stand-ins registered by the test: no real screen saver or logind can
// run where the tests run (CI has neither a desktop nor a system bus), but
// the buses, the calls and the signals are the real protocol.

#include "desktop/holdmonitor.h"
#include "desktop/screenlockwatcher.h"
#include "platform/interruptiblesleep.h"
#include "schedule/countdowncontroller.h"
#include "schedule/eventtable.h"
#include "schedule/playbackengine.h"
#include "privatesessionbus.h"
#include "testmain.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QSignalSpy>

#include <atomic>
#include <unistd.h>

namespace {
const QString SessionPath = QStringLiteral("/org/freedesktop/login1/session/_31");
} // namespace

class FakeScreenSaver : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")

public:
    bool active = false;

public slots:
    bool GetActive() { return active; }

signals:
    void ActiveChanged(bool active);
};

class FakeLoginManager : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")

public slots:
    // Only the test's own process has a session.
    QDBusObjectPath GetSessionByPID(uint pid)
    {
        return QDBusObjectPath(pid == uint(::getpid()) ? SessionPath : QStringLiteral("/"));
    }

    // The session the environment names; logind answers an unknown one
    // with an error.
    QDBusObjectPath GetSession(const QString &id)
    {
        if (id == QLatin1String("31"))
            return QDBusObjectPath(SessionPath);
        sendErrorReply(QStringLiteral("org.freedesktop.login1.NoSuchSession"),
                       QStringLiteral("No session '%1' known").arg(id));
        return QDBusObjectPath(QStringLiteral("/"));
    }

signals:
    void PrepareForSleep(bool start);
};

class FakeLoginSession : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Session")
    Q_PROPERTY(bool LockedHint READ lockedHint)

public:
    bool locked = false;
    mutable int reads = 0;
    bool lockedHint() const
    {
        ++reads;
        return locked;
    }
};

// The desktop's services, each on a connection of its own, for as long as
// it lives.
struct FakeDesktop
{
    FakeScreenSaver screenSaver;
    FakeLoginManager manager;
    FakeLoginSession session;
    QDBusConnection sessionBus;
    QDBusConnection systemBus;

    FakeDesktop(bool withScreenSaver, bool withLogind)
        : sessionBus(QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("fake-session")))
        , systemBus(QDBusConnection::connectToBus(QDBusConnection::SystemBus, QStringLiteral("fake-system")))
    {
        const auto exported = QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals
                              | QDBusConnection::ExportAllProperties;
        if (withScreenSaver) {
            sessionBus.registerObject(QStringLiteral("/org/freedesktop/ScreenSaver"), &screenSaver, exported);
            sessionBus.registerService(QStringLiteral("org.freedesktop.ScreenSaver"));
        }
        if (withLogind) {
            systemBus.registerObject(QStringLiteral("/org/freedesktop/login1"), &manager, exported);
            systemBus.registerObject(SessionPath, &session, exported);
            systemBus.registerService(QStringLiteral("org.freedesktop.login1"));
        }
    }

    ~FakeDesktop()
    {
        QDBusConnection::disconnectFromBus(QStringLiteral("fake-session"));
        QDBusConnection::disconnectFromBus(QStringLiteral("fake-system"));
    }

    // As logind tells of a changed property: with its value, or only that
    // it changed.
    void setLockedHint(bool locked, bool valueSent = true)
    {
        session.locked = locked;
        QDBusMessage changed = QDBusMessage::createSignal(
            SessionPath, QStringLiteral("org.freedesktop.DBus.Properties"),
            QStringLiteral("PropertiesChanged"));
        const QString name = QStringLiteral("LockedHint");
        changed << QStringLiteral("org.freedesktop.login1.Session")
                << (valueSent ? QVariantMap{{name, locked}} : QVariantMap())
                << (valueSent ? QStringList() : QStringList{name});
        systemBus.send(changed);
    }
};

class TestScreenLockWatcher : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        const QString failed = m_sessionBus.start();
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
        const QString systemFailed = m_systemBus.start();
        QVERIFY2(systemFailed.isEmpty(), qPrintable(systemFailed));
        qputenv("DBUS_SESSION_BUS_ADDRESS", m_sessionBus.address().toUtf8());
        qputenv("DBUS_SYSTEM_BUS_ADDRESS", m_systemBus.address().toUtf8());
        // The session is looked for by the process, as the fake logind knows it.
        qunsetenv("XDG_SESSION_ID");
        QVERIFY(QDBusConnection::sessionBus().isConnected());
        QVERIFY(QDBusConnection::systemBus().isConnected());
    }

    // What each side says when the watcher starts, then each side's change.
    void eitherSideLocks_data()
    {
        QTest::addColumn<bool>("screenSaver");
        QTest::addColumn<bool>("lockedHint");
        QTest::newRow("nothing locked") << false << false;
        QTest::newRow("screen saver") << true << false;
        QTest::newRow("logind") << false << true;
        QTest::newRow("both") << true << true;
    }

    void eitherSideLocks()
    {
        QFETCH(bool, screenSaver);
        QFETCH(bool, lockedHint);
        FakeDesktop desktop(true, true);
        desktop.screenSaver.active = screenSaver;
        desktop.session.locked = lockedHint;
        ScreenLockWatcher watcher;
        QVERIFY(watcher.isAvailable());
        QSignalSpy changed(&watcher, &HoldSource::activeChanged);
        if (screenSaver || lockedHint) {
            QTRY_VERIFY(watcher.isActive());
            // The screen saver answers in one round trip, logind in two:
            // the session's lock is known only once it has been read and
            // its answer has come back.
            QTRY_VERIFY(desktop.session.reads > 0);
            QTest::qWait(100);
            QCOMPARE(changed.size(), 1);
        } else {
            QTest::qWait(200);
            QVERIFY(!watcher.isActive());
        }
        changed.clear();

        // Unlocked on the screen saver's side, then on logind's.
        emit desktop.screenSaver.ActiveChanged(false);
        desktop.setLockedHint(lockedHint);
        QTest::qWait(100);
        QCOMPARE(watcher.isActive(), lockedHint);
        desktop.setLockedHint(false);
        QTRY_VERIFY(!watcher.isActive());
        QCOMPARE(changed.size(), screenSaver || lockedHint ? 1 : 0);

        // And locked again by each on its own.
        emit desktop.screenSaver.ActiveChanged(true);
        QTRY_VERIFY(watcher.isActive());
        emit desktop.screenSaver.ActiveChanged(false);
        QTRY_VERIFY(!watcher.isActive());
        desktop.setLockedHint(true, false); // only told that it changed: asked again
        QTRY_VERIFY(watcher.isActive());
    }

    void sleepIsToldOnlyAsItBegins()
    {
        FakeDesktop desktop(false, true);
        ScreenLockWatcher watcher;
        QSignalSpy sleeping(&watcher, &ScreenLockWatcher::aboutToSleep);
        QTest::qWait(100); // the subscriptions made
        emit desktop.manager.PrepareForSleep(false);
        emit desktop.manager.PrepareForSleep(true);
        QTRY_COMPARE(sleeping.size(), 1);
        QTest::qWait(100);
        QCOMPARE(sleeping.size(), 1);
        QVERIFY(!watcher.isActive());
    }

    // The desktop's own watchers as the program wires them: a lock pauses
    // the count-down and ends the play under way, and so does going to
    // sleep, without pausing.
    void theDesktopsLockAndSleepReachTheCountDown()
    {
        FakeDesktop desktop(true, true);
        EventTable table;
        EventRow row;
        row.cells = {"Tea", "tea.wav", "00:00:00", "00:30:00", "5", QString()};
        table.insertAtTop({row});
        std::atomic<int> plays{0};
        CountDownController countDown(&table, [&](const QString &, const QString &,
                                                  std::stop_token cancel, std::stop_token) {
            ++plays;
            SleepFor(std::chrono::seconds(30), cancel);
            return SoundEnd::Ended;
        });
        HoldMonitor *monitor = HoldMonitor::forDesktop(&countDown, this);
        auto playOnce = [&] {
            table.setText(0, EventTable::StartIn, QStringLiteral("00:00:00"));
            const int before = plays;
            countDown.OnTimer(CountDownController::TimerId);
            QTRY_COMPARE(plays.load(), before + 1);
        };
        QTest::qWait(100); // the subscriptions made

        playOnce();
        emit desktop.screenSaver.ActiveChanged(true);
        QTRY_VERIFY_WITH_TIMEOUT(!countDown.engine()->isBusy(), 1000);
        QCOMPARE(countDown.holds().pauseReason(), QStringLiteral("screen locked"));
        emit desktop.screenSaver.ActiveChanged(false);
        QTRY_VERIFY(!countDown.holds().isPaused());

        playOnce();
        emit desktop.manager.PrepareForSleep(true);
        QTRY_VERIFY_WITH_TIMEOUT(!countDown.engine()->isBusy(), 1000);
        QVERIFY(!countDown.holds().isPaused());
        QCOMPARE(plays.load(), 2);
        delete monitor;
    }

    // A program started in a session follows the session the environment
    // names, not a guess from its process.
    void theSessionIsFoundByItsId_data()
    {
        QTest::addColumn<QString>("sessionId");
        QTest::addColumn<bool>("followed");
        QTest::newRow("known") << "31" << true;
        QTest::newRow("unknown") << "c2" << false;
    }

    void theSessionIsFoundByItsId()
    {
        QFETCH(QString, sessionId);
        QFETCH(bool, followed);
        qputenv("XDG_SESSION_ID", sessionId.toUtf8());
        FakeDesktop desktop(false, true);
        desktop.session.locked = true;
        ScreenLockWatcher watcher;
        qunsetenv("XDG_SESSION_ID");
        if (followed) {
            QTRY_VERIFY(watcher.isActive());
        } else {
            QTest::qWait(300);
            QVERIFY(!watcher.isActive());
        }
    }

    // No screen saver, no logind: nothing is locked and nothing fails.
    void nobodyAnswering()
    {
        FakeDesktop desktop(false, false);
        ScreenLockWatcher watcher;
        QSignalSpy changed(&watcher, &HoldSource::activeChanged);
        QTest::qWait(300);
        QVERIFY(watcher.isAvailable());
        QVERIFY(!watcher.isActive());
        QCOMPARE(changed.size(), 0);
    }

private:
    PrivateSessionBus m_sessionBus;
    PrivateSessionBus m_systemBus;
};

PARLOWEN_TEST_MAIN(TestScreenLockWatcher)
#include "tst_screenlockwatcher.moc"
