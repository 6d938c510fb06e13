/*
 * Shows the program's state in the desktop tray and turns its menu into TrayIcon's request
 * signals. The constructor loads three icon sets, builds the menu, creates the QSystemTrayIcon,
 * then applies the initial status, check marks and visibility. setStatus() stores a TrayStatus,
 * and showStatus() maps it to icon, tooltip, window command and enabled actions.
 * checkAvailability(), driven by TrayAvailabilityWatcher::changed, shows or hides the icon. The
 * two checkable choices are read from Settings and Autostart whenever the menu opens; a failed
 * write reports a warning and puts the mark back to what is stored.
 */
#include "desktop/systemtrayicon.h"

#include "desktop/autostart.h"
#include "platform/messagebox.h"
#include "platform/resources.h"
#include "platform/settings.h"

#include <QMenu>
#include <QSignalBlocker>

namespace {

QIcon TrayImage(const QString &kind)
{
    QIcon icon;
    // One file per size; for example kind "running" at 16 gives ":/images/trayrunning16.png", and
    // the icon picks the nearest size for the panel.
    for (int size : {16, 32, 48})
        icon.addFile(QStringLiteral(":/images/tray%1%2.png").arg(kind).arg(size));
    return icon;
}

} // namespace

SystemTrayIcon::SystemTrayIcon(QObject *parent)
    : SystemTrayIcon(&QSystemTrayIcon::isSystemTrayAvailable, parent)
{
}

SystemTrayIcon::SystemTrayIcon(AvailabilityCheck available, QObject *parent)
    : TrayIcon(parent)
    , m_available(std::move(available))
    , m_menu(std::make_unique<QMenu>())
{
    // Called before any image is read from a ":/" path.
    InitResources();
    m_iconRunning = TrayImage(QStringLiteral("running"));
    m_iconStopped = TrayImage(QStringLiteral("stopped"));
    m_iconHolding = TrayImage(QStringLiteral("holding"));

    m_menu->setTitle(QStringLiteral("Parlowen"));
    m_menu->setAccessibleName(QStringLiteral("Parlowen tray menu"));
    // This text is only a starting value; showStatus() below sets it from windowShown.
    m_actShowHide = m_menu->addAction(QStringLiteral("Hide Parlowen"), this,
                                      &SystemTrayIcon::toggleWindow);
    m_menu->addSeparator();
    m_actStart = m_menu->addAction(QStringLiteral("Start"), this, &TrayIcon::startRequested);
    m_actStop = m_menu->addAction(QStringLiteral("Stop"), this, &TrayIcon::stopRequested);
    m_menuPauseFor = m_menu->addMenu(QStringLiteral("Pause for"));
    m_menuPauseFor->setAccessibleName(QStringLiteral("Pause for"));
    // Each action captures its own choice by value, so each one emits the duration it shows.
    for (const PauseChoice choice : PauseChoices())
        m_menuPauseFor->addAction(PauseChoiceText(choice), this,
                                  [this, choice] { emit pauseRequested(choice); });
    m_actResume = m_menu->addAction(QStringLiteral("Resume now"), this, &TrayIcon::resumeRequested);
    m_actSkipNext = m_menu->addAction(QStringLiteral("Skip next"), this, &TrayIcon::skipNextRequested);
    m_menu->addSeparator();
    m_actNotify = m_menu->addAction(QStringLiteral("Show notifications"));
    m_actNotify->setCheckable(true);
    // toggled also fires when the check mark is set from code; refreshChoices() blocks that, so
    // only a user's click writes the setting.
    connect(m_actNotify, &QAction::toggled, this, &SystemTrayIcon::setNotify);
    m_actStartAtLogin = m_menu->addAction(QStringLiteral("Start at login"));
    m_actStartAtLogin->setCheckable(true);
    connect(m_actStartAtLogin, &QAction::toggled, this, &SystemTrayIcon::setStartAtLogin);
    m_actPreferences = m_menu->addAction(QStringLiteral("Preferences..."), this,
                                         &TrayIcon::preferencesRequested);
    m_menu->addSeparator();
    m_actQuit = m_menu->addAction(QStringLiteral("Quit"), this, &TrayIcon::quitRequested);
    // The choices may have changed elsewhere (KQ.ini, the desktop's own
    // list of programs started at login) since the menu was last open.
    connect(m_menu.get(), &QMenu::aboutToShow, this, &SystemTrayIcon::refreshChoices);

    // Parented to this object, yet deleted explicitly in the destructor so it goes before m_menu.
    m_icon = new QSystemTrayIcon(this);
    m_icon->setContextMenu(m_menu.get());
    connect(m_icon, &QSystemTrayIcon::activated, this, &SystemTrayIcon::onActivated);

    refreshChoices();
    // The default status is shown once here, so the icon, tooltip and actions are never left
    // unset.
    showStatus();

    connect(&m_trayWatcher, &TrayAvailabilityWatcher::changed, this, &SystemTrayIcon::checkAvailability);
    // The new icon starts hidden, so it becomes visible here only if a tray exists now; at this
    // point no window request is emitted.
    checkAvailability();
}

