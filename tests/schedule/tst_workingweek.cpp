// The working week stepped through without waiting: which moments it
// admits, when the next span begins, and how it reads its days, in zones
// whose clocks change.

#include "schedule/workingweek.h"
#include "testmain.h"

namespace {

// Monday with a lunch break, the other weekdays plain, Saturday off and a
// short Sunday morning.
const QStringList TwoSpanWeek{"09:00-12:30,13:30-17:30", "09:00-17:00", "09:00-17:00",
                              "09:00-17:00", "09:00-17:00", "", "10:00-11:00"};

// Reads "yyyy-MM-dd HH:mm:ss" as wall-clock time in the named zone, taking the date from the first
// ten characters and the time from the twelfth on.
QDateTime Wall(const QString &text, const QString &zone)
{
    return QDateTime(QDate::fromString(text.left(10), Qt::ISODate),
                     QTime::fromString(text.mid(11), QStringLiteral("HH:mm:ss")),
                     QTimeZone(zone.toLatin1()));
}

// A week with `span` on the weekday of `day` and nothing else.
WorkingWeek OnlyOn(QDate day, const QString &span)
{
    // Seven empty day texts with just one filled in. dayOfWeek() is 1 for Monday, so index 0 is
    // Monday, the same order as TwoSpanWeek.
    QStringList days(7);
    days[day.dayOfWeek() - 1] = span;
    return WorkingWeek::fromDayTexts(days);
}

} // namespace

class TestWorkingWeek : public QObject
{
    Q_OBJECT

private slots:
    // Moments are wall-clock times in the zone; 15 March 2027 is a Monday.
    void admits_data()
    {
        QTest::addColumn<QString>("zone");
        QTest::addColumn<QString>("moment");
        QTest::addColumn<bool>("admitted");
        const QString berlin = QStringLiteral("Europe/Berlin");
        QTest::newRow("Monday before work") << berlin << "2027-03-15 08:59:59" << false;
        QTest::newRow("Monday first second") << berlin << "2027-03-15 09:00:00" << true;
        QTest::newRow("Monday last second before lunch") << berlin << "2027-03-15 12:29:59" << true;
        // A span's start is inside and its end is outside: 12:29:59 is admitted, and 12:30:00 is
        // not.
        QTest::newRow("Monday lunch begins") << berlin << "2027-03-15 12:30:00" << false;
        QTest::newRow("Monday lunch ends") << berlin << "2027-03-15 13:29:59" << false;
        QTest::newRow("Monday afternoon") << berlin << "2027-03-15 13:30:00" << true;
        QTest::newRow("Monday last second") << berlin << "2027-03-15 17:29:59" << true;
        QTest::newRow("Monday evening") << berlin << "2027-03-15 17:30:00" << false;
        QTest::newRow("Tuesday at lunch") << berlin << "2027-03-16 12:45:00" << true;
        QTest::newRow("Friday end") << berlin << "2027-03-19 17:00:00" << false;
        QTest::newRow("Saturday noon") << berlin << "2027-03-20 12:00:00" << false;
        QTest::newRow("Sunday morning") << berlin << "2027-03-21 10:30:00" << true;
        QTest::newRow("Sunday midnight") << berlin << "2027-03-21 00:00:00" << false;
        // The same instant, 20:00 UTC, seen from another zone.
        QTest::newRow("Wednesday 21:00 in Berlin") << berlin << "2027-03-17 21:00:00" << false;
        // At 20:00 UTC it is 21:00 in Berlin, after Wednesday's 17:00 end, but 16:00 in New York,
        // within it. So the week is judged by wall time in the zone it is given.
        QTest::newRow("the same instant in New York")
            << "America/New_York" << "2027-03-17 16:00:00" << true;
    }

    void admits()
    {
        QFETCH(QString, zone);
        QFETCH(QString, moment);
        QFETCH(bool, admitted);
        const WorkingWeek week = WorkingWeek::fromDayTexts(TwoSpanWeek);
        const QDateTime at = Wall(moment, zone);
        QCOMPARE(week.admits(at, QTimeZone(zone.toLatin1())), admitted);
        // The zone of the moment's own value makes no difference.
        QCOMPARE(week.admits(at.toUTC(), QTimeZone(zone.toLatin1())), admitted);
    }

