// The watchers' answers told to the count-down, as far as the Holds
// settings let them, with a stand-in watcher the test switches (the real
// ones are tested against their own desktop services).

#include "desktop/holdmonitor.h"
#include "desktop/holdsource.h"
#include "schedule/countdowncontroller.h"
#include "schedule/eventtable.h"
#include "testmain.h"

#include <QDir>
#include <QFileInfo>

namespace {

class SwitchedSource : public HoldSource
{
public:
    // Available unless told otherwise; availability never changes after construction.
    explicit SwitchedSource(bool available = true)
        : m_available(available)
    {
    }
    bool isActive() const override { return m_active; }
    bool isAvailable() const override { return m_available; }
    // Emits on every call, changed or not, so calling set(true) twice announces it twice.
    void set(bool active)
    {
        m_active = active;
        emit activeChanged(active);
    }

private:
    bool m_active = false;
    bool m_available;
};

// Playback that ends at once, so nothing the count-down plays takes any time.
SoundEnd Silent(const QString &, const QString &, std::stop_token, std::stop_token)
{
    return SoundEnd::Ended;
}

} // namespace

Q_DECLARE_METATYPE(Settings::Hold)

class TestHoldMonitor : public QObject
{
    Q_OBJECT

private slots:
    // Each test starts with no saved settings: the whole folder holding the settings file is
    // deleted, so every Holds box starts ticked, as the first checks rely on, and the away minutes
    // start unset.
    void init() { QDir(QFileInfo(Settings::filePath()).absolutePath()).removeRecursively(); }

    void eachSourceHoldsAsItsBoxSays_data()
    {
        // Only Locked pauses; the other three hold, and each reports its own reason text.
        QTest::addColumn<Settings::Hold>("kind");
        QTest::addColumn<bool>("pauses");
        QTest::addColumn<QString>("reason");
        QTest::newRow("microphone") << Settings::Hold::Microphone << false << "microphone in use";
        QTest::newRow("do not disturb") << Settings::Hold::DoNotDisturb << false << "do not disturb";
        QTest::newRow("full screen") << Settings::Hold::FullScreen << false << "full-screen window";
        QTest::newRow("locked") << Settings::Hold::Locked << true << "screen locked";
    }

    void eachSourceHoldsAsItsBoxSays()
    {
        QFETCH(Settings::Hold, kind);
        QFETCH(bool, pauses);
        QFETCH(QString, reason);
        EventTable table;
        CountDownController countDown(&table, Silent);
        auto *source = new SwitchedSource;
        auto *unavailable = new SwitchedSource(false);
        // A second kind that is never the row's own: FullScreen for the Microphone row, Microphone
        // for every other.
        const Settings::Hold other =
            kind == Settings::Hold::Microphone ? Settings::Hold::FullScreen : Settings::Hold::Microphone;
        HoldMonitor monitor(&countDown, {{kind, source}, {other, unavailable}});
        QCOMPARE(monitor.source(kind), source);
        // A locked screen speaks through pauseReason, the rest through holdReason.
        auto reasonNow = [&] {
            return pauses ? countDown.holds().pauseReason() : countDown.holds().holdReason();
        };

        source->set(true);
        QCOMPARE(reasonNow(), reason);
        QCOMPARE(countDown.holds().isPaused(), pauses);
        QCOMPARE(countDown.holds().isHolding(), !pauses);
        source->set(false);
        QVERIFY(!countDown.holds().isPaused() && !countDown.holds().isHolding());

        // Its box unticked: on or off, nothing holds; ticked again, it does.
        source->set(true);
        // Unticking while the source is on takes effect only through applySettings; after that,
        // repeated switching still holds nothing.
        QVERIFY(Settings::setHoldEnabled(kind, false));
        monitor.applySettings();
        QVERIFY(!countDown.holds().isPaused() && !countDown.holds().isHolding());
        source->set(false);
        source->set(true);
        QVERIFY(!countDown.holds().isPaused() && !countDown.holds().isHolding());
        QVERIFY(Settings::setHoldEnabled(kind, true));
        // Ticked again with the source still on, the hold returns at applySettings without a new
        // set().
        monitor.applySettings();
        QCOMPARE(reasonNow(), reason);

        // A watcher that cannot know never holds.
        source->set(false);
        // Its kind is enabled and it emits true, yet isAvailable() returning false keeps it out.
        unavailable->set(true);
        QVERIFY(!countDown.holds().isPaused() && !countDown.holds().isHolding());
    }

    // A source already on when the monitor starts holds from the start.
    void aSourceOnAtTheStartHolds()
    {
        EventTable table;
        CountDownController countDown(&table, Silent);
        auto *source = new SwitchedSource;
        // This emission reaches no one, so the hold seen below must come from the monitor reading
        // isActive() when it is built.
        source->set(true);
        HoldMonitor monitor(&countDown, {{Settings::Hold::Microphone, source}});
        QCOMPARE(countDown.holds().holdReason(), QStringLiteral("microphone in use"));
    }

    void aLongAbsenceRestartsTheCountDowns_data()
    {
        QTest::addColumn<int>("minutes");
        QTest::addColumn<int>("lockedSeconds");
        QTest::addColumn<bool>("running");
        QTest::addColumn<bool>("restarted");
        // 30 minutes is 1800 seconds, so exactly that restarts and 1799 does not; 0 minutes turns
        // restarting off even after five hours, and a stopped schedule is never restarted.
        QTest::newRow("off") << 0 << 5 * 3600 << true << false;
        QTest::newRow("long enough") << 30 << 30 * 60 << true << true;
        QTest::newRow("a second short") << 30 << 30 * 60 - 1 << true << false;
        QTest::newRow("schedule stopped") << 30 << 3600 << false << false;
    }

    void aLongAbsenceRestartsTheCountDowns()
    {
        QFETCH(int, minutes);
        QFETCH(int, lockedSeconds);
        QFETCH(bool, running);
        QFETCH(bool, restarted);
        QVERIFY(Settings::setRestartAfterAwayMinutes(minutes));
        EventTable table;
        EventRow row;
        row.cells = {"Stretch", "stretch.wav", "00:03:00", "00:45:00", "1", QString()};
        table.insertAtTop({row});
        CountDownController countDown(&table, Silent);
        QDateTime now(QDate(2030, 3, 14), QTime(12, 0));
        // The injected clock lets the absence last lockedSeconds without the test waiting for it.
        countDown.setClockForTesting([&now] { return now; });
        auto *lock = new SwitchedSource;
        HoldMonitor monitor(&countDown, {{Settings::Hold::Locked, lock}});
        if (running)
            countDown.start();

        lock->set(true);
        // The clock moves only while locked, so the monitor must measure the lock's length between
        // the two set() calls.
        now = now.addSecs(lockedSeconds);
        lock->set(false);
        // A restart reloads the row's fourth cell, 00:45:00; otherwise the first start-in of
        // 00:03:00 stays.
        QCOMPARE(table.text(0, EventTable::StartIn),
                 restarted ? QStringLiteral("00:45:00") : QStringLiteral("00:03:00"));
        // Either way, unlocking lifts the pause.
        QVERIFY(!countDown.holds().isPaused());
        countDown.stop();
    }
};

PARLOWEN_TEST_MAIN(TestHoldMonitor)
#include "tst_holdmonitor.moc"
