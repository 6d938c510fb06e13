// Notifications of firing events, sent over a private session bus to a small
// stand-in for the desktop's notification service.

#include "desktop/dbusnotifier.h"
#include "fakenotificationservice.h"
#include "platform/settings.h"
#include "privatesessionbus.h"
#include "testmain.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QElapsedTimer>
#include <QIcon>
#include <QSignalSpy>

class TestDBusNotifier : public QObject
{
    Q_OBJECT

    using Registration = ServiceRegistration;

    static QString Text(const QVariant &hint) { return hint.toString(); }

private slots:
    void initTestCase()
    {
        const QString problem = m_bus.start();
        if (!problem.isEmpty())
            QSKIP(qPrintable(problem));
        // The program's notifier uses the session bus, as the program does.
        qputenv("DBUS_SESSION_BUS_ADDRESS", m_bus.address().toUtf8());
        QVERIFY(QDBusConnection::sessionBus().isConnected());
        m_serviceBus = QDBusConnection::connectToBus(m_bus.address(), QStringLiteral("service"));
        QVERIFY(m_serviceBus.isConnected());
    }

    void init() { QVERIFY(Settings::setNotify(true)); }

    void aFiringEventIsAnnounced()
    {
        InhibitingNotificationService service;
        Registration registration(m_serviceBus, &service);
        DBusNotifier notifier;

        notifier.notifyEventFired(QStringLiteral("Drink water"), QStringLiteral("00:45:00"));
        QTRY_COMPARE(service.requests.size(), 1);
        const auto &first = service.requests[0];
        QCOMPARE(first.appName, QStringLiteral("Parlowen"));
        QCOMPARE(first.replacesId, 0u);
        QCOMPARE(first.appIcon, QStringLiteral("parlowen"));
        QCOMPARE(first.summary, QStringLiteral("Drink water"));
        QCOMPARE(first.body, QStringLiteral("Next in 00:45:00"));
        QCOMPARE(first.actions, QStringList());
        QCOMPARE(first.expireTimeout, -1);
        // The event's own sound is playing.
        QCOMPARE(first.hints.value(QStringLiteral("suppress-sound")), QVariant(true));
        QCOMPARE(Text(first.hints.value(QStringLiteral("desktop-entry"))), QStringLiteral("parlowen"));
        // Where the icon theme knows no "parlowen" (run from the build) the
        // picture goes along.
        QVERIFY(first.hints.contains(QStringLiteral("image-data"))
                || QIcon::hasThemeIcon(QStringLiteral("parlowen")));
        if (first.hints.contains(QStringLiteral("image-data"))) {
            const auto image = first.hints.value(QStringLiteral("image-data")).value<QDBusArgument>();
            QCOMPARE(image.currentSignature(), QStringLiteral("(iiibiiay)"));
            int width = 0, height = 0, stride = 0, bits = 0, channels = 0;
            bool alpha = false;
            QByteArray data;
            image.beginStructure();
            image >> width >> height >> stride >> alpha >> bits >> channels >> data;
            image.endStructure();
            QCOMPARE(QSize(width, height), QSize(48, 48));
            QCOMPARE(stride, 48 * 4);
            QVERIFY(alpha);
            QCOMPARE(bits, 8);
            QCOMPARE(channels, 4);
            QCOMPARE(data.size(), 48 * 48 * 4);
        }

        // The next one of the same event takes the place of the first;
        // another event's stands beside it.
        notifier.notifyEventFired(QStringLiteral("Drink water"), QStringLiteral("00:45:00"));
        QTRY_COMPARE(service.requests.size(), 2);
        QCOMPARE(service.requests[1].replacesId, 1u);
        notifier.notifyEventFired(QStringLiteral("Stretch"), QStringLiteral("01:00:00"));
        QTRY_COMPARE(service.requests.size(), 3);
        QCOMPARE(service.requests[2].replacesId, 0u);
        QCOMPARE(service.requests[2].body, QStringLiteral("Next in 01:00:00"));
    }

    // A service that shows actions gets Show (the default action) and
    // Snooze; the user's choice on the notification of an event comes back
    // for that event, and nothing for notifications that are not ours or
    // have been closed.
    void theActionsComeBackForTheirEvent()
    {
        FakeNotificationService service;
        service.capabilities << QStringLiteral("actions");
        Registration registration(m_serviceBus, &service);
        DBusNotifier notifier;
        QSignalSpy snooze(&notifier, &EventNotifier::snoozeRequested);
        QSignalSpy show(&notifier, &EventNotifier::showRequested);
        notifier.notifyEventFired(QStringLiteral("Tea"), QStringLiteral("00:45:00"));
        notifier.notifyEventFired(QStringLiteral("Walk"), QStringLiteral("01:00:00"));
        QTRY_COMPARE(service.requests.size(), 2);
        QCOMPARE(service.requests[0].actions,
                 (QStringList{"default", "Show", "snooze", "Snooze"}));
        // The ids the service gave: Tea's is 1, Walk's 2 (each in its turn).
        const uint tea = service.requests[0].summary == QStringLiteral("Tea") ? 1 : 2;
        const uint walk = 3 - tea;

        emit service.ActionInvoked(tea, QStringLiteral("snooze"));
        QTRY_COMPARE(snooze.size(), 1);
        QCOMPARE(snooze.at(0).at(0).toString(), QStringLiteral("Tea"));
        emit service.ActionInvoked(walk, QStringLiteral("default"));
        QTRY_COMPARE(show.size(), 1);
        QCOMPARE(show.at(0).at(0).toString(), QStringLiteral("Walk"));

        // Another program's notification, and Tea's once it was closed.
        emit service.ActionInvoked(99, QStringLiteral("snooze"));
        emit service.NotificationClosed(tea, 2);
        emit service.ActionInvoked(tea, QStringLiteral("snooze"));
        // Walk's last, to know when the bus has brought all of them.
        emit service.ActionInvoked(walk, QStringLiteral("snooze"));
        QTRY_COMPARE(snooze.size(), 2);
        QCOMPARE(snooze.at(1).at(0).toString(), QStringLiteral("Walk"));
        QCOMPARE(show.size(), 1);
    }

