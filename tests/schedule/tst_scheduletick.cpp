#include "schedule/countdown.h"
#include "schedule/eventtable.h"
#include "schedule/playbackengine.h"
#include "schedule/scheduletick.h"
#include "testmain.h"

#include <QSignalSpy>

#include <functional>
#include <numeric>
#include <system_error>
#include <utility>

// The count-down over the event table. A row that fires plays a file that
// does not exist, so the worker plays the default sound on SDL's silent
// dummy driver; while it waits for the user-interface thread to answer its
// read of the file name, the worker is certainly busy.
class TestScheduleTick : public QObject
{
    Q_OBJECT

    struct Fixture
    {
        EventTable table;
        PlaybackEngine engine{&table};

        // Rows are given top to bottom.
        explicit Fixture(const QList<EventRow> &rows) { table.insertAtTop(rows); }

        TickResult last;

        bool tick(QStringView pause = u"0")
        {
            last = ScheduleTick(table, engine, PlayWindow{}, QDateTime::currentDateTime(), pause);
            return last.counted;
        }
        QString startIn(int row) const { return table.text(row, EventTable::StartIn); }
        bool waitForWorker() { return QTest::qWaitFor([this] { return !engine.isBusy(); }, 10000); }

        // Plays that end when the test says, with no thread: the worker is
        // held back until endPlay() runs it. Rows for it play 0 times, so
        // the worker reads nothing and ends as soon as it runs.
        std::function<void()> heldWorker;
        void holdWorkers()
        {
            engine.setThreadStarterForTesting([this](std::function<void()> body) {
                heldWorker = std::move(body);
                return std::thread();
            });
        }
        void endPlay()
        {
            if (heldWorker)
                std::exchange(heldWorker, {})();
        }

        // Runs `ticks` ticks with held workers, each play lasting `playTicks`
        // ticks after the one that fired it. One character a tick: the row
        // that fired, "." when none did, "-" when a play held everything.
        int playLeft = 0;
        QString run(int ticks, int playTicks)
        {
            QString log;
            for (int t = 0; t < ticks; ++t) {
                const bool busy = engine.isBusy();
                tick();
                if (busy) {
                    log += u'-';
                    --playLeft;
                } else if (last.firedRow >= 0) {
                    log += QString::number(last.firedRow, 36);
                    playLeft = playTicks;
                } else {
                    log += u'.';
                }
                if (engine.isBusy() && playLeft <= 0)
                    endPlay();
            }
            return log;
        }
    };

    // "startIn interval" for a row that plays 0 times.
    static QList<EventRow> silentRows(const QStringList &rows)
    {
        QList<EventRow> result;
        for (const QString &r : rows) {
            const QStringList parts = r.split(u' ');
            result << row(parts.at(0), parts.at(1), QStringLiteral("0"));
        }
        return result;
    }

    static EventRow row(const QString &startIn, const QString &interval,
                        const QString &repetition = QStringLiteral("1*"), int image = 0)
    {
        EventRow r;
        r.cells = {QStringLiteral("Tea"), QStringLiteral("/no/such/tea.wav"), startIn, interval,
                   repetition, QString()};
        r.image = image;
        return r;
    }

private slots:
    void countsDownWithBorrow_data()
    {
        QTest::addColumn<QString>("startIn");
        QTest::addColumn<int>("ticks");
        QTest::addColumn<QString>("shown");
        QTest::newRow("five seconds") << "00:00:05" << 5 << "00:00:00";
        QTest::newRow("a minute") << "00:01:00" << 1 << "00:00:59";
        QTest::newRow("an hour") << "01:00:00" << 1 << "00:59:59";
        QTest::newRow("over an hour boundary") << "02:00:01" << 3 << "01:59:58";
        // Fixed positions: "1:", ":3" and ":3" read as 1, 0 and 0.
        QTest::newRow("short parts") << "1:2:3" << 1 << "00:59:59";
    }

    void countsDownWithBorrow()
    {
        QFETCH(QString, startIn);
        QFETCH(int, ticks);
        QFETCH(QString, shown);
        Fixture f({row(startIn, QStringLiteral("00:10:00"))});
        for (int i = 0; i < ticks; ++i)
            QVERIFY(f.tick());
        QCOMPARE(f.startIn(0), shown);
        QVERIFY(!f.engine.isBusy());
    }

