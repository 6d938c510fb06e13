#pragma once

#include "schedule/pauseplan.h"

#include <QHash>
#include <QObject>

#include <optional>

class QAction;
class QFrame;
class QMenu;
class QMenuBar;
class QToolBar;
class QWidget;

// The main window's commands as the user reaches them: the menu bar, the
// toolbar in its rebar along the top, and the window menu (on a right
// click on the window's background and on Alt+Space). Every item carries
// its command id and hands it on when triggered; the window decides what
// runs.
// The length of "Pause for" that the command id chooses; none for another id.
std::optional<PauseChoice> PauseChoiceOfCommand(int id);

class CommandBars : public QObject
{
    Q_OBJECT

public:
    static constexpr int RebarWidth = 950;

    explicit CommandBars(QWidget *window);

    // The strip along the top of `clientArea` that holds the toolbar. It
    // keeps its width whatever the window's size; a narrow window clips it.
    void CreateRebar(QWidget *clientArea);
    // Puts the menu bar on top of the window's layout, the window growing
    // by its height.
    QMenuBar *CreateMenuBar();
    QMenu *CreateWindowMenu();
    // Restores, minimises, maximises or closes the window as the window
    // menu's item `id` says; the About item is the window's to run.
    void ApplyWindowCommand(int id);

    QMenuBar *menuBar() const { return m_pMenu; }
    QToolBar *toolbar() const { return m_hWndToolbar; }
    QMenu *windowMenu() const { return m_pSystemMenu; }

    // The toolbar's button for the command id; null when it has none.
    QAction *toolbarAction(int id) const { return m_toolbarActions.value(id); }
    void EnableToolbarButton(int id, bool enable);
    bool IsToolbarButtonEnabled(int id) const;

signals:
    // A menu item or toolbar button.
    void command(int id);
    // An item of the window menu.
    void sysCommand(int id);

private:
    QToolBar *CreateToolbar(QWidget *rebar);

    QWidget *m_window;
    QMenuBar *m_pMenu = nullptr;
    QMenu *m_pSystemMenu = nullptr;
    QFrame *m_hWndRebar = nullptr;
    QToolBar *m_hWndToolbar = nullptr;
    QHash<int, QAction *> m_toolbarActions;
};
