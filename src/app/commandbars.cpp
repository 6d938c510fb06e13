/*
 * Builds the main window's menu bar, toolbar and window menu, storing a command id in every
 * action's data and turning each trigger into the command or sysCommand signal, so the window
 * alone decides what an id does. The toolbar's images are cut from one strip, and its actions are
 * kept in a hash by id so they can be enabled and disabled later. CreateMenuBar needs the window
 * to have a layout already, since it hands the bar to it. The "Pause for" items take consecutive
 * ids from SchedulePause15Minutes, which PauseChoiceOfCommand maps back by their offset.
 */
#include "app/commandbars.h"

#include "app/rightalignedmenusstyle.h"
#include "platform/commandids.h"
#include "platform/commandmap.h"
#include "schedule/pauseplan.h"

#include <QFrame>
#include <QLayout>
#include <QMenuBar>
#include <QShortcut>
#include <QToolBar>

namespace {

// Text of the About item that the main window adds to its window menu.
const QString AboutMenuText = QStringLiteral("&About Parlowen...");

// Each button image is a square of this many pixels, taken side by side from the strip: image 3
// starts at x = 84.
constexpr int ToolbarImageSize = 28;
constexpr int RebarHeight = 40;
// Pixels of this colour in the strip are masked out, leaving the buttons transparent there.
constexpr QRgb ToolbarBackground = 0xFFC0C0C0;

// The toolbar's buttons and gaps, left to right: command id and image index,
// id 0 for a gap.
struct ToolbarEntry
{
    int id;
    int image;
};
// Buttons appear in this order; image indexes need not follow it. Ids must be unique, since
// m_toolbarActions keys on them and a repeated id would leave only the last button reachable.
constexpr ToolbarEntry ToolbarLayout[] = {
    {CommandId::FileNew, 1},       {CommandId::FileOpen, 0},    {CommandId::FileSave, 2},
    {0, 0},                        {CommandId::EventAdd, 3},    {CommandId::EventDelete, 4},
    {0, 0},                        {CommandId::ScheduleStart, 6}, {CommandId::ScheduleStop, 7},
    {0, 0},                        {CommandId::Help, 5},
};

// Names a screen reader gives the image-only toolbar buttons.
QString toolbarButtonName(int id)
{
    // Ids without a button, including 0 for a gap, get an empty name.
    switch (id) {
    case CommandId::FileNew: return QStringLiteral("New");
    case CommandId::FileOpen: return QStringLiteral("Open");
    case CommandId::FileSave: return QStringLiteral("Save");
    case CommandId::EventAdd: return QStringLiteral("Add");
    case CommandId::EventDelete: return QStringLiteral("Delete");
    case CommandId::ScheduleStart: return QStringLiteral("Start");
    case CommandId::ScheduleStop: return QStringLiteral("Stop");
    case CommandId::Help: return QStringLiteral("Help");
    default: return {};
    }
}

// The id goes into the action's data, so the triggered handlers can tell the actions apart.
QAction *addCommand(QMenu *menu, const QString &text, int id)
{
    QAction *action = menu->addAction(text);
    action->setData(id);
    return action;
}

} // namespace

std::optional<PauseChoice> PauseChoiceOfCommand(int id)
{
    // The menu lists the lengths in order under consecutive ids.
    const QList<PauseChoice> choices = PauseChoices();
    // With three choices, id SchedulePause15Minutes + 2 gives index 2, the third; an id below the
    // first or past the last gives nothing.
    const int index = id - CommandId::SchedulePause15Minutes;
    if (index < 0 || index >= choices.size())
        return std::nullopt;
    return choices.at(index);
}

CommandBars::CommandBars(QWidget *window)
    : QObject(window)
    , m_window(window)
{
}

void CommandBars::CreateRebar(QWidget *clientArea)
{
    // A sunken panel of fixed width, parented to the client area and lowered beneath its siblings
    // so the area's other children draw above it.
    m_hWndRebar = new QFrame(clientArea);
    m_hWndRebar->setObjectName(QStringLiteral("rebar"));
    m_hWndRebar->setAccessibleName(QStringLiteral("Toolbar"));
    m_hWndRebar->setFrameShape(QFrame::Panel);
    m_hWndRebar->setFrameShadow(QFrame::Sunken);
    m_hWndRebar->setGeometry(0, 0, RebarWidth, RebarHeight);
    m_hWndRebar->lower();
    m_hWndToolbar = CreateToolbar(m_hWndRebar);
}

