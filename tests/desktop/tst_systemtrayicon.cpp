// The tray icon's pictures, tooltip and menu, driven through its real QMenu
// actions. The offscreen platform has no tray, so the test says when there
// is one.

#include "desktop/autostart.h"
#include "desktop/systemtrayicon.h"
#include "platform/settings.h"
#include "modalanswer.h"
#include "testmain.h"

#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QMenu>
#include <QSettings>
#include <QSignalSpy>

// Registers TrayStatus with the meta-type system so that it can be a QTest data column and come
// back out through QFETCH; the tooltip and menu tests pass whole statuses row by row.
Q_DECLARE_METATYPE(TrayStatus)

namespace {

// Looks only at the menu's top-level actions and returns the first whose text matches exactly, or
// nullptr when none does; the lengths inside "Pause for" are read through pauseForMenu() instead.
QAction *Action(const SystemTrayIcon &tray, const QString &text)
{
    for (QAction *action : tray.menu()->actions())
        if (action->text() == text)
            return action;
    return nullptr;
}

// Separators become "-", so the whole menu layout, items and dividers in order, can be compared as
// one string list.
QStringList Texts(const SystemTrayIcon &tray)
{
    QStringList texts;
    for (QAction *action : tray.menu()->actions())
        texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
    return texts;
}

// Sets only the schedule state and whether the window is shown; everything else keeps its default,
// so there is no next event, no reason and no pause end.
TrayStatus Status(bool running, bool windowShown)
{
    TrayStatus status;
    status.schedule.state = running ? ScheduleStatus::State::Running : ScheduleStatus::State::Stopped;
    status.windowShown = windowShown;
    return status;
}

// Which of the tray's command signals came, by name.
struct CommandSpy
{
    // Each QSignalSpy counts emissions only from its construction on, so tests build this after
    // setStatus to count just what the action or click under test caused.
    explicit CommandSpy(SystemTrayIcon &tray)
        : show(&tray, &TrayIcon::showWindowRequested)
        , hide(&tray, &TrayIcon::hideWindowRequested)
        , start(&tray, &TrayIcon::startRequested)
        , stop(&tray, &TrayIcon::stopRequested)
        , quit(&tray, &TrayIcon::quitRequested)
    {
    }

    // Lists names in the fixed order show, hide, start, stop, quit, one entry per emission, so the
    // order between kinds is lost. Comparing with a one-item list such as {"start"} checks that
    // exactly one signal came and that it was that one.
    QStringList seen() const
    {
        QStringList names;
        for (const auto &[name, spy] : {std::pair{"show", &show}, {"hide", &hide},
                                        {"start", &start}, {"stop", &stop}, {"quit", &quit}})
            for (int i = 0; i < spy->count(); ++i)
                names << QString::fromLatin1(name);
        return names;
    }

    QSignalSpy show, hide, start, stop, quit;
};

} // namespace

