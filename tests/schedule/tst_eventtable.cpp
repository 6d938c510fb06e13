/*
 * Tests EventTable as a Qt item model: rows go in above the old ones, singly or as a batch that
 * keeps its own order; six fixed headings; and only image index 1 marks a row disabled. The due
 * record is keyed by row index, so marks shift when rows are inserted or removed, and a mark is
 * dropped when its row's "Start in" or image changes or the table is cleared.
 * UnreadableTimesWarning names rows whose "Start in" or "Interval" is not HH:MM:SS. Cells out of
 * range read as empty and ignore writes without signals.
 */
#include "schedule/eventtable.h"
#include "testmain.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

class TestEventTable : public QObject
{
    Q_OBJECT

private slots:
    void modelIsConsistent()
    {
        EventTable table;
        // The tester checks the model's invariants after each change below and reports any breach
        // as a QtTest failure.
        QAbstractItemModelTester tester(&table, QAbstractItemModelTester::FailureReportingMode::QtTest);
        table.insertAtTop(QStringLiteral("a"));
        // Each EventRow is given as its cells and then an image index.
        table.insertAtTop(QList<EventRow>{EventRow{{"b"}, 0}, EventRow{{"c"}, 1}});
        table.setText(1, EventTable::StartIn, QStringLiteral("00:00:05"));
        table.setImageIndex(0, 1);
        table.removeRow(1);
        table.clear();
        QCOMPARE(table.rowCount(), 0);
    }

    void headings()
    {
        EventTable table;
        const QStringList expected{"Event Name", "Wave file", "Start in", "Interval", "Repetition", "Length"};
        QCOMPARE(table.columnCount(), expected.size());
        for (int c = 0; c < expected.size(); ++c)
            QCOMPARE(table.headerData(c, Qt::Horizontal).toString(), expected.at(c));
    }

    void newRowsGoToTheTop()
    {
        EventTable table;
        table.insertAtTop(QStringLiteral("first"));
        table.insertAtTop(QStringLiteral("second"));
        QCOMPARE(table.text(0, EventTable::EventName), QStringLiteral("second"));
        QCOMPARE(table.text(1, EventTable::EventName), QStringLiteral("first"));
        // A single insert with no image given gets index 0.
        QCOMPARE(table.imageIndex(0), 0);

        // A batch keeps its own order and lands above the old rows.
        table.insertAtTop(QList<EventRow>{EventRow{{"x"}, 0}, EventRow{{"y"}, 2}});
        QStringList names;
        for (int r = 0; r < table.rowCount(); ++r)
            names << table.text(r, EventTable::EventName);
        QCOMPARE(names, (QStringList{"x", "y", "second", "first"}));
        // Row 1 is now "y", which keeps the image index 2 it was inserted with.
        QCOMPARE(table.imageIndex(1), 2);
    }

    void onlyImageOneIsDisabled_data()
    {
        QTest::addColumn<int>("image");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("0") << 0 << true;
        QTest::newRow("1") << 1 << false;
        // Any index other than 1 counts as enabled, including values outside the known images.
        QTest::newRow("2 from a hand-written file") << 2 << true;
        QTest::newRow("-1") << -1 << true;
    }

    void onlyImageOneIsDisabled()
    {
        QFETCH(int, image);
        QFETCH(bool, enabled);
        EventTable table;
        table.insertAtTop(QStringLiteral("e"), image);
        QCOMPARE(table.isEnabled(0), enabled);
    }

    // Marks of when rows came due, written as "row:tick" for each marked row.
    static QStringList dueMarks(const EventTable &table)
    {
        QStringList marks;
        for (int r = 0; r < table.rowCount(); ++r)
            if (const std::optional<qint64> since = table.dueRecord().dueSince(r))
                marks << QStringLiteral("%1:%2").arg(r).arg(*since);
        return marks;
    }

