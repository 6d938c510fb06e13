// "Pause for", "Resume now" and "Skip next" in the main window's "Parlo"
// menu, with the tooltip of its tray icon telling the pause, and a pause that
// outlives the window.

#include "app/schedulerdlg.h"
#include "desktop/desktopconnector.h"
#include "desktop/systemtrayicon.h"
#include "platform/commandids.h"
#include "platform/programdirectory.h"
#include "platform/settings.h"
#include "schedule/eventtable.h"
#include "testmain.h"

#include <QLoggingCategory>
#include <QMenu>
#include <QMenuBar>

namespace {

// The item with command id `id` anywhere in the menu bar, submenus too.
QAction *FindItem(const QList<QAction *> &actions, int id)
{
    for (QAction *action : actions) {
        if (action->data().toInt() == id)
            return action;
        if (action->menu())
            if (QAction *found = FindItem(action->menu()->actions(), id))
                return found;
    }
    return nullptr;
}

struct Window
{
    CSchedulerDlg dlg;
    SystemTrayIcon *tray = new SystemTrayIcon([] { return true; });

    Window()
    {
        dlg.desktop()->setTrayIcon(tray);
        EventRow tea;
        tea.cells = {"Tea", QString(), "00:10:00", "00:30:00", "1", QString()};
        EventRow walk;
        walk.cells = {"Walk", QString(), "00:20:00", "01:00:00", "1", QString()};
        dlg.eventTable()->insertAtTop({tea, walk});
    }

    // Chooses the "Parlo" menu's item as a user would.
    void choose(int id)
    {
        QAction *item = FindItem(dlg.menuBar()->actions(), id);
        QVERIFY(item);
        item->trigger();
    }
    QString toolTip() const { return tray->systemTrayIcon()->toolTip(); }
    QString startIn(int row) const { return dlg.eventTable()->text(row, EventTable::StartIn); }
};

} // namespace

class TestSchedulerDlgPause : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        SetProgramDirectoryForTesting(m_dir.path());
        QLocale::setDefault(QLocale::c());
        QLoggingCategory::setFilterRules(QStringLiteral("qt.core.qobject.connect=false"));
    }

    void init() { Settings::setPausedUntil({}); }

    void pauseForStopsUntilItsEndAndResumeNowEndsIt()
    {
        Window w;
        // Nine in the morning of this very day, so the tooltip shows the
        // end as a time of day.
        const QDateTime nine(QDate::currentDate(), QTime(9, 0));
        w.dlg.countDown()->setClockForTesting([nine] { return nine; });
        w.choose(CommandId::ScheduleStart);
        w.choose(CommandId::SchedulePause30Minutes);
        QVERIFY(!w.dlg.isScheduleRunning());
        QCOMPARE(Settings::pausedUntil(), nine.addSecs(1800));
        QTRY_COMPARE(w.toolTip(),
                     QStringLiteral("Parlowen: paused until 09:30\nNext: Tea, Start in 00:10:00"));
        // The count-down stands.
        QTest::qWait(1200);
        QCOMPARE(w.startIn(0), QStringLiteral("00:10:00"));

        w.choose(CommandId::ScheduleResume);
        QVERIFY(w.dlg.isScheduleRunning());
        QVERIFY(!Settings::pausedUntil().isValid());
        QTRY_VERIFY(w.toolTip().startsWith(QStringLiteral("Parlowen: running\n")));
    }

    // Stop during a pause ends it: nothing starts at its end, and the next
    // run finds no pause.
    void stopEndsThePause()
    {
        Window w;
        w.choose(CommandId::ScheduleStart);
        w.choose(CommandId::SchedulePauseUntilMorning);
        QVERIFY(Settings::pausedUntil().isValid());
        w.choose(CommandId::ScheduleStop);
        QVERIFY(!Settings::pausedUntil().isValid());
        QTRY_VERIFY(w.toolTip().startsWith(QStringLiteral("Parlowen: stopped\n")));
    }

    // A new window (a new run of the program) within the pause is paused.
    void aNewRunWithinThePauseKeepsIt()
    {
        const QDateTime end = QDateTime::currentDateTime().addSecs(3600);
        {
            Window w;
            w.dlg.pauseScheduleUntil(end);
        }
        Window again;
        QVERIFY(!again.dlg.isScheduleRunning());
        QCOMPARE(again.dlg.scheduleStatus().state, ScheduleStatus::State::Paused);
        QCOMPARE(again.dlg.scheduleStatus().until, end);
        QTRY_VERIFY(again.toolTip().startsWith(QStringLiteral("Parlowen: paused until ")));
    }

    void skipNextReloadsTheEventTheToolTipNames()
    {
        Window w;
        QTRY_COMPARE(w.toolTip(), QStringLiteral("Parlowen: stopped\nNext: Tea, Start in 00:10:00"));
        w.choose(CommandId::ScheduleSkipNext);
        QCOMPARE(w.startIn(0), QStringLiteral("00:30:00"));
        QCOMPARE(w.startIn(1), QStringLiteral("00:20:00"));
        QVERIFY(!w.dlg.isModified());
        QTRY_COMPARE(w.toolTip(), QStringLiteral("Parlowen: stopped\nNext: Walk, Start in 00:20:00"));
    }

private:
    QTemporaryDir m_dir;
};

PARLOWEN_TEST_MAIN(TestSchedulerDlgPause)
#include "tst_schedulerdlg_pause.moc"