    void firesOnTheTickAfterZero()
    {
        Fixture f({row(QStringLiteral("00:00:05"), QStringLiteral("00:10:00"))});
        for (int i = 0; i < 5; ++i) {
            f.tick();
            QCOMPARE(f.last.firedRow, -1);
        }
        QCOMPARE(f.startIn(0), QStringLiteral("00:00:00"));
        QVERIFY(!f.engine.isBusy());
        f.tick();
        QCOMPARE(f.last.firedRow, 0);
        QCOMPARE(f.startIn(0), QStringLiteral("00:10:00"));
        QVERIFY(f.engine.isBusy());
        // Nothing counts while the worker plays.
        f.tick();
        QCOMPARE(f.startIn(0), QStringLiteral("00:10:00"));
        QVERIFY(f.waitForWorker());
        f.tick();
        QCOMPARE(f.startIn(0), QStringLiteral("00:09:59"));
    }

    // A view or a listener hears of a tick once, whatever the number of
    // rows it changed: a signal per row, each second, all day, is work for
    // nothing. The one change spans the rows that changed, firing or not.
    void aTickIsToldInOneChange_data()
    {
        QTest::addColumn<QString>("firstStartIn");
        QTest::addColumn<int>("firedRow");
        QTest::newRow("counting") << QStringLiteral("00:00:07") << -1;
        QTest::newRow("the first row fires") << QStringLiteral("00:00:00") << 0;
    }

    void aTickIsToldInOneChange()
    {
        QFETCH(QString, firstStartIn);
        QFETCH(int, firedRow);
        Fixture f({row(firstStartIn, QStringLiteral("00:10:00")),
                   row(QStringLiteral("00:01:00"), QStringLiteral("00:10:00")),
                   row(QStringLiteral("00:02:00"), QStringLiteral("00:10:00"), QStringLiteral("1*"),
                       EventTable::DisabledImage),
                   row(QStringLiteral("00:03:00"), QStringLiteral("00:10:00"))});
        f.holdWorkers();
        QSignalSpy changes(&f.table, &QAbstractItemModel::dataChanged);
        f.tick();
        QCOMPARE(f.last.firedRow, firedRow);
        QCOMPARE(changes.size(), 1);
        const int firstChanged = 0;
        const int lastChanged = firedRow == 0 ? 0 : 3; // nothing counts during a play
        QCOMPARE(changes[0][0].value<QModelIndex>(), f.table.index(firstChanged, EventTable::StartIn));
        QCOMPARE(changes[0][1].value<QModelIndex>(), f.table.index(lastChanged, EventTable::StartIn));
        f.endPlay();
        // A tick that changes nothing says nothing.
        f.table.setText(0, EventTable::StartIn, QStringLiteral("00:00:00"));
        f.table.setImageIndex(0, EventTable::DisabledImage);
        for (int r = 1; r < 4; ++r)
            f.table.setImageIndex(r, EventTable::DisabledImage);
        changes.clear();
        f.tick();
        QCOMPARE(changes.size(), 0);
    }

    void anEmptyStartInFiresAtOnce()
    {
        Fixture f({row(QString(), QStringLiteral("00:00:30"))});
        f.tick();
        QCOMPARE(f.startIn(0), QStringLiteral("00:00:30"));
        QVERIFY(f.engine.isBusy());
        QVERIFY(f.waitForWorker());
    }

    void intervalZeroFiresAfterEveryPlay()
    {
        Fixture f({row(QStringLiteral("00:00:00"), QStringLiteral("00:00:00"))});
        for (int firing = 0; firing < 2; ++firing) {
            f.tick();
            QCOMPARE(f.startIn(0), QStringLiteral("00:00:00"));
            QVERIFY(f.engine.isBusy());
            QVERIFY(f.waitForWorker());
        }
    }

