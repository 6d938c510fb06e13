/*
 * Tests SkedFieldReader, which splits a byte buffer into fields. Each read(terminator) returns the
 * bytes up to the given terminator, and eofMet() tells whether that read reached the end of the
 * data. A field holds at most 254 bytes: a longer one is split across reads, and the split never
 * breaks a UTF-8 character. Passing true as the second argument of read lets a line end also stop
 * a TAB field, and lineEndMet() reports when that happened. readText reads one field and decodes
 * it as UTF-8 when the bytes are valid UTF-8, and as Windows-1252 otherwise.
 */
#include "files/skedfieldreader.h"
#include "testmain.h"

namespace {
// The argument order is the reverse of QByteArray's own (count, char) constructor.
QByteArray repeated(char c, int n)
{
    return QByteArray(n, c);
}
} // namespace

class TestSkedFieldReader : public QObject
{
    Q_OBJECT

private slots:
    // Each row reads the data with the given terminators, one read per
    // terminator, and lists each field and whether the end had been met.
    void readsFields_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QByteArray>("terminators");
        QTest::addColumn<QList<QByteArray>>("fields");
        QTest::addColumn<QList<bool>>("eof");

        // 254 bytes is the field limit; the rows below test lengths just around it.
        const QByteArray x254 = repeated('x', 254);
        QTest::newRow("empty data") << QByteArray() << QByteArray("\t\t")
                                    << QList<QByteArray>{"", ""} << QList<bool>{true, true};
        // eofMet turns true on a read that reaches the end without finding its terminator, and
        // every read after that returns an empty field.
        QTest::newRow("last field without terminator")
            << QByteArray("ab\tcd") << QByteArray("\t\t\t") << QList<QByteArray>{"ab", "cd", ""}
            << QList<bool>{false, true, true};
        // Here "cd" is closed by its CR LF, so the end is only met by the third, empty read.
        QTest::newRow("CR LF ends a line") << QByteArray("ab\r\ncd\r\n") << QByteArray("\n\n\n")
                                           << QList<QByteArray>{"ab", "cd", ""}
                                           << QList<bool>{false, false, true};
        QTest::newRow("bare LF ends a line") << QByteArray("ab\ncd") << QByteArray("\n\n")
                                             << QList<QByteArray>{"ab", "cd"}
                                             << QList<bool>{false, true};
        // A CR is dropped only when an LF follows it.
        QTest::newRow("lone CR is text") << QByteArray("a\rb\n") << QByteArray("\n\n")
                                         << QList<QByteArray>{"a\rb", ""}
                                         << QList<bool>{false, true};
        QTest::newRow("CR LF inside a TAB field reads as LF")
            << QByteArray("a\r\nb\tc") << QByteArray("\t") << QList<QByteArray>{"a\nb"}
            << QList<bool>{false};
        QTest::newRow("TAB is text in a line field")
            << QByteArray("a\tb\r\n") << QByteArray("\n") << QList<QByteArray>{"a\tb"}
            << QList<bool>{false};
        // The first read stops at the limit without consuming anything more, so the second read
        // continues with the remaining 46 bytes.
        QTest::newRow("300 bytes split at 254")
            << repeated('x', 300) + "\tz" << QByteArray("\t\t\t")
            << QList<QByteArray>{x254, repeated('x', 46), "z"} << QList<bool>{false, false, true};
        // A field of exactly 254 bytes still consumes the TAB that follows it; otherwise the next
        // read would return an empty field.
        QTest::newRow("254 bytes keep their TAB") << x254 + "\ty" << QByteArray("\t\t")
                                                  << QList<QByteArray>{x254, "y"}
                                                  << QList<bool>{false, true};
        QTest::newRow("254 bytes keep their CR LF") << x254 + "\r\ny" << QByteArray("\n\n")
                                                    << QList<QByteArray>{x254, "y"}
                                                    << QList<bool>{false, true};
        // Filling the limit does not by itself report the end: the empty second read does.
        QTest::newRow("254 bytes then the end") << x254 << QByteArray("\t\t")
                                                << QList<QByteArray>{x254, ""}
                                                << QList<bool>{false, true};
        // A character cut by the limit moves whole into the next field.
        QTest::newRow("two-byte character at the cut")
            << repeated('x', 253) + "\xc3\xa9\t" << QByteArray("\t\t")
            << QList<QByteArray>{repeated('x', 253), "\xc3\xa9"} << QList<bool>{false, false};
        // 252 + 3 = 255 bytes would pass the limit, so the whole three-byte character moves to the
        // next field.
        QTest::newRow("three-byte character at the cut")
            << repeated('x', 252) + "\xe2\x82\xac\t" << QByteArray("\t\t")
            << QList<QByteArray>{repeated('x', 252), "\xe2\x82\xac"} << QList<bool>{false, false};
        // 252 + 2 = 254 bytes fit exactly, so the character stays and "y" starts the next field.
        QTest::newRow("character ending at the cut stays")
            << repeated('x', 252) + "\xc3\xa9y\t" << QByteArray("\t\t")
            << QList<QByteArray>{repeated('x', 252) + "\xc3\xa9", "y"}
            << QList<bool>{false, false};
        // With no UTF-8 structure to respect, the cut falls at exactly 254 bytes, leaving 2.
        QTest::newRow("bytes that are not UTF-8 are cut by count")
            << repeated('\xa9', 256) + "\t" << QByteArray("\t\t")
            << QList<QByteArray>{repeated('\xa9', 254), repeated('\xa9', 2)}
            << QList<bool>{false, false};
    }

    void readsFields()
    {
        QFETCH(QByteArray, data);
        QFETCH(QByteArray, terminators);
        QFETCH(QList<QByteArray>, fields);
        QFETCH(QList<bool>, eof);

        SkedFieldReader reader(data);
        QList<QByteArray> read;
        QList<bool> eofAfter;
        // Each terminator byte drives one read, and eofMet is sampled right after it.
        for (char terminator : terminators) {
            read << reader.read(terminator);
            eofAfter << reader.eofMet();
        }
        QCOMPARE(read, fields);
        QCOMPARE(eofAfter, eof);
    }

    // Where a line end may stop a TAB field: it ends the field, and is
    // told; nothing but line ends after it is the end of the data.
    void lineEndStopsAField_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QList<QByteArray>>("fields");
        QTest::addColumn<QList<bool>>("lineEnd");
        QTest::addColumn<QList<bool>>("eof");

        // The first field ends at the LF and says so; "ef" has no terminator, so the end of the
        // data is met.
        QTest::newRow("line end where a TAB is due")
            << QByteArray("ab\ncd\tef") << QList<QByteArray>{"ab", "cd", "ef"}
            << QList<bool>{true, false, false} << QList<bool>{false, false, true};
        QTest::newRow("CR LF too") << QByteArray("ab\r\ncd\t") << QList<QByteArray>{"ab", "cd"}
                                   << QList<bool>{true, false} << QList<bool>{false, false};
        // After "ab", only line ends remain, so eofMet is already true after the first read; the
        // next read returns an empty field.
        QTest::newRow("only line ends after it") << QByteArray("ab\r\n\n\r\n")
                                                 << QList<QByteArray>{"ab", ""}
                                                 << QList<bool>{true, false} << QList<bool>{true, true};
        QTest::newRow("lone CR is text") << QByteArray("a\rb\tc") << QList<QByteArray>{"a\rb", "c"}
                                         << QList<bool>{false, false} << QList<bool>{false, true};
        // The limit and the line end fall together: the LF is consumed with the full field and is
        // still reported.
        QTest::newRow("254 bytes then a line end")
            << repeated('x', 254) + "\ny\t" << QList<QByteArray>{repeated('x', 254), "y"}
            << QList<bool>{true, false} << QList<bool>{false, false};
    }

    void lineEndStopsAField()
    {
        QFETCH(QByteArray, data);
        QFETCH(QList<QByteArray>, fields);
        QFETCH(QList<bool>, lineEnd);
        QFETCH(QList<bool>, eof);

        SkedFieldReader reader(data);
        QList<QByteArray> read;
        QList<bool> lineEndAfter;
        QList<bool> eofAfter;
        for (qsizetype i = 0; i < fields.size(); ++i) {
            read << reader.read('\t', true);
            lineEndAfter << reader.lineEndMet();
            eofAfter << reader.eofMet();
        }
        QCOMPARE(read, fields);
        QCOMPARE(lineEndAfter, lineEnd);
        QCOMPARE(eofAfter, eof);
    }

    void decodesFields_data()
    {
        QTest::addColumn<QByteArray>("field");
        QTest::addColumn<QString>("text");
        QTest::newRow("ASCII") << QByteArray("Tea") << QStringLiteral("Tea");
        QTest::newRow("UTF-8") << QByteArray("Caf\xc3\xa9 \xe2\x82\xac") << QString::fromUtf8("Café €");
        // E9 and 80 are not valid UTF-8, so the whole field is read as Windows-1252.
        QTest::newRow("Windows-1252") << QByteArray("Caf\xe9 \x80 break") << QString::fromUtf8("Café € break");
        QTest::newRow("ends of the 0x80-0x9F table")
            << QByteArray("\x82\x8c\x9f") << QString::fromUtf8("‚ŒŸ");
        // Bytes that Windows-1252 leaves undefined become the code points with the same numbers.
        QTest::newRow("codes Windows-1252 leaves undefined")
            << QByteArray("\x81\x8d\x8f\x90\x9d") << QStringLiteral("\u0081\u008d\u008f\u0090\u009d");
        // A UTF-8 character cut short is no UTF-8: the whole field is 8-bit.
        QTest::newRow("UTF-8 cut short") << QByteArray("\xc3\xa9\xc3") << QString::fromUtf8("Ã©Ã");
    }

    void decodesFields()
    {
        QFETCH(QByteArray, field);
        QFETCH(QString, text);
        SkedFieldReader reader(field);
        QCOMPARE(reader.readText('\t'), text);
    }
};

PARLOWEN_TEST_MAIN(TestSkedFieldReader)
#include "tst_skedfieldreader.moc"