    void nothingIsSentWhileNotificationsAreInhibited()
    {
        InhibitingNotificationService service;
        service.doNotDisturb = true;
        Registration registration(m_serviceBus, &service);
        DBusNotifier notifier;

        notifier.notifyEventFired(QStringLiteral("Drink water"), QStringLiteral("00:45:00"));
        QTRY_COMPARE(service.asked, 1);
        // Whatever that answer led to reaches the service before anything
        // the next firing sends.
        service.doNotDisturb = false;
        notifier.notifyEventFired(QStringLiteral("Stretch"), QStringLiteral("01:00:00"));
        QTRY_COMPARE(service.asked, 2);
        QTRY_COMPARE(service.requests.size(), 1);
        QCOMPARE(service.requests[0].summary, QStringLiteral("Stretch"));
    }

    void aServiceWithoutDoNotDisturbShowsThem()
    {
        FakeNotificationService service;
        Registration registration(m_serviceBus, &service);
        DBusNotifier notifier;
        notifier.notifyEventFired(QStringLiteral("Drink water"), QStringLiteral("00:45:00"));
        QTRY_COMPARE(service.requests.size(), 1);
    }

    void nothingIsSentWhenTheUserSwitchedThemOff()
    {
        InhibitingNotificationService service;
        Registration registration(m_serviceBus, &service);
        DBusNotifier notifier;
        QVERIFY(Settings::setNotify(false));
        notifier.notifyEventFired(QStringLiteral("Drink water"), QStringLiteral("00:45:00"));
        QVERIFY(Settings::setNotify(true));
        notifier.notifyEventFired(QStringLiteral("Stretch"), QStringLiteral("01:00:00"));
        QTRY_COMPARE(service.requests.size(), 1);
        QCOMPARE(service.requests[0].summary, QStringLiteral("Stretch"));
        QCOMPARE(service.asked, 1);
    }

    void firingsWhileOneIsOnItsWayAreNotLost()
    {
        InhibitingNotificationService service;
        Registration registration(m_serviceBus, &service);
        DBusNotifier notifier;
        // Three at once: the first goes, the last waits for it and replaces
        // it; the middle one is out of date by then.
        for (const char *interval : {"00:00:01", "00:00:02", "00:00:03"})
            notifier.notifyEventFired(QStringLiteral("Tick"), QString::fromLatin1(interval));
        QTRY_COMPARE(service.requests.size(), 2);
        QCOMPARE(service.requests[0].body, QStringLiteral("Next in 00:00:01"));
        QCOMPARE(service.requests[1].body, QStringLiteral("Next in 00:00:03"));
        QCOMPARE(service.requests[1].replacesId, 1u);
        QTest::qWait(100);
        QCOMPARE(service.requests.size(), 2);
    }

    void withoutAServiceNothingHappensAndNothingWaits()
    {
        QVERIFY(!QDBusConnection::sessionBus().interface()->isServiceRegistered(Service));
        DBusNotifier notifier;
        QElapsedTimer clock;
        clock.start();
        notifier.notifyEventFired(QStringLiteral("Drink water"), QStringLiteral("00:45:00"));
        QVERIFY2(clock.elapsed() < 100, qPrintable(QString::number(clock.elapsed())));
        QTest::qWait(200);

        // The service that comes later gets the next one, as the first.
        InhibitingNotificationService service;
        Registration registration(m_serviceBus, &service);
        notifier.notifyEventFired(QStringLiteral("Drink water"), QStringLiteral("00:45:00"));
        QTRY_COMPARE(service.requests.size(), 1);
        QCOMPARE(service.requests[0].replacesId, 0u);
    }

    void withoutABusNothingHappens()
    {
        DBusNotifier notifier(QDBusConnection::connectToBus(
            QStringLiteral("unix:path=/nonexistent/bus"), QStringLiteral("nobus")));
        QElapsedTimer clock;
        clock.start();
        notifier.notifyEventFired(QStringLiteral("Drink water"), QStringLiteral("00:45:00"));
        QTest::qWait(50);
        QVERIFY2(clock.elapsed() < 1000, qPrintable(QString::number(clock.elapsed())));
    }

private:
    PrivateSessionBus m_bus;
    QDBusConnection m_serviceBus{QString()};
};

PARLOWEN_TEST_MAIN(TestDBusNotifier)
#include "tst_dbusnotifier.moc"