    void ofTwoRowsAtZeroTheUpperFiresFirst()
    {
        Fixture f({row(QStringLiteral("00:00:00"), QStringLiteral("00:05:00")),
                   row(QStringLiteral("00:00:00"), QStringLiteral("00:07:00")),
                   row(QStringLiteral("00:00:09"), QStringLiteral("00:07:00"))});
        f.tick();
        QCOMPARE(f.last.firedRow, 0);
        QCOMPARE(f.startIn(0), QStringLiteral("00:05:00"));
        QCOMPARE(f.startIn(1), QStringLiteral("00:00:00"));
        QCOMPARE(f.startIn(2), QStringLiteral("00:00:09"));
        QVERIFY(f.waitForWorker());
        f.tick();
        QCOMPARE(f.last.firedRow, 1);
        QCOMPARE(f.startIn(0), QStringLiteral("00:04:59"));
        QCOMPARE(f.startIn(1), QStringLiteral("00:07:00"));
        QCOMPARE(f.startIn(2), QStringLiteral("00:00:09"));
        QVERIFY(f.waitForWorker());
    }

    void onlyImageOneIsDisabled()
    {
        Fixture f({row(QStringLiteral("00:00:03"), QStringLiteral("00:05:00"), QStringLiteral("1*"), 1),
                   row(QStringLiteral("00:00:03"), QStringLiteral("00:05:00"), QStringLiteral("1*"), 2),
                   row(QStringLiteral("00:00:00"), QStringLiteral("00:05:00"), QStringLiteral("1*"), 1)});
        for (int i = 0; i < 3; ++i)
            f.tick();
        QCOMPARE(f.startIn(0), QStringLiteral("00:00:03"));
        QCOMPARE(f.startIn(1), QStringLiteral("00:00:00"));
        QCOMPARE(f.startIn(2), QStringLiteral("00:00:00"));
        QVERIFY(!f.engine.isBusy());
    }

    void noPlaysEndsTheWorkerAtOnce()
    {
        Fixture f({row(QStringLiteral("00:00:00"), QStringLiteral("00:00:02"), QStringLiteral("x"))});
        f.tick();
        QCOMPARE(f.startIn(0), QStringLiteral("00:00:02"));
        QVERIFY(f.waitForWorker());
        f.tick();
        QCOMPARE(f.startIn(0), QStringLiteral("00:00:01"));
    }

    // Rows are "startIn interval", top to bottom; plays last `playTicks`
    // ticks after the tick that fired them. The log is as Fixture::run()
    // writes it. Where at most one row is due at a time, the log is the one
    // the count-down has always written.
    void ofSeveralDueRowsTheOneDueLongestFires_data()
    {
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<int>("playTicks");
        QTest::addColumn<QString>("log");
        QTest::newRow("one row: fires on the tick after 00:00:00, then every interval + 1")
            << QStringList{"00:00:02 00:00:03"} << 0 << "..0...0...0.";
        QTest::newRow("one due at a time, plays holding every row")
            << QStringList{"00:00:00 00:00:02", "00:00:03 00:00:09"} << 2 << "0--..0--.1--0--.";
        QTest::newRow("two due together: the upper first")
            << QStringList{"00:00:00 00:01:00", "00:00:00 00:01:00"} << 0 << "01....";
        QTest::newRow("interval 00:00:00 above rows at 00:00:00")
            << QStringList{"00:00:00 00:00:00", "00:00:00 00:01:00", "00:00:00 00:02:00"} << 0
            << "0120000";
        QTest::newRow("unreadable interval above, long plays")
            << QStringList{"00:00:00 ab:cd:ef", "00:00:00 00:01:00"} << 1 << "0-1-0-0-";
        // Row 0 comes due on the tick that fires row 1; row 2 has been
        // waiting since the tick before.
        QTest::newRow("a lower row due longer goes before an upper one")
            << QStringList{"00:00:01 00:00:05", "00:00:00 00:00:05", "00:00:00 00:00:05"} << 0
            << "120";
        // Row 0 comes due again on tick 11 while rows 6 and 7 still wait
        // from tick 5; rows 3 to 7 were held at their values by the firings
        // above them.
        QTest::newRow("eight events every five seconds")
            << QStringList(8, QStringLiteral("00:00:05 00:00:05")) << 0
            << ".....01234567012.3.04";
    }

    void ofSeveralDueRowsTheOneDueLongestFires()
    {
        QFETCH(QStringList, rows);
        QFETCH(int, playTicks);
        QFETCH(QString, log);
        Fixture f(silentRows(rows));
        f.holdWorkers();
        QCOMPARE(f.run(int(log.size()), playTicks), log);
    }