    void nextStart_data()
    {
        QTest::addColumn<QString>("after");
        QTest::addColumn<QString>("expected"); // empty: none
        QTest::newRow("Saturday to Sunday") << "2027-03-20 12:00:00" << "2027-03-21 10:00:00";
        QTest::newRow("Sunday after its span to Monday") << "2027-03-21 11:00:00" << "2027-03-22 09:00:00";
        QTest::newRow("Monday lunch to the afternoon") << "2027-03-15 12:30:00" << "2027-03-15 13:30:00";
        // The next start is strictly after the moment given: at exactly 09:00 the morning span's
        // own start is not returned, but 13:30 is.
        QTest::newRow("at a start, the one after") << "2027-03-15 09:00:00" << "2027-03-15 13:30:00";
        QTest::newRow("a second before a start") << "2027-03-15 13:29:59" << "2027-03-15 13:30:00";
        QTest::newRow("Friday evening over the weekend") << "2027-03-19 18:00:00" << "2027-03-21 10:00:00";
    }

    void nextStart()
    {
        QFETCH(QString, after);
        QFETCH(QString, expected);
        const QTimeZone berlin("Europe/Berlin");
        const QDateTime next = WorkingWeek::fromDayTexts(TwoSpanWeek).nextStart(Wall(after, "Europe/Berlin"), berlin);
        QCOMPARE(next, Wall(expected, "Europe/Berlin"));
        // Every start returned must itself be admitted, which ties nextStart to the rule that a
        // span's start is inside it.
        QVERIFY(WorkingWeek::fromDayTexts(TwoSpanWeek).admits(next, berlin));
    }

    void aWeekWithoutSpansNeverStarts()
    {
        const QTimeZone berlin("Europe/Berlin");
        const QDateTime monday = Wall("2027-03-15 10:00:00", "Europe/Berlin");
        // A default week has no spans: it admits nothing, and its next start is an invalid
        // QDateTime. Office hours admit a Monday at 10:00 but not the Saturday five days on.
        QVERIFY(!WorkingWeek().admits(monday, berlin));
        QVERIFY(!WorkingWeek().nextStart(monday, berlin).isValid());
        QVERIFY(WorkingWeek::officeHours().admits(monday, berlin));
        QVERIFY(!WorkingWeek::officeHours().admits(monday.addDays(5), berlin));
    }

    // One span on a day the clocks change: where it begins (UTC) and how
    // many minutes of the day it admits. 28 March and 31 October 2027 are
    // the European changes, 14 March 2027 the American one.
    void spansOnADayTheClocksChange_data()
    {
        QTest::addColumn<QString>("zone");
        QTest::addColumn<QDate>("day");
        QTest::addColumn<QString>("span");
        QTest::addColumn<QString>("beginsUtc");
        QTest::addColumn<int>("minutes");
        const QDate spring(2027, 3, 28);
        const QDate autumn(2027, 10, 31);
        const QDate american(2027, 3, 14);
        const QString berlin = QStringLiteral("Europe/Berlin");
        const QString newYork = QStringLiteral("America/New_York");
        // On the spring change, wall time jumps from 02:00 to 03:00. 01:00 CET is 00:00 UTC and
        // 04:00 CEST is 02:00 UTC, so three wall hours admit 120 real minutes.
        QTest::newRow("across the missing hour") << berlin << spring << "01:00-04:00" << "00:00" << 120;
        // A start inside the missing hour moves to its end: 03:00 CEST is 01:00 UTC, and the span
        // runs to 05:00 CEST (03:00 UTC), 120 minutes.
        QTest::newRow("begins in the missing hour") << berlin << spring << "02:30-05:00" << "01:00" << 120;
        QTest::newRow("ends in the missing hour") << berlin << spring << "01:00-02:30" << "00:00" << 60;
        // A span wholly inside the missing hour admits nothing that day. The empty begin makes the
        // test only check that the next start falls on a later day.
        QTest::newRow("wholly in the missing hour") << berlin << spring << "02:10-02:40" << "" << 0;
        // On the autumn change, 01:00 CEST is 23:00 UTC the day before, and 04:00 CET is 03:00
        // UTC. The repeated hour is admitted twice, giving 240 minutes.
        QTest::newRow("across the repeated hour") << berlin << autumn << "01:00-04:00" << "23:00" << 240;
        // A start in the repeated hour takes its first pass: 02:30 CEST is 00:30 UTC. The span
        // runs to 04:00 CET (03:00 UTC), 150 minutes.
        QTest::newRow("begins in the repeated hour") << berlin << autumn << "02:30-04:00" << "00:30" << 150;
        // An end in the repeated hour takes its second pass: the span runs from 23:00 UTC to 02:30
        // CET, which is 01:30 UTC, 150 minutes.
        QTest::newRow("ends in the repeated hour") << berlin << autumn << "01:00-02:30" << "23:00" << 150;
        QTest::newRow("office hours after the change") << berlin << spring << "09:00-17:00" << "07:00" << 480;
        // In New York, 01:00 EST is 06:00 UTC and 04:00 EDT is 08:00 UTC, so the span admits 120
        // minutes. In the next row, 02:15 falls in the gap and moves to 03:00 EDT (07:00 UTC),
        // leaving 30 minutes to 03:30.
        QTest::newRow("American missing hour") << newYork << american << "01:00-04:00" << "06:00" << 120;
        QTest::newRow("begins in the American missing hour")
            << newYork << american << "02:15-03:30" << "07:00" << 30;
    }

