/*
 * Tests SkipNextEvent and SnoozeEvent on small tables built by makeTable, checking every row's
 * "Start in" after each call so that a change to any other row would show. Skip next picks the
 * enabled row with the least time left, loads its interval into "Start in" and returns its index,
 * or -1 when no row is enabled. Snooze lowers one row's "Start in" to the given minutes only if
 * that is sooner, and returns false for a row index out of range.
 */
#include "schedule/eventnudge.h"
#include "schedule/eventtable.h"
#include "testmain.h"

namespace {

// Rows as (name, start in, interval, enabled), the first at the top.
EventTable *makeTable(QObject *parent, const QList<std::tuple<QString, QString, QString, bool>> &rows)
{
    // Parented to the test object, so each table is deleted with it and the tests need no cleanup.
    auto *table = new EventTable(parent);
    QList<EventRow> list;
    for (const auto &[name, startIn, interval, enabled] : rows) {
        EventRow row;
        // Cells follow the column order name, wave file, start in, interval, repetition, length;
        // the wave name is derived from the event name.
        row.cells = {name, name + ".wav", startIn, interval, "1", QString()};
        row.image = enabled ? EventTable::EnabledImage : EventTable::DisabledImage;
        list << row;
    }
    // A batch keeps its order, so the first tuple becomes row 0.
    table->insertAtTop(list);
    return table;
}

QStringList startIns(const EventTable &table)
{
    QStringList texts;
    for (int row = 0; row < table.rowCount(); ++row)
        texts << table.text(row, EventTable::StartIn);
    return texts;
}

} // namespace

// Skip next and Snooze change one row's "Start in" and nothing else.
class TestEventNudge : public QObject
{
    Q_OBJECT

private slots:
    void skipNextReloadsTheEventDueNext()
    {
        // The disabled row is sooner, but is not what comes next.
        EventTable *table = makeTable(this, {{"Off", "00:00:10", "00:05:00", false},
                                             {"Tea", "00:20:00", "01:00:00", true},
                                             {"Stretch", "00:02:00", "00:45:00", true}});
        // Stretch (00:02:00) is the soonest enabled row, so it gets its 00:45:00 interval; Off at
        // 00:00:10 is skipped as disabled.
        QCOMPARE(SkipNextEvent(*table), 2);
        QCOMPARE(startIns(*table), (QStringList{"00:00:10", "00:20:00", "00:45:00"}));
        // Now Tea is the next.
        QCOMPARE(SkipNextEvent(*table), 1);
        QCOMPARE(startIns(*table), (QStringList{"00:00:10", "01:00:00", "00:45:00"}));
    }

    void skipNextWithNothingEnabled()
    {
        EventTable *table = makeTable(this, {{"Off", "00:00:10", "00:05:00", false}});
        // With no enabled row, -1 is returned and the table is left as it was.
        QCOMPARE(SkipNextEvent(*table), -1);
        QCOMPARE(startIns(*table), QStringList{"00:00:10"});
    }

    void snooze_data()
    {
        QTest::addColumn<QString>("startIn");
        QTest::addColumn<int>("minutes");
        QTest::addColumn<QString>("after");
        QTest::newRow("sooner than it holds") << "00:59:59" << 5 << "00:05:00";
        QTest::newRow("already sooner") << "00:03:00" << 5 << "00:03:00";
        QTest::newRow("just fired, interval loaded") << "02:00:00" << 10 << "00:10:00";
        QTest::newRow("equal") << "00:05:00" << 5 << "00:05:00";
        QTest::newRow("more than an hour") << "03:00:00" << 90 << "01:30:00";
    }

    void snooze()
    {
        QFETCH(QString, startIn);
        QFETCH(int, minutes);
        QFETCH(QString, after);
        EventTable *table = makeTable(this, {{"Tea", startIn, "02:00:00", true},
                                             {"Other", "00:40:00", "01:00:00", true}});
        QVERIFY(SnoozeEvent(*table, 0, minutes));
        QCOMPARE(startIns(*table), (QStringList{after, "00:40:00"}));
    }

    void snoozeOfARowThatIsGone()
    {
        EventTable *table = makeTable(this, {{"Tea", "01:00:00", "02:00:00", true}});
        // A one-row table has only row 0, so both 1 and -1 are refused without touching it.
        QVERIFY(!SnoozeEvent(*table, 1, 5));
        QVERIFY(!SnoozeEvent(*table, -1, 5));
        QCOMPARE(startIns(*table), QStringList{"01:00:00"});
    }
};

PARLOWEN_TEST_MAIN(TestEventNudge)
#include "tst_eventnudge.moc"
