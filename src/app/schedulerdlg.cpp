/*
 * Implements the main window's handlers. The constructor builds the form, binds the controls, and
 * wires the document's title, the count-down and the command bars. OnCreate and OnInitDialog then
 * lay out the window and load a schedule. Menu and toolbar ids arrive in OnCommand, which takes
 * pause choices first and sends every other id through a static table to a handler. File handlers
 * ask the questions and pick the paths, hand the steps to m_document and show its outcome through
 * TellDocumentOutcome. Closing and the session's end ask about or keep unsaved changes and
 * remember the schedule for the next start; destruction stops the count-down.
 */
#include "app/schedulerdlg.h"
#include "ui_schedulerdlg.h"

#include "app/aboutdlg.h"
#include "app/countdownpanel.h"
#include "app/documentnotices.h"
#include "app/keptworkinghours.h"
#include "app/holdtitle.h"
#include "app/modalrunthroughtray.h"
#include "app/outerminimumsize.h"
#include "app/preferencesdlg.h"
#include "app/whenfirstshown.h"
#include "controls/eventlistctrl.h"
#include "desktop/desktopconnector.h"
#include "desktop/holdmonitor.h"
#include "editor/eventdlg.h"
#include "editor/eventfields.h"
#include "files/schedulefiledialog.h"
#include "files/schedulepaths.h"
#include "platform/commandids.h"
#include "platform/commandmap.h"
#include "platform/datavalidation.h"
#include "platform/help.h"
#include "platform/messagebox.h"
#include "platform/settings.h"
#include "platform/resources.h"
#include "schedule/eventtable.h"

#include <QCloseEvent>
#include <QDateTimeEdit>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>

namespace {

// Built once, on the first call, and shared by every window. Each entry calls its handler on the
// window given to dispatch, so the table holds no window pointer. Pause commands are absent:
// OnCommand handles them before it looks here.
const CommandMap<CSchedulerDlg> &commandMap()
{
    static const CommandMap<CSchedulerDlg> map{
        {CommandId::FileExit, [](CSchedulerDlg &d) { d.OnFileExit(); }},
        {CommandId::AppAbout, [](CSchedulerDlg &d) { d.OnAppAbout(); }},
        {CommandId::Help, [](CSchedulerDlg &d) { d.OnHelp(); }},
        {CommandId::ScheduleStart, [](CSchedulerDlg &d) { d.OnScheduleStart(); }},
        {CommandId::ScheduleStop, [](CSchedulerDlg &d) { d.OnScheduleStop(); }},
        {CommandId::ScheduleResume, [](CSchedulerDlg &d) { d.resumeSchedule(); }},
        {CommandId::ScheduleSkipNext, [](CSchedulerDlg &d) { d.skipNextEvent(); }},
        {CommandId::EventAdd, [](CSchedulerDlg &d) { d.OnEventAdd(); }},
        {CommandId::EventModify, [](CSchedulerDlg &d) { d.OnEventModify(); }},
        {CommandId::EventDelete, [](CSchedulerDlg &d) { d.OnEventDelete(); }},
        {CommandId::EventDisable, [](CSchedulerDlg &d) { d.OnEventDisable(); }},
        {CommandId::EventEnable, [](CSchedulerDlg &d) { d.OnEventEnable(); }},
        {CommandId::FileNew, [](CSchedulerDlg &d) { d.OnFileNew(); }},
        {CommandId::FileOpen, [](CSchedulerDlg &d) { d.OnFileOpen(); }},
        {CommandId::FileSave, [](CSchedulerDlg &d) { d.OnFileSave(); }},
        {CommandId::FileSaveAs, [](CSchedulerDlg &d) { d.OnFileSaveAs(); }},
        {CommandId::FilePreferences, [](CSchedulerDlg &d) { d.showPreferences(); }},
    };
    return map;
}

} // namespace

