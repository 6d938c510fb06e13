#include "schedule/countdowncontroller.h"
#include "schedule/eventtable.h"
#include "schedule/playbackengine.h"
#include "schedule/timetext.h"
#include "platform/interruptiblesleep.h"
#include "sound/wavefile.h"
#include "diskaudiocapture.h"
#include "testmain.h"
#include "testwaves.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <atomic>
#include <memory>
#include <mutex>

namespace {

// The count-down over a table of one event, "Tea", with every play noted
// (by its wave file) instead of heard.
struct Fixture
{
    EventTable table;
    mutable std::mutex mutex;
    QStringList played;
    CountDownController countDown{&table, [this](const QString &waveFile, const QString &,
                                                 std::stop_token, std::stop_token) {
                                      std::lock_guard lock(mutex);
                                      played << waveFile;
                                      return SoundEnd::Ended;
                                  }};

    explicit Fixture(const QString &startIn)
    {
        EventRow row;
        row.cells = {"Tea", "tea.wav", startIn, "00:30:00", "2", QString()};
        table.insertAtTop({row});
    }

    QString startIn() const { return table.text(0, EventTable::StartIn); }
    QStringList plays() const
    {
        std::lock_guard lock(mutex);
        return played;
    }
};

// The count-down over events given as "Name HH:MM:SS" ("Start in"), each
// with a half-hour interval and one play without a pause, on a clock the test
// sets. Every play is noted by the event's name; `playing` makes a play
// last until it is cut short.
struct HoldFixture
{
    EventTable table;
    QDateTime now = QDateTime(QDate(2030, 3, 14), QTime(10, 0));
    std::atomic<bool> playsLast{false};
    std::atomic<bool> playing{false};
    mutable std::mutex mutex;
    QStringList played;
    CountDownController countDown{&table, [this](const QString &, const QString &eventName,
                                                 std::stop_token cancel, std::stop_token) {
                                      {
                                          std::lock_guard lock(mutex);
                                          played << eventName;
                                      }
                                      playing = true;
                                      // A long sound, heard until it is cut short.
                                      if (playsLast)
                                          SleepFor(std::chrono::seconds(30), cancel);
                                      playing = false;
                                      return SoundEnd::Ended;
                                  }};

    explicit HoldFixture(const QStringList &events, const QString &repetition = QStringLiteral("1"))
    {
        QList<EventRow> rows;
        for (const QString &event : events) {
            EventRow row;
            const QStringList parts = event.split(u' ');
            row.cells = {parts[0], parts[0] + ".wav", parts[1], "00:30:00", repetition, QString()};
            rows << row;
        }
        table.insertAtTop(rows);
        countDown.setPauseText(QStringLiteral("0"));
        countDown.setClockForTesting([this] { return now; });
    }

    QStringList plays() const
    {
        std::lock_guard lock(mutex);
        return played;
    }
};

} // namespace

// Start, Stop and the ticks of the count-down on their own, without a
// window: the real timer, the signals, and the play window over days.
class TestCountDownController : public QObject
{
    Q_OBJECT

    std::unique_ptr<DiskAudioCapture> m_capture;

private slots:
    // Working hours are reckoned in the system's zone, the play window on
    // the local clock: both Berlin's here. No date the tests use lies near
    // a change of its clocks.
    void initTestCase()
    {
        qputenv("TZ", "Europe/Berlin");
        m_capture = std::make_unique<DiskAudioCapture>();
        QVERIFY(m_capture->isValid());
    }

    void startAndStopRunTheTimer()
    {
        Fixture f("00:10:00");
        QSignalSpy running(&f.countDown, &CountDownController::runningChanged);
        QTest::qWait(1200);
        QCOMPARE(f.startIn(), QStringLiteral("00:10:00")); // nothing before Start

        QElapsedTimer sinceStart;
        sinceStart.start();
        f.countDown.start();
        f.countDown.start(); // still running: said once
        QVERIFY(f.countDown.isRunning());
        QTRY_COMPARE_WITH_TIMEOUT(f.startIn(), QStringLiteral("00:09:59"), 3000);
        QVERIFY2(sinceStart.elapsed() >= 900, qPrintable(QString::number(sinceStart.elapsed())));

        f.countDown.stop();
        QVERIFY(!f.countDown.isRunning());
        QVERIFY(f.countDown.engine()->isStopRequested());
        const QString stoppedAt = f.startIn();
        QTest::qWait(1200);
        QCOMPARE(f.startIn(), stoppedAt);
        QCOMPARE(running.size(), 2);
        QCOMPARE(running.at(0).at(0).toBool(), true);
        QCOMPARE(running.at(1).at(0).toBool(), false);
    }

