#include "schedule/countdowncontroller.h"
#include "schedule/eventtable.h"
#include "schedule/playbackengine.h"
#include "schedule/timetext.h"
#include "testmain.h"

#include <QElapsedTimer>
#include <QSignalSpy>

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

} // namespace

// Start, Stop and the ticks of the count-down on their own, without a
// window: the real timer, the signals, and the play window over days.
class TestCountDownController : public QObject
{
    Q_OBJECT

private slots:
    // Working hours are reckoned in the system's zone, the play window on
    // the local clock: both Berlin's here. No date the tests use lies near
    // a change of its clocks.
    void initTestCase() { qputenv("TZ", "Europe/Berlin"); }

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
};

PARLOWEN_TEST_MAIN(TestCountDownController)
#include "tst_countdowncontroller.moc"
