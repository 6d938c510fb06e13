// The connector between the main window and the desktop, with a window of
// the test's own behind DesktopHost: the tray's commands reach the host's
// commands, the tray shows the host's state, and firing events are
// announced. (The real main window in the tray: tests/app.)

#include "desktop/desktopconnector.h"
#include "desktop/desktophost.h"
#include "desktop/eventnotifier.h"
#include "desktop/trayicon.h"
#include "schedule/countdowncontroller.h"
#include "schedule/playbackengine.h"
#include "schedule/schedulepause.h"
#include "schedule/eventtable.h"
#include "schedule/nextevent.h"
#include "testmain.h"

#include <QDialog>
#include <QTimer>

namespace {

// Keeps the last status the connector gave the tray and counts every call, so a test can zero
// updates and see how often the tray was refreshed.
class RecordingTray : public TrayIcon
{
public:
    void setStatus(const TrayStatus &status) override
    {
        shown = status;
        ++updates;
    }
    TrayStatus shown;
    int updates = 0;
};

// Records each announcement as name and interval joined by one space, e.g. "Walk 01:00:00".
class RecordingNotifier : public EventNotifier
{
public:
    void notifyEventFired(const QString &eventName, const QString &intervalText) override
    {
        fired << eventName + u' ' + intervalText;
    }
    QStringList fired;
};

// Each command is logged as a word in calls, so a test compares both which commands came and their
// order; window is a real widget so its visibility can be shown and seen.
class RecordingHost : public DesktopHost
{
public:
    QWidget *hostWindow() override { return &window; }
    EventTable *hostEventTable() override { return &table; }
    // The state comes only from the running flag, and the next event is looked up in the table on
    // every call, so a table edit changes the status at once.
    ScheduleStatus scheduleStatus() const override
    {
        ScheduleStatus status;
        status.state = running ? ScheduleStatus::State::Running : ScheduleStatus::State::Stopped;
        status.next = FindNextEvent(table);
        return status;
    }
    bool hasUnsavedChanges() const override { return unsaved; }
    void startSchedule() override { calls << "start"; }
    void stopSchedule() override { calls << "stop"; }
    void pauseScheduleUntil(const QDateTime &end) override
    {
        calls << "pause until " + end.toString(Qt::ISODate);
    }
    void resumeSchedule() override { calls << "resume"; }
    void skipNextEvent() override { calls << "skip next"; }
    // The schedule's fixed clock at 13:10: pausing 30 minutes ends at 13:40, and tomorrow morning
    // is 08:00 on the next day.
    QDateTime scheduleTime() const override { return QDateTime(QDate(2026, 5, 4), QTime(13, 10)); }
    QString schedulePath() const override { return QStringLiteral("/tmp/test.sked"); }
    void snoozeEvent(const QString &eventName) override { calls << "snooze " + eventName; }
    void revealEvent(const QString &eventName) override { calls << "reveal " + eventName; }
    void raiseWindow() override
    {
        calls << "raise";
        window.show();
    }
    void hideToTray() override
    {
        calls << "hide";
        window.hide();
    }
    void showPreferences() override { calls << "preferences"; }
    void closeWindow() override
    {
        // Records whether the window was visible when closing, so the quit test can tell that a
        // raise came first.
        calls << (window.isVisible() ? "close shown" : "close hidden");
    }

    QWidget window;
    EventTable table;
    bool running = false;
    bool unsaved = false;
    QStringList calls;
};

// Builds a row from name, start-in and interval, with a repetition cell of "1" and the other two
// cells empty.
EventRow Row(const QString &name, const QString &startIn, const QString &interval)
{
    EventRow row;
    row.cells = {name, QString(), startIn, interval, QStringLiteral("1"), QString()};
    return row;
}

// Members are built in order: the host before the connector that is given its address; the tray
// and notifier are made with new and handed to the connector, and nothing here deletes them.
struct Connected
{
    RecordingHost host;
    DesktopConnector connector{&host};
    RecordingTray *tray = new RecordingTray;
    RecordingNotifier *notifier = new RecordingNotifier;

    Connected()
    {
        connector.setTrayIcon(tray);
        connector.setEventNotifier(notifier);
    }
};

} // namespace

class TestDesktopConnector : public QObject
{
    Q_OBJECT

private slots:
    void theTrayCommandsAreTheHostsCommands()
    {
        Connected c;
        emit c.tray->startRequested();
        emit c.tray->stopRequested();
        emit c.tray->hideWindowRequested();
        emit c.tray->showWindowRequested();
        emit c.tray->preferencesRequested();
        // Six entries for five signals: besides the show command, preferences also asks for a
        // raise before showing them.
        QCOMPARE(c.host.calls, (QStringList{"start", "stop", "hide", "raise", "raise", "preferences"}));
    }

    // A pause's end is counted from the schedule's clock, not the computer's.
    void thePauseCommandsAreTheHostsCommands()
    {
        Connected c;
        // 13:10 on the host's clock plus 30 minutes gives 13:40.
        emit c.tray->pauseRequested(PauseChoice::Minutes30);
        emit c.tray->pauseRequested(PauseChoice::UntilTomorrowMorning);
        emit c.tray->resumeRequested();
        emit c.tray->skipNextRequested();
        QCOMPARE(c.host.calls, (QStringList{"pause until 2026-05-04T13:40:00",
                                            "pause until 2026-05-05T08:00:00", "resume",
                                            "skip next"}));
    }