    // The tick that fires says which row, and plays it. A tick begun while
    // another is under way (from a slot of the first tick's own signal)
    // counts nothing.
    void aFiringIsToldAndPlayed()
    {
        Fixture f("00:00:01");
        f.countDown.setPauseText(QStringLiteral("0"));
        connect(&f.countDown, &CountDownController::playDayChanged, this,
                [&] { f.countDown.OnTimer(CountDownController::TimerId); });
        QSignalSpy fired(&f.countDown, &CountDownController::eventFired);
        f.countDown.OnTimer(CountDownController::TimerId);
        QCOMPARE(f.startIn(), QStringLiteral("00:00:00"));
        QCOMPARE(fired.size(), 0);

        f.countDown.OnTimer(CountDownController::TimerId);
        QCOMPARE(fired.size(), 1);
        QCOMPARE(fired.at(0).at(0).toInt(), 0);
        QCOMPARE(f.startIn(), QStringLiteral("00:30:00"));
        QTRY_VERIFY(!f.countDown.engine()->isBusy());
        QCOMPARE(f.plays(), (QStringList{"tea.wav", "tea.wav"}));
    }

    // Each tick is "day time" counted from a day; "+" after it means the
    // tick counted down, "-" that it did not, and "*" that the play window
    // moved to the tick's day first.
    void thePlayWindowLiesOnTheTicksDay_data()
    {
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QTime>("from");
        QTest::addColumn<QTime>("to");
        QTest::addColumn<QStringList>("ticks");
        QTest::newRow("nine to five")
            << true << QTime(9, 0) << QTime(17, 0)
            << QStringList{"0 12:00:00 +*", "0 17:00:00 +", "0 17:00:01 -", "1 08:59:59 -*",
                           "1 09:00:00 +", "3 16:59:59 +*"};
        QTest::newRow("a start later than the end holds everything")
            << true << QTime(17, 0) << QTime(9, 0) << QStringList{"0 12:00:00 -*", "1 20:00:00 -*"};
        QTest::newRow("the clock set back a day")
            << true << QTime(9, 0) << QTime(17, 0) << QStringList{"1 12:00:00 +*", "0 12:00:00 +*"};
        QTest::newRow("switched off: any time counts")
            << false << QTime(9, 0) << QTime(17, 0) << QStringList{"0 03:00:00 +*", "0 23:00:00 +"};
    }

    void thePlayWindowLiesOnTheTicksDay()
    {
        QFETCH(bool, enabled);
        QFETCH(QTime, from);
        QFETCH(QTime, to);
        QFETCH(QStringList, ticks);
        const QDate firstDay(2030, 3, 14);
        Fixture f("10:00:00");
        f.countDown.setPlayWindow(enabled, from, to);
        QDateTime now;
        f.countDown.setClockForTesting([&now] { return now; });
        QSignalSpy moved(&f.countDown, &CountDownController::playDayChanged);
        int counted = 0;
        for (const QString &tick : ticks) {
            const QStringList parts = tick.split(u' ');
            now = QDateTime(firstDay.addDays(parts[0].toInt()),
                            QTime::fromString(parts[1], QStringLiteral("HH:mm:ss")));
            moved.clear();
            QCOMPARE(f.countDown.mayCountAt(now), parts[2].startsWith(u'+'));
            f.countDown.OnTimer(CountDownController::TimerId);
            if (parts[2].startsWith(u'+'))
                ++counted;
            QCOMPARE(SecondsLeft(ParseTimeText(f.startIn())), 10 * 3600 - counted);
            QCOMPARE(moved.size(), parts[2].endsWith(u'*') ? 1 : 0);
            if (!moved.isEmpty())
                QCOMPARE(moved.at(0).at(0).toDate(), now.date());
        }
    }

