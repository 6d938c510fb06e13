#include "schedule/eventtable.h"
#include "schedule/playbackengine.h"
#include "schedule/playbackworker.h"
#include "testmain.h"

#include <QElapsedTimer>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <stop_token>

namespace {

// Stands where the sound device stands: notes every play with what the
// worker handed it, and, while holding, lets a play end only when the test
// releases it, with the end the test names, or when it is cut short.
class RecordingPlayer
{
public:
    struct Play
    {
        QString waveFile;
        QString eventName;
        std::stop_token cancel;
        std::stop_token stopWaiting;
    };

    SoundPlayer function()
    {
        return [this](const QString &waveFile, const QString &eventName, std::stop_token cancel,
                      std::stop_token stopWaiting) {
            return play(waveFile, eventName, std::move(cancel), std::move(stopWaiting));
        };
    }

    void hold()
    {
        std::lock_guard lock(m_mutex);
        m_holding = true;
    }

    // Ends the play under way, or the next one to come.
    void release(SoundEnd end = SoundEnd::Ended)
    {
        std::lock_guard lock(m_mutex);
        m_releases.append(end);
        m_changed.notify_all();
    }

    int count() const
    {
        std::lock_guard lock(m_mutex);
        return int(m_plays.size());
    }

    Play at(int index) const
    {
        std::lock_guard lock(m_mutex);
        return m_plays.at(index);
    }

private:
    SoundEnd play(const QString &waveFile, const QString &eventName, std::stop_token cancel,
                  std::stop_token stopWaiting)
    {
        // Registered before the lock is taken: one runs at once, on this
        // thread, for a token requested already.
        const auto wake = [this] {
            std::lock_guard lock(m_mutex);
            m_changed.notify_all();
        };
        std::stop_callback onCancel(cancel, wake);
        std::unique_lock lock(m_mutex);
        const int index = int(m_plays.size());
        m_plays.append({waveFile, eventName, cancel, stopWaiting});
        if (!m_holding)
            return SoundEnd::Ended;
        m_changed.wait(lock, [&] { return m_releases.size() > index || cancel.stop_requested(); });
        return m_releases.size() > index ? m_releases.at(index) : SoundEnd::Ended;
    }

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_holding = false;
    QList<Play> m_plays;
    QList<SoundEnd> m_releases;
};

} // namespace

// The worker's rules of repeating, pausing and stopping, with a player that
// records what it is asked to play in place of the sound device (the same
// rules as heard through SDL are in tst_playbackengine).
class TestPlaybackWorker : public QObject
{
    Q_OBJECT

    struct Fixture
    {
        RecordingPlayer player;
        EventTable table;
        PlaybackEngine engine{&table, player.function()};

        Fixture()
        {
            EventRow row;
            row.cells = {QStringLiteral("Tea"), QStringLiteral("/sounds/tea.wav"),
                         QStringLiteral("00:00:00"), QStringLiteral("00:30:00"), QString(), QString()};
            table.insertAtTop({row});
        }

        bool start(int repetitions, int pauseSec)
        {
            return engine.startWorker(engine.makeJob(0, repetitions, pauseSec));
        }
    };

private slots:
    void playsTheRowRepetitionTimes_data()
    {
        QTest::addColumn<int>("repetitions");
        QTest::addColumn<int>("plays");
        QTest::newRow("three") << 3 << 3;
        QTest::newRow("none") << 0 << 0;
        QTest::newRow("fewer than none") << -2 << 0;
    }

    void playsTheRowRepetitionTimes()
    {
        QFETCH(int, repetitions);
        QFETCH(int, plays);
        Fixture f;
        QVERIFY(f.start(repetitions, 0));
        QTRY_VERIFY(!f.engine.isBusy());
        QCOMPARE(f.player.count(), plays);
        for (int i = 0; i < plays; ++i) {
            const RecordingPlayer::Play play = f.player.at(i);
            QCOMPARE(play.waveFile, QStringLiteral("/sounds/tea.wav"));
            QCOMPARE(play.eventName, QStringLiteral("Tea"));
            QVERIFY(!play.stopWaiting.stop_requested());
        }
    }

    // The pause follows the last play too: the count-down stands still
    // until it has ended.
    void pausesAfterTheLastPlayToo()
    {
        Fixture f;
        QElapsedTimer sinceStart;
        sinceStart.start();
        QVERIFY(f.start(1, 1));
        QTRY_VERIFY_WITH_TIMEOUT(!f.engine.isBusy(), 5000);
        QCOMPARE(f.player.count(), 1);
        QVERIFY2(sinceStart.elapsed() >= 1000 - 50, qPrintable(QString::number(sinceStart.elapsed())));
    }