    void aBusyScheduleFiresEveryEvent_data()
    {
        QTest::addColumn<int>("events");
        QTest::addColumn<int>("playTicks");
        QTest::newRow("1000 events, short plays") << 1000 << 0;
        QTest::newRow("200 events, plays of three ticks") << 200 << 3;
    }

    // Every event every five seconds, far more than can play: they all came
    // due on tick 5, so each fires once, in order, before any fires again.
    void aBusyScheduleFiresEveryEvent()
    {
        QFETCH(int, events);
        QFETCH(int, playTicks);
        Fixture f(silentRows(QStringList(events, QStringLiteral("00:00:05 00:00:05"))));
        f.holdWorkers();
        QCOMPARE(f.run(5, playTicks), QStringLiteral("....."));
        QList<int> fired;
        int ticks = 5;
        while (fired.size() < events && ticks < 5 + events * (playTicks + 1)) {
            f.run(1, playTicks);
            ++ticks;
            if (f.last.firedRow >= 0)
                fired << f.last.firedRow;
        }
        QList<int> inOrder(events);
        std::iota(inOrder.begin(), inOrder.end(), 0);
        QCOMPARE(fired, inOrder);
    }

    // Rows have no identity but their index: a row added at the top or
    // deleted moves the others, and their places in the queue go with them.
    void theQueueSurvivesRowsAddedAndDeleted()
    {
        Fixture f(silentRows({"00:00:01 01:00:00", "00:00:00 01:00:00", "00:00:00 01:00:00",
                              "00:00:00 01:00:00"}));
        f.holdWorkers();
        // Row 1 fires, row 0 comes due; then row 2 fires, rows 0 and 3 wait.
        QCOMPARE(f.run(2, 0), QStringLiteral("12"));
        f.table.setText(3, EventTable::EventName, QStringLiteral("Longest"));
        f.table.setText(0, EventTable::EventName, QStringLiteral("Next"));
        // A row at 00:00:00 is added at the top, the row that fired first
        // is deleted.
        f.table.insertAtTop(silentRows({"00:00:00 01:00:00"}));
        f.table.setText(0, EventTable::EventName, QStringLiteral("Added"));
        QVERIFY(f.table.removeRow(2));
        QStringList names;
        for (int t = 0; t < 3; ++t) {
            f.run(1, 0);
            names << f.table.text(f.last.firedRow, EventTable::EventName);
        }
        QCOMPARE(names, (QStringList{"Longest", "Next", "Added"}));
    }

    void anEmptyTableOnlyClearsTheStopRequest()
    {
        Fixture f({});
        f.engine.requestStop();
        QVERIFY(f.tick());
        QVERIFY(!f.engine.isStopRequested());
        QCOMPARE(f.table.rowCount(), 0);
    }

    void outsideThePlayWindowNothingHappens()
    {
        Fixture f({row(QStringLiteral("00:00:05"), QStringLiteral("00:10:00"))});
        f.engine.requestStop();
        const QDateTime from(QDate(2024, 3, 10), QTime(9, 0, 0));
        const PlayWindow window{true, from, from.addSecs(60)};
        QVERIFY(!ScheduleTick(f.table, f.engine, window, from.addSecs(61), u"0").counted);
        QCOMPARE(f.startIn(0), QStringLiteral("00:00:05"));
        QVERIFY(f.engine.isStopRequested());
        QVERIFY(ScheduleTick(f.table, f.engine, window, from.addSecs(60), u"0").counted);
        QCOMPARE(f.startIn(0), QStringLiteral("00:00:04"));
        QVERIFY(!f.engine.isStopRequested());
    }

    void aWorkerThatCannotStartLeavesTheCountDownRunning()
    {
        Fixture f({row(QStringLiteral("00:00:00"), QStringLiteral("00:00:02")),
                   row(QStringLiteral("00:00:09"), QStringLiteral("00:00:09"))});
        f.engine.setThreadStarterForTesting([](std::function<void()>) -> std::thread {
            throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
        });
        f.tick();
        QVERIFY(!f.engine.isBusy());
        QCOMPARE(f.startIn(0), QStringLiteral("00:00:02"));
        QCOMPARE(f.startIn(1), QStringLiteral("00:00:08"));
        f.tick();
        QCOMPARE(f.startIn(0), QStringLiteral("00:00:01"));
    }
};

PARLOWEN_TEST_MAIN(TestScheduleTick)
#include "tst_scheduletick.moc"