// The initialiser order relies on the members' declared order: m_countDown and m_events take
// m_document's table, and m_pause takes m_countDown, so m_document is built before all three.
CSchedulerDlg::CSchedulerDlg(QWidget *parent, const QString &startupSchedule)
    : QDialog(parent)
    , m_ui(std::make_unique<Ui::CSchedulerDlg>())
    , m_countDown(&m_document.table())
    , m_pause(&m_countDown)
    , m_events(&m_document.table())
    , m_strStartupSchedule(startupSchedule)
{
    // Runs before the icons are added, because their files are read from ":/" resource paths.
    InitResources();
    m_hIcon.addFile(QStringLiteral(":/images/appicon32.png"));
    m_hIcon.addFile(QStringLiteral(":/images/appicon16.png"));
    // The m_ui members are null until setupUi runs, so the controls are bound after it.
    m_ui->setupUi(this);
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    // Modal for the program's own loop, yet it must not block the help
    // window, which is a top-level window of its own.
    setWindowModality(Qt::WindowModal);
    setSizeGripEnabled(true);

    // Bind the controls.
    m_btnPlayBetween = m_ui->checkPlayBetween;
    m_editPause = m_ui->editPause;
    m_dtpTo = m_ui->dtpTo;
    m_dtpFrom = m_ui->dtpFrom;
    m_listEvents = m_ui->listEvents;
    // The list shows m_events, the same table the count-down was given above.
    m_listEvents->ShowEventTable(m_events);
    connect(m_listEvents, &CEventListCtrl::doubleClickedList, this, &CSchedulerDlg::OnListDblClk);
    connect(m_listEvents, &CEventListCtrl::keyDown, this, &CSchedulerDlg::OnListKeyDown);
    connect(&m_document, &ScheduleDocument::titleChanged, this, &QWidget::setWindowTitle);
    new HoldTitle(this, &m_document, &m_countDown);
    m_panel = new CountDownPanel(&m_countDown, m_editPause, m_btnPlayBetween, m_dtpFrom, m_dtpTo, this);
    connect(&m_countDown, &CountDownController::runningChanged, this,
            &CSchedulerDlg::ShowScheduleRunning);
    // The client area's Resize events reach eventFilter, which lays out the list again through
    // OnSize.
    m_ui->clientArea->installEventFilter(this);

    m_bars = new CommandBars(this);
    connect(m_bars, &CommandBars::command, this, &CSchedulerDlg::OnCommand);
    connect(m_bars, &CommandBars::sysCommand, this, &CSchedulerDlg::OnSysCommand);
    // m_bars must exist before OnCreate and OnInitDialog, because both build menus and bars
    // through it.
    OnCreate();
    OnInitDialog();

    // The tray, notifications, the program's bus service and the watchers
    // of what holds reminders back are not needed to show the window.
    new WhenFirstShown(this, [this] { desktop(); });
    // exec, raiseWindow, hideToTray and isHiddenToTray go through m_run, so none of them may run
    // before this line.
    m_run = new ModalRunThroughTray(this);
    // A non-empty return names working hours that could not be read. The user is warned, and
    // construction goes on.
    if (const QString unreadableHours = ApplyKeptWorkingHours(m_countDown); !unreadableHours.isEmpty())
        ShowMessageBox(this, unreadableHours, QStringLiteral("Warning"));
}

// Creates the connector on the first call and returns the same one after that. The first call
// comes from WhenFirstShown, or earlier from ShowScheduleRunning or showPreferences.
// followSchedule is called only on creation.
DesktopConnector *CSchedulerDlg::desktop()
{
    if (!m_desktop) {
        m_desktop = new DesktopConnector(this, this);
        m_desktop->followSchedule(&m_countDown, &m_pause);
    }
    return m_desktop;
}

CSchedulerDlg::~CSchedulerDlg()
{
    // Runs in the destructor's body, before m_countDown and the other members are destroyed, so
    // the count-down can still be shut down.
    OnDestroy();
}

QWidget *CSchedulerDlg::clientArea() const
{
    return m_ui->clientArea;
}

void CSchedulerDlg::OnCreate()
{
    m_bars->CreateRebar(m_ui->clientArea);
}

// With false, copies the four members into the controls and always succeeds. With true, reads the
// pause first; if ReadIntegerInRange gives nothing for the 0 to 99 range, it returns false before
// any member changes, so the check box and dates are not stored either.
bool CSchedulerDlg::DoDataExchange(bool saveAndValidate)
{
    if (!saveAndValidate) {
        m_editPause->setText(QString::number(m_nPause));
        m_btnPlayBetween->setChecked(m_bPlayBetween != 0);
        m_dtpFrom->setDateTime(m_timeFrom);
        m_dtpTo->setDateTime(m_timeTo);
        return true;
    }
    const std::optional<int> pause = ReadIntegerInRange(m_editPause, 0, 99);
    if (!pause)
        return false;
    m_nPause = *pause;
    // Stored as the int 0 or 1, not as a bool.
    m_bPlayBetween = m_btnPlayBetween->isChecked() ? 1 : 0;
    m_timeFrom = m_dtpFrom->dateTime();
    m_timeTo = m_dtpTo->dateTime();
    return true;
}