    void theTrayShowsTheHostsState()
    {
        Connected c;
        c.host.running = true;
        // Walk's 00:04:00 comes before Tea's 00:10:00, so Walk is next although Tea is listed
        // first.
        c.host.table.insertAtTop({Row("Tea", "00:10:00", "00:30:00"), Row("Walk", "00:04:00", "01:00:00")});
        // The tray is brought up to date later, not within insertAtTop, hence the waiting
        // comparison.
        QTRY_VERIFY(c.tray->shown.schedule.next);
        QCOMPARE(c.tray->shown.schedule.state, ScheduleStatus::State::Running);
        QCOMPARE(c.tray->shown.schedule.next->name, QStringLiteral("Walk"));
        QCOMPARE(c.tray->shown.schedule.next->startIn, QStringLiteral("00:04:00"));
        QVERIFY(!c.tray->shown.windowShown);

        // Showing the window is seen without the host saying anything.
        c.host.window.show();
        QTRY_VERIFY(c.tray->shown.windowShown);
        // With no rows left there is no next event to show.
        c.host.table.clear();
        QTRY_VERIFY(!c.tray->shown.schedule.next);
    }

    // All day the count-down changes the table every second; the tray,
    // which shows the next event's time of day to the minute, is brought up
    // to date when an event fires, and every second only while events wait
    // for a hold to end (it names them as they come due).
    void countingAloneLeavesTheTrayAlone()
    {
        Connected c;
        // The count-down runs on the host's own table; followSchedule lets the connector hear of
        // its firings and holds.
        CountDownController countDown(&c.host.table);
        SchedulePause pause(&countDown);
        c.connector.followSchedule(&countDown, &pause);
        c.host.running = true;
        EventRow tea = Row("Tea", "00:00:02", "00:30:00");
        tea.cells[EventTable::Repetition] = QStringLiteral("0"); // fires without playing
        c.host.table.insertAtTop({tea, Row("Walk", "00:04:00", "01:00:00")});
        QTRY_COMPARE(c.tray->shown.schedule.next->name, QStringLiteral("Tea"));

        // Zeroed after the update for the insert, so only what counting causes is counted.
        c.tray->updates = 0;
        countDown.start();
        QTRY_COMPARE(c.host.table.text(0, EventTable::StartIn), QStringLiteral("00:00:00"));
        // Two seconds of counting down to zero have not touched the tray at all.
        QCOMPARE(c.tray->updates, 0);
        QTRY_COMPARE(c.notifier->fired, QStringList{"Tea 00:30:00"});
        QTRY_COMPARE(c.tray->shown.schedule.next->name, QStringLiteral("Walk"));

        // processEvents lets the update the hold itself causes arrive before the count is zeroed.
        countDown.setHold(QStringLiteral("microphone in use"), true);
        QCoreApplication::processEvents();
        c.tray->updates = 0;
        const QString walk = c.host.table.text(1, EventTable::StartIn);
        // One tick of the count-down while holding has passed, and it is expected to bring exactly
        // one update.
        QTRY_VERIFY(c.host.table.text(1, EventTable::StartIn) != walk);
        QTRY_COMPARE(c.tray->updates, 1);
        // An edit is shown at once.
        c.host.table.setText(1, EventTable::EventName, QStringLiteral("Long walk"));
        QTRY_COMPARE(c.tray->shown.schedule.next->name, QStringLiteral("Long walk"));
    }

    void aFiredEventIsAnnouncedWithItsInterval()
    {
        Connected c;
        c.host.table.insertAtTop({Row("Tea", "00:00:00", "00:30:00"), Row("Walk", "00:04:00", "01:00:00")});
        // The fired event is given by its row: row 1 is Walk, announced with its own interval.
        c.connector.eventFired(1);
        QCOMPARE(c.notifier->fired, QStringList{"Walk 01:00:00"});
    }

    void quitBringsUpAHiddenWindowWithUnsavedChanges_data()
    {
        QTest::addColumn<bool>("unsaved");
        QTest::addColumn<QStringList>("calls");
        QTest::newRow("saved") << false << QStringList{"close hidden"};
        // With unsaved changes the hidden window is raised first, so it is shown when it is
        // closed.
        QTest::newRow("unsaved") << true << QStringList{"raise", "close shown"};
    }

    void quitBringsUpAHiddenWindowWithUnsavedChanges()
    {
        QFETCH(bool, unsaved);
        QFETCH(QStringList, calls);
        Connected c;
        c.host.unsaved = unsaved;
        emit c.tray->quitRequested();
        QCOMPARE(c.host.calls, calls);
    }

    void anotherOpenDialogComesToTheFrontInstead()
    {
        Connected c;
        c.host.window.show();
        QDialog other(&c.host.window);
        QStringList calls;
        // Runs once exec's loop is going, so both commands come in while the dialog is open over
        // the window.
        QTimer::singleShot(0, &other, [&] {
            emit c.tray->hideWindowRequested();
            emit c.tray->quitRequested();
            calls = c.host.calls;
            // Ends exec so the test goes on to its comparison.
            other.reject();
        });
        other.exec();
        // Neither hides nor closes the window the user is busy in.
        QCOMPARE(calls, (QStringList{"raise", "raise"}));
    }
};

PARLOWEN_TEST_MAIN(TestDesktopConnector)
#include "tst_desktopconnector.moc"