    // Office hours in Berlin, ticks written "day time" counted from Saturday
    // 20 March 2027, "+" for a tick that counted down and "-" for one that
    // did not; "!" after it when the tick found the working hours begin or
    // cease to hold the count-down back; and while they hold it, the day
    // on which they resume at 09:00.
    void workingHoursHoldTheCountDown_data()
    {
        QTest::addColumn<bool>("playBetween");
        QTest::addColumn<QStringList>("ticks");
        QTest::newRow("from Saturday to Monday's start")
            << false
            << QStringList{"0 10:00:00 -! 2", "1 12:00:00 - 2", "2 08:59:59 - 2", "2 09:00:00 +!",
                           "2 16:59:59 +", "2 17:00:00 -! 3", "3 09:00:00 +!"};
        QTest::newRow("the play window must admit it too")
            << true << QStringList{"2 09:30:00 +", "2 10:00:00 +", "2 16:00:00 +", "2 16:30:00 -"};
    }

    void workingHoursHoldTheCountDown()
    {
        QFETCH(bool, playBetween);
        QFETCH(QStringList, ticks);
        const QDate saturday(2027, 3, 20);
        Fixture f("10:00:00");
        f.countDown.setPlayWindow(playBetween, QTime(9, 30), QTime(16, 0));
        f.countDown.setWorkingHours(WorkingWeek::officeHours());
        QDateTime now;
        f.countDown.setClockForTesting([&now] { return now; });
        QSignalSpy changed(&f.countDown, &CountDownController::outsideWorkingHoursChanged);
        int counted = 0;
        for (const QString &tick : ticks) {
            const QStringList parts = tick.split(u' ');
            now = QDateTime(saturday.addDays(parts[0].toInt()),
                            QTime::fromString(parts[1], QStringLiteral("HH:mm:ss")));
            changed.clear();
            f.countDown.OnTimer(CountDownController::TimerId);
            if (parts[2].startsWith(u'+'))
                ++counted;
            QCOMPARE(SecondsLeft(ParseTimeText(f.startIn())), 10 * 3600 - counted);
            QCOMPARE(changed.size(), parts[2].endsWith(u'!') ? 1 : 0);
            const bool held = parts.size() > 3;
            if (!changed.isEmpty())
                QCOMPARE(changed.at(0).at(0).toBool(), held);
            const std::optional<QDateTime> until = f.countDown.outsideWorkingHoursUntil(now);
            QCOMPARE(until.has_value(), held);
            if (held)
                QCOMPARE(*until, QDateTime(saturday.addDays(parts[3].toInt()), QTime(9, 0)));
        }
    }

    // The tick asks the system for its zone every time: the same instant,
    // 20:00 UTC on a Wednesday, is after work in Berlin and within it in
    // New York.
    void aChangeOfTimeZoneIsFollowedAtTheNextTick()
    {
        Fixture f("10:00:00");
        f.countDown.setWorkingHours(WorkingWeek::officeHours());
        const QDateTime instant(QDate(2027, 3, 17), QTime(20, 0), Qt::UTC);
        f.countDown.setClockForTesting([instant] { return instant; });
        f.countDown.OnTimer(CountDownController::TimerId);
        QCOMPARE(f.startIn(), QStringLiteral("10:00:00"));
        qputenv("TZ", "America/New_York");
        f.countDown.OnTimer(CountDownController::TimerId);
        qputenv("TZ", "Europe/Berlin");
        QCOMPARE(f.startIn(), QStringLiteral("09:59:59"));
        // Switched off: any moment counts.
        f.countDown.setWorkingHours(std::nullopt);
        f.countDown.OnTimer(CountDownController::TimerId);
        QCOMPARE(f.startIn(), QStringLiteral("09:59:58"));
        QCOMPARE(f.countDown.outsideWorkingHoursUntil(instant), std::nullopt);
    }

