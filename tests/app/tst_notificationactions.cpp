// The main window answering its notifications' actions, through the real
// notifier on a private session bus with a stand-in notification service
// that shows actions: Snooze puts the event off, Show brings the window up
// with the event's row selected.

#include "app/schedulerdlg.h"
#include "controls/eventlistctrl.h"
#include "desktop/desktopconnector.h"
#include "fakenotificationservice.h"
#include "platform/programdirectory.h"
#include "platform/settings.h"
#include "privatesessionbus.h"
#include "schedule/eventtable.h"
#include "testmain.h"

#include <QDBusConnection>
#include <QLoggingCategory>

class TestNotificationActions : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        SetProgramDirectoryForTesting(m_dir.path());
        QLoggingCategory::setFilterRules(QStringLiteral("qt.core.qobject.connect=false"));
        const QString problem = m_bus.start();
        if (!problem.isEmpty())
            QSKIP(qPrintable(problem));
        // The window's notifier uses the session bus, as the program does.
        qputenv("DBUS_SESSION_BUS_ADDRESS", m_bus.address().toUtf8());
        m_serviceBus = QDBusConnection::connectToBus(m_bus.address(), QStringLiteral("service"));
        m_service.capabilities << QStringLiteral("actions");
        QVERIFY(m_serviceBus.registerObject(ObjectPath, &m_service,
                                            QDBusConnection::ExportAllSlots
                                                | QDBusConnection::ExportAllSignals));
        QVERIFY(m_serviceBus.registerService(Service));
    }

    void snoozeAndShowAnswerTheNotification_data()
    {
        QTest::addColumn<int>("snoozeMinutes");
        QTest::addColumn<QString>("startIn");
        QTest::newRow("by default") << 0 << "00:05:00";
        QTest::newRow("as set") << 12 << "00:12:00";
    }

    void snoozeAndShowAnswerTheNotification()
    {
        QFETCH(int, snoozeMinutes);
        QFETCH(QString, startIn);
        if (snoozeMinutes > 0)
            QVERIFY(Settings::setSnoozeMinutes(snoozeMinutes));
        m_service.requests.clear();

        CSchedulerDlg dlg;
        // The window meets the desktop once it has shown.
        dlg.show();
        QTRY_VERIFY(dlg.findChild<DesktopConnector *>());
        EventTable *table = dlg.eventTable();
        EventRow tea;
        tea.cells = {"Tea", QString(), "00:00:00", "01:00:00", "0", QString()};
        EventRow walk;
        walk.cells = {"Walk", QString(), "00:30:00", "02:00:00", "0", QString()};
        table->insertAtTop({tea, walk});
        // Tea fires (it plays nothing: no repetitions) and is announced.
        dlg.countDown()->OnTimer(CountDownController::TimerId);
        QCOMPARE(table->text(0, EventTable::StartIn), QStringLiteral("01:00:00"));
        QTRY_COMPARE(m_service.requests.size(), 1);
        QCOMPARE(m_service.requests[0].summary, QStringLiteral("Tea"));
        QVERIFY(m_service.requests[0].actions.contains(QStringLiteral("snooze")));
        const uint id = m_service.lastId();

        emit m_service.ActionInvoked(id, QStringLiteral("snooze"));
        QTRY_COMPARE(table->text(0, EventTable::StartIn), startIn);
        QCOMPARE(table->text(1, EventTable::StartIn), QStringLiteral("00:30:00"));

        // Show brings the window up from the tray with Tea's row selected.
        dlg.hideToTray();
        QVERIFY(!dlg.isVisible());
        dlg.eventList()->setFocusedRow(1);
        emit m_service.ActionInvoked(id, QStringLiteral("default"));
        QTRY_VERIFY(dlg.isVisible());
        QCOMPARE(dlg.eventList()->selectedRows(), QList<int>{0});
        QCOMPARE(dlg.eventList()->focusedRow(), 0);
    }

private:
    QTemporaryDir m_dir;
    PrivateSessionBus m_bus;
    QDBusConnection m_serviceBus{QString()};
    FakeNotificationService m_service;
};

PARLOWEN_TEST_MAIN(TestNotificationActions)
#include "tst_notificationactions.moc"
