#pragma once

#include "app/commandbars.h"
#include "app/modalrunthroughtray.h"
#include "desktop/desktophost.h"
#include "files/scheduledocument.h"
#include "platform/commandids.h"
#include "schedule/countdowncontroller.h"
#include "schedule/eventnudge.h"
#include "schedule/pauseplan.h"
#include "schedule/schedulepause.h"

#include <QDateTime>
#include <QDialog>
#include <QIcon>
#include <QString>

#include <functional>
#include <memory>

class CEventListCtrl;
class CountDownPanel;
class DesktopConnector;
class EventTable;
class ModalRunThroughTray;
class OuterMinimumSize;
class QCheckBox;
class QDateTimeEdit;
class QLineEdit;

namespace Ui {
class CSchedulerDlg;
}

// The main window: a resizable dialog with the menu bar, the toolbar, the
// event list and the controls for the pause and the play window. Its handlers
// read the controls and hand the work to the schedule document, the
// count-down and the editor, and show what comes back.
class CSchedulerDlg : public QDialog, public DesktopHost
{
    Q_OBJECT

public:
    // `startupSchedule`, when given (from the command line), is opened at the
    // start instead of the schedule remembered in KQ.ini.
    explicit CSchedulerDlg(QWidget *parent = nullptr, const QString &startupSchedule = {});
    ~CSchedulerDlg() override;

    // Distance of the event list from the client area's edges.
    static constexpr int ListLeft = 130;
    static constexpr int ListTop = 50;
    static constexpr int ListRightMargin = 10;
    static constexpr int ListBottomMargin = 5;
    static constexpr QSize MinimumOuterSize{600, 370};

    // Runs the handler mapped to a menu or toolbar command id.
    void OnCommand(int id);
    // Runs a command of the window menu.
    void OnSysCommand(int id);

    // Closing, About and Help.
    void OnOK();
    void OnFileExit();
    void OnAppAbout();
    void OnHelp();

    // Start and Stop of the schedule's count-down.
    void OnScheduleStart();
    void OnScheduleStop();
    void OnSchedulePause(PauseChoice choice) { pauseScheduleUntil(PauseEnd(choice, scheduleTime())); }

    // Event commands.
    void OnEventAdd();
    void OnEventModify();
    void OnEventDelete();
    void OnEventDisable();
    void OnEventEnable();
    void OnListDblClk();
    void OnListKeyDown(int key);

    // File commands.
    void OnFileNew();
    void OnFileOpen();
    // Opens `path` as Open does once its file dialog has chosen it: asks
    // about unsaved changes first. False when the user kept the schedule.
    bool OpenScheduleFile(const QString &path);
    int OnFileSave();
    int OnFileSaveAs();
    int SaveSchedule(const QString &path);
    void LoadSchedule(const QString &path);
    int QuerySaveModified();
    void ReopenLastSchedule();
    // Tells the user that the file `name` (as decoded) cannot be opened by
    // its name.
    void TellUnopenableName(const QString &name);
    QString schedulePath() const override { return m_document.path(); }
    int isModified() const { return m_document.isModified() ? 1 : 0; }

    // The toolbar's Start and Stop buttons are the only ones whose state
    // changes; the menu items stay enabled.
    void EnableToolbarButton(int id, bool enable) { m_bars->EnableToolbarButton(id, enable); }
    bool IsToolbarButtonEnabled(int id) const { return m_bars->IsToolbarButtonEnabled(id); }

