/*
 * Drives the scheduler window's count-down through its toolbar, menu and timer entry point, and
 * checks what the first row's Start-in cell shows after each step. Each test builds its own
 * CSchedulerDlg and puts one event at the top of its table with addEvent. It then either waits on
 * the real timer or calls OnTimer directly against a fixed clock set through setClockForTesting.
 * The playback engine reached through countDown() is polled with isBusy and isStopRequested to see
 * when plays begin, end or are told to stop.
 */
#include "app/schedulerdlg.h"
#include "platform/commandids.h"
#include "platform/programdirectory.h"
#include "schedule/eventtable.h"
#include "schedule/playbackengine.h"
#include "schedule/timetext.h"
#include "sound/wavefile.h"
#include "mainwindowcontrols.h"
#include "testmain.h"
#include "testwaves.h"

#include <QCheckBox>
#include <QDateTimeEdit>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolButton>

// Start, Stop and the count-down as the main window runs them, with its real
// timer and the playback worker on SDL's silent, real-time dummy driver.
class TestSchedulerDlgEngine : public QObject
{
    Q_OBJECT

    static void addEvent(CSchedulerDlg &dlg, const QString &startIn, const QString &repetition,
                         const QString &waveFile = QString())
    {
        // The cells are name, wave file, start-in, a fixed 00:30:00, repetition and an empty last
        // cell. insertAtTop puts the row at index 0, which is the row startIn reads by default.
        EventRow row;
        row.cells = {QStringLiteral("Tea"), waveFile, startIn, QStringLiteral("00:30:00"),
                     repetition, QString()};
        dlg.eventTable()->insertAtTop({row});
    }

    static QString startIn(CSchedulerDlg &dlg, int row = 0)
    {
        // Returns the text as shown, so tests compare strings such as 00:09:59, not counts of
        // seconds.
        return dlg.eventTable()->text(row, EventTable::StartIn);
    }

private slots:
    void initTestCase()
    {
        // The program directory must point into this folder before any window is made, and the
        // wave-writing tests write their files into it too.
        QVERIFY(m_dir.isValid());
        SetProgramDirectoryForTesting(m_dir.path());
    }

    void startAndStopFromTheToolbar()
    {
        CSchedulerDlg dlg;
        dlg.show();
        // Waiting for exposure lets the real clicks and the real timer act on a window that is on
        // screen.
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        addEvent(dlg, QStringLiteral("00:10:00"), QStringLiteral("1"));

        // A little over a second passes, long enough for a running timer to have moved the cell.
        QTest::qWait(1300);
        QCOMPARE(startIn(dlg), QStringLiteral("00:10:00")); // nothing before Start

        QTest::mouseClick(ToolButton(dlg, CommandId::ScheduleStart), Qt::LeftButton);
        QVERIFY(!dlg.IsToolbarButtonEnabled(CommandId::ScheduleStart));
        QVERIFY(dlg.IsToolbarButtonEnabled(CommandId::ScheduleStop));
        QVERIFY(dlg.isScheduleRunning());
        // One second off 00:10:00 shows the real timer now counts. The 3-second limit leaves room
        // for a slow first tick.
        QTRY_COMPARE_WITH_TIMEOUT(startIn(dlg), QStringLiteral("00:09:59"), 3000);

        QTest::mouseClick(ToolButton(dlg, CommandId::ScheduleStop), Qt::LeftButton);
        QVERIFY(dlg.IsToolbarButtonEnabled(CommandId::ScheduleStart));
        QVERIFY(!dlg.IsToolbarButtonEnabled(CommandId::ScheduleStop));
        QVERIFY(!dlg.isScheduleRunning());
        // Stop also sets the playback worker's stop request, even though no play began.
        QVERIFY(dlg.countDown()->engine()->isStopRequested());
        // Whatever value the cell reached at Stop must hold through another second.
        const QString stoppedAt = startIn(dlg);
        QTest::qWait(1300);
        QCOMPARE(startIn(dlg), stoppedAt);

        // Stop once more, from the menu: nothing changes.
        MenuItem(dlg, CommandId::ScheduleStop)->trigger();
        QVERIFY(dlg.IsToolbarButtonEnabled(CommandId::ScheduleStart));
        QVERIFY(!dlg.IsToolbarButtonEnabled(CommandId::ScheduleStop));
        QVERIFY(!dlg.isScheduleRunning());
    }

