// The main window with its tray icon and notifications: the tray menu's
// commands through its real QMenu actions, the window hidden in the tray
// while the program runs on, the tooltip, and the announcement of firing
// events. Offscreen there is no tray; the tests put in a tray icon that is
// told there is one.

#include "app/schedulerdlg.h"
#include "desktop/desktopconnector.h"
#include "desktop/eventnotifier.h"
#include "desktop/systemtrayicon.h"
#include "platform/commandids.h"
#include "platform/settings.h"
#include "platform/programdirectory.h"
#include "schedule/eventtable.h"
#include "schedule/playbackengine.h"
#include "modalanswer.h"
#include "testmain.h"

#include <QDeadlineTimer>
#include <QLoggingCategory>
#include <QMenu>
#include <QScopeGuard>

#include <functional>

namespace {

class RecordingNotifier : public EventNotifier
{
public:
    void notifyEventFired(const QString &eventName, const QString &intervalText) override
    {
        fired << eventName + u' ' + intervalText;
    }
    QStringList fired;
};

EventRow Row(const QString &name, const QString &startIn, int image = EventTable::EnabledImage)
{
    EventRow row;
    row.cells = {name, QString(), startIn, QStringLiteral("00:30:00"), QStringLiteral("1"), QString()};
    row.image = image;
    return row;
}

// The main window with a tray icon that believes there is a tray.
struct Window
{
    CSchedulerDlg dlg;
    SystemTrayIcon *tray = new SystemTrayIcon([] { return true; });
    RecordingNotifier *notifier = new RecordingNotifier;

    Window()
    {
        dlg.desktop()->setTrayIcon(tray);
        dlg.desktop()->setEventNotifier(notifier);
    }

    QAction *item(const QString &text) const
    {
        for (QAction *action : tray->menu()->actions())
            if (action->text() == text)
                return action;
        qWarning("no tray menu item %s", qPrintable(text));
        return nullptr;
    }

    QString toolTip() const { return tray->systemTrayIcon()->toolTip(); }
    QString startIn(int row = 0) const { return dlg.eventTable()->text(row, EventTable::StartIn); }
};

// Runs `step` from the event loop once `ready` holds, or when five seconds
// have gone by whatever holds then: a slow machine only waits longer, and a
// step that never comes about still shows in what `step` notes.
void WhenReady(QObject *context, std::function<bool()> ready, std::function<void()> step,
               QDeadlineTimer deadline = QDeadlineTimer(5000))
{
    if (ready() || deadline.hasExpired()) {
        step();
        return;
    }
    QTimer::singleShot(20, context, [=] { WhenReady(context, ready, step, deadline); });
}

} // namespace

