/*
 * Drives the main window's event commands (Add, Modify, Delete, Disable, Enable, double-clicks and
 * the list's keys) the way a user would, and checks the rows and the modified flag they leave.
 * Window builds a shown CSchedulerDlg holding the given rows and triggers its menu items or
 * toolbar buttons by command id. An EditorAnswer must exist before the command that opens the
 * event editor: its ModalAnswer answers that modal editor, records its title, works its controls
 * and ends it with a button or Escape. initTestCase writes waves of known lengths into the
 * temporary folder, made current, and init removes the settings file so that a remembered wave
 * file cannot pass from one test to the next.
 */
#include "app/schedulerdlg.h"
#include "controls/eventlistctrl.h"
#include "editor/eventdlg.h"
#include "files/schedulepaths.h"
#include "platform/commandids.h"
#include "platform/help.h"
#include "platform/settings.h"
#include "platform/programdirectory.h"
#include "schedule/eventtable.h"
#include "helpfile.h"
#include "mainwindowcontrols.h"
#include "modalanswer.h"
#include "testmain.h"
#include "testwaves.h"

#include <QFileDialog>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QToolBar>

namespace {

using Cells = std::array<QString, EventTable::ColumnCount>;

// The editor opens each row's wave and derives the value not entered from its
// length; the suite's waves (initTestCase) are as long as these rows need.
const Cells TeaByCount{"Tea", "tea.wav", "00:00:07", "00:20:00", "12*", "00:01:05"};

// The main window with the given rows, top row first, shown.
struct Window
{
    CSchedulerDlg dlg;

    // Rows are handed over in one call, so the first entry of `rows` becomes row 0.
    explicit Window(const QList<Cells> &rows = {})
    {
        QList<EventRow> table;
        for (const Cells &cells : rows)
            table.append(EventRow{cells});
        dlg.eventTable()->insertAtTop(table);
        dlg.show();
    }

    EventTable &table() const { return *dlg.eventTable(); }
    CEventListCtrl *list() const { return dlg.eventList(); }
    Cells cells(int row) const { return table().row(row).cells; }
    // A point in the list's viewport at `x`, halfway down row `row`; it is only meaningful once
    // the window is laid out, which is why tests that click wait for it to be exposed.
    QPoint rowPoint(int row, int x) const
    {
        return {x, list()->visualRect(table().index(row, 0)).center().y()};
    }

    // QVERIFY2 returns from this void helper on failure, so a missing item fails the test without
    // triggering anything.
    void menu(int id)
    {
        QAction *item = MenuItem(dlg, id);
        QVERIFY2(item, "no such menu item");
        item->trigger();
    }

    void toolbar(int id)
    {
        QToolButton *button = ToolButton(dlg, id);
        QVERIFY2(button, "no such toolbar button");
        QTest::mouseClick(button, Qt::LeftButton);
    }
};

// Answers the event editor: `edit` works its controls, then `button` ("buttonOk",
// "buttonCancel" or "escape") ends it. The editor's title is kept.
struct EditorAnswer
{
    QString title;
    ModalAnswer answer;

    // The lambda captures `this`, so the object must stay where it was constructed. `title` is
    // recorded before `edit` runs, and any dialog that is not the event editor is rejected.
    explicit EditorAnswer(std::function<void(CEventDlg &)> edit = {}, QString button = "buttonOk")
        : answer([this, edit, button](QWidget *w) {
            auto *editor = qobject_cast<CEventDlg *>(w);
            if (!editor) {
                static_cast<QDialog *>(w)->reject();
                return;
            }
            title = editor->windowTitle();
            if (edit)
                edit(*editor);
            // Escape goes to the name field, so the editor receives it as a key press rather than
            // through a button.
            if (button == "escape")
                QTest::keyClick(editor->findChild<QLineEdit *>("editEventName"), Qt::Key_Escape);
            else
                QTest::mouseClick(editor->findChild<QPushButton *>(button), Qt::LeftButton);
        })
    {
    }
};

// A whole double-click: QTest's own leaves the button down, which would turn
// the next test's mouse moves into drags.
void doubleClick(QWidget *widget, QPoint pos)
{
    QTest::mouseDClick(widget, Qt::LeftButton, {}, pos);
    QTest::mouseRelease(widget, Qt::LeftButton, {}, pos);
}

// Selecting all first makes the typed text replace the field instead of adding to it.
void retype(CEventDlg &editor, const char *name, const QString &text)
{
    auto *edit = editor.findChild<QLineEdit *>(name);
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, text);
}

} // namespace