    void startTwiceRestartsThePeriod()
    {
        CSchedulerDlg dlg;
        addEvent(dlg, QStringLiteral("00:10:00"), QStringLiteral("1"));
        MenuItem(dlg, CommandId::ScheduleStart)->trigger();
        // The second Start comes 0.6 s after the first, before the first could have counted a
        // second.
        QTest::qWait(600);
        MenuItem(dlg, CommandId::ScheduleStart)->trigger();
        QElapsedTimer sinceSecondStart;
        sinceSecondStart.start();
        QTRY_COMPARE_WITH_TIMEOUT(startIn(dlg), QStringLiteral("00:09:59"), 3000);
        // At least 900 ms between the second Start and 00:09:59 shows the period began again at
        // that Start. Had the first Start's period gone on, the tick would come about 1000 - 600 =
        // 400 ms after the second Start.
        QVERIFY2(sinceSecondStart.elapsed() >= 900, qPrintable(QString::number(sinceSecondStart.elapsed())));
        QVERIFY(!dlg.IsToolbarButtonEnabled(CommandId::ScheduleStart));
        QVERIFY(dlg.IsToolbarButtonEnabled(CommandId::ScheduleStop));
    }

    void playBetweenHoldsTheCountDownOutsideItsSpan_data()
    {
        // The offsets are seconds from the fixed noon clock to the From and To pickers. "shown" is
        // the cell after one tick.
        QTest::addColumn<int>("fromOffset");
        QTest::addColumn<int>("toOffset");
        QTest::addColumn<QString>("shown");
        QTest::newRow("inside") << -3600 << 3600 << "00:09:59";
        // From lies ten minutes ahead of the clock, so the tick is held and the cell stays at
        // 00:10:00.
        QTest::newRow("before from") << 600 << 3600 << "00:10:00";
        QTest::newRow("after to") << -3600 << -600 << "00:10:00";
        // An empty span, with From after To, holds the count-down just as a span the clock lies
        // outside does.
        QTest::newRow("from later than to") << 3600 << -3600 << "00:10:00";
    }

    void playBetweenHoldsTheCountDownOutsideItsSpan()
    {
        QFETCH(int, fromOffset);
        QFETCH(int, toOffset);
        QFETCH(QString, shown);
        CSchedulerDlg dlg;
        addEvent(dlg, QStringLiteral("00:10:00"), QStringLiteral("1"));
        // Midday, so that no end of the window lies on another day.
        const QDateTime now(QDate(2030, 3, 14), QTime(12, 0, 0));
        dlg.countDown()->setClockForTesting([now] { return now; });
        dlg.findChild<QCheckBox *>("checkPlayBetween")->setChecked(true);
        dlg.findChild<QDateTimeEdit *>("dtpFrom")->setDateTime(now.addSecs(fromOffset));
        dlg.findChild<QDateTimeEdit *>("dtpTo")->setDateTime(now.addSecs(toOffset));
        // Stands for one tick of the timer at the fixed clock time, with no real timer involved.
        dlg.countDown()->OnTimer(CountDownController::TimerId);
        QCOMPARE(startIn(dlg), shown);
    }

    // Each tick is "day time" with the day counted from the day the window
    // opened; "+" after it means the tick counted down, "-" that it did not.
    void thePlayWindowFollowsTheCalendarDay_data()
    {
        QTest::addColumn<QTime>("from");
        QTest::addColumn<QTime>("to");
        QTest::addColumn<QStringList>("ticks");
        QTest::newRow("nine to five")
            << QTime(9, 0) << QTime(17, 0)
            << QStringList{"0 12:00:00 +", "0 23:59:59 -", "1 00:00:00 -", "1 08:59:59 -",
                           "1 09:00:00 +", "1 17:00:00 +", "1 17:00:01 -", "3 12:00:00 +"};
        // On the day the window opened nothing moves, so a start later than
        // the end still holds everything back; and so it does on later days.
        QTest::newRow("start later than end")
            << QTime(17, 0) << QTime(9, 0)
            << QStringList{"0 12:00:00 -", "0 18:00:00 -", "1 08:00:00 -", "1 12:00:00 -",
                           "1 20:00:00 -"};
        // The window's day is the tick's even when the clock is set back.
        QTest::newRow("clock set back a day")
            << QTime(9, 0) << QTime(17, 0) << QStringList{"1 12:00:00 +", "0 12:00:00 +"};
    }