class TestSchedulerDlgDesktop : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        SetProgramDirectoryForTesting(m_dir.path());
        // Offscreen, Qt's fallback tray looks for a signal that only the
        // X11 platform has.
        QLoggingCategory::setFilterRules(QStringLiteral("qt.core.qobject.connect=false"));
    }

    void withoutATrayNoIconIsShown()
    {
        CSchedulerDlg dlg;
        auto *tray = qobject_cast<SystemTrayIcon *>(dlg.desktop()->trayIcon());
        QVERIFY(tray);
        QVERIFY(!QSystemTrayIcon::isSystemTrayAvailable());
        QVERIFY(!tray->systemTrayIcon()->isVisible());
    }

    void trayStartAndStopAreTheMenuCommands()
    {
        Window w;
        w.dlg.eventTable()->insertAtTop({Row(QStringLiteral("Tea"), QStringLiteral("00:10:00"))});
        QTRY_COMPARE(w.toolTip(), QStringLiteral("Parlowen: stopped\nNext: Tea, Start in 00:10:00"));

        w.item("Start")->trigger();
        QVERIFY(w.dlg.isScheduleRunning());
        QVERIFY(!w.dlg.IsToolbarButtonEnabled(CommandId::ScheduleStart));
        QVERIFY(w.dlg.IsToolbarButtonEnabled(CommandId::ScheduleStop));
        QTRY_VERIFY(!w.item("Start")->isEnabled());
        QVERIFY(w.item("Stop")->isEnabled());
        // Counting, the tooltip names the time of day the event fires.
        QTRY_VERIFY(w.toolTip().startsWith(QStringLiteral("Parlowen: running\nNext: Tea at ")));

        w.item("Stop")->trigger();
        QVERIFY(!w.dlg.isScheduleRunning());
        QVERIFY(w.dlg.IsToolbarButtonEnabled(CommandId::ScheduleStart));
        QVERIFY(w.dlg.countDown()->engine()->isStopRequested());
        QTRY_VERIFY(w.toolTip().startsWith(QStringLiteral("Parlowen: stopped\n")));
    }

    void theToolTipNamesTheEventDueNext()
    {
        Window w;
        EventTable *table = w.dlg.eventTable();
        table->insertAtTop({Row(QStringLiteral("Stretch"), QStringLiteral("00:12:30")),
                            Row(QStringLiteral("Stand up"), QStringLiteral("00:00:05"),
                                EventTable::DisabledImage),
                            Row(QStringLiteral("Drink water"), QStringLiteral("00:11:07"))});
        QTRY_COMPARE(w.toolTip(),
                     QStringLiteral("Parlowen: stopped\nNext: Drink water, Start in 00:11:07"));
        w.dlg.countDown()->OnTimer(CountDownController::TimerId);
        QTRY_COMPARE(w.toolTip(),
                     QStringLiteral("Parlowen: stopped\nNext: Drink water, Start in 00:11:06"));
        // Enabling a row, or emptying the table, shows at once.
        table->setImageIndex(1, EventTable::EnabledImage);
        QTRY_COMPARE(w.toolTip(),
                     QStringLiteral("Parlowen: stopped\nNext: Stand up, Start in 00:00:05"));
        table->clear();
        QTRY_COMPARE(w.toolTip(), QStringLiteral("Parlowen: stopped"));
    }

    // Outside working hours the tooltip says when they begin again, as soon
    // as the tick finds them over.
    void theToolTipTellsOfWorkingHours()
    {
        const QLocale locale;
        QLocale::setDefault(QLocale::c());
        const auto restore = qScopeGuard([locale] {
            QLocale::setDefault(locale);
            Settings::setWorkingHours(false, QStringList(7));
        });
        // Tomorrow and the day after: the tooltip names a day within the
        // week from the real today by its weekday.
        const QDate today = QDate::currentDate();
        QStringList days(7);
        for (const int ahead : {1, 2})
            days[today.addDays(ahead).dayOfWeek() - 1] = QStringLiteral("09:00-17:00");
        QVERIFY(Settings::setWorkingHours(true, days));
        QDateTime now(today.addDays(1), QTime(16, 59, 0));
        Window w;
        w.dlg.countDown()->setClockForTesting([&now] { return now; });
        w.dlg.eventTable()->insertAtTop({Row(QStringLiteral("Tea"), QStringLiteral("00:10:00"))});
        auto headline = [&w] { return w.toolTip().section(u'\n', 0, 0); };

        w.item("Start")->trigger();
        QTRY_COMPARE(headline(), QStringLiteral("Parlowen: running"));
        now = QDateTime(today.addDays(1), QTime(17, 0));
        QTRY_COMPARE_WITH_TIMEOUT(headline(),
                                  QStringLiteral("Parlowen: outside working hours \u2014 resumes %1 09:00")
                                      .arg(QLocale::c().toString(today.addDays(2), QStringLiteral("ddd"))),
                                  3000);
        w.item("Stop")->trigger();
        QTRY_COMPARE(headline(), QStringLiteral("Parlowen: stopped"));
    }

    void aFiringEventIsAnnouncedAndPlays()
    {
        Window w;
        w.dlg.eventTable()->insertAtTop({Row(QStringLiteral("Tea"), QStringLiteral("00:00:01")),
                                         Row(QStringLiteral("Walk"), QStringLiteral("00:05:00"))});
        w.dlg.countDown()->OnTimer(CountDownController::TimerId);
        QCOMPARE(w.notifier->fired, QStringList());
        w.dlg.countDown()->OnTimer(CountDownController::TimerId);
        QVERIFY(w.dlg.countDown()->engine()->isBusy());
        QCOMPARE(w.notifier->fired, QStringList{"Tea 00:30:00"});
        QTRY_VERIFY_WITH_TIMEOUT(!w.dlg.countDown()->engine()->isBusy(), 10000);
    }

    // The tray and the title say what holds the schedule and what waits;
    // the waiting event is announced only when it fires.
    void aHoldIsShownAndAnnouncedOnlyWhenItFires()
    {
        Window w;
        const QString title = w.dlg.windowTitle();
        QDateTime now = QDateTime::currentDateTime();
        w.dlg.countDown()->setClockForTesting([&now] { return now; });
        w.dlg.eventTable()->insertAtTop({Row(QStringLiteral("Tea"), QStringLiteral("00:00:01")),
                                         Row(QStringLiteral("Walk"), QStringLiteral("00:05:00"))});
        w.dlg.countDown()->setHold(QStringLiteral("microphone in use"), true);
        // Held while stopped: nothing to tell.
        QCOMPARE(w.dlg.windowTitle(), title);
        w.dlg.OnScheduleStart();
        QCOMPARE(w.dlg.windowTitle(), title + QStringLiteral(" \u2014 holding (microphone in use)"));
        QTRY_VERIFY_WITH_TIMEOUT(
            w.toolTip().startsWith(
                QStringLiteral("Parlowen: holding (microphone in use) \u2014 Tea waits\n")),
            4000);
        QTest::qWait(1100);
        QCOMPARE(w.notifier->fired, QStringList());
        QCOMPARE(w.dlg.scheduleStatus().state, ScheduleStatus::State::Holding);

        w.dlg.countDown()->setHold(QStringLiteral("microphone in use"), false);
        QCOMPARE(w.dlg.windowTitle(), title);
        now = now.addSecs(6);
        QTRY_COMPARE_WITH_TIMEOUT(w.notifier->fired, QStringList{"Tea 00:30:00"}, 3000);
        QTRY_VERIFY_WITH_TIMEOUT(!w.dlg.countDown()->engine()->isBusy(), 10000);

        w.dlg.countDown()->setPaused(QStringLiteral("screen locked"), true);
        QCOMPARE(w.dlg.windowTitle(), title + QStringLiteral(" \u2014 paused (screen locked)"));
        QTRY_VERIFY(w.toolTip().startsWith(QStringLiteral("Parlowen: paused (screen locked)\n")));
        w.dlg.OnScheduleStop();
        QCOMPARE(w.dlg.windowTitle(), title);
    }

    void hiddenInTheTrayTheProgramRunsOn()
    {
        Window w;
        w.dlg.eventTable()->insertAtTop({Row(QStringLiteral("Tea"), QStringLiteral("00:10:00"))});
        QStringList log;
        auto note = [&](const QString &what) { log << what; };
        auto shown = [&] { return w.dlg.isVisible(); };
        auto press = [&](const char *text) {
            if (QAction *action = w.item(text))
                action->trigger();
            else
                note(QStringLiteral("no ") + QLatin1String(text));
        };
        // A click on the icon shows or hides the window as the tray saw it
        // last; the tray has seen a change once its menu offers the way back.
        auto shownAndSeen = [&] { return shown() && w.item("Hide Parlowen"); };
        auto hiddenAndSeen = [&] { return !shown() && w.item("Show Parlowen"); };
        // Each step runs from the window's own event loop, once what it
        // looks at has come about (or has had ample time to); the log shows
        // what the user would have seen.
        WhenReady(&w.dlg, shownAndSeen, [&] {
            press("Start");
            press("Hide Parlowen");
            note(shown() ? "shown" : "hidden");
            WhenReady(&w.dlg, [&] { return w.startIn() != QLatin1String("00:10:00"); }, [&] {
                note(shown() ? "shown" : "hidden");
                note(w.startIn() == QLatin1String("00:10:00") ? "not counted" : "counted");
                WhenReady(&w.dlg, hiddenAndSeen, [&] {
                    note(w.item("Show Parlowen") ? "offers Show" : "no Show");
                    press("Show Parlowen");
                    WhenReady(&w.dlg, shownAndSeen, [&] {
                        note(shown() ? "shown" : "hidden");
                        // A left click on the icon hides it, another shows it.
                        emit w.tray->systemTrayIcon()->activated(QSystemTrayIcon::Trigger);
                        WhenReady(&w.dlg, hiddenAndSeen, [&] {
                            note(shown() ? "shown" : "hidden");
                            emit w.tray->systemTrayIcon()->activated(QSystemTrayIcon::Trigger);
                            WhenReady(&w.dlg, shownAndSeen, [&] {
                                note(shown() ? "shown" : "hidden");
                                note(w.dlg.isScheduleRunning() ? "running" : "stopped");
                                press("Hide Parlowen");
                                WhenReady(&w.dlg, hiddenAndSeen, [&] { press("Quit"); });
                            });
                        });
                    });
                });
            });
        });
        // Should the window not end, the test does not hang.
        QTimer::singleShot(30000, &w.dlg, [&] { w.dlg.done(99); });

        const int result = w.dlg.exec();
        note("ended");
        QCOMPARE(log, (QStringList{"hidden", "hidden", "counted", "offers Show", "shown", "hidden",
                                   "shown", "running", "ended"}));
        QCOMPARE(result, int(IdCancel));
        QVERIFY(!w.dlg.isVisible());
    }

    void quitTakesTheCloseBoxRoad_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("ends");
        QTest::newRow("don't save") << int(QMessageBox::No) << true;
        QTest::newRow("cancel") << int(QMessageBox::Cancel) << false;
    }

    void quitTakesTheCloseBoxRoad()
    {
        QFETCH(int, answer);
        QFETCH(bool, ends);
        QVERIFY(Settings::setLastSchedule(QStringLiteral("/before.sked")));
        Window w;
        w.dlg.OnFileNew(); // unsaved
        const QString path = w.dlg.schedulePath();

        QString question;
        bool shownForTheQuestion = false;
        std::unique_ptr<ModalAnswer> reply;
        WhenReady(&w.dlg, [&] { return w.dlg.isVisible() && w.item("Hide Parlowen"); }, [&] {
            w.item("Hide Parlowen")->trigger();
            reply = std::make_unique<ModalAnswer>([&](QWidget *box) {
                shownForTheQuestion = w.dlg.isVisible();
                question = qobject_cast<QMessageBox *>(box)->text();
                qobject_cast<QMessageBox *>(box)->done(answer);
            });
            w.item("Quit")->trigger();
            // The question has been answered; a window kept open is ended here.
            QTimer::singleShot(500, &w.dlg, [&] { w.dlg.done(99); });
        });
        const int result = w.dlg.exec();

        QCOMPARE(question, QStringLiteral("This document has been modified\n\n\rDo you want to save"));
        QVERIFY(shownForTheQuestion);
        QCOMPARE(result, ends ? int(IdCancel) : 99);
        QCOMPARE(Settings::lastSchedule(QString()),
                 ends ? path : QStringLiteral("/before.sked"));
    }

    void anotherOpenDialogKeepsTheWindow()
    {
        Window w;
        w.dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w.dlg));
        bool shownAfterHide = false;
        bool shownAfterQuit = false;
        QTimer::singleShot(0, &w.dlg, [&] {
            // The About box is up: Hide and Quit leave the window alone.
            w.item("Hide Parlowen")->trigger();
            shownAfterHide = w.dlg.isVisible();
            w.item("Quit")->trigger();
            shownAfterQuit = w.dlg.isVisible();
            if (QWidget *about = QApplication::activeModalWidget(); about && about != &w.dlg)
                about->close();
        });
        w.dlg.OnAppAbout();
        QVERIFY(shownAfterHide);
        QVERIFY(shownAfterQuit);
    }

private:
    QTemporaryDir m_dir;
};

PARLOWEN_TEST_MAIN(TestSchedulerDlgDesktop)
#include "tst_schedulerdlg_desktop.moc"