QToolBar *CommandBars::CreateToolbar(QWidget *rebar)
{
    QPixmap strip(QStringLiteral(":/images/toolbar.png"));
    strip.setMask(strip.createMaskFromColor(QColor::fromRgb(ToolbarBackground)));

    auto *toolbar = new QToolBar(rebar);
    toolbar->setObjectName(QStringLiteral("toolbar"));
    toolbar->setAccessibleName(QStringLiteral("Toolbar"));
    toolbar->setMovable(false);
    toolbar->setFloatable(false);
    toolbar->setIconSize(QSize(ToolbarImageSize, ToolbarImageSize));
    toolbar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    toolbar->setContextMenuPolicy(Qt::PreventContextMenu);

    for (const ToolbarEntry &entry : ToolbarLayout) {
        if (entry.id == 0) {
            toolbar->addSeparator();
            continue;
        }
        // Cuts the entry's square out of the strip: image 6 starts at x = 168.
        const QPixmap image = strip.copy(entry.image * ToolbarImageSize, 0, ToolbarImageSize,
                                         ToolbarImageSize);
        // No text on the action, so that the button shows no tooltip.
        QAction *action = toolbar->addAction(QIcon(image), QString());
        action->setData(entry.id);
        // The button Qt made for the action may be null, so naming it is guarded.
        if (QWidget *button = toolbar->widgetForAction(action)) {
            button->setAccessibleName(toolbarButtonName(entry.id));
            button->setObjectName(QStringLiteral("toolbutton%1").arg(entry.id));
        }
        // The id is captured by value, so each button emits its own id.
        connect(action, &QAction::triggered, this, [this, id = entry.id] { emit command(id); });
        m_toolbarActions.insert(entry.id, action);
    }

    // The toolbar sits inside the panel's border, 2 pixels further in on the left and 4 narrower
    // overall: with a 2-pixel frame it is placed at (4, 2), 942 by 36.
    const int frame = rebar->contentsRect().top();
    toolbar->setGeometry(frame + 2, frame, RebarWidth - 2 * frame - 4, RebarHeight - 2 * frame);
    return toolbar;
}

QMenuBar *CommandBars::CreateMenuBar()
{
    m_pMenu = new QMenuBar(m_window);
    m_pMenu->setAccessibleName(QStringLiteral("Menu"));

    QMenu *file = m_pMenu->addMenu(QStringLiteral("&File"));
    addCommand(file, QStringLiteral("New"), CommandId::FileNew);
    addCommand(file, QStringLiteral("Open"), CommandId::FileOpen);
    file->addSeparator();
    addCommand(file, QStringLiteral("Save"), CommandId::FileSave);
    addCommand(file, QStringLiteral("Save As"), CommandId::FileSaveAs);
    file->addSeparator();
    addCommand(file, QStringLiteral("Preferences..."), CommandId::FilePreferences);
    file->addSeparator();
    addCommand(file, QStringLiteral("Exit"), CommandId::FileExit);

    QMenu *event = m_pMenu->addMenu(QStringLiteral("Event"));
    addCommand(event, QStringLiteral("Add"), CommandId::EventAdd);
    addCommand(event, QStringLiteral("Modify"), CommandId::EventModify);
    addCommand(event, QStringLiteral("Delete"), CommandId::EventDelete);
    event->addSeparator();
    addCommand(event, QStringLiteral("Disable"), CommandId::EventDisable);
    addCommand(event, QStringLiteral("Enable"), CommandId::EventEnable);

    QMenu *parlo = m_pMenu->addMenu(QStringLiteral("Parlo"));
    addCommand(parlo, QStringLiteral("Start"), CommandId::ScheduleStart);
    addCommand(parlo, QStringLiteral("Stop"), CommandId::ScheduleStop);
    parlo->addSeparator();
    QMenu *pauseFor = parlo->addMenu(QStringLiteral("Pause for"));
    pauseFor->setAccessibleName(QStringLiteral("Pause for"));
    // Ids are handed out in the order PauseChoices gives; the assertion checks that the list ends
    // on the last reserved id, which PauseChoiceOfCommand relies on.
    int pauseId = CommandId::SchedulePause15Minutes;
    for (const PauseChoice choice : PauseChoices())
        addCommand(pauseFor, PauseChoiceText(choice), pauseId++);
    Q_ASSERT(pauseId - 1 == CommandId::SchedulePauseUntilMorning);
    addCommand(parlo, QStringLiteral("Resume now"), CommandId::ScheduleResume);
    addCommand(parlo, QStringLiteral("Skip next"), CommandId::ScheduleSkipNext);

    // Help sits at the right end of the same bar: the menus after a
    // separator go there (see RightAlignedMenusStyle), and the arrow keys
    // and a desktop's global menu reach it like the others.
    m_pMenu->addSeparator();
    QMenu *help = m_pMenu->addMenu(QStringLiteral("Help"));
    addCommand(help, QStringLiteral("Help"), CommandId::Help);
    help->addSeparator();
    addCommand(help, QStringLiteral("About"), CommandId::AppAbout);
    // Parented to the bar so it goes with it, as setStyle does not take ownership.
    auto *style = new RightAlignedMenusStyle;
    style->setParent(m_pMenu);
    m_pMenu->setStyle(style);

    connect(m_pMenu, &QMenuBar::triggered, this, [this](QAction *action) {
        // An id of 0 is not passed on.
        if (const int id = CommandIdOf(action))
            emit command(id);
    });

    // The window grows by the bar: the layout's size stays the client area's.
    const QSize clientSize = m_window->size();
    // A 950 by 500 window with a 25-pixel bar becomes 950 by 525; m_window must already have a
    // layout.
    m_window->layout()->setMenuBar(m_pMenu);
    m_window->resize(clientSize.width(), clientSize.height() + m_pMenu->sizeHint().height());
    return m_pMenu;
}