class TestEventCommands : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    void initTestCase()
    {
        // The waves are named as in the rows, relative to this folder.
        QVERIFY(m_dir.isValid());
        QVERIFY(QDir::setCurrent(m_dir.path()));
        // Worked example: 12 plays of tea.wav are 12 × 5.334 = 64.008 s, shown as 64 s. The one
        // second the length adds makes 65 s, which is TeaByCount's "00:01:05".
        const std::pair<const char *, int> waves[] = {
            {"tea.wav", 5334},     // 12 plays: 64 s, shown as 0:1:5
            {"bell.wav", 6000},
            {"n.wav", 2500},       // 5 minutes: 120 plays
        };
        for (const auto &[name, ms] : waves)
            QVERIFY(WaveFile::Write(m_dir.filePath(name), AudibleWave(1000, 1, ms)));
        // The editor's default sound, where the first start puts it: 5
        // minutes give 50 plays.
        QVERIFY(WaveFile::Write(SchedulePaths::DefaultWavePath(), AudibleWave(1000, 1, 6000)));
    }

    // Runs before every test. addWithTheEditorUnchanged and addProposesTheFileChosenLast depend on
    // which wave file is remembered, so no test may inherit one.
    void init()
    {
        QFile::remove(Settings::filePath());
    }

    void addWithTheEditorUnchanged_data()
    {
        QTest::addColumn<bool>("fromToolbar");
        QTest::addColumn<QString>("remembered");
        QTest::addColumn<QString>("wave");
        // With no remembered file, the editor proposes the default sound. Its 6 s give 300 / 6 =
        // 50 plays in the default five minutes, as the expected row shows.
        QTest::newRow("menu, nothing remembered") << false << "" << SchedulePaths::DefaultWavePath();
        QTest::newRow("toolbar, remembered file") << true << "bell.wav" << "bell.wav";
    }

    void addWithTheEditorUnchanged()
    {
        QFETCH(bool, fromToolbar);
        QFETCH(QString, remembered);
        QFETCH(QString, wave);
        if (!remembered.isEmpty())
            QVERIFY(Settings::setLastWaveFile(remembered));
        Window w({TeaByCount});
        EditorAnswer editor;
        fromToolbar ? w.toolbar(CommandId::EventAdd) : w.menu(CommandId::EventAdd);
        QVERIFY(editor.answer.seen());
        QCOMPARE(editor.title, QStringLiteral("Add Event"));
        QCOMPARE(w.table().rowCount(), 2);
        // The new row goes on top and the existing row moves down to 1 unchanged. The star on
        // "00:05:00" marks the length as the value the row is set by; TeaByCount marks its count
        // instead.
        QCOMPARE(w.cells(0), (Cells{"No_Name", wave, "01:00:00", "01:00:00", "50", "00:05:00*"}));
        QVERIFY(w.table().isEnabled(0));
        QCOMPARE(w.cells(1), TeaByCount);
        QCOMPARE(w.dlg.isModified(), 1);
    }

    void addInCountMode()
    {
        Window w;
        EditorAnswer editor([](CEventDlg &e) {
            // Switching to count mode before typing makes the count the entered value, so the
            // table shows "3*" and derives the length.
            QTest::mouseClick(e.findChild<QRadioButton *>("radioCount"), Qt::LeftButton);
            retype(e, "editRepCount", "3");
        });
        w.menu(CommandId::EventAdd);
        QVERIFY(editor.answer.seen());
        QCOMPARE(w.table().text(0, EventTable::Repetition), QStringLiteral("3*"));
        // Three plays of six seconds, and the one second the length adds.
        QCOMPARE(w.table().text(0, EventTable::Length), QStringLiteral("00:00:19"));
    }

    void secondAddGoesOnTop()
    {
        Window w;
        for (const QString name : {"First", "Second"}) {
            EditorAnswer editor([name](CEventDlg &e) { retype(e, "editEventName", name); });
            w.menu(CommandId::EventAdd);
            QVERIFY(editor.answer.seen());
        }
        QCOMPARE(w.table().text(0, EventTable::EventName), QStringLiteral("Second"));
        QCOMPARE(w.table().text(1, EventTable::EventName), QStringLiteral("First"));
    }

    void modifyReadsTheRowAndWritesItBack()
    {
        // Row 0, whose wave does not exist, checks that Modify touches only the focused row.
        Window w({{"Other", "o.wav", "00:00:01", "00:00:09", "1", "00:00:02*"}, TeaByCount});
        // Disabled beforehand so the test can check that Modify keeps the row's image.
        w.table().setImageIndex(1, EventTable::DisabledImage);
        w.list()->setFocusedRow(1);
        QStringList shown;
        bool countChecked = false;
        EditorAnswer editor([&](CEventDlg &e) {
            for (const char *name : {"editEventName", "editWaveFile", "editIntervalHour",
                                     "editIntervalMin", "editIntervalSec", "editRepCount",
                                     "editRepHour", "editRepMin", "editRepSec"})
                shown << e.findChild<QLineEdit *>(name)->text();
            countChecked = e.findChild<QRadioButton *>("radioCount")->isChecked();
        });
        w.menu(CommandId::EventModify);
        QVERIFY(editor.answer.seen());
        QCOMPARE(editor.title, QStringLiteral("Modify Event"));
        // The length is derived anew from the count once the wave is open.
        QCOMPARE(shown, (QStringList{"Tea", "tea.wav", "00", "20", "00", "12", "0", "1", "5"}));
        QVERIFY(countChecked);
        // "Start in" restarts from the interval; all else is as it was.
        Cells expected = TeaByCount;
        // TeaByCount's start-in is 7 s. After Modify it equals the 20-minute interval.
        expected[EventTable::StartIn] = "00:20:00";
        QCOMPARE(w.cells(1), expected);
        QCOMPARE(w.table().imageIndex(1), int(EventTable::DisabledImage));
        QCOMPARE(w.cells(0)[0], QStringLiteral("Other"));
        QCOMPARE(w.dlg.isModified(), 1);
    }

    void modifyOfALengthRowKeepsItsMode()
    {
        Window w({{"Nap", "n.wav", "00:10:00", "00:30:00", "120", "00:05:00*"}});
        w.list()->setFocusedRow(0);
        EditorAnswer editor([](CEventDlg &e) { retype(e, "editRepSec", "30"); });
        w.menu(CommandId::EventModify);
        // Length mode stays selected because the row's length carried the star. Only the seconds
        // change, from 5:00 to 5:30.
        QVERIFY(editor.answer.seen());
        // The count follows the new length: 330 s of 2.5 s plays.
        QCOMPARE(w.cells(0), (Cells{"Nap", "n.wav", "00:30:00", "00:30:00", "132", "00:05:30*"}));
    }

    void cancellingChangesNothing_data()
    {
        QTest::addColumn<int>("command");
        QTest::addColumn<QString>("button");
        QTest::newRow("Add, Cancel") << int(CommandId::EventAdd) << "buttonCancel";
        QTest::newRow("Add, Escape") << int(CommandId::EventAdd) << "escape";
        QTest::newRow("Modify, Cancel") << int(CommandId::EventModify) << "buttonCancel";
        QTest::newRow("Modify, Escape") << int(CommandId::EventModify) << "escape";
    }

    void cancellingChangesNothing()
    {
        QFETCH(int, command);
        QFETCH(QString, button);
        Window w({TeaByCount});
        w.list()->setFocusedRow(0);
        // The name is changed before ending, so an unchanged row shows the edit was thrown away,
        // not merely never made.
        EditorAnswer editor([](CEventDlg &e) { retype(e, "editEventName", "Changed"); }, button);
        w.menu(command);
        QVERIFY(editor.answer.seen());
        QCOMPARE(w.table().rowCount(), 1);
        QCOMPARE(w.cells(0), TeaByCount);
        QCOMPARE(w.dlg.isModified(), 0);
    }

    void addProposesTheFileChosenLast()
    {
        // A new file chosen in an editor that is then cancelled.
        Window w;
        EditorAnswer chooser([this](CEventDlg &e) {
            // A nested modal answer: the editor's file dialog opens inside the editor's answer, is
            // pointed at the temporary folder and given the name "reminder".
            ModalAnswer files([this](QWidget *dialog) {
                auto *name = dialog->findChild<QLineEdit *>("fileNameEdit");
                static_cast<QFileDialog *>(dialog)->setDirectory(m_dir.path());
                name->selectAll();
                QTest::keyClicks(name, "reminder");
                QTest::keyClick(name, Qt::Key_Return);
            });
            QTest::mouseClick(e.findChild<QPushButton *>("buttonOpenNew"), Qt::LeftButton);
        }, "buttonCancel");
        w.menu(CommandId::EventAdd);
        QVERIFY(chooser.answer.seen());
        QCOMPARE(w.table().rowCount(), 0);

        // The test expects the typed name to get ".wav" and the file to exist, even though the
        // editor was cancelled.
        const QString chosen = m_dir.filePath("reminder.wav");
        QVERIFY(QFile::exists(chosen));
        QString proposed;
        EditorAnswer next([&](CEventDlg &e) {
            proposed = e.findChild<QLineEdit *>("editWaveFile")->text();
        });
        w.menu(CommandId::EventAdd);
        QVERIFY(next.answer.seen());
        // The remembered file outlives the cancelled editor: the next Add proposes its full path
        // and, when confirmed, writes it into the new row.
        QCOMPARE(proposed, chosen);
        QCOMPARE(w.table().text(0, EventTable::WaveFile), chosen);
    }

    void modifyWithoutAFocusedRowOpensNothing()
    {
        Window w({TeaByCount});
        // Nothing is focused after construction; Modify has no row to open.
        QCOMPARE(w.list()->focusedRow(), -1);
        EditorAnswer editor;
        w.menu(CommandId::EventModify);
        // Gives an editor that should not open time to appear before asserting that none did.
        QTest::qWait(100);
        QVERIFY(!editor.answer.seen());
        QCOMPARE(w.cells(0), TeaByCount);
        QCOMPARE(w.dlg.isModified(), 0);
    }

    void deleteRemovesEverySelectedRow()
    {
        // One-cell rows leave the other columns empty; only the names matter here.
        Window w({{"A"}, {"B"}, {"C"}, {"D"}, {"E"}});
        QVERIFY(QTest::qWaitForWindowExposed(&w.dlg));
        // Ctrl-clicks add each row to the selection without clearing the others, at x = 150, well
        // right of the row image.
        for (int row : {0, 2, 4})
            QTest::mouseClick(w.list()->viewport(), Qt::LeftButton, Qt::ControlModifier,
                              w.rowPoint(row, 150));
        QCOMPARE(w.list()->selectedRows(), (QList<int>{0, 2, 4}));
        w.toolbar(CommandId::EventDelete);
        QCOMPARE(w.table().rowCount(), 2);
        QCOMPARE(w.table().text(0, 0), QStringLiteral("B"));
        QCOMPARE(w.table().text(1, 0), QStringLiteral("D"));
        QCOMPARE(w.dlg.isModified(), 1);
    }

    void deleteWithoutSelectionChangesNothing()
    {
        Window w({{"A"}, {"B"}});
        // Focusing a row does not select it, and Delete acts only on the selection.
        w.list()->setFocusedRow(1);
        w.menu(CommandId::EventDelete);
        QCOMPARE(w.table().rowCount(), 2);
        QCOMPARE(w.dlg.isModified(), 0);
    }

    // Left of the label, on the row's image, a double-click toggles the row;
    // on the label or right of it, it opens the editor. Where the label
    // starts is the list's to say: it moves when the columns are scrolled.
    // Only the left button double-clicks.
    void doubleClickTogglesOrModifies_data()
    {
        QTest::addColumn<int>("scroll");
        QTest::addColumn<int>("fromLabel");
        QTest::addColumn<int>("button");
        QTest::addColumn<QString>("does");
        // labelLeft() is 23 unscrolled, so fromLabel -1 gives x = 22, on the image, and 0 gives x
        // = 23, on the label. Scrolled by 10, these become 12 and 13.
        QTest::newRow("on the image, x = 22") << 0 << -1 << int(Qt::LeftButton) << "toggle";
        QTest::newRow("right of it, x = 23") << 0 << 0 << int(Qt::LeftButton) << "modify";
        QTest::newRow("scrolled, on the image") << 10 << -1 << int(Qt::LeftButton) << "toggle";
        QTest::newRow("scrolled, on the label") << 10 << 0 << int(Qt::LeftButton) << "modify";
        QTest::newRow("right button on the image") << 0 << -1 << int(Qt::RightButton) << "nothing";
        QTest::newRow("middle button on the label") << 0 << 100 << int(Qt::MiddleButton) << "nothing";
    }

    void doubleClickTogglesOrModifies()
    {
        QFETCH(int, scroll);
        QFETCH(int, fromLabel);
        QFETCH(int, button);
        QFETCH(QString, does);
        Window w({{"A"}, {"B"}});
        QVERIFY(QTest::qWaitForWindowExposed(&w.dlg));
        w.list()->horizontalScrollBar()->setValue(scroll);
        QCOMPARE(w.list()->labelLeft(), 23 - scroll);
        const int x = w.list()->labelLeft() + fromLabel;
        EditorAnswer editor({}, "buttonCancel");
        // A single click first makes row 1 focused and selected before the double-click.
        QTest::mouseClick(w.list()->viewport(), Qt::LeftButton, {}, w.rowPoint(1, x));
        QTest::mouseMove(w.list()->viewport(), w.rowPoint(1, x));
        // Waits until the list's recorded mouse point is the point about to be double-clicked, so
        // nothing left from earlier events is stored there.
        QTRY_COMPARE(w.list()->m_ptLastMouse, w.rowPoint(1, x));
        const auto mouseButton = Qt::MouseButton(button);
        QTest::mouseDClick(w.list()->viewport(), mouseButton, {}, w.rowPoint(1, x));
        // Releases the button so it is not left down, as in doubleClick().
        QTest::mouseRelease(w.list()->viewport(), mouseButton, {}, w.rowPoint(1, x));
        QCOMPARE(w.list()->focusedRow(), 1);
        if (does == "toggle") {
            QTest::qWait(100);
            QVERIFY(!editor.answer.seen());
            QCOMPARE(w.table().imageIndex(1), int(EventTable::DisabledImage));
            // A double-click toggle counts as a change, unlike the Disable and Enable menu items
            // in disableAndEnableAreNoChange.
            QCOMPARE(w.dlg.isModified(), 1);
            // A second double-click enables it again.
            doubleClick(w.list()->viewport(), w.rowPoint(1, x));
            QCOMPARE(w.table().imageIndex(1), int(EventTable::EnabledImage));
        } else if (does == "modify") {
            QVERIFY(editor.answer.seen());
            QCOMPARE(editor.title, QStringLiteral("Modify Event"));
            QVERIFY(w.table().isEnabled(1));
            // The editor was cancelled, so opening it leaves the row enabled and the window
            // unmodified.
            QCOMPARE(w.dlg.isModified(), 0);
        } else {
            QTest::qWait(100);
            QVERIFY(!editor.answer.seen());
            QVERIFY(w.table().isEnabled(1));
            QCOMPARE(w.dlg.isModified(), 0);
        }
    }

    void insertAndDeleteKeysInTheList()
    {
        Window w({{"A"}, {"B"}});
        QVERIFY(QTest::qWaitForWindowExposed(&w.dlg));
        w.list()->setFocus();
        {
            EditorAnswer editor;
            QTest::keyClick(w.list(), Qt::Key_Insert);
            QVERIFY(editor.answer.seen());
        }
        QCOMPARE(w.table().rowCount(), 3);
        QCOMPARE(w.table().text(0, 0), QStringLiteral("No_Name"));

        // After Insert the rows are No_Name, A, B; clicking row 2 selects B, so Delete leaves
        // No_Name and A.
        QTest::mouseClick(w.list()->viewport(), Qt::LeftButton, {}, w.rowPoint(2, 150));
        QTest::keyClick(w.list(), Qt::Key_Delete);
        QCOMPARE(w.table().rowCount(), 2);
        QCOMPARE(w.table().text(1, 0), QStringLiteral("A"));
    }

    void disableAndEnableAreNoChange()
    {
        Window w({{"A"}, {"B"}});
        w.list()->setFocusedRow(0);
        w.menu(CommandId::EventDisable);
        QCOMPARE(w.table().imageIndex(0), int(EventTable::DisabledImage));
        QVERIFY(w.table().isEnabled(1));
        w.menu(CommandId::EventEnable);
        QCOMPARE(w.table().imageIndex(0), int(EventTable::EnabledImage));
        // The final state differs from the start (row 0 disabled), yet the window is still
        // unmodified.
        w.menu(CommandId::EventDisable);
        // So closing the window has nothing to ask about.
        QCOMPARE(w.dlg.isModified(), 0);
    }

    void helpStaysUsableWhileTheEditorIsOpen()
    {
        QTemporaryDir programDir;
        QVERIFY(programDir.isValid());
        // The help is read from the program directory, so the test gives it a temporary one
        // holding a small help file.
        QVERIFY(WriteHelpFile(programDir.path(), "<h1>Parlowen Help</h1><p>Events</p>"));
        SetProgramDirectoryForTesting(programDir.path());

        Window w;
        QVERIFY(QTest::qWaitForWindowExposed(&w.dlg));
        bool selected = false;
        EditorAnswer editor([&](CEventDlg &e) {
            QTest::mouseClick(e.findChild<QPushButton *>("buttonHelp"), Qt::LeftButton);
            QTextBrowser *help = nullptr;
            // Finds the help window among the top-level widgets as the one visible text browser.
            for (QWidget *top : QApplication::topLevelWidgets())
                if (auto *browser = qobject_cast<QTextBrowser *>(top); browser && browser->isVisible())
                    help = browser;
            QVERIFY(help);
            // Input to a window that a modal dialog blocks is dropped on
            // its way in; this key press takes that way.
            help->activateWindow();
            QTest::keyClick(help->windowHandle(), Qt::Key_A, Qt::ControlModifier);
            // Ctrl+A selects all only if the key press reached the help window, so a selection
            // shows that the help window takes input while the modal editor is open.
            selected = help->textCursor().hasSelection();
        }, "buttonCancel");
        w.menu(CommandId::EventAdd);
        QVERIFY(editor.answer.seen());
        QVERIFY(selected);
        // Closes the help so it does not outlive this test.
        Help::Quit();
    }
};

PARLOWEN_TEST_MAIN(TestEventCommands)
#include "tst_eventcommands.moc"