// Every test builds its own SystemTrayIcon from a callable that answers whether a tray exists;
// most pass one that always says yes.
class TestSystemTrayIcon : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Offscreen, Qt's fallback tray looks for a signal that only the
        // X11 platform has.
        QLoggingCategory::setFilterRules(QStringLiteral("qt.core.qobject.connect=false"));
    }

    // Runs before each test: with no autostart entry, "Start at login" begins unchecked, and with
    // notify on, "Show notifications" begins checked, as the tests below assume.
    void init()
    {
        QFile::remove(Autostart::EntryPath());
        QVERIFY(Settings::setNotify(true));
    }

    void toolTip_data()
    {
        QTest::addColumn<TrayStatus>("status");
        QTest::addColumn<QString>("toolTip");
        // The rows build on one status, and each newRow copies it as it stands, so later rows
        // inherit the next event, state and reason set above them.
        TrayStatus status;
        QTest::newRow("stopped, no events") << status << "Parlowen: stopped";
        status.schedule.state = ScheduleStatus::State::Running;
        QTest::newRow("running, no events") << status << "Parlowen: running";
        // Running rows show the time of day the event fires (the %1), while stopped and paused
        // rows show the countdown text "Start in 00:41:07" as given.
        status.schedule.next = NextEvent{0, QStringLiteral("Drink water"), QStringLiteral("00:41:07")};
        QTest::newRow("running") << status << "Parlowen: running\nNext: Drink water at %1";
        status.schedule.state = ScheduleStatus::State::Stopped;
        QTest::newRow("stopped") << status << "Parlowen: stopped\nNext: Drink water, Start in 00:41:07";
        // next is reached with ->, so the event stays while only its name is emptied; the tooltip
        // keeps the comma and nothing before it.
        status.schedule.next->name.clear();
        QTest::newRow("an event without a name")
            << status << "Parlowen: stopped\nNext: , Start in 00:41:07";
        status.schedule.next->name = QStringLiteral("Drink water");
        status.schedule.state = ScheduleStatus::State::Holding;
        status.schedule.reason = QStringLiteral("microphone in use");
        // A non-empty waiting list adds the "— Stretch waits" part after the reason.
        status.schedule.waiting = {QStringLiteral("Stretch")};
        QTest::newRow("holding")
            << status
            << "Parlowen: holding (microphone in use) \u2014 Stretch waits\nNext: Drink water at %1";
        status.schedule.state = ScheduleStatus::State::Paused;
        status.schedule.reason = QStringLiteral("screen locked");
        // Emptied again so that the paused row has no waiting part.
        status.schedule.waiting.clear();
        QTest::newRow("paused")
            << status << "Parlowen: paused (screen locked)\nNext: Drink water, Start in 00:41:07";
    }

    void toolTip()
    {
        QFETCH(TrayStatus, status);
        QFETCH(QString, toolTip);
        // %1: the time of day the next event fires, as the status text puts
        // it at the clock's reading before and after (the minute may turn).
        const auto firesAt = [&status] {
            const QString text = StatusText(status.schedule, QDateTime::currentDateTime());
            // Takes what follows the last " at "; for "Next: Drink water at 14:32" that is
            // "14:32". Rows without %1 never use the result.
            return text.mid(text.lastIndexOf(QStringLiteral(" at ")) + 4);
        };
        const QString before = firesAt();
        SystemTrayIcon tray([] { return true; });
        tray.setStatus(status);
        const QString shown = tray.systemTrayIcon()->toolTip();
        // The second QCOMPARE is reached only when the text built from the earlier reading does
        // not match, so the row fails only if neither reading fits.
        if (!toolTip.contains(QStringLiteral("%1")))
            QCOMPARE(shown, toolTip);
        else if (shown != toolTip.arg(before))
            QCOMPARE(shown, toolTip.arg(firesAt()));
    }

    void showsTheScheduleState_data()
    {
        QTest::addColumn<bool>("running");
        QTest::newRow("running") << true;
        QTest::newRow("stopped") << false;
    }

    void showsTheScheduleState()
    {
        QFETCH(bool, running);
        SystemTrayIcon tray([] { return true; });
        // Sets the opposite state first, so the icon must actually change to reach the state under
        // test rather than keep the picture it was built with.
        tray.setStatus(Status(!running, true));
        tray.setStatus(Status(running, true));
        // The badge in the lower right corner: a green light while the
        // schedule runs, a red one while it stands.
        const QColor badge = tray.systemTrayIcon()->icon().pixmap(32, 32).toImage().pixelColor(24, 29);
        // Each colour must have more than twice the other channel, which tolerates antialiasing
        // around the badge.
        QVERIFY2(running ? badge.green() > 2 * badge.red() : badge.red() > 2 * badge.green(),
                 qPrintable(badge.name()));
        // Only the command that changes something is offered.
        QCOMPARE(Action(tray, "Start")->isEnabled(), !running);
        QCOMPARE(Action(tray, "Stop")->isEnabled(), running);
    }

    // An amber light with a pause mark while a hold keeps the events that
    // come due waiting; the schedule runs, so Stop is what is offered.
    void holdingHasAPictureOfItsOwn()
    {
        SystemTrayIcon tray([] { return true; });
        TrayStatus status = Status(true, true);
        tray.setStatus(status);
        // Two different QIcon objects carry different cache keys, so the key shows whether setting
        // Holding replaced the picture.
        const qint64 running = tray.systemTrayIcon()->icon().cacheKey();
        status.schedule.state = ScheduleStatus::State::Holding;
        status.schedule.reason = QStringLiteral("microphone in use");
        tray.setStatus(status);
        QVERIFY(tray.systemTrayIcon()->icon().cacheKey() != running);
        // The holding picture must come out at the exact size asked for each size a tray may
        // request.
        for (int size : {16, 32, 48}) {
            const QImage image = tray.systemTrayIcon()->icon().pixmap(size, size).toImage();
            QCOMPARE(image.size(), QSize(size, size));
        }
        const QColor badge = tray.systemTrayIcon()->icon().pixmap(32, 32).toImage().pixelColor(24, 29);
        // Amber here means strong red, middling green and little blue.
        QVERIFY2(badge.red() > 200 && badge.green() > 100 && badge.green() < 200 && badge.blue() < 80,
                 qPrintable(badge.name()));
        QVERIFY(!Action(tray, "Start")->isEnabled());
        QVERIFY(Action(tray, "Stop")->isEnabled());
    }

    void theMenuAsksForTheCommands_data()
    {
        QTest::addColumn<TrayStatus>("status");
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("command");
        // Each status is chosen so that the item is enabled: Hide needs a shown window, Show a
        // hidden one, Start a stopped schedule, and Stop a running one.
        QTest::newRow("hide") << Status(true, true) << "Hide Parlowen" << "hide";
        QTest::newRow("show") << Status(true, false) << "Show Parlowen" << "show";
        QTest::newRow("start") << Status(false, true) << "Start" << "start";
        QTest::newRow("stop") << Status(true, false) << "Stop" << "stop";
        QTest::newRow("quit") << Status(true, false) << "Quit" << "quit";
    }

    void theMenuAsksForTheCommands()
    {
        QFETCH(TrayStatus, status);
        QFETCH(QString, item);
        QFETCH(QString, command);
        SystemTrayIcon tray([] { return true; });
        tray.setStatus(status);
        // The first item names the opposite of the window's state; the rest of the layout is the
        // same for all rows.
        QCOMPARE(Texts(tray), (QStringList{status.windowShown ? "Hide Parlowen" : "Show Parlowen",
                                           "-", "Start", "Stop", "Pause for", "Resume now",
                                           "Skip next", "-", "Show notifications",
                                           "Start at login", "Preferences...", "-", "Quit"}));
        CommandSpy spy(tray);
        QAction *action = Action(tray, item);
        QVERIFY(action && action->isEnabled());
        action->trigger();
        QCOMPARE(spy.seen(), QStringList{command});
    }

    // "Pause for" while the schedule runs or is paused, "Resume now" only
    // while it is paused for a while, "Skip next" while an event is next.
    void thePauseItemsFollowTheStatus_data()
    {
        QTest::addColumn<TrayStatus>("status");
        QTest::addColumn<bool>("pause");
        QTest::addColumn<bool>("resume");
        QTest::addColumn<bool>("skip");
        // The stopped status has no next event, so "Skip next" is off in that row only.
        TrayStatus stopped = Status(false, true);
        TrayStatus running = Status(true, true);
        running.schedule.next = NextEvent{0, "Tea", "00:10:00"};
        TrayStatus paused = running;
        paused.schedule.state = ScheduleStatus::State::Paused;
        paused.schedule.until = QDateTime(QDate(2026, 5, 4), QTime(14, 30));
        // A pause with a reason and no end time came from outside, so "Resume now" stays off while
        // "Pause for" and "Skip next" stay on.
        TrayStatus locked = paused;
        locked.schedule.reason = "screen locked";
        locked.schedule.until = {};
        QTest::newRow("stopped") << stopped << false << false << false;
        QTest::newRow("running") << running << true << false << true;
        QTest::newRow("paused for a while") << paused << true << true << true;
        QTest::newRow("paused from outside") << locked << true << false << true;
    }

    void thePauseItemsFollowTheStatus()
    {
        QFETCH(TrayStatus, status);
        QFETCH(bool, pause);
        QFETCH(bool, resume);
        QFETCH(bool, skip);
        SystemTrayIcon tray([] { return true; });
        tray.setStatus(status);
        QCOMPARE(tray.pauseForMenu()->isEnabled(), pause);
        QCOMPARE(Action(tray, "Resume now")->isEnabled(), resume);
        QCOMPARE(Action(tray, "Skip next")->isEnabled(), skip);
    }

    void theItemsAskForThePauseCommands()
    {
        SystemTrayIcon tray([] { return true; });
        TrayStatus paused = Status(true, true);
        paused.schedule.state = ScheduleStatus::State::Paused;
        paused.schedule.until = QDateTime(QDate(2026, 5, 4), QTime(14, 30));
        paused.schedule.next = NextEvent{0, "Tea", "00:10:00"};
        tray.setStatus(paused);
        QSignalSpy pause(&tray, &TrayIcon::pauseRequested);
        QSignalSpy resume(&tray, &TrayIcon::resumeRequested);
        QSignalSpy skip(&tray, &TrayIcon::skipNextRequested);
        QStringList lengths;
        for (QAction *action : tray.pauseForMenu()->actions())
            lengths << action->text();
        QCOMPARE(lengths, (QStringList{"15 minutes", "30 minutes", "1 hour", "2 hours",
                                       "until tomorrow 08:00"}));
        // The third length, "1 hour" in the list above, must arrive as the signal's first
        // argument, PauseChoice::Hour1.
        tray.pauseForMenu()->actions().at(2)->trigger();
        QCOMPARE(pause.size(), 1);
        QCOMPARE(pause.at(0).at(0).value<PauseChoice>(), PauseChoice::Hour1);
        Action(tray, "Resume now")->trigger();
        Action(tray, "Skip next")->trigger();
        QCOMPARE(resume.size(), 1);
        QCOMPARE(skip.size(), 1);
    }

    void aLeftClickShowsOrHidesTheWindow_data()
    {
        QTest::addColumn<bool>("windowShown");
        QTest::addColumn<int>("reason");
        QTest::addColumn<QStringList>("commands");
        QTest::newRow("click, shown") << true << int(QSystemTrayIcon::Trigger) << QStringList{"hide"};
        QTest::newRow("click, hidden") << false << int(QSystemTrayIcon::Trigger) << QStringList{"show"};
        QTest::newRow("double click") << true << int(QSystemTrayIcon::DoubleClick) << QStringList{};
        QTest::newRow("middle click") << true << int(QSystemTrayIcon::MiddleClick) << QStringList{};
        QTest::newRow("context menu") << false << int(QSystemTrayIcon::Context) << QStringList{};
    }

    void aLeftClickShowsOrHidesTheWindow()
    {
        QFETCH(bool, windowShown);
        QFETCH(int, reason);
        QFETCH(QStringList, commands);
        SystemTrayIcon tray([] { return true; });
        tray.setStatus(Status(false, windowShown));
        CommandSpy spy(tray);
        // Emits the platform's activation signal directly, since there is no real tray to click
        // offscreen; only Trigger maps to a command here.
        emit tray.systemTrayIcon()->activated(QSystemTrayIcon::ActivationReason(reason));
        QCOMPARE(spy.seen(), commands);
    }

    void theIconIsShownWhileThereIsATray()
    {
        bool available = false;
        // The callable captures available by reference, so changing it and calling
        // checkAvailability() makes the icon ask again.
        SystemTrayIcon tray([&available] { return available; });
        QVERIFY(!tray.systemTrayIcon()->isVisible());
        available = true;
        tray.checkAvailability();
        QVERIFY(tray.systemTrayIcon()->isVisible());

        // A window hidden in a tray that goes away comes back.
        tray.setStatus(Status(true, false));
        CommandSpy spy(tray);
        available = false;
        tray.checkAvailability();
        QVERIFY(!tray.systemTrayIcon()->isVisible());
        QCOMPARE(spy.seen(), QStringList{"show"});
    }

    void showNotificationsIsKeptInKQini()
    {
        SystemTrayIcon tray([] { return true; });
        QAction *notify = Action(tray, "Show notifications");
        QVERIFY(notify->isCheckable());
        // Checked because init() turned notifications on.
        QVERIFY(notify->isChecked());

        notify->trigger();
        QVERIFY(!notify->isChecked());
        QVERIFY(!Settings::notify());
        // Kept as it always was in the file.
        QCOMPARE(QSettings(Settings::filePath(), QSettings::IniFormat).value("Desktop/Notify").toString(),
                 QStringLiteral("0"));
        notify->trigger();
        QVERIFY(Settings::notify());

        // Changed elsewhere: the menu shows it when it opens.
        QVERIFY(Settings::setNotify(false));
        // Emitted by hand in place of opening the menu; the check mark is read back from the
        // settings then, not kept from the last trigger.
        emit tray.menu()->aboutToShow();
        QVERIFY(!notify->isChecked());
    }

    void startAtLoginWritesTheAutostartEntry()
    {
        SystemTrayIcon tray([] { return true; });
        QAction *login = Action(tray, "Start at login");
        QVERIFY(login->isCheckable());
        QVERIFY(!login->isChecked());

        login->trigger();
        QVERIFY(login->isChecked());
        QFile entry(Autostart::EntryPath());
        QVERIFY(entry.open(QIODevice::ReadOnly));
        // The entry's command line must end in --start, so a run started at login starts the
        // schedule.
        QVERIFY(entry.readAll().contains(" --start\n"));
        entry.close();

        login->trigger();
        QVERIFY(!login->isChecked());
        QVERIFY(!QFile::exists(Autostart::EntryPath()));
    }

    void anEntryThatCannotBeWrittenIsReported()
    {
        SystemTrayIcon tray([] { return true; });
        const QString autostartDir = QFileInfo(Autostart::EntryPath()).path();
        // A plain file takes the autostart folder's path, so the folder cannot be made and writing
        // the entry fails.
        QDir(autostartDir).removeRecursively();
        QFile blocker(autostartDir);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();

        QString text, caption;
        // Set up before the trigger, because the warning box is modal and opens inside trigger();
        // seen() then shows that one came.
        auto answer = ModalAnswer::messageBox(QMessageBox::Ok, &text, &caption);
        Action(tray, "Start at login")->trigger();
        // Removed before the checks, since a failing QVERIFY returns at once and would leave the
        // blocking file for the tests that follow.
        QFile::remove(autostartDir);
        QVERIFY(answer.seen());
        QCOMPARE(caption, QStringLiteral("Warning"));
        QVERIFY2(text.contains(Autostart::EntryPath()), qPrintable(text));
        // The item tells the truth: nothing starts at login.
        QVERIFY(!Action(tray, "Start at login")->isChecked());
    }
};

PARLOWEN_TEST_MAIN(TestSystemTrayIcon)
#include "tst_systemtrayicon.moc"
