#include "platform/settings.h"
#include "schedule/countdowncontroller.h"
#include "schedule/eventtable.h"
#include "schedule/schedulepause.h"
#include "testmain.h"

#include <QElapsedTimer>
#include <QSignalSpy>

#include <memory>

namespace {

// A clock that starts at `start` and runs on with real time, so the pause's
// timer must take its target from this clock, not from the computer's.
struct MovingClock
{
    QDateTime start;
    QElapsedTimer elapsed;

    explicit MovingClock(const QDateTime &at)
        : start(at)
    {
        elapsed.start();
    }
    QDateTime now() const { return start.addMSecs(elapsed.elapsed()); }
};

// The count-down of a table with one event that never comes due while the
// test runs, on the moving clock; nothing is ever played.
struct Fixture
{
    MovingClock clock;
    EventTable table;
    std::unique_ptr<CountDownController> countDown;
    std::unique_ptr<SchedulePause> pause;

    explicit Fixture(const QDateTime &at)
        : clock(at)
    {
        EventRow row;
        row.cells = {"Tea", "tea.wav", "01:00:00", "01:00:00", "1", QString()};
        table.insertAtTop({row});
        restart();
    }

    // As a new run of the program would make them.
    void restart()
    {
        pause.reset();
        countDown.reset();
        countDown = std::make_unique<CountDownController>(
            &table, [](const QString &, const QString &, std::stop_token, std::stop_token) {
                return SoundEnd::Ended;
            });
        countDown->setClockForTesting([this] { return clock.now(); });
        pause = std::make_unique<SchedulePause>(countDown.get());
    }
};

const QDateTime Afternoon(QDate(2026, 5, 4), QTime(13, 59, 59, 400));

} // namespace

class TestSchedulePause : public QObject
{
    Q_OBJECT

private slots:
    void init() { Settings::setPausedUntil({}); }

    // Paused until 14:00:00 at 13:59:59.4 on the schedule's clock: the
    // count-down stands, and goes on by itself some 600 ms later.
    void pauseEndsByItselfAtItsEnd()
    {
        Fixture f(Afternoon);
        f.countDown->start();
        QSignalSpy changed(f.pause.get(), &SchedulePause::changed);
        const QDateTime end(QDate(2026, 5, 4), QTime(14, 0));
        f.pause->pauseUntil(end);
        QVERIFY(!f.countDown->isRunning());
        QVERIFY(f.pause->isPaused());
        QCOMPARE(f.pause->until(), end);
        QCOMPARE(Settings::pausedUntil(), end);
        QTest::qWait(300);
        QVERIFY(!f.countDown->isRunning());

        QTRY_VERIFY_WITH_TIMEOUT(f.countDown->isRunning(), 3000);
        QVERIFY(f.clock.now() >= end);
        QVERIFY(!f.pause->isPaused());
        QVERIFY(!Settings::pausedUntil().isValid());
        QCOMPARE(changed.size(), 2);
    }

    // A new run within the pause keeps it, to the millisecond, and ends it
    // on time; one after its end finds nothing paused and stays stopped.
    void restartWithinThePauseKeepsIt()
    {
        Fixture f(Afternoon);
        f.countDown->start();
        const QDateTime end = Afternoon.addMSecs(700);
        f.pause->pauseUntil(end);
        f.restart();
        QVERIFY(f.pause->isPaused());
        QCOMPARE(f.pause->until(), end);
        QVERIFY(!f.countDown->isRunning());
        QTRY_VERIFY_WITH_TIMEOUT(f.countDown->isRunning(), 3000);
        QVERIFY(f.clock.now() >= end);
    }

    void restartAfterThePauseFindsNone()
    {
        Fixture f(Afternoon);
        f.pause->pauseUntil(Afternoon.addSecs(3600));
        f.clock.start = Afternoon.addSecs(3601);
        f.restart();
        QVERIFY(!f.pause->isPaused());
        QVERIFY(!f.countDown->isRunning());
        QVERIFY(!Settings::pausedUntil().isValid());
    }

    // Stop (which ends the pause) and Start both end it for good: it is not
    // kept for the next run, and its end does not start anything.
    void stopOrStartEndsThePause_data()
    {
        QTest::addColumn<bool>("start");
        QTest::newRow("Stop") << false;
        QTest::newRow("Start") << true;
    }

    void stopOrStartEndsThePause()
    {
        QFETCH(bool, start);
        Fixture f(Afternoon);
        f.countDown->start();
        f.pause->pauseUntil(Afternoon.addMSecs(800));
        if (start) {
            f.countDown->start();
        } else {
            f.pause->end();
            f.countDown->stop();
        }
        QVERIFY(!f.pause->isPaused());
        QVERIFY(!Settings::pausedUntil().isValid());
        if (!start) {
            QTest::qWait(1200);
            QVERIFY(!f.countDown->isRunning());
        }
    }

    void endInThePastChangesNothing()
    {
        Fixture f(Afternoon);
        f.countDown->start();
        f.pause->pauseUntil(Afternoon.addSecs(-1));
        QVERIFY(!f.pause->isPaused());
        QVERIFY(f.countDown->isRunning());
    }

    void resumeStartsAtOnce()
    {
        Fixture f(Afternoon);
        f.pause->pauseUntil(Afternoon.addSecs(1800));
        f.pause->resume();
        QVERIFY(f.countDown->isRunning());
        QVERIFY(!f.pause->isPaused());
        QVERIFY(!Settings::pausedUntil().isValid());
    }
};

PARLOWEN_TEST_MAIN(TestSchedulePause)
#include "tst_schedulepause.moc"