    void spansOnADayTheClocksChange()
    {
        QFETCH(QString, zone);
        QFETCH(QDate, day);
        QFETCH(QString, span);
        QFETCH(QString, beginsUtc);
        QFETCH(int, minutes);
        const QTimeZone tz(zone.toLatin1());
        const WorkingWeek week = OnlyOn(day, span);
        // Searching from noon the day before makes the first start found the one on `day`, when
        // that day has one.
        const QDateTime dayBefore(day.addDays(-1), QTime(12, 0), tz);
        const QDateTime next = week.nextStart(dayBefore, tz);
        if (beginsUtc.isEmpty()) {
            QVERIFY(next.date() > day);
        } else {
            // The expected time is built on the UTC date of `next`, because an autumn span can
            // begin on the UTC day before `day`.
            const QDateTime expected = QDateTime(next.toUTC().date(), QTime::fromString(beginsUtc, "HH:mm"), Qt::UTC);
            QCOMPARE(next.toUTC(), expected);
            // Checking the second before as well shows that `next` is the first admitted second,
            // not merely some admitted one.
            QVERIFY(!week.admits(next.addSecs(-1), tz));
            QVERIFY(week.admits(next, tz));
        }
        int admitted = 0;
        // Samples each minute from an hour before local midnight for 27 real hours, which covers a
        // 25-hour day with room at both ends. Each admitted sample counts as one minute.
        const QDateTime start = QDateTime(day, QTime(0, 0), tz).addSecs(-3600);
        for (int minute = 0; minute < 27 * 60; ++minute)
            admitted += week.admits(start.addSecs(minute * 60), tz) ? 1 : 0;
        QCOMPARE(admitted, minutes);
    }

    // Each day's text as KQ.ini keeps it, and the text it is written back
    // as; "unreadable" for a day taken as a day off.
    void readsADay_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("readAs");
        QTest::newRow("two spans") << "09:00-12:30,13:30-17:30" << "09:00-12:30,13:30-17:30";
        QTest::newRow("a day off") << "" << "";
        // Blanks are dropped, single-digit hours are padded, and spans given out of order are
        // sorted when written back.
        QTest::newRow("blanks and a short hour") << " 9:00 - 17:00 " << "09:00-17:00";
        QTest::newRow("out of order, as a list") << "13:30-17:30, 09:00-12:30" << "09:00-12:30,13:30-17:30";
        QTest::newRow("crosses midnight") << "22:00-02:00" << "unreadable";
        QTest::newRow("ends as it starts") << "10:00-10:00" << "unreadable";
        // The rows below are each taken as a day off: a span that crosses midnight, one that ends
        // as it starts, a third span, hour 24, words, a missing end and an empty span after a
        // comma.
        QTest::newRow("three spans") << "08:00-09:00,10:00-11:00,12:00-13:00" << "unreadable";
        QTest::newRow("no such hour") << "09:00-24:00" << "unreadable";
        QTest::newRow("words") << "nine to five" << "unreadable";
        QTest::newRow("an end missing") << "09:00-" << "unreadable";
        QTest::newRow("an empty span") << "09:00-17:00," << "unreadable";
    }

    void readsADay()
    {
        QFETCH(QString, text);
        QFETCH(QString, readAs);
        QList<Qt::DayOfWeek> unreadable;
        // The text under test is Tuesday's, at index 1. Any day that cannot be read is listed in
        // `unreadable` and gets no spans, while Monday shows that the other days are read as
        // usual.
        const WorkingWeek week = WorkingWeek::fromDayTexts({"08:00-09:00", text, "", "", "", "", ""}, &unreadable);
        if (readAs == u"unreadable") {
            QCOMPARE(unreadable, QList<Qt::DayOfWeek>{Qt::Tuesday});
            QVERIFY(week.spans(Qt::Tuesday).isEmpty());
        } else {
            QVERIFY(unreadable.isEmpty());
            // A readable day is written back in its normal form: two-digit times, no blanks, spans
            // in order, joined by a comma.
            QCOMPARE(week.dayTexts().at(1), readAs);
        }
        // The days beside it are read all the same.
        QCOMPARE(week.dayTexts().at(0), QStringLiteral("08:00-09:00"));
    }
};

PARLOWEN_TEST_MAIN(TestWorkingWeek)
#include "tst_workingweek.moc"