    // Rows have no identity but their index, so a row's mark moves with it;
    // it goes when what it describes changes.
    void aRowsDueMarkMovesWithItAndGoesWhenItChanges()
    {
        EventTable table;
        table.insertAtTop(QList<EventRow>{EventRow{{"a"}}, EventRow{{"b"}}, EventRow{{"c"}}});
        for (int r = 0; r < 3; ++r)
            table.dueRecord().markDue(r, 10 + r);
        table.insertAtTop(QStringLiteral("new"));
        // The new row at the top is unmarked and each older mark moves down one row with its row.
        QCOMPARE(dueMarks(table), (QStringList{"1:10", "2:11", "3:12"}));
        QVERIFY(table.removeRow(2));
        // Removing row 2 drops b's mark (11), and c's mark (12) moves up to row 2.
        QCOMPARE(dueMarks(table), (QStringList{"1:10", "2:12"}));

        // Renaming does not clear the mark, and neither does writing the value "Start in" already
        // holds.
        table.setText(1, EventTable::EventName, QStringLiteral("renamed"));
        table.setText(1, EventTable::StartIn, QString()); // as it was
        QCOMPARE(dueMarks(table), (QStringList{"1:10", "2:12"}));
        // A real change of "Start in" clears row 1's mark, and disabling row 2 clears its mark
        // too.
        table.setText(1, EventTable::StartIn, QStringLiteral("00:00:00"));
        table.setImageIndex(2, EventTable::DisabledImage);
        QCOMPARE(dueMarks(table), QStringList());

        table.dueRecord().markDue(0, 7);
        // Clearing drops all marks, so the new row 0 does not inherit the mark 7 given to the old
        // row 0.
        table.clear();
        table.insertAtTop(QStringLiteral("again"));
        QCOMPARE(dueMarks(table), QStringList());
    }

    // Rows are "name startIn interval", with "_" for an empty time.
    void warnsOfUnreadableTimes_data()
    {
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("named"); // the lines between the blank lines, or "" for no warning
        // Hours may go up to 99 and an all-zero interval is still readable.
        QTest::newRow("all readable") << QStringList{"Tea 00:10:00 01:00:00", "Walk 99:59:59 00:00:00"}
                                      << "";
        // Nap is fine and left out; Long names both bad fields in one line, "Start in" before
        // "Interval"; an empty "Start in" counts as unreadable.
        QTest::newRow("either field, in the table's order")
            << QStringList{"Tea 00:10:00 ab:cd:ef", "Walk _ 00:30:00", "Nap 00:10:00 00:30:00",
                           "Long 100:00:00 00:75:00"}
            << "Tea (Interval \"ab:cd:ef\")\nWalk (Start in \"\")\n"
               "Long (Start in \"100:00:00\", Interval \"00:75:00\")";
        QStringList many;
        // Every interval "0:0:N" lacks two-digit fields, so all 13 rows are unreadable.
        for (int i = 1; i <= 13; ++i)
            many << QStringLiteral("E%1 00:00:00 0:0:%1").arg(i);
        QStringList manyNamed;
        for (int i = 1; i <= 10; ++i)
            manyNamed << QStringLiteral("E%1 (Interval \"0:0:%1\")").arg(i);
        // Only the first ten rows are named, and the other three are given as a count.
        manyNamed << QStringLiteral("and 3 more");
        QTest::newRow("ten named, the rest counted") << many << manyNamed.join(u'\n');
    }

    void warnsOfUnreadableTimes()
    {
        QFETCH(QStringList, rows);
        QFETCH(QString, named);
        QList<EventRow> eventRows;
        for (const QString &row : rows) {
            const QStringList words = row.split(u' ');
            EventRow r;
            r.cells[EventTable::EventName] = words[0];
            r.cells[EventTable::StartIn] = words[1] == u"_" ? QString() : words[1];
            r.cells[EventTable::Interval] = words[2];
            // An unreadable Length raises no warning, since only "Start in" and "Interval" are
            // checked.
            r.cells[EventTable::Length] = QStringLiteral("bad length*"); // not a count-down time
            eventRows << r;
        }
        const QString warning = UnreadableTimesWarning(eventRows);
        if (named.isEmpty()) {
            QCOMPARE(warning, QString());
            return;
        }
        QCOMPARE(warning, QStringLiteral("These events have a time that is not written as "
                                         "HH:MM:SS, with minutes and seconds below 60:\n\n%1\n\n"
                                         "They are loaded as they stand, and may fire sooner or "
                                         "later than meant.")
                              .arg(named));
    }

    void outOfRangeCellsReadEmptyAndIgnoreWrites()
    {
        EventTable table;
        table.insertAtTop(QStringLiteral("only"));
        QSignalSpy changed(&table, &QAbstractItemModel::dataChanged);
        // Writes past the last row, at the ColumnCount column or at row -1 are all ignored and
        // emit no dataChanged.
        table.setText(5, EventTable::WaveFile, QStringLiteral("x"));
        table.setText(0, EventTable::ColumnCount, QStringLiteral("x"));
        table.setImageIndex(-1, 1);
        QCOMPARE(changed.count(), 0);
        QCOMPARE(table.text(1, EventTable::WaveFile), QString());
        QCOMPARE(table.text(-1, EventTable::EventName), QString());
        // Column 6 lies past the six headings and reads empty.
        QCOMPARE(table.text(0, 6), QString());
    }
};

PARLOWEN_TEST_MAIN(TestEventTable)
#include "tst_eventtable.moc"