    // Steps a second apart, from the clock's start: "+reason" and "-reason"
    // turn a hold on and off, "." is a tick that fires nothing and "!Name" a
    // tick that fires that event. "waits A,B" checks the events waiting.
    void dueEventsWaitOutHoldsAndFireInTurn_data()
    {
        QTest::addColumn<QStringList>("events");
        QTest::addColumn<QStringList>("steps");
        QTest::newRow("no hold: as always")
            << QStringList{"Stretch 00:00:01"} << QStringList{".", "!Stretch"};
        // Stretch is above Tea, but Tea came due first and goes first.
        QTest::newRow("after five seconds, in the order they came due")
            << QStringList{"Stretch 00:00:02", "Tea 00:00:01"}
            << QStringList{"+call", ".", ".", ".", "waits Tea,Stretch", "-call", ".", ".", ".",
                           ".", "!Tea", "!Stretch", "."};
        QTest::newRow("a hold back within the grace starts it again")
            << QStringList{"Tea 00:00:00"}
            << QStringList{"+call", ".", "-call", ".", ".", "+call", ".", "-call", ".", ".", ".",
                           ".", "!Tea"};
        QTest::newRow("every hold must end")
            << QStringList{"Tea 00:00:00"}
            << QStringList{"+call", "+presentation", "-call", ".", ".", ".", ".", ".", ".",
                           "waits Tea", "-presentation", ".", ".", ".", ".", "!Tea"};
        QTest::newRow("an event not yet due counts on")
            << QStringList{"Tea 00:00:03"}
            << QStringList{"+call", ".", ".", ".", "-call", ".", ".", ".", ".", "!Tea"};
    }

    void dueEventsWaitOutHoldsAndFireInTurn()
    {
        QFETCH(QStringList, events);
        QFETCH(QStringList, steps);
        HoldFixture f(events);
        QSignalSpy fired(&f.countDown, &CountDownController::eventFired);
        QStringList expected;
        for (const QString &step : steps) {
            if (step.startsWith(QStringLiteral("waits "))) {
                QCOMPARE(f.countDown.waitingEvents().join(u','), step.mid(6));
                continue;
            }
            f.now = f.now.addSecs(1);
            if (step.startsWith(u'+') || step.startsWith(u'-')) {
                f.countDown.setHold(step.mid(1), step.startsWith(u'+'));
                continue;
            }
            fired.clear();
            f.countDown.OnTimer(CountDownController::TimerId);
            if (step.startsWith(u'!')) {
                expected << step.mid(1);
                QCOMPARE(fired.size(), 1);
                QCOMPARE(f.table.text(fired.at(0).at(0).toInt(), EventTable::EventName), step.mid(1));
                QTRY_VERIFY(!f.countDown.engine()->isBusy());
            } else {
                QCOMPARE(fired.size(), 0);
            }
        }
        QCOMPARE(f.plays(), expected);
        // Each played event counts its interval down again.
        for (int row = 0; row < f.table.rowCount(); ++row) {
            if (expected.contains(f.table.text(row, EventTable::EventName)))
                QVERIFY(SecondsLeft(ParseTimeText(f.table.text(row, EventTable::StartIn))) > 1700);
        }
    }

    // While the screen is locked nothing counts; a hold keeps counting.
    void aPauseStandsTheCountDownStill()
    {
        HoldFixture f({"Tea 00:00:05", "Bus 00:00:00"});
        QSignalSpy changed(&f.countDown, &CountDownController::holdsChanged);
        f.countDown.setPaused(QStringLiteral("screen locked"), true);
        f.countDown.setPaused(QStringLiteral("screen locked"), true); // no news
        QCOMPARE(changed.size(), 1);
        QVERIFY(!f.countDown.mayCountAt(f.now));
        for (int i = 0; i < 3; ++i)
            f.countDown.OnTimer(CountDownController::TimerId);
        QCOMPARE(f.table.text(0, EventTable::StartIn), QStringLiteral("00:00:05"));
        QVERIFY(f.plays().isEmpty());

        f.countDown.setPaused(QStringLiteral("screen locked"), false);
        QCOMPARE(changed.size(), 2);
        QVERIFY(f.countDown.mayCountAt(f.now));
        f.countDown.OnTimer(CountDownController::TimerId);
        QTRY_COMPARE(f.plays(), QStringList{"Bus"});
    }