QMenu *CommandBars::CreateWindowMenu()
{
    // The window manager owns the title bar's menu, so the window offers its
    // own.
    m_pSystemMenu = new QMenu(m_window);
    m_pSystemMenu->setAccessibleName(QStringLiteral("Window menu"));
    // Restore and Maximise are kept so their state can be set each time the menu opens.
    QAction *restore = addCommand(m_pSystemMenu, QStringLiteral("Restore"), SysCommand::Restore);
    addCommand(m_pSystemMenu, QStringLiteral("Minimise"), SysCommand::Minimize);
    QAction *maximise = addCommand(m_pSystemMenu, QStringLiteral("Maximise"), SysCommand::Maximize);
    // What the window's state allows, as a title bar's own menu shows it.
    connect(m_pSystemMenu, &QMenu::aboutToShow, this, [this, restore, maximise] {
        // Restore is offered only when maximised or minimised, Maximise only when not maximised.
        const bool maximised = m_window->isMaximized();
        restore->setEnabled(maximised || m_window->isMinimized());
        maximise->setEnabled(!maximised);
    });
    addCommand(m_pSystemMenu, QStringLiteral("Close"), SysCommand::Close);
    if (!AboutMenuText.isEmpty()) {
        m_pSystemMenu->addSeparator();
        addCommand(m_pSystemMenu, AboutMenuText, SysCommand::About);
    }
    // Every item is passed on, the window's own About included.
    connect(m_pSystemMenu, &QMenu::triggered, this,
            [this](QAction *action) { emit sysCommand(CommandIdOf(action)); });

    // Alt+Space opens the menu at the window's top left corner, in screen coordinates.
    auto *shortcut = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_Space), m_window);
    connect(shortcut, &QShortcut::activated, this,
            [this] { m_pSystemMenu->popup(m_window->mapToGlobal(QPoint(0, 0))); });
    return m_pSystemMenu;
}

void CommandBars::ApplyWindowCommand(int id)
{
    // The low four bits are cleared before matching, so ids differing only there act alike; About
    // and any other id do nothing here.
    switch (id & 0xFFF0) {
    case SysCommand::Minimize:
        m_window->showMinimized();
        break;
    case SysCommand::Maximize:
        m_window->showMaximized();
        break;
    case SysCommand::Restore:
        m_window->showNormal();
        break;
    case SysCommand::Close:
        m_window->close();
        break;
    default:
        break;
    }
}

void CommandBars::EnableToolbarButton(int id, bool enable)
{
    // An id with no toolbar button is ignored.
    if (QAction *action = toolbarAction(id))
        action->setEnabled(enable);
}

bool CommandBars::IsToolbarButtonEnabled(int id) const
{
    const QAction *action = toolbarAction(id);
    // False for an id without a button.
    return action && action->isEnabled();
}