SystemTrayIcon::~SystemTrayIcon()
{
    // The icon goes before the menu it shows.
    delete m_icon;
}

void SystemTrayIcon::setStatus(const TrayStatus &status)
{
    // A status equal to the one already shown changes nothing on the panel or in the menu.
    if (m_statusShown && status == m_status)
        return;
    m_status = status;
    showStatus();
}

void SystemTrayIcon::showStatus()
{
    m_statusShown = true;
    // Set only when they change: each change is a message to the panel.
    const bool running = m_status.schedule.state != ScheduleStatus::State::Stopped;
    const bool holding = m_status.schedule.state == ScheduleStatus::State::Holding;
    const QIcon &icon = holding ? m_iconHolding : running ? m_iconRunning : m_iconStopped;
    // Icons built from the same files share a cache key, so this compares which of the three sets
    // is shown.
    if (m_icon->icon().cacheKey() != icon.cacheKey())
        m_icon->setIcon(icon);
    // Computed against the current time on every update, so time-relative text is fresh whenever a
    // status arrives.
    const QString toolTip = StatusText(m_status.schedule, QDateTime::currentDateTime());
    if (m_icon->toolTip() != toolTip)
        m_icon->setToolTip(toolTip);
    m_actShowHide->setText(m_status.windowShown ? QStringLiteral("Hide Parlowen")
                                                : QStringLiteral("Show Parlowen"));
    // As the toolbar's buttons: only the command that changes something.
    m_actStart->setEnabled(!running);
    m_actStop->setEnabled(running);
    const ScheduleStatus &schedule = m_status.schedule;
    m_menuPauseFor->setEnabled(running);
    // Resume is offered only for a pause with an end, as IsPausedForAWhile() decides.
    m_actResume->setEnabled(IsPausedForAWhile(schedule));
    // Skipping needs a next event; with none scheduled the action is greyed out.
    m_actSkipNext->setEnabled(schedule.next.has_value());
}

void SystemTrayIcon::checkAvailability()
{
    const bool available = m_available();
    // Only a change of availability acts; repeated notifications with the same answer do nothing.
    if (available == m_icon->isVisible())
        return;
    m_icon->setVisible(available);
    // Without the tray a hidden window could not be reached any more.
    if (!available && !m_status.windowShown)
        emit showWindowRequested();
}

void SystemTrayIcon::onActivated(QSystemTrayIcon::ActivationReason reason)
{
    // A left click; the context menu opens on its own, and a double click
    // comes after the click that already toggled.
    if (reason == QSystemTrayIcon::Trigger)
        toggleWindow();
}

void SystemTrayIcon::toggleWindow()
{
    if (m_status.windowShown)
        emit hideWindowRequested();
    else
        emit showWindowRequested();
}

void SystemTrayIcon::refreshChoices()
{
    // Blocked so that setting the mark from the stored value does not call setNotify() and write
    // it back.
    const QSignalBlocker notifyBlocker(m_actNotify);
    m_actNotify->setChecked(Settings::notify());
    const QSignalBlocker loginBlocker(m_actStartAtLogin);
    m_actStartAtLogin->setChecked(Autostart::IsEnabled());
}

void SystemTrayIcon::setNotify(bool on)
{
    QString reason;
    // On success the check mark already matches the stored value; only a failure needs the refresh
    // below.
    if (Settings::setNotify(on, &reason))
        return;
    ShowMessageBox(nullptr, Settings::notWrittenText(reason), QStringLiteral("Warning"));
    refreshChoices();
}

void SystemTrayIcon::setStartAtLogin(bool on)
{
    // Refreshed even on success, so the mark shows what Autostart reports rather than what was
    // clicked.
    if (const QString problem = Autostart::SetEnabled(on); !problem.isEmpty())
        ShowMessageBox(nullptr, problem, QStringLiteral("Warning"));
    refreshChoices();
}