    void stopDuringAPlay_data()
    {
        QTest::addColumn<bool>("startFollows"); // Start comes before the play ends
        QTest::addColumn<int>("end");           // how the play ends: a SoundEnd
        QTest::addColumn<bool>("pauses");       // the pause after the play runs
        const int ended = int(SoundEnd::Ended);
        const int stalled = int(SoundEnd::FileStalled);
        QTest::newRow("the play and its pause finish") << false << ended << true;
        QTest::newRow("a stalled file ends the worker") << false << stalled << false;
        QTest::newRow("Start plays on") << true << ended << true;
        QTest::newRow("Start plays on after a stall") << true << stalled << true;
    }

    // Stop during the first of two plays, each followed by a pause of a
    // second: the next play, if any, comes after the pause.
    void stopDuringAPlay()
    {
        QFETCH(bool, startFollows);
        QFETCH(int, end);
        QFETCH(bool, pauses);
        Fixture f;
        f.player.hold();
        QVERIFY(f.start(2, 1));
        QTRY_COMPARE(f.player.count(), 1);

        f.engine.requestStop();
        // Stop tells the play under way to wait no longer for its file.
        QVERIFY(f.player.at(0).stopWaiting.stop_requested());
        if (startFollows)
            f.engine.clearStopRequest();
        QElapsedTimer sinceEnd;
        sinceEnd.start();
        f.player.release(SoundEnd(end));
        if (startFollows) {
            QTRY_COMPARE_WITH_TIMEOUT(f.player.count(), 2, 5000);
            // A play after Start may wait for its file again.
            QVERIFY(!f.player.at(1).stopWaiting.stop_requested());
        } else {
            QTRY_VERIFY_WITH_TIMEOUT(!f.engine.isBusy(), 5000);
            QCOMPARE(f.player.count(), 1);
        }
        const qint64 elapsed = sinceEnd.elapsed();
        if (pauses)
            QVERIFY2(elapsed >= 1000 - 50, qPrintable(QString::number(elapsed)));
        else
            QVERIFY2(elapsed < 500, qPrintable(QString::number(elapsed)));
    }

    // By row index, afresh before every play: the row may have changed or
    // gone meanwhile.
    void readsTheRowBeforeEveryPlay()
    {
        Fixture f;
        f.player.hold();
        QVERIFY(f.start(3, 0));
        QTRY_COMPARE(f.player.count(), 1);
        f.table.setText(0, EventTable::WaveFile, QStringLiteral("/sounds/green.wav"));
        f.table.setText(0, EventTable::EventName, QStringLiteral("Green tea"));
        f.player.release();
        QTRY_COMPARE(f.player.count(), 2);
        QVERIFY(f.table.removeRows(0, 1));
        f.player.release();
        QTRY_COMPARE(f.player.count(), 3);
        f.player.release();
        QTRY_VERIFY(!f.engine.isBusy());

        QCOMPARE(f.player.at(1).waveFile, QStringLiteral("/sounds/green.wav"));
        QCOMPARE(f.player.at(1).eventName, QStringLiteral("Green tea"));
        // A row that is gone names no file: the player's default sound.
        QCOMPARE(f.player.at(2).waveFile, QString());
        QCOMPARE(f.player.at(2).eventName, QString());
    }

    void shutdownCutsItShort_data()
    {
        QTest::addColumn<bool>("duringThePlay"); // otherwise during the pause
        QTest::newRow("the play") << true;
        QTest::newRow("the pause") << false;
    }

    void shutdownCutsItShort()
    {
        QFETCH(bool, duringThePlay);
        Fixture f;
        if (duringThePlay)
            f.player.hold();
        QVERIFY(f.start(3, 60));
        QTRY_COMPARE(f.player.count(), 1);
        QElapsedTimer clock;
        clock.start();
        f.engine.shutdown();
        QVERIFY2(clock.elapsed() < 1000, qPrintable(QString::number(clock.elapsed())));
        QVERIFY(!f.engine.isBusy());
        QCOMPARE(f.player.count(), 1);
        QVERIFY(f.player.at(0).cancel.stop_requested());
    }
};

PARLOWEN_TEST_MAIN(TestPlaybackWorker)
#include "tst_playbackworker.moc"
