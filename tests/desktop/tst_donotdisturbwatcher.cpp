// The desktop's do-not-disturb, followed on a private session bus through a
// stand-in notification service that switches it and says so, as the
// desktop's own does.

#include "desktop/donotdisturbwatcher.h"
#include "fakenotificationservice.h"
#include "privatesessionbus.h"
#include "testmain.h"

#include <QSignalSpy>

using Announce = InhibitingNotificationService::Announce;

class TestDoNotDisturbWatcher : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        const QString problem = m_bus.start();
        if (!problem.isEmpty())
            QSKIP(qPrintable(problem));
        // Set before anything calls sessionBus(), so the default connection that Qt opens once and
        // then reuses, which the watcher relies on, lands on the private bus.
        qputenv("DBUS_SESSION_BUS_ADDRESS", m_bus.address().toUtf8());
        QVERIFY(QDBusConnection::sessionBus().isConnected());
        // The fake service gets a second named connection to the same bus, so its replies and
        // signals come from a peer other than the watcher's own connection.
        m_serviceBus = QDBusConnection::connectToBus(m_bus.address(), QStringLiteral("service"));
        QVERIFY(m_serviceBus.isConnected());
    }

    void switchingIsFollowed_data()
    {
        // Value rows put the new setting in the announcement; Invalidation rows only say that it
        // changed, so the watcher has to ask again.
        QTest::addColumn<Announce>("announce");
        QTest::newRow("with the new value") << Announce::Value;
        QTest::newRow("only that it changed") << Announce::Invalidation;
    }
    void switchingIsFollowed()
    {
        QFETCH(Announce, announce);
        InhibitingNotificationService service;
        ServiceRegistration registration(m_serviceBus, &service);
        DoNotDisturbWatcher watcher;
        QSignalSpy changes(&watcher, &HoldSource::activeChanged);
        // Waiting until the watcher's first question is answered keeps the first switch from
        // racing it, and the initial false must not count as a change.
        QTRY_COMPARE(service.asked, 1);
        QVERIFY(!watcher.isActive());

        service.setDoNotDisturb(m_serviceBus, true, announce);
        QTRY_VERIFY(watcher.isActive());
        service.setDoNotDisturb(m_serviceBus, false, announce);
        QTRY_VERIFY(!watcher.isActive());
        // Exactly one emission per switch: none for the initial read of false, and none doubled
        // when an invalidation makes it ask again.
        QCOMPARE(changes, (QList<QVariantList>{{true}, {false}}));
    }

    void onAlreadyWhenTheWatcherStarts()
    {
        InhibitingNotificationService service;
        // Set before registration, so only the watcher's first read can switch it on; no change is
        // ever announced.
        service.doNotDisturb = true;
        ServiceRegistration registration(m_serviceBus, &service);
        DoNotDisturbWatcher watcher;
        QTRY_VERIFY(watcher.isActive());
    }

    void aServiceThatComesLaterIsFollowed()
    {
        DoNotDisturbWatcher watcher;
        QTest::qWait(100);
        QVERIFY(!watcher.isActive());
        {
            InhibitingNotificationService service;
            service.doNotDisturb = true;
            // Registered only now, so the watcher must notice a name that appears after it started
            // and read its value.
            ServiceRegistration registration(m_serviceBus, &service);
            QTRY_VERIFY(watcher.isActive());
            service.setDoNotDisturb(m_serviceBus, false);
            QTRY_VERIFY(!watcher.isActive());
            service.setDoNotDisturb(m_serviceBus, true);
            QTRY_VERIFY(watcher.isActive());
        }
        // Its do-not-disturb went with it.
        QTRY_VERIFY(!watcher.isActive());
    }

    // Only the notification service's own property counts.
    void anotherInterfacesChangeIsNoDoNotDisturb()
    {
        InhibitingNotificationService service;
        ServiceRegistration registration(m_serviceBus, &service);
        DoNotDisturbWatcher watcher;
        QSignalSpy changes(&watcher, &HoldSource::activeChanged);
        QTRY_COMPARE(service.asked, 1);
        QDBusMessage other = QDBusMessage::createSignal(
            QStringLiteral("/org/freedesktop/Notifications"),
            QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("PropertiesChanged"));
        other << QStringLiteral("org.example.Other")
              << QVariantMap{{QStringLiteral("Inhibited"), true}} << QStringList();
        QVERIFY(m_serviceBus.send(other));
        // The real announcement that follows arrives after it.
        service.setDoNotDisturb(m_serviceBus, false, Announce::Invalidation);
        // The count reaching 2 proves the invalidation was acted on, so the foreign signal has
        // been handled by then too.
        QTRY_COMPARE(service.asked, 2);
        QTest::qWait(50);
        // No change at all: Inhibited true under another interface did not switch it on, and
        // re-reading false left it off.
        QCOMPARE(changes.size(), 0);
    }

    void withoutABusNothingHolds()
    {
        DoNotDisturbWatcher watcher(QDBusConnection::connectToBus(
            QStringLiteral("unix:path=/nonexistent/bus"), QStringLiteral("nobus")));
        QTest::qWait(50);
        QVERIFY(!watcher.isActive());
    }

private:
    PrivateSessionBus m_bus;
    // QDBusConnection has no default constructor; this empty-named one is replaced in
    // initTestCase.
    QDBusConnection m_serviceBus{QString()};
};

PARLOWEN_TEST_MAIN(TestDoNotDisturbWatcher)
#include "tst_donotdisturbwatcher.moc"
