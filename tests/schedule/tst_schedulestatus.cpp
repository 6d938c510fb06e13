// The schedule's status in the words the tray and the window show.

#include "schedule/schedulestatus.h"
#include "testmain.h"

// Registers ScheduleStatus with Qt's meta-type system, so that QTest::addColumn and QFETCH can
// carry whole statuses as a column of the data table.
Q_DECLARE_METATYPE(ScheduleStatus)

namespace {

// Fills in the state, reason, end time and waiting names, and leaves every other field of the
// status at its default, so the headline test can add the next event itself.
ScheduleStatus Status(ScheduleStatus::State state, const QString &reason = {},
                      const QDateTime &until = {}, const QStringList &waiting = {})
{
    ScheduleStatus status;
    status.state = state;
    status.reason = reason;
    status.until = until;
    status.waiting = waiting;
    return status;
}

} // namespace

class TestScheduleStatus : public QObject
{
    Q_OBJECT

private slots:
    // Pins the default locale to C so the weekday and month names in the expected texts, such as
    // "Thu" and "Mar", hold whatever the machine's own locale is.
    void initTestCase() { QLocale::setDefault(QLocale::c()); }

    void headline_data()
    {
        using State = ScheduleStatus::State;
        QTest::addColumn<ScheduleStatus>("status");
        QTest::addColumn<QString>("headline");
        // A Wednesday afternoon.
        const QDateTime now(QDate(2027, 3, 17), QTime(13, 5, 12));
        QTest::newRow("stopped") << Status(State::Stopped) << "Parlowen: stopped";
        QTest::newRow("running") << Status(State::Running) << "Parlowen: running";
        // The three paused-until rows show the end's form growing with its distance from `now`:
        // the same day gives only the time, the next day adds the weekday, and nine days ahead
        // gives the full date.
        QTest::newRow("paused for a while")
            << Status(State::Paused, {}, QDateTime(now.date(), QTime(14, 30))) << "Parlowen: paused until 14:30";
        QTest::newRow("paused until tomorrow")
            << Status(State::Paused, {}, QDateTime(now.date().addDays(1), QTime(8, 0)))
            << "Parlowen: paused until Thu 08:00";
        QTest::newRow("paused further than a week")
            << Status(State::Paused, {}, QDateTime(now.date().addDays(9), QTime(8, 0)))
            << "Parlowen: paused until 26 Mar 2027 08:00";
        QTest::newRow("paused by something outside")
            << Status(State::Paused, "screen locked") << "Parlowen: paused (screen locked)";
        // Given both a reason and an end, the reason leads and the end follows after a dash as
        // "resumes". A reason alone goes in brackets.
        QTest::newRow("paused until a known moment")
            << Status(State::Paused, "outside working hours", QDateTime(QDate(2027, 3, 22), QTime(9, 0)))
            << "Parlowen: outside working hours \u2014 resumes Mon 09:00";
        QTest::newRow("holding, nothing due yet")
            << Status(State::Holding, "microphone in use") << "Parlowen: holding (microphone in use)";
        QTest::newRow("holding one event")
            << Status(State::Holding, "microphone in use", {}, {"Stretch"})
            << "Parlowen: holding (microphone in use) \u2014 Stretch waits";
        // Waiting names are joined with ", ", and the verb agrees with their number: "waits" for
        // one, "wait" for two.
        QTest::newRow("holding two events")
            << Status(State::Holding, "full-screen window", {}, {"Stretch", "Drink water"})
            << "Parlowen: holding (full-screen window) \u2014 Stretch, Drink water wait";
    }

    void headline()
    {
        QFETCH(ScheduleStatus, status);
        QFETCH(QString, headline);
        const QDateTime now(QDate(2027, 3, 17), QTime(13, 5, 12));
        QCOMPARE(StatusHeadline(status, now), headline);
        // The event due next goes on a line of its own: while the
        // count-down counts, with the time it fires, which stays the same
        // from one tick to the next; standing still, with its "Start in".
        const bool counting = status.state == ScheduleStatus::State::Running
                              || status.state == ScheduleStatus::State::Holding;
        // While counting, the line shows the clock time the event fires: 13:05:12 plus 00:12:00 is
        // 13:17:12, shown to the minute as 13:17. Stopped or paused, it shows the start-in text as
        // it stands.
        status.next = NextEvent{3, QStringLiteral("Tea"), QStringLiteral("00:12:00")};
        const QString text = StatusText(status, now);
        QCOMPARE(text, headline
                           + (counting ? QStringLiteral("\nNext: Tea at 13:17")
                                       : QStringLiteral("\nNext: Tea, Start in 00:12:00")));
        // One tick later, start-in is one second less and `now` one second later, so the fire time
        // is still 13:17 and the text must not change. The check runs only for counting states,
        // which show the time and not the start-in text.
        status.next->startIn = QStringLiteral("00:11:59");
        if (counting)
            QCOMPARE(StatusText(status, now.addSecs(1)), text);
    }
};

PARLOWEN_TEST_MAIN(TestScheduleStatus)
#include "tst_schedulestatus.moc"