    // Whatever begins (a hold, a pause, the computer going to sleep) ends
    // the play under way within 200 ms, with its other repetitions, and the
    // count-down goes on.
    void whatBeginsDuringAPlayEndsIt_data()
    {
        QTest::addColumn<int>("what");
        QTest::newRow("hold") << 0;
        QTest::newRow("pause") << 1;
        QTest::newRow("sleep") << 2;
    }

    void whatBeginsDuringAPlayEndsIt()
    {
        QFETCH(int, what);
        HoldFixture f({"Tea 00:00:00", "Bus 00:10:00"}, QStringLiteral("3"));
        f.playsLast = true;
        f.countDown.setPauseText(QStringLiteral("5"));
        f.countDown.OnTimer(CountDownController::TimerId);
        QTRY_VERIFY(f.playing);

        QElapsedTimer sinceBegin;
        sinceBegin.start();
        if (what == 0)
            f.countDown.setHold(QStringLiteral("call"), true);
        else if (what == 1)
            f.countDown.setPaused(QStringLiteral("screen locked"), true);
        else
            f.countDown.interruptPlay();
        QTRY_VERIFY_WITH_TIMEOUT(!f.countDown.engine()->isBusy(), 200);
        QVERIFY2(sinceBegin.elapsed() < 200, qPrintable(QString::number(sinceBegin.elapsed())));
        QCOMPARE(f.plays(), QStringList{"Tea"});

        // Freed: the next tick counts (unless the screen is locked).
        f.countDown.OnTimer(CountDownController::TimerId);
        QCOMPARE(f.table.text(1, EventTable::StartIn),
                 what == 1 ? QStringLiteral("00:10:00") : QStringLiteral("00:09:59"));
    }

    // As heard through SDL's disk driver: not a sample while the event is
    // held, all of it once the hold has been over for five seconds.
    void aHeldEventIsHeardOnlyAfterTheHold()
    {
        QTemporaryDir dir;
        const QString wave = dir.filePath(QStringLiteral("tea.wav"));
        QVERIFY(WaveFile::Write(wave, AudibleWave(22050, 1, 22050 * 3 / 10)));
        const std::size_t once = WaveFile::Read(wave)->samples.size();
        m_capture->clear();
        EventTable table;
        EventRow row;
        row.cells = {"Tea", wave, "00:00:01", "00:30:00", "1", QString()};
        table.insertAtTop({row});
        CountDownController countDown(&table);
        countDown.setPauseText(QStringLiteral("0"));
        QDateTime now(QDate(2030, 3, 14), QTime(10, 0));
        countDown.setClockForTesting([&now] { return now; });
        auto tick = [&] {
            now = now.addSecs(1);
            countDown.OnTimer(CountDownController::TimerId);
        };

        countDown.setHold(QStringLiteral("call"), true);
        for (int i = 0; i < 4; ++i)
            tick();
        countDown.setHold(QStringLiteral("call"), false);
        for (int i = 0; i < 4; ++i)
            tick();
        QTest::qWait(500);
        QVERIFY(!countDown.engine()->isBusy());
        QCOMPARE(m_capture->sounding().size(), std::size_t(0));

        tick();
        QVERIFY(countDown.engine()->isBusy());
        QTRY_VERIFY_WITH_TIMEOUT(!countDown.engine()->isBusy(), 10000);
        QTRY_COMPARE(m_capture->sounding().size(), once);
    }

    void restartingReloadsEveryEnabledInterval()
    {
        HoldFixture f({"Tea 00:00:07", "Bus 00:12:00"});
        f.table.setText(1, EventTable::Interval, QStringLiteral("01:02:03"));
        f.table.setImageIndex(0, EventTable::DisabledImage);
        f.countDown.restartFromIntervals();
        QCOMPARE(f.table.text(0, EventTable::StartIn), QStringLiteral("00:00:07"));
        QCOMPARE(f.table.text(1, EventTable::StartIn), QStringLiteral("01:02:03"));
    }
};

PARLOWEN_TEST_MAIN(TestCountDownController)
#include "tst_countdowncontroller.moc"
