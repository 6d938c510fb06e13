/*
 * Tests FindNextEvent on an EventTable built from short row strings, each case giving the rows and
 * the expected "row name startIn" text, or an empty string when nothing is due. The test turns
 * each string into an EventRow, inserts them all at the top, runs the due record's ticks, then
 * marks the rows given an "@N" as due since tick N. It formats the result the same way the data
 * does and compares the text. The expected row indices assume the rows keep their listed order.
 */
#include "schedule/eventtable.h"
#include "schedule/nextevent.h"
#include "testmain.h"

// Rows are written "name startIn", with a trailing " off" for a disabled one
// or " @N" for one that came due on tick N. Five ticks have run.
class TestNextEvent : public QObject
{
    Q_OBJECT

private slots:
    void findsTheEventDueFirst_data()
    {
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("expected"); // "row name startIn", or "" for none

        QTest::newRow("empty table") << QStringList{} << "";
        QTest::newRow("one row") << QStringList{"Tea 00:10:00"} << "0 Tea 00:10:00";
        QTest::newRow("least Start in") << QStringList{"Tea 00:10:00", "Walk 00:09:59", "Nap 01:00:00"}
                                        << "1 Walk 00:09:59";
        // 01:00:00 is 3600 seconds and 00:59:59 is 3599, so the time has to be compared as a whole
        // and not field by field.
        QTest::newRow("hours outweigh minutes and seconds")
            << QStringList{"Tea 01:00:00", "Walk 00:59:59"} << "1 Walk 00:59:59";
        QTest::newRow("a tie goes to the upper row")
            << QStringList{"Tea 00:05:00", "Walk 00:05:00"} << "0 Tea 00:05:00";
        QTest::newRow("disabled rows do not count")
            << QStringList{"Tea 00:00:01 off", "Walk 00:30:00"} << "1 Walk 00:30:00";
        QTest::newRow("all disabled") << QStringList{"Tea 00:00:01 off", "Walk 00:30:00 off"} << "";
        QTest::newRow("due at the next tick") << QStringList{"Tea 00:00:01", "Walk 00:00:00"}
                                              << "1 Walk 00:00:00";
        // Read as the count-down reads it: nothing above zero fires next.
        QTest::newRow("negative text fires next")
            << QStringList{"Tea 00:00:00", "Walk -1:00:00"} << "0 Tea 00:00:00";
        // Walk has been due since tick 3, before Tea's tick 5 and before the unmarked Nap, which
        // becomes due only on the sixth tick.
        QTest::newRow("of rows at zero, the one due longest")
            << QStringList{"Tea 00:00:00 @5", "Walk 00:00:00 @3", "Nap 00:00:00"} << "1 Walk 00:00:00";
        QTest::newRow("of rows at zero, due since the same tick, the upper")
            << QStringList{"Tea 00:00:00 @3", "Walk 00:00:00 @3"} << "0 Tea 00:00:00";
        // Tea must win, so 00:00:75 is read as 75 seconds, which is more than Tea's 60.
        QTest::newRow("hand-written seconds above 59")
            << QStringList{"Tea 00:01:00", "Walk 00:00:75"} << "0 Tea 00:01:00";
    }

    void findsTheEventDueFirst()
    {
        QFETCH(QStringList, rows);
        QFETCH(QString, expected);
        EventTable table;
        QList<EventRow> eventRows;
        for (const QString &row : rows) {
            const QStringList words = row.split(u' ');
            EventRow r;
            r.cells[EventTable::EventName] = words[0];
            r.cells[EventTable::StartIn] = words[1];
            // Every row gets the same interval, so only Start in, the enabled image and the due
            // marks can decide the case.
            r.cells[EventTable::Interval] = QStringLiteral("01:00:00");
            // A row is disabled only when its third word is exactly "off"; a row with an "@N" mark
            // stays enabled.
            r.image = words.size() > 2 && words[2] == u"off" ? EventTable::DisabledImage
                                                               : EventTable::EnabledImage;
            eventRows << r;
        }
        table.insertAtTop(eventRows);
        // A row at zero without a mark comes due on the sixth.
        for (int tick = 0; tick < 5; ++tick)
            table.dueRecord().advanceTick();
        // Marks go on after the five ticks and use each string's position in the list as the row
        // index.
        for (int row = 0; row < rows.size(); ++row) {
            const QStringList words = rows.at(row).split(u' ');
            if (words.size() > 2 && words[2].startsWith(u'@'))
                table.dueRecord().markDue(row, words[2].mid(1).toLongLong());
        }

        const std::optional<NextEvent> next = FindNextEvent(table);
        const QString found = next ? QStringLiteral("%1 %2 %3").arg(next->row).arg(next->name,
                                                                                   next->startIn)
                                   : QString();
        QCOMPARE(found, expected);
    }
};

PARLOWEN_TEST_MAIN(TestNextEvent)
#include "tst_nextevent.moc"
