/*
 * Tests PauseEnd and ParsePauseLength. PauseEnd gives the end time for each pause choice, and the
 * test checks midnight, the year boundary and a change to summer time. ParsePauseLength turns text
 * of hours, minutes and seconds into a count of seconds, and it refuses text that is empty, out of
 * order, zero, has no unit or an unknown unit, or is too large. Each data row gives the input and
 * the exact result expected.
 */
#include "schedule/pauseplan.h"
#include "testmain.h"

#include <QTimeZone>

// The lengths of "Pause for" and of the command line's --pause.
class TestPausePlan : public QObject
{
    Q_OBJECT

private slots:
    void pauseEnd_data()
    {
        QTest::addColumn<PauseChoice>("choice");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QDateTime>("end");
        const QDateTime afternoon(QDate(2026, 3, 10), QTime(14, 0, 30));
        QTest::newRow("15 minutes") << PauseChoice::Minutes15 << afternoon
                                    << QDateTime(QDate(2026, 3, 10), QTime(14, 15, 30));
        QTest::newRow("30 minutes") << PauseChoice::Minutes30 << afternoon
                                    << QDateTime(QDate(2026, 3, 10), QTime(14, 30, 30));
        QTest::newRow("1 hour") << PauseChoice::Hour1 << afternoon
                                << QDateTime(QDate(2026, 3, 10), QTime(15, 0, 30));
        // 23:30 plus two hours crosses into the next day, month and year all at once.
        QTest::newRow("2 hours across midnight")
            << PauseChoice::Hours2 << QDateTime(QDate(2026, 12, 31), QTime(23, 30))
            << QDateTime(QDate(2027, 1, 1), QTime(1, 30));
        QTest::newRow("tomorrow morning") << PauseChoice::UntilTomorrowMorning << afternoon
                                          << QDateTime(QDate(2026, 3, 11), QTime(8, 0));
        // Even when this day's 08:00 is still to come: the menu says tomorrow.
        QTest::newRow("tomorrow morning, before dawn")
            << PauseChoice::UntilTomorrowMorning << QDateTime(QDate(2026, 3, 10), QTime(6, 0))
            << QDateTime(QDate(2026, 3, 11), QTime(8, 0));
    }

    void pauseEnd()
    {
        QFETCH(PauseChoice, choice);
        QFETCH(QDateTime, now);
        QFETCH(QDateTime, end);
        QCOMPARE(PauseEnd(choice, now), end);
    }

    // Over a change to summer time the morning is still 08:00 on the clock.
    void tomorrowMorningKeepsTheClockTimeAcrossSummerTime()
    {
        const QTimeZone berlin("Europe/Berlin");
        if (!berlin.isValid())
            QSKIP("no time zone data");
        // Berlin moves its clocks forward during the night of 28 to 29 March 2026. From 22:00 to
        // 08:00 the clock shows ten hours, but only nine hours pass.
        const QDateTime evening(QDate(2026, 3, 28), QTime(22, 0), berlin);
        const QDateTime end = PauseEnd(PauseChoice::UntilTomorrowMorning, evening);
        QCOMPARE(end.time(), QTime(8, 0));
        QCOMPARE(evening.secsTo(end), 9 * 3600);
    }

    void parsePauseLength_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("seconds"); // -1: refused
        QTest::newRow("minutes") << "30m" << qint64(1800);
        QTest::newRow("hours") << "1h" << qint64(3600);
        QTest::newRow("seconds") << "90s" << qint64(90);
        QTest::newRow("hours and minutes") << "1h30m" << qint64(5400);
        // 2 h is 7200 s, 5 m is 300 s and 7 s is 7, which adds up to 7507.
        QTest::newRow("all three") << "2h5m7s" << qint64(7507);
        QTest::newRow("more minutes than an hour") << "90m" << qint64(5400);
        // This row passes only if MaximumPauseSeconds equals 4294967295, the largest count that is
        // accepted.
        QTest::newRow("largest") << "4294967295s" << MaximumPauseSeconds;
        QTest::newRow("empty") << "" << qint64(-1);
        QTest::newRow("no unit") << "30" << qint64(-1);
        QTest::newRow("zero") << "0m" << qint64(-1);
        QTest::newRow("wrong order") << "30m1h" << qint64(-1);
        QTest::newRow("unknown unit") << "2d" << qint64(-1);
        QTest::newRow("negative") << "-5m" << qint64(-1);
        QTest::newRow("blank inside") << "1h 30m" << qint64(-1);
        // 1193047 h is 4294969200 s, which is 1905 above the largest accepted count, so the text
        // is refused even though it parses.
        QTest::newRow("too long for the bus") << "1193047h" << qint64(-1);
        QTest::newRow("digits beyond any int") << "99999999999999999999s" << qint64(-1);
    }

    void parsePauseLength()
    {
        QFETCH(QString, text);
        QFETCH(qint64, seconds);
        const std::optional<qint64> parsed = ParsePauseLength(text);
        // A refusal and a value of -1 both give -1 here, which is why the data rows use -1 to mean
        // refused.
        QCOMPARE(parsed.value_or(-1), seconds);
    }
};

PARLOWEN_TEST_MAIN(TestPausePlan)
#include "tst_pauseplan.moc"