    // What the tray and the notifications ask of the window.
    QWidget *hostWindow() override { return this; }
    EventTable *hostEventTable() override { return m_events; }
    ScheduleStatus scheduleStatus() const override;
    bool isScheduleRunning() const { return m_countDown.isRunning(); }
    bool hasUnsavedChanges() const override { return m_document.isModified(); }
    void startSchedule() override { OnScheduleStart(); }
    void stopSchedule() override { OnScheduleStop(); }
    void pauseScheduleUntil(const QDateTime &end) override { m_pause.pauseUntil(end); }
    void resumeSchedule() override { m_pause.resume(); }
    void skipNextEvent() override { SkipNextEvent(*m_events); }
    QDateTime scheduleTime() const override { return m_countDown.now(); }
    void snoozeEvent(const QString &eventName) override;
    void revealEvent(const QString &eventName) override;
    void raiseWindow() override { m_run->raiseWindow(); }
    void hideToTray() override { m_run->hideToTray(); }
    void showPreferences() override;
    void closeWindow() override { close(); }
    bool isHiddenToTray() const { return m_run->isHiddenToTray(); }

    // Runs the window modally until it ends, also through spells hidden in
    // the tray.
    int exec() override { return m_run->run([this] { return QDialog::exec(); }); }

    // The end of the desktop session, or of the program from outside.
    // The session is about to end. When the schedule has unsaved changes,
    // the user is asked about them as the close box asks, the window coming
    // up for it (also from the tray), if `mayAsk` allows it (asked only
    // then); if not, the changes are kept in a recovery file. Then the
    // schedule in use is remembered for the next start. False when the user
    // cancelled: the session is to go on.
    bool OnQueryEndSession(const std::function<bool()> &mayAsk);
    // The program is made to end (a termination signal, the session's end):
    // the count-down and any play stop, unsaved changes the user has not
    // answered for are kept in a recovery file, the schedule in use is
    // remembered, and the window ends.
    void OnEndSession();
    // Tells the user, once, where an earlier run kept unsaved changes.
    void ShowRecoveredChanges();

    // The parts the window is made of, for tests.
    CountDownController *countDown() { return &m_countDown; }
    // Made when the window has first shown, or when asked for before.
    DesktopConnector *desktop();
    CEventListCtrl *eventList() const { return m_listEvents; }
    EventTable *eventTable() const { return m_events; }
    QMenuBar *menuBar() const { return m_bars->menuBar(); }
    QToolBar *toolbar() const { return m_bars->toolbar(); }
    QMenu *windowMenu() const { return m_bars->windowMenu(); }
    QWidget *clientArea() const;

public slots:
    void reject() override { done(IdCancel); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void OnCreate();
    void OnInitDialog();
    bool DoDataExchange(bool saveAndValidate);
    void OnSize();
    void OnGetMinMaxInfo();
    bool OnClose();
    void OnDestroy();
    void ShowScheduleRunning(bool running);
    // Hands the count-down the working hours as KQ.ini keeps them now, and
    // gives the days that cannot be read to `warning` when asked.
    // Open's steps, with the file from `choosePath` (empty gives up) asked
    // for after the unsaved-changes question.
    bool OpenSchedule(const std::function<QString()> &choosePath);

    std::unique_ptr<Ui::CSchedulerDlg> m_ui;
    ScheduleDocument m_document;
    CountDownController m_countDown;
    SchedulePause m_pause;
    EventTable *m_events;
    CommandBars *m_bars = nullptr;
    CountDownPanel *m_panel = nullptr;
    ModalRunThroughTray *m_run = nullptr;
    OuterMinimumSize *m_minimumSize = nullptr;
    DesktopConnector *m_desktop = nullptr;
    QString m_strStartupSchedule;
    bool m_bEnding = false;

    // Controls bound by the data exchange.
    QCheckBox *m_btnPlayBetween = nullptr;
    QLineEdit *m_editPause = nullptr;
    QDateTimeEdit *m_dtpTo = nullptr;
    QDateTimeEdit *m_dtpFrom = nullptr;
    CEventListCtrl *m_listEvents = nullptr;

    // Values exchanged with the controls.
    int m_nPause = 0;
    int m_bPlayBetween = 0;
    QDateTime m_timeFrom;
    QDateTime m_timeTo;

    QIcon m_hIcon;
};
