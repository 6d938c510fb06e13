/*
 * Checks the text helpers the schedule's time cells pass through: reading a leading integer,
 * cutting a time text into hours, minutes and seconds, deciding whether a text is readable, and
 * formatting parts or milliseconds back to text. Parsing cuts by character position rather than by
 * the colons, so several rows pin down how short, long or marked texts are cut. Round trips tie
 * the helpers together: a readable text must come back unchanged through parse then format, and a
 * formatted text under 100 hours must parse back to its parts.
 */
#include "schedule/timetext.h"
#include "testmain.h"

class TestTimeText : public QObject
{
    Q_OBJECT

private slots:
    void leadingNumber_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("value");
        QTest::newRow("plain") << "50" << 50;
        QTest::newRow("count-mode marker stops the number") << "50*" << 50;
        QTest::newRow("empty") << "" << 0;
        QTest::newRow("no digits") << "abc" << 0;
        QTest::newRow("leading blanks") << "  7x" << 7;
        QTest::newRow("sign") << "-3" << -3;
        QTest::newRow("plus sign") << "+4" << 4;
        QTest::newRow("sign without digits") << "-" << 0;
        QTest::newRow("blank between sign and digits") << "- 3" << 0;
        // Fourteen nines overflow int, so the result clamps to the int limit in that direction
        // instead of wrapping.
        QTest::newRow("saturates high") << "99999999999999" << std::numeric_limits<int>::max();
        QTest::newRow("saturates low") << "-99999999999999" << std::numeric_limits<int>::min();
    }

    void leadingNumber()
    {
        QFETCH(QString, text);
        QFETCH(int, value);
        QCOMPARE(LeadingNumber(text), value);
    }

    void parseTimeText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("hours");
        QTest::addColumn<int>("minutes");
        QTest::addColumn<int>("seconds");
        QTest::newRow("plain") << "01:30:05" << 1 << 30 << 5;
        // Hours are the first two characters and seconds the last two, so a trailing "*" leaves
        // "0*" for seconds, read as 0.
        QTest::newRow("length marker read as the last pair") << "00:05:00*" << 0 << 5 << 0;
        QTest::newRow("empty fires at once") << "" << 0 << 0 << 0;
        // A single character is both the first and the last pair, so "7" gives 7 hours and 7
        // seconds, with no minutes.
        QTest::newRow("one character is first and last pair") << "7" << 7 << 0 << 7;
        QTest::newRow("two characters") << "12" << 12 << 0 << 12;
        // The first two characters "10" are the hours, so the third hour digit is lost. In the
        // next row, the minutes taken from "100" are likewise "10".
        QTest::newRow("hundred hours split by position") << "100:00:00" << 10 << 0 << 0;
        QTest::newRow("three-digit minutes") << "01:100:05" << 1 << 10 << 5;
        // Parsing checks no ranges: 60 seconds come through as 60, and only the readability check
        // rejects them.
        QTest::newRow("sixty seconds") << "00:00:60" << 0 << 0 << 60;
        QTest::newRow("blank padded") << " 1: 2: 3" << 1 << 2 << 3;
    }

    void parseTimeText()
    {
        QFETCH(QString, text);
        QFETCH(int, hours);
        QFETCH(int, minutes);
        QFETCH(int, seconds);
        QCOMPARE(ParseTimeText(text), (TimeParts{hours, minutes, seconds}));
    }

    // Readable: the text reads back as the time it shows.
    void isReadableTimeText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("readable");
        QTest::newRow("zero") << "00:00:00" << true;
        QTest::newRow("largest") << "99:59:59" << true;
        QTest::newRow("letters") << "ab:cd:ef" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("sixty minutes") << "00:60:00" << false;
        QTest::newRow("sixty seconds") << "00:00:60" << false;
        QTest::newRow("hundred hours") << "100:00:00" << false;
        QTest::newRow("one-digit parts") << "1:02:03" << false;
        QTest::newRow("blank padded") << " 1: 2: 3" << false;
        QTest::newRow("sign") << "+1:00:00" << false;
        QTest::newRow("other separators") << "00.10.00" << false;
        QTest::newRow("length marker") << "00:05:00*" << false;
        // Readable needs ASCII digits in exactly two-digit parts, minutes and seconds below 60,
        // colons as separators and nothing else around them. Each false row breaks one of these.
        QTest::newRow("digits of another script") << QString::fromUtf8("٠٠:١٠:٠٠") << false;
    }

    void isReadableTimeText()
    {
        QFETCH(QString, text);
        QFETCH(bool, readable);
        QCOMPARE(IsReadableTimeText(text), readable);
        // Readable means that parsing and formatting give back the very same text, and this checks
        // it for every readable row.
        if (readable)
            QCOMPARE(FormatTimeText(ParseTimeText(text)), text);
    }

    void formatTimeText_data()
    {
        QTest::addColumn<int>("hours");
        QTest::addColumn<int>("minutes");
        QTest::addColumn<int>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << 0 << 0 << 0 << "00:00:00";
        QTest::newRow("padded") << 1 << 2 << 3 << "01:02:03";
        QTest::newRow("two digits") << 23 << 59 << 59 << "23:59:59";
        // Hours past 99 print in full rather than being cut. Such a text cannot parse back,
        // because parsing takes two characters for hours, hence the hours < 100 guard in the test.
        QTest::newRow("hours past 99 widen") << 125 << 0 << 1 << "125:00:01";
        // Formatting clamps nothing: 90 seconds print as 90, and a negative minute prints with its
        // sign.
        QTest::newRow("ninety-nine") << 99 << 9 << 90 << "99:09:90";
        QTest::newRow("a negative value keeps its sign") << 0 << -5 << 7 << "00:-5:07";
    }

    void formatTimeText()
    {
        QFETCH(int, hours);
        QFETCH(int, minutes);
        QFETCH(int, seconds);
        QFETCH(QString, text);
        QCOMPARE(FormatTimeText(hours, minutes, seconds), text);
        if (hours < 100)
            QCOMPARE(ParseTimeText(text), (TimeParts{hours, minutes, seconds}));

        // Into a text of its own: the same text, in the storage it had when
        // that was big enough; a copy taken before keeps what it said.
        QString cell = QStringLiteral("12:34:56");
        // Gives the cell storage of its own, so the copy below then shares it. The copy keeping
        // "12:34:56" shows that writing into a shared text leaves the other holder's text
        // unchanged.
        cell.detach();
        const QString copy = cell;
        // The call returns true when it changed the text. The second call, with the same parts,
        // returns false and leaves the text as it was.
        QVERIFY(FormatTimeTextInto(cell, {hours, minutes, seconds}));
        QCOMPARE(cell, text);
        QCOMPARE(copy, QStringLiteral("12:34:56"));
        // The buffer is noted after the first write, once the cell no longer shares it. The third
        // write, eight characters long, must reuse that buffer whenever the text before it was at
        // least eight characters.
        const QChar *storage = cell.constData();
        QVERIFY(!FormatTimeTextInto(cell, {hours, minutes, seconds}));
        QCOMPARE(cell, text);
        const TimeParts other{1, 1, 1};
        QVERIFY(FormatTimeTextInto(cell, other));
        QCOMPARE(cell, FormatTimeText(other));
        if (text.size() >= 8)
            QCOMPARE(cell.constData(), storage);
    }

    void formatMillisecondsText_data()
    {
        QTest::addColumn<quint32>("milliseconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << 0u << "00:00:00";
        // Milliseconds are cut down to whole seconds, not rounded: 59999 ms is 59 s.
        QTest::newRow("part of a second drops") << 59999u << "00:00:59";
        QTest::newRow("a minute and more") << 61500u << "00:01:01";
        // Hours do not wrap at a day, so 25 hours show as 25 and not as 01.
        QTest::newRow("25 hours do not wrap") << 25u * 3600 * 1000 << "25:00:00";
        // The largest quint32 is 4294967295 ms, or 4294967 s. That is 1193 hours (4294800 s) with
        // 167 s left, so 1193:02:47.
        QTest::newRow("largest") << 0xFFFFFFFFu << "1193:02:47";
    }

    void formatMillisecondsText()
    {
        QFETCH(quint32, milliseconds);
        QFETCH(QString, text);
        QCOMPARE(FormatMillisecondsText(milliseconds), text);
    }
};

PARLOWEN_TEST_MAIN(TestTimeText)
#include "tst_timetext.moc"