    void thePlayWindowFollowsTheCalendarDay()
    {
        QFETCH(QTime, from);
        QFETCH(QTime, to);
        QFETCH(QStringList, ticks);
        const QDate startDay(2030, 3, 14);
        CSchedulerDlg dlg;
        addEvent(dlg, QStringLiteral("10:00:00"), QStringLiteral("1"));
        auto *dtpFrom = dlg.findChild<QDateTimeEdit *>("dtpFrom");
        auto *dtpTo = dlg.findChild<QDateTimeEdit *>("dtpTo");
        // As the window opened on `startDay`, with the times the user set.
        dtpFrom->setDateTime(QDateTime(startDay, from));
        dtpTo->setDateTime(QDateTime(startDay, to));
        dlg.findChild<QCheckBox *>("checkPlayBetween")->setChecked(true);

        QDateTime now;
        // The clock captures `now` by reference, so each tick in the loop sees the time the loop
        // just set.
        dlg.countDown()->setClockForTesting([&now] { return now; });
        int counted = 0;
        for (const QString &tick : ticks) {
            const QStringList parts = tick.split(u' ');
            // For example, "1 17:00:01 -" gives the day after startDay at 17:00:01, one second
            // past To, so `counted` stays put.
            now = QDateTime(startDay.addDays(parts[0].toInt()),
                            QTime::fromString(parts[1], QStringLiteral("HH:mm:ss")));
            dlg.countDown()->OnTimer(CountDownController::TimerId);
            if (parts[2] == u"+")
                ++counted;
            const TimeParts left = ParseTimeText(startIn(dlg));
            // Ten hours less one second per counted tick. After the sixth tick of "nine to five",
            // the third "+", the cell must read 09:59:57, that is 35997 seconds.
            QCOMPARE(left.hours * 3600 + left.minutes * 60 + left.seconds, 10 * 3600 - counted);
            // Both pickers stand on the tick's day, their times unchanged.
            QCOMPARE(dtpFrom->dateTime(), QDateTime(now.date(), from));
            QCOMPARE(dtpTo->dateTime(), QDateTime(now.date(), to));
        }
    }

    void thePauseEditGivesThePause()
    {
        const QString wave = m_dir.filePath(QStringLiteral("blip.wav"));
        QVERIFY(WaveFile::Write(wave, AudibleWave(22050, 1, 2205)));
        CSchedulerDlg dlg;
        // Start-in 00:00:00 makes the event due on the first tick. Repetition "2*" with pause 1
        // gives the two plays the check below times.
        addEvent(dlg, QStringLiteral("00:00:00"), QStringLiteral("2*"), wave);
        dlg.findChild<QLineEdit *>("editPause")->setText(QStringLiteral("1"));
        QElapsedTimer clock;
        clock.start();
        dlg.countDown()->OnTimer(CountDownController::TimerId);
        // Busy right after the tick shows the play begins within OnTimer, with no Start pressed.
        QVERIFY(dlg.countDown()->engine()->isBusy());
        // Up to ten seconds are allowed for both plays and their pauses to end.
        QTRY_VERIFY_WITH_TIMEOUT(!dlg.countDown()->engine()->isBusy(), 10000);
        // Two plays of 0.1 s, each followed by one second.
        QVERIFY2(clock.elapsed() >= 2 * 1100 - 100, qPrintable(QString::number(clock.elapsed())));
    }

    void closingDuringAPlayEndsWithinASecond_data()
    {
        QTest::addColumn<int>("waitMs");
        QTest::addColumn<QString>("pause");
        // waitMs is how long the play goes on before the window is deleted. pause is the editPause
        // text, and 30 keeps the worker in a long pause.
        QTest::newRow("while the worker's read waits") << 0 << "0";
        QTest::newRow("while it plays") << 300 << "0";
        QTest::newRow("while it pauses") << 1500 << "30";
    }

    void closingDuringAPlayEndsWithinASecond()
    {
        QFETCH(int, waitMs);
        QFETCH(QString, pause);
        const QString wave = m_dir.filePath(QStringLiteral("second.wav"));
        QVERIFY(WaveFile::Write(wave, AudibleWave(22050, 1, 22050)));
        auto *dlg = new CSchedulerDlg;
        dlg->show();
        addEvent(*dlg, QStringLiteral("00:00:00"), QStringLiteral("5"), wave);
        dlg->findChild<QLineEdit *>("editPause")->setText(pause);
        // Start followed by one direct tick makes the due event begin playing at once, five times
        // over with the given pause.
        dlg->OnScheduleStart();
        dlg->countDown()->OnTimer(CountDownController::TimerId);
        QVERIFY(dlg->countDown()->engine()->isBusy());
        if (waitMs > 0)
            QTest::qWait(waitMs);
        // Still busy after the wait, so the delete below always meets a worker that is mid-play or
        // mid-pause.
        QVERIFY(dlg->countDown()->engine()->isBusy());

        QElapsedTimer clock;
        clock.start();
        // Deleting the window must return within a second while the worker is busy, whatever stage
        // it had reached.
        delete dlg;
        QVERIFY2(clock.elapsed() < 1000, qPrintable(QString::number(clock.elapsed())));
        QTest::qWait(100); // whatever the worker had queued finds no window
    }

private:
    // Shared by all tests: it is the program directory and the folder for the wave files they
    // write.
    QTemporaryDir m_dir;
};

PARLOWEN_TEST_MAIN(TestSchedulerDlgEngine)
#include "tst_schedulerdlg_engine.moc"
