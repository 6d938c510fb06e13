/*
 * Tests the count-down helpers. CountDownOneSecond takes one second off a TimeParts of hours,
 * minutes and seconds, borrowing from the larger parts as needed, and returns false without
 * touching a value that has nothing left. HasRunOut must give the same answer for a "Start in"
 * text as for the value ParseTimeText reads from it. PlayWindow admits a time only between its two
 * ends while it is switched on. Each test takes its cases from the table built by its _data
 * function.
 */
#include "schedule/countdown.h"
#include "testmain.h"

// A QTest column stores its values as QVariant, so TimeParts must be a declared metatype before it
// can be a column type.
Q_DECLARE_METATYPE(TimeParts)

class TestCountDown : public QObject
{
    Q_OBJECT

private slots:
    void countsDownOneSecond_data()
    {
        QTest::addColumn<TimeParts>("before");
        QTest::addColumn<TimeParts>("after");
        QTest::newRow("seconds") << TimeParts{0, 0, 5} << TimeParts{0, 0, 4};
        QTest::newRow("last second") << TimeParts{0, 0, 1} << TimeParts{0, 0, 0};
        // With parts in the order hours, minutes, seconds: the seconds are at zero, so one minute
        // is borrowed, giving 0:00:59.
        QTest::newRow("borrow from minutes") << TimeParts{0, 1, 0} << TimeParts{0, 0, 59};
        // Both lower parts are zero, so one hour becomes 59 minutes and 60 seconds, less one,
        // giving 0:59:59.
        QTest::newRow("borrow from hours") << TimeParts{1, 0, 0} << TimeParts{0, 59, 59};
        QTest::newRow("borrow over both") << TimeParts{10, 0, 0} << TimeParts{9, 59, 59};
        // Hand-written values out of the usual range count on as they are.
        QTest::newRow("seconds above 59") << TimeParts{0, 0, 75} << TimeParts{0, 0, 74};
        // Only the seconds borrow: 99 minutes become 98 and 59 seconds, and nothing is folded into
        // hours.
        QTest::newRow("minutes above 59") << TimeParts{0, 99, 0} << TimeParts{0, 98, 59};
    }

    void countsDownOneSecond()
    {
        QFETCH(TimeParts, before);
        QFETCH(TimeParts, after);
        TimeParts t = before;
        QVERIFY(CountDownOneSecond(t));
        QCOMPARE(t, after);
    }

    void firesWhenNothingIsLeft_data()
    {
        QTest::addColumn<TimeParts>("value");
        QTest::newRow("zero") << TimeParts{0, 0, 0};
        // A negative part with the others at zero also counts as nothing left.
        QTest::newRow("negative hours") << TimeParts{-1, 0, 0};
        QTest::newRow("negative seconds") << TimeParts{0, 0, -3};
    }

    void firesWhenNothingIsLeft()
    {
        QFETCH(TimeParts, value);
        TimeParts t = value;
        QVERIFY(!CountDownOneSecond(t));
        // A refused step must leave every part as it was.
        QCOMPARE(t, value);
    }

    // A "Start in" text has run out as the value it reads as has, whether
    // written as the count-down writes it or not.
    void aTextHasRunOutAsItsValue_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("as written, zero") << "00:00:00";
        QTest::newRow("as written, a second") << "00:00:01";
        QTest::newRow("as written, an hour") << "01:00:00";
        QTest::newRow("short") << "0:0:0";
        QTest::newRow("empty") << "";
        QTest::newRow("negative") << "-1:00:00";
        QTest::newRow("minutes past 59") << "00:75:00";
        QTest::newRow("zeros and a letter") << "00:0x:00";
        QTest::newRow("a sign in the shape") << "-0:00:00";
        QTest::newRow("words") << "soon";
    }

    void aTextHasRunOutAsItsValue()
    {
        QFETCH(QString, text);
        // The text overload is checked only against parsing then asking, so each row passes on
        // agreement, whatever the answer is.
        QCOMPARE(HasRunOut(QStringView(text)), HasRunOut(ParseTimeText(text)));
    }

    void playWindow_data()
    {
        // The window runs from 09:00 to 10:00 on one day.
        const QDateTime start(QDate(2024, 3, 10), QTime(9, 0, 0));
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QDateTime>("from");
        QTest::addColumn<QDateTime>("to");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<bool>("admits");
        const QDateTime from = start;
        const QDateTime to = start.addSecs(3600);
        // When switched off, the window admits any time, even days past its end.
        QTest::newRow("switched off, far outside") << false << from << to << to.addDays(3) << true;
        QTest::newRow("inside") << true << from << to << from.addSecs(1800) << true;
        // Both ends are inclusive.
        QTest::newRow("at from") << true << from << to << from << true;
        QTest::newRow("at to") << true << from << to << to << true;
        QTest::newRow("second before from") << true << from << to << from.addSecs(-1) << false;
        QTest::newRow("second after to") << true << from << to << to.addSecs(1) << false;
        // The comparison is to the second, so 10:00:00.999 still counts as the end.
        QTest::newRow("milliseconds after to still in") << true << from << to << to.addMSecs(999) << true;
        // With the ends swapped, even a time between them is refused.
        QTest::newRow("from later than to") << true << to << from << from.addSecs(1800) << false;
        // The window does not repeat daily; the same clock time on the next day is outside it.
        QTest::newRow("same time, next day") << true << from << to << from.addDays(1).addSecs(60) << false;
    }

    void playWindow()
    {
        QFETCH(bool, enabled);
        QFETCH(QDateTime, from);
        QFETCH(QDateTime, to);
        QFETCH(QDateTime, now);
        QFETCH(bool, admits);
        // The extra parentheses keep the comma inside the braces from splitting the macro's
        // arguments.
        QCOMPARE((PlayWindow{enabled, from, to}.admits(now)), admits);
    }
};

PARLOWEN_TEST_MAIN(TestCountDown)
#include "tst_countdown.moc"
