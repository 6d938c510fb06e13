// The status as the session bus and --status tell it, from the schedule's
// status: the map's values and types, and the one line printed.

#include "desktop/controlclient.h"
#include "desktop/controlservice.h"
#include "testmain.h"

namespace {

ScheduleStatus Status(ScheduleStatus::State state, const QString &reason = {}, const QDateTime &until = {})
{
    ScheduleStatus status;
    status.state = state;
    status.reason = reason;
    status.until = until;
    // 01:02:03 is 3600 + 120 + 3 = 3723 seconds, the next_in every row of the map is expected to
    // carry, and each row's line ends with "next: Tea, Start in 01:02:03".
    status.next = NextEvent{1, QStringLiteral("Tea"), QStringLiteral("01:02:03")};
    return status;
}

// The clock StatusLine is given: a pause ending on this same day is printed as a time of day, one
// ending on a later day with its date as well.
const QDateTime Now(QDate(2026, 5, 4), QTime(13, 10));

} // namespace

class TestControlStatus : public QObject
{
    Q_OBJECT

private slots:
    void statusMapAndLine_data()
    {
        using State = ScheduleStatus::State;
        QTest::addColumn<ScheduleStatus>("status");
        QTest::addColumn<bool>("running");
        QTest::addColumn<qint64>("pausedUntil");
        QTest::addColumn<QString>("holding");
        QTest::addColumn<QString>("line");
        const QDateTime half(QDate(2026, 5, 4), QTime(14, 30));
        const QDateTime morning(QDate(2026, 5, 5), QTime(8, 0));
        // paused_until is the pause's end in seconds since the epoch, and 0 where the status has
        // no end; holding carries the status's reason whatever the state.
        QTest::newRow("running") << Status(State::Running) << true << qint64(0) << QString()
                                 << "running, next: Tea, Start in 01:02:03";
        QTest::newRow("stopped") << Status(State::Stopped) << false << qint64(0) << QString()
                                 << "stopped, next: Tea, Start in 01:02:03";
        // Ends at 14:30 on Now's own day, so the line gives only "14:30".
        QTest::newRow("paused") << Status(State::Paused, {}, half) << false << half.toSecsSinceEpoch()
                                << QString() << "paused until 14:30, next: Tea, Start in 01:02:03";
        // Ends the day after Now, so the line spells out the date before the time.
        QTest::newRow("paused until tomorrow")
            << Status(State::Paused, {}, morning) << false << morning.toSecsSinceEpoch() << QString()
            << "paused until 2026-05-05 08:00, next: Tea, Start in 01:02:03";
        // Counting goes on while events wait.
        QTest::newRow("holding") << Status(State::Holding, "microphone in use") << true << qint64(0)
                                 << "microphone in use"
                                 << "running (microphone in use), next: Tea, Start in 01:02:03";
        // A pause with a reason but no end: paused_until stays 0, and the line puts the reason in
        // brackets instead of an end time.
        QTest::newRow("paused from outside") << Status(State::Paused, "screen locked") << false << qint64(0)
                                             << "screen locked"
                                             << "paused (screen locked), next: Tea, Start in 01:02:03";
    }

    void statusMapAndLine()
    {
        QFETCH(ScheduleStatus, status);
        QFETCH(bool, running);
        QFETCH(qint64, pausedUntil);
        QFETCH(QString, holding);
        QFETCH(QString, line);
        // The path is given back unchanged under "schedule".
        const QVariantMap map = ControlBus::StatusMap(status, QStringLiteral("/home/me/week.sked"));
        // The types the interface promises: b, x, s, s, u, s.
        QCOMPARE(map.value("running").metaType(), QMetaType::fromType<bool>());
        // qlonglong rather than int, to match the 64-bit x the bus type promises.
        QCOMPARE(map.value("paused_until").metaType(), QMetaType::fromType<qlonglong>());
        QCOMPARE(map.value("next_in").metaType(), QMetaType::fromType<uint>());
        QCOMPARE(map.value("running").toBool(), running);
        QCOMPARE(map.value("paused_until").toLongLong(), pausedUntil);
        QCOMPARE(map.value("holding").toString(), holding);
        QCOMPARE(map.value("next_event").toString(), QStringLiteral("Tea"));
        QCOMPARE(map.value("next_in").toUInt(), 3723u);
        QCOMPARE(map.value("schedule").toString(), QStringLiteral("/home/me/week.sked"));
        QCOMPARE(StatusLine(map, Now), line);
    }

    void nothingNext()
    {
        // A default status: its line is just "stopped", and it has no next event, so next_event is
        // empty and next_in is 0.
        ScheduleStatus status;
        const QVariantMap map = ControlBus::StatusMap(status, QString());
        QCOMPARE(map.value("next_event").toString(), QString());
        QCOMPARE(map.value("next_in").toUInt(), 0u);
        QCOMPARE(StatusLine(map, Now), QStringLiteral("stopped"));
        // One compact line of JSON with the keys in alphabetical order and a newline at its end.
        QCOMPARE(StatusJson(map),
                 QByteArray(R"({"holding":"","next_event":"","next_in":0,"paused_until":0,"running":false,"schedule":""})"
                            "\n"));
    }
};

PARLOWEN_TEST_MAIN(TestControlStatus)
#include "tst_controlstatus.moc"