// Fills the controls, builds the window menu and menu bar, centres the window and sets the icon.
// Start is enabled and Stop disabled before the count-down first reports itself. The minimum size
// and the layout come next, and the schedule is loaded last, over a window that is fully built.
void CSchedulerDlg::OnInitDialog()
{
    DoDataExchange(false);
    m_bars->CreateWindowMenu();
    m_panel->startPickersNow();
    m_bars->CreateMenuBar();
    // Centres the window on the screen's available area. For example, an area of 1920x1040 at 0,0
    // has its centre at (959,519), and a 600x370 window has its centre at (299,184), so the window
    // moves to (660,335). Skipped when there is no screen.
    if (QScreen *screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
    setWindowIcon(m_hIcon);
    EnableToolbarButton(CommandId::ScheduleStart, true);
    EnableToolbarButton(CommandId::ScheduleStop, false);
    OnGetMinMaxInfo();
    OnSize();
    if (m_strStartupSchedule.isEmpty())
        ReopenLastSchedule();
    else
        LoadSchedule(m_strStartupSchedule);
}

// Pause ids become a PauseChoice and go to OnSchedulePause. Any other id goes to the command
// table.
void CSchedulerDlg::OnCommand(int id)
{
    if (const std::optional<PauseChoice> pause = PauseChoiceOfCommand(id))
        return OnSchedulePause(*pause);
    commandMap().dispatch(*this, id);
}

void CSchedulerDlg::OnSysCommand(int id)
{
    // The low four bits are masked only for this test. Every id other than About goes to
    // ApplyWindowCommand unmasked. About first tries the external dialog and falls back to the
    // in-window one when RunExternal returns false.
    if ((id & 0xFFF0) != SysCommand::About)
        m_bars->ApplyWindowCommand(id);
    else if (!CAboutDlg::RunExternal())
        OnAppAbout();
}

void CSchedulerDlg::OnOK()
{
    // An invalid pause text keeps the window open; only a successful exchange ends it with IdOk.
    if (DoDataExchange(true))
        done(IdOk);
}

void CSchedulerDlg::OnFileExit()
{
    // Ends without reading the controls back, unlike OnOK.
    done(IdOk);
}

void CSchedulerDlg::OnAppAbout()
{
    CAboutDlg about(this);
    about.exec();
}

void CSchedulerDlg::OnHelp()
{
    Help::ShowContents(this);
}

// Event commands.

void CSchedulerDlg::OnEventAdd()
{
    CEventDlg editor(this);
    // Pre-filled with the last wave file used, or with the default path when there is none. The
    // event is added only on IdOk.
    editor.setFields(NewEventFields(Settings::lastWaveFile(SchedulePaths::DefaultWavePath())));
    if (editor.exec() == IdOk)
        m_document.addEvent(EventCells(editor.fields()));
}

void CSchedulerDlg::OnEventModify()
{
    // Without a focused row there is nothing to modify, so no editor opens.
    const int row = m_listEvents->focusedRow();
    if (row < 0 || row >= m_events->rowCount())
        return;
    CEventDlg editor(this);
    editor.m_strCaption = QStringLiteral("Modify Event");
    // The edited fields are written back to the same row index they were read from.
    editor.setFields(EventFieldsFromRow(m_events->row(row)));
    if (editor.exec() == IdOk)
        m_document.modifyEvent(row, EventCells(editor.fields()));
}

void CSchedulerDlg::OnEventDelete()
{
    // Deletes every selected row, not only the focused one, then repaints the list's viewport at
    // once.
    m_document.deleteEvents(m_listEvents->selectedRows());
    m_listEvents->viewport()->update();
}

void CSchedulerDlg::OnEventDisable()
{
    // Acts on the focused row, not on the selection.
    m_document.setEventEnabled(m_listEvents->focusedRow(), false);
}

void CSchedulerDlg::OnEventEnable()
{
    m_document.setEventEnabled(m_listEvents->focusedRow(), true);
}

void CSchedulerDlg::OnListDblClk()
{
    // Left of the label lies the row's enabled/disabled image.
    if (m_listEvents->m_ptLastMouse.x() < m_listEvents->labelLeft())
        m_document.toggleEventEnabled(m_listEvents->focusedRow());
    else
        OnEventModify();
}

void CSchedulerDlg::OnListKeyDown(int key)
{
    // Any other key is ignored here.
    if (key == Qt::Key_Delete)
        OnEventDelete();
    else if (key == Qt::Key_Insert)
        OnEventAdd();
}

// Schedule files: the questions and the file dialogs are the window's, the
// steps the document's.

void CSchedulerDlg::OnFileNew()
{
    // QuerySaveModified returns nonzero for No or for a successful save. So Yes followed by a
    // cancelled Save As dialog returns 0, and the old schedule stays.
    if (!m_document.isModified() || QuerySaveModified() != 0)
        m_document.newSchedule();
}

void CSchedulerDlg::OnFileOpen()
{
    OpenSchedule([this] {
        // The dialog is passed in unopened, so it only appears after the unsaved-changes question
        // has been answered.
        return ScheduleFileDialog::Ask(this, ScheduleFileDialog::Kind::Open, m_document.path());
    });
}

bool CSchedulerDlg::OpenScheduleFile(const QString &path)
{
    // Capturing path by reference is fine because OpenSchedule calls the function before it
    // returns.
    return OpenSchedule([&path] { return path; });
}

bool CSchedulerDlg::OpenSchedule(const std::function<QString()> &choosePath)
{
    // False in three cases: the user cancels the question, no path is chosen, or the open reports
    // a failure.
    if (m_document.isModified() && QuerySaveModified() == 0)
        return false;
    const QString path = choosePath();
    return !path.isEmpty() && TellDocumentOutcome(this, m_document.open(path));
}

int CSchedulerDlg::OnFileSave()
{
    // A document without a name goes through Save As, and its dialog, instead.
    return m_document.needsName() ? OnFileSaveAs() : SaveSchedule(m_document.path());
}

int CSchedulerDlg::OnFileSaveAs()
{
    const QString path =
        ScheduleFileDialog::Ask(this, ScheduleFileDialog::Kind::SaveAs, m_document.path());
    // Returns 1 only when a path was chosen and the save succeeded. An empty path returns 0 with
    // no message.
    return !path.isEmpty() && TellDocumentOutcome(this, m_document.saveAs(path)) ? 1 : 0;
}

int CSchedulerDlg::SaveSchedule(const QString &path)
{
    return TellDocumentOutcome(this, m_document.save(path)) ? 1 : 0;
}

void CSchedulerDlg::LoadSchedule(const QString &path)
{
    TellDocumentOutcome(this, m_document.load(path));
}

int CSchedulerDlg::QuerySaveModified()
{
    // Maps the answer to an int for the callers. Yes returns the save's result (1 saved, 0 not),
    // No returns 1 to go on without saving, and Cancel or closing the box returns 0.
    switch (ShowMessageBox(this, QStringLiteral("This document has been modified\n\n\rDo you want to save"),
                           QStringLiteral("Warning"),
                           QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel)) {
    case QMessageBox::Yes:
        return OnFileSave();
    case QMessageBox::No:
        return 1;
    default:
        return 0;
    }
}

void CSchedulerDlg::ReopenLastSchedule()
{
    TellDocumentOutcome(this, m_document.reopenLast());
}

void CSchedulerDlg::TellUnopenableName(const QString &name)
{
    // Builds a failed outcome that carries only the document's unopenable-name message.
    TellDocumentOutcome(this, DocumentOutcome{false, {ScheduleDocument::unopenableName(name)}});
}

// The schedule's count-down.

void CSchedulerDlg::OnScheduleStart()
{
    // The Start and Stop buttons change when runningChanged reaches ShowScheduleRunning, not here.
    m_countDown.start();
}

void CSchedulerDlg::OnScheduleStop()
{
    // Ends any pause as well as stopping the count-down.
    m_pause.end();
    m_countDown.stop();
}

void CSchedulerDlg::ShowScheduleRunning(bool running)
{
    EnableToolbarButton(CommandId::ScheduleStart, !running);
    EnableToolbarButton(CommandId::ScheduleStop, running);
    // Runs on every runningChanged, so a change before the first show creates the desktop
    // connector early.
    desktop()->statusChanged();
}

ScheduleStatus CSchedulerDlg::scheduleStatus() const
{
    return CurrentStatus(m_countDown, m_pause, *m_events);
}

void CSchedulerDlg::snoozeEvent(const QString &eventName)
{
    SnoozeEvent(*m_events, FindEventRow(*m_events, eventName), Settings::snoozeMinutes());
}

void CSchedulerDlg::revealEvent(const QString &eventName)
{
    raiseWindow();
    // The window is raised even when no event has that name. A found row becomes current and is
    // selected as a whole row, clearing the old selection.
    if (const int row = FindEventRow(*m_events, eventName); row >= 0)
        m_listEvents->selectionModel()->setCurrentIndex(
            m_events->index(row, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void CSchedulerDlg::showPreferences()
{
    PreferencesDlg preferences(this);
    // Nothing is re-applied unless the dialog was accepted. After that, the working hours, the
    // hold watchers and the status are refreshed, in that order.
    if (preferences.exec() != QDialog::Accepted)
        return;
    ApplyKeptWorkingHours(m_countDown);
    desktop()->holds()->applySettings();
    desktop()->statusChanged();
}

// Closing and the end of the session.

bool CSchedulerDlg::OnClose()
{
    // Returns false to keep the window open when the user cancels.
    if (m_document.isModified() && QuerySaveModified() == 0)
        return false;
    // The window closes even when this fails: the schedule is not at stake.
    TellDocumentOutcome(this, m_document.rememberForNextStart());
    return true;
}

bool CSchedulerDlg::OnQueryEndSession(const std::function<bool()> &mayAsk)
{
    // Tests hasUnansweredChanges, not isModified, and mayAsk is called only when such changes
    // exist.
    if (m_document.hasUnansweredChanges()) {
        if (mayAsk()) {
            // The question belongs to a window on screen.
            raiseWindow();
            if (QuerySaveModified() == 0)
                return false;
        } else {
            TellDocumentOutcome(this, m_document.keepUnsavedChanges(m_countDown.now()), false);
        }
    }
    // After this, OnEndSession's check of hasUnansweredChanges finds nothing left to keep, so the
    // changes are not written to a recovery file a second time.
    m_document.markChangesAnswered();
    TellDocumentOutcome(this, m_document.rememberForNextStart(), false);
    return true;
}

void CSchedulerDlg::OnEndSession()
{
    // m_bEnding lets OnEndSession run only once, so a repeated termination or session end returns
    // at once.
    if (m_bEnding)
        return;
    m_bEnding = true;
    // The count-down shuts down before the changes are kept, and the time it reports afterwards is
    // handed to keepUnsavedChanges.
    m_countDown.shutdown();
    if (m_document.hasUnansweredChanges())
        TellDocumentOutcome(this, m_document.keepUnsavedChanges(m_countDown.now()), false);
    // The user's own file, as the close box records it: the next start
    // reopens the schedule as it was last saved, and the next Save goes
    // where the user meant it to. The recovery file is announced instead.
    TellDocumentOutcome(this, m_document.rememberForNextStart(), false);
    // Ends with IdCancel, the same result as the close box.
    done(IdCancel);
}

void CSchedulerDlg::ShowRecoveredChanges()
{
    TellDocumentOutcome(this, m_document.recoveredChanges());
    // Marked as told right after it is shown, so it is shown only once.
    m_document.recoveredChangesTold();
}

void CSchedulerDlg::OnDestroy()
{
    // A playing event must not outlive the list it reads its wave file from.
    m_countDown.shutdown();
    Help::Quit();
}

// Layout and window events.

void CSchedulerDlg::OnSize()
{
    // For example, a 580x300 client area puts the list at (130,50), with a width of 580-130-10=440
    // and a height of 300-50-5=245. std::max keeps either size at 0 when the area is smaller than
    // the margins.
    const QRect client = m_ui->clientArea->rect();
    m_listEvents->setGeometry(client.left() + ListLeft, client.top() + ListTop,
                              std::max(0, client.width() - ListLeft - ListRightMargin),
                              std::max(0, client.height() - ListTop - ListBottomMargin));
}

void CSchedulerDlg::OnGetMinMaxInfo()
{
    // The smallest size is that of the whole window, frame included, set
    // once the frame is known and again when it changes.
    if (!m_minimumSize)
        m_minimumSize = new OuterMinimumSize(this, MinimumOuterSize);
}

bool CSchedulerDlg::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_ui->clientArea && event->type() == QEvent::Resize)
        OnSize();
    // The base result is returned, so the resize still reaches the client area.
    return QDialog::eventFilter(watched, event);
}

void CSchedulerDlg::keyPressEvent(QKeyEvent *event)
{
    // The keypad modifier counts as plain, so the keypad's Enter also runs OnOK. With any other
    // modifier, the key goes to QDialog.
    const bool plain = event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier;
    if (plain && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter))
        OnOK();
    else
        QDialog::keyPressEvent(event);
}

void CSchedulerDlg::closeEvent(QCloseEvent *event)
{
    // OnClose decides whether the close is accepted. Only an accepted close ends the modal loop,
    // with IdCancel.
    event->setAccepted(OnClose());
    if (event->isAccepted())
        done(IdCancel);
}

void CSchedulerDlg::contextMenuEvent(QContextMenuEvent *event)
{
    // A right click anywhere in the window pops the window menu up at the cursor.
    m_bars->windowMenu()->popup(event->globalPos());
}
