/*
 * Drives the scheduler window's file commands (New, Open, Save, Save As, closing, Exit and ending
 * from outside) through Qt Test, and checks the window title, modified flag, table rows, files on
 * disk and the schedule recorded in the settings afterwards. Before each test, init empties the
 * temporary program folder, the per-user folder, the settings file and the work folder. Each test
 * then builds a CSchedulerDlg and, before starting the command, sets up a ModalChain holding the
 * answers for the modal windows it expects, made by press, choose, cancel or a lambda. The chain
 * answers those windows in order from a 10 ms timer while the command blocks in its own event
 * loops, and a SeenBox keeps what a message box showed so it can be compared after the box has
 * closed. Each slot ending in _data feeds rows to the slot of the same name, which reads them with
 * QFETCH.
 */
#include "app/schedulerdlg.h"
#include "controls/eventlistctrl.h"
#include "platform/commandids.h"
#include "platform/settings.h"
#include "platform/programdirectory.h"
#include "platform/userdatadirectory.h"
#include "schedule/eventtable.h"
#include "sound/wavefile.h"
#include "eventnames.h"
#include "mainwindowcontrols.h"
#include "modalanswer.h"
#include "smallfilesystem.h"
#include "nonregularfiles.h"
#include "testmain.h"
#include "testwaves.h"

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <functional>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace {

// Answers the modal windows that the code under test opens one after the
// other (a question, then a file dialog, then a warning...), in order. Each
// answer runs from the event loop of the window it answers, so a window that
// the answer itself opens is answered too. A window may come up again (a
// file dialog after its overwrite question) and takes the next answer then.
// A window is answered only once it has been the active one for two looks in
// a row: right after its question was answered, a file dialog is still on
// screen for one turn of the question's event loop before it closes, and is
// not the next window then.
class ModalChain
{
public:
    using Answer = std::function<void(QWidget *)>;

    // The timer starts here, so the chain must exist before the call that opens the first window;
    // a chain made after a blocking call answers nothing. Answers are used in list order, and
    // timeoutMs bounds how long the chain keeps looking; tests that expect no window pass a short
    // one and then wait past it.
    explicit ModalChain(QList<Answer> answers, int timeoutMs = 10000)
        : m_answers(std::move(answers))
    {
        // Windows already open (the main window is modal too) are not ours.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->isVisible())
                w->setProperty(AlreadyOpen, true);
        // The deadline counts from construction, not from the first window, so a slow command uses
        // up the same timeout.
        m_deadline.start();
        // Because of the two-looks rule, a window is answered at the earliest 10 to 20 ms after it
        // becomes the active modal one.
        m_timer.setInterval(10);
        // The connection lives on m_timer, so it ends when the chain is destroyed; that is why
        // many tests put a chain in its own braces before checking what followed.
        QObject::connect(&m_timer, &QTimer::timeout, [this, timeoutMs] {
            QWidget *modal = QApplication::activeModalWidget();
            // A null result never counts as settled, so a gap with no modal window resets the
            // two-looks rule.
            const bool settled = modal && modal == m_seenBefore;
            // This is updated on every tick, even when nothing is answered, so the next tick
            // compares against the window seen just now.
            m_seenBefore = modal;
            // Checking against m_last stops one window that is still closing from taking two
            // answers, but lets a file dialog that comes back after its overwrite question (m_last
            // is then the question) take the next answer.
            if (settled && modal->isVisible() && modal != m_last
                && !modal->property(AlreadyOpen).toBool() && m_answered < m_answers.size()) {
                m_last = modal;
                // The answer is posted with the window as context rather than run inside the tick,
                // so it runs from that window's own event loop and is dropped if the window is
                // deleted first. The answer is copied into the lambda by value.
                QTimer::singleShot(0, modal, [modal, answer = m_answers.at(m_answered)] {
                    answer(modal);
                });
                // The count goes up when an answer is posted, not when it finishes, so answered()
                // tells how many windows were reached.
                ++m_answered;
            }
            // Once stopped, the chain answers no later window, even one it would have matched.
            if (m_answered == m_answers.size() || m_deadline.elapsed() > timeoutMs)
                m_timer.stop();
        });
        m_timer.start();
    }

    // Tests compare this with the number of windows they expect; chains holding only cancel() must
    // report 0, and any window that came would have raised it to 1.
    int answered() const { return m_answered; }

private:
    // Dynamic property set on windows that were already visible when the chain was made, so they
    // are never answered.
    static constexpr const char *AlreadyOpen = "openBeforeModalChain";
    QList<Answer> m_answers;
    int m_answered = 0;
    // QPointer reads as null once its window is deleted, so the comparisons above never use a
    // dangling pointer.
    QPointer<QWidget> m_last;
    // The modal window seen on the previous tick; a window is answered only when it matches this.
    QPointer<QWidget> m_seenBefore;
    QTimer m_timer;
    QElapsedTimer m_deadline;
};

// What a message box showed, filled in by press just before its button is clicked and compared by
// the test afterwards.
struct SeenBox
{
    QString text;
    QString caption;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    // Combined flags, for example Yes | No | Cancel for the save question.
    QMessageBox::StandardButtons buttons;
};

// Makes an answer that clicks one standard button of a message box. Any other kind of window is
// rejected after a warning, so the chain goes on and the test's later checks show the mismatch.
ModalChain::Answer press(QMessageBox::StandardButton button, SeenBox *seen = nullptr)
{
    return [=](QWidget *w) {
        auto *box = qobject_cast<QMessageBox *>(w);
        if (!box) {
            qWarning("expected a message box, got %s", w->metaObject()->className());
            // Every window the chain answers is taken to be a QDialog.
            static_cast<QDialog *>(w)->reject();
            return;
        }
        // The box is read before the click because the click closes it.
        if (seen)
            *seen = {box->text(), box->windowTitle(), box->icon(), box->standardButtons()};
        box->button(button)->click();
    };
}

// Presses the file dialog's Open or Save button.
void pressAccept(QFileDialog *dialog)
{
    // The object name "buttonBox" belongs to Qt's own widget file dialog, which these tests find
    // because the window sets DontUseNativeDialog. Every button with the accept role is clicked.
    auto *buttons = dialog->findChild<QDialogButtonBox *>("buttonBox");
    for (QAbstractButton *b : buttons->buttons())
        if (buttons->buttonRole(b) == QDialogButtonBox::AcceptRole)
            b->click();
}

// Types `name` into a file dialog and presses its Open or Save button.
ModalChain::Answer choose(const QString &name, QFileDialog::AcceptMode *mode = nullptr)
{
    // The accept mode is recorded before accepting, so a test can tell a Save dialog from an Open
    // dialog.
    return [=](QWidget *w) {
        auto *dialog = qobject_cast<QFileDialog *>(w);
        if (!dialog) {
            qWarning("expected a file dialog, got %s", w->metaObject()->className());
            static_cast<QDialog *>(w)->reject();
            return;
        }
        if (mode)
            *mode = dialog->acceptMode();
        // Setting the line edit that has the object name "fileNameEdit" and then accepting behaves
        // like typing; a full path is taken as typed.
        dialog->findChild<QLineEdit *>("fileNameEdit")->setText(name);
        pressAccept(dialog);
    };
}

// Rejects any dialog. Chains that must answer nothing hold only this, so a window that came after
// all would raise answered() to 1.
ModalChain::Answer cancel()
{
    return [](QWidget *w) { static_cast<QDialog *>(w)->reject(); };
}

// A file that cannot be opened reads as a marker text, so comparisons with the expected bytes fail
// instead of matching an empty file.
QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// The title the window is expected to show while it holds a named schedule.
QString title(const QString &path)
{
    return QStringLiteral("Quenta Parlowen (%1)").arg(path);
}

// The title expected while no schedule has been taken as the window's file, as with an empty
// recorded schedule or one found invalid at start.
const QString TemplateTitle = QStringLiteral("Morvane (version 0.02)");
// The save question's text is compared exactly, including its break characters.
const QString Question = QStringLiteral("This document has been modified\n\n\rDo you want to save");
// Passed as the default to Settings::lastSchedule, so "nothing recorded" stays apart from a
// recorded empty path.
const QString NotRecorded = QStringLiteral("<not recorded>");

// Selects a row as a click on its texts does.
void clickRow(CSchedulerDlg &dlg, int row)
{
    // The click goes to the viewport, where the view receives its mouse events, at the centre of
    // the row's cell in column 1.
    CEventListCtrl *list = dlg.eventList();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualRect(dlg.eventTable()->index(row, 1)).center());
}

// Reads the recorded schedule, or NotRecorded when none has been recorded.
QString recordedLast()
{
    return Settings::lastSchedule(NotRecorded);
}

// QVERIFY and QCOMPARE return only from this helper; the test is still marked failed, but its
// caller goes on running.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
    QCOMPARE(file.write(bytes), bytes.size());
}

// `count` events, each line about 70 bytes.
QByteArray schedule(int count)
{
    // Each record differs only in its number: "Event 0" gives 64 bytes and "Event 100" gives 66,
    // so schedule(12) is about 770 bytes and schedule(400) is about 26,290.
    QByteArray data;
    for (int i = 0; i < count; ++i)
        data += "KQ10000\tEvent " + QByteArray::number(i)
                + "\t0\t/snd/event.wav\t00:00:10\t01:00:00\t1*\t00:00:02\r\n";
    return data;
}

} // namespace

// Qt Test runs each private slot as a test, and runs init before every one of them and before
// every row of a data-driven test.
class TestFileCommands : public QObject
{
    Q_OBJECT

private slots:
    // Each test starts with no program-folder files, no per-user data, no settings file and an
    // empty work folder, so nothing recorded or written by an earlier test shows.
    void init()
    {
        QVERIFY(m_programDir.isValid());
        // Removing and then recreating the folder empties it but keeps the path, which
        // QTemporaryDir deletes at the end.
        QDir(m_programDir.path()).removeRecursively();
        QVERIFY(QDir().mkpath(m_programDir.path()));
        // This is set before any window is made, so the windows use the temporary folder.
        SetProgramDirectoryForTesting(m_programDir.path());
        QDir(UserDataDirectory()).removeRecursively();
        QFile::remove(Settings::filePath());
        QVERIFY(m_work.isValid());
        // System and Hidden are listed too, so named pipes and dot files left by a test are
        // removed; each removal has to succeed.
        for (const QString &name :
             QDir(m_work.path()).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot))
            QVERIFY(QFileInfo(m_work.filePath(name)).isDir()
                        ? QDir(m_work.filePath(name)).removeRecursively()
                        : QFile::remove(m_work.filePath(name)));
    }

    // With no settings file, the window opens default.sked from the per-user folder.
    void firstStartOpensTheDefaultSchedule()
    {
        QVERIFY(QFile::copy(fixture("crlf.sked"), userFile("default.sked")));
        CSchedulerDlg dlg;
        QCOMPARE(EventNames(*dlg.eventTable()), (QStringList{"R1", "R2", "R3"}));
        QCOMPARE(dlg.windowTitle(), title(userFile("default.sked")));
        // isModified returns an int, where 0 means unmodified and 1 modified.
        QCOMPARE(dlg.isModified(), 0);
    }

    // With neither a recorded schedule nor a default file, the window makes an empty default.sked,
    // 0 bytes long.
    void firstStartWithoutTheDefaultCreatesIt()
    {
        CSchedulerDlg dlg;
        QCOMPARE(dlg.eventTable()->rowCount(), 0);
        QCOMPARE(dlg.windowTitle(), title(userFile("default.sked")));
        QCOMPARE(QFileInfo(userFile("default.sked")).size(), 0);
    }

    // A recorded empty path differs from nothing recorded: nothing is loaded or made, and closing
    // asks nothing and keeps the empty record.
    void emptyLastLoadsNothingAndIsKept()
    {
        QVERIFY(Settings::setLastSchedule(QString()));
        CSchedulerDlg dlg;
        dlg.show();
        QCOMPARE(dlg.windowTitle(), TemplateTitle);
        QCOMPARE(dlg.schedulePath(), QString());
        // The window writes nothing into the program folder.
        QVERIFY(QDir(m_programDir.path()).isEmpty());

        ModalChain none({cancel()});
        dlg.close();
        QCOMPARE(none.answered(), 0);
        QVERIFY(!dlg.isVisible());
        QCOMPARE(recordedLast(), QString());
    }

    // The warning comes while the constructor runs; the chain, made first, answers it from the
    // box's event loop. The two readable records are shown and the path is kept, but the title
    // stays the template one.
    void invalidLastScheduleIsReportedAtStart()
    {
        QVERIFY(QFile::copy(fixture("bad-third-record.sked"), workFile("bad.sked")));
        QVERIFY(Settings::setLastSchedule(workFile("bad.sked")));
        SeenBox box;
        ModalChain chain({press(QMessageBox::Ok, &box)});
        CSchedulerDlg dlg;
        QCOMPARE(chain.answered(), 1);
        QCOMPARE(box.text, QStringLiteral("This File is Invalid"));
        QCOMPARE(box.caption, QStringLiteral("Warning"));
        QCOMPARE(EventNames(*dlg.eventTable()), (QStringList{"R2", "R3"}));
        QCOMPARE(dlg.windowTitle(), TemplateTitle);
        QCOMPARE(dlg.schedulePath(), workFile("bad.sked"));
    }

    // The first window is destroyed at the end of the block, before the second is made; closing it
    // is what records the schedule.
    void nextStartReopensTheScheduleClosedLast()
    {
        QVERIFY(QFile::copy(fixture("lf.sked"), workFile("week.sked")));
        {
            CSchedulerDlg dlg;
            dlg.show();
            ModalChain chain({choose(workFile("week.sked"))});
            MenuItem(dlg, CommandId::FileOpen)->trigger();
            QCOMPARE(chain.answered(), 1);
            QCOMPARE(dlg.windowTitle(), title(workFile("week.sked")));
            dlg.close();
            QVERIFY(!dlg.isVisible());
        }
        QCOMPARE(recordedLast(), workFile("week.sked"));
        CSchedulerDlg next;
        QCOMPARE(EventNames(*next.eventTable()), (QStringList{"R1", "R2", "R3"}));
        QCOMPARE(next.windowTitle(), title(workFile("week.sked")));
    }

    // The row is put straight into the table, which the test expects not to count as a change.
    // After New, however, the window counts as modified even though no file has been made.
    void newAsksNothingWhenUnmodifiedAndCountsAsUnsaved()
    {
        CSchedulerDlg dlg;
        dlg.show();
        dlg.eventTable()->insertAtTop(QStringLiteral("old"));
        {
            ModalChain none({cancel()});
            QTest::mouseClick(ToolButton(dlg, CommandId::FileNew), Qt::LeftButton);
            QCOMPARE(none.answered(), 0);
        }
        QCOMPARE(dlg.eventTable()->rowCount(), 0);
        QCOMPARE(dlg.windowTitle(), title(userFile("NoName.sked")));
        QCOMPARE(dlg.isModified(), 1);
        QVERIFY(!QFile::exists(userFile("NoName.sked")));

        // Closing now asks, and Cancel keeps the window open.
        SeenBox box;
        // Cancel on the save question keeps the window open and records nothing.
        ModalChain chain({press(QMessageBox::Cancel, &box)});
        dlg.close();
        QCOMPARE(chain.answered(), 1);
        QCOMPARE(box.text, Question);
        QCOMPARE(box.caption, QStringLiteral("Warning"));
        QCOMPARE(box.icon, QMessageBox::NoIcon);
        QCOMPARE(box.buttons, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        QVERIFY(dlg.isVisible());
        QCOMPARE(recordedLast(), NotRecorded);
    }

    // After New the schedule has only the unsaved name NoName.sked, so Save opens a Save dialog,
    // and the typed name "tea" is saved as tea.sked.
    void saveOfAnUnnamedScheduleAsksForAName()
    {
        CSchedulerDlg dlg;
        dlg.show();
        MenuItem(dlg, CommandId::FileNew)->trigger();
        dlg.eventTable()->insertAtTop(QStringLiteral("R1"));

        // The typed name gets the schedule suffix.
        QFileDialog::AcceptMode mode = QFileDialog::AcceptOpen;
        {
            ModalChain chain({choose(workFile("tea"), &mode)});
            MenuItem(dlg, CommandId::FileSave)->trigger();
            QCOMPARE(chain.answered(), 1);
        }
        QCOMPARE(mode, QFileDialog::AcceptSave);
        QCOMPARE(dlg.windowTitle(), title(workFile("tea.sked")));
        QCOMPARE(dlg.schedulePath(), workFile("tea.sked"));
        QCOMPARE(dlg.isModified(), 0);
        // Fields the row does not set are written empty, between tabs.
        QCOMPARE(contents(workFile("tea.sked")), QByteArray("KQ10000\tR1\t0\t\t\t\t\t\r\n"));

        // A named schedule is saved without a dialog, also from the toolbar.
        dlg.eventTable()->insertAtTop(QStringLiteral("R0"));
        // A chain with only cancel() answers a dialog if one comes, and the check below then
        // fails.
        ModalChain none({cancel()});
        QTest::mouseClick(ToolButton(dlg, CommandId::FileSave), Qt::LeftButton);
        QCOMPARE(none.answered(), 0);
        // R0 went to the top of the table but comes last in the file: the file holds the rows in
        // reverse of the table's order.
        QCOMPARE(contents(workFile("tea.sked")),
                 QByteArray("KQ10000\tR1\t0\t\t\t\t\t\r\nKQ10000\tR0\t0\t\t\t\t\t\r\n"));
    }

    // With an empty recorded path and no show(), OnFileSave still opens a dialog, which runs its
    // own event loop; cancelling it makes OnFileSave return 0.
    void saveWithoutAnyPathAsksForAName()
    {
        QVERIFY(Settings::setLastSchedule(QString()));
        CSchedulerDlg dlg;
        ModalChain chain({cancel()});
        QCOMPARE(dlg.OnFileSave(), 0);
        QCOMPARE(chain.answered(), 1);
    }

    // The command and the accept mode are stored as ints and compared as ints.
    void fileDialogsAreSetUpForSchedules_data()
    {
        QTest::addColumn<int>("command");
        QTest::addColumn<int>("mode");
        QTest::newRow("Open") << int(CommandId::FileOpen) << int(QFileDialog::AcceptOpen);
        QTest::newRow("Save As") << int(CommandId::FileSaveAs) << int(QFileDialog::AcceptSave);
    }

    // Both dialogs start in the folder of the schedule in use, with "*.sked" as the name. Typing a
    // pattern and accepting narrows the list and leaves the dialog open, and rejecting it then
    // must change nothing.
    void fileDialogsAreSetUpForSchedules()
    {
        QFETCH(int, command);
        QFETCH(int, mode);
        QVERIFY(QFile::copy(fixture("crlf.sked"), workFile("a.sked")));
        QVERIFY(Settings::setLastSchedule(workFile("a.sked")));
        CSchedulerDlg dlg;
        dlg.show();

        QString initialName, nameAfterPattern;
        QStringList filterAfterPattern;
        QString directory;
        bool stayedOpen = false;
        ModalChain chain({[&](QWidget *w) {
            auto *dialog = qobject_cast<QFileDialog *>(w);
            // A QVERIFY or QCOMPARE that fails inside this answer returns only from the lambda;
            // the test is still marked failed.
            QVERIFY(dialog);
            QCOMPARE(int(dialog->acceptMode()), mode);
            QVERIFY(dialog->testOption(QFileDialog::DontUseNativeDialog));
            QCOMPARE(dialog->defaultSuffix(), QStringLiteral("sked"));
            directory = dialog->directory().absolutePath();
            auto *edit = dialog->findChild<QLineEdit *>("fileNameEdit");
            initialName = edit->text();
            // A typed pattern narrows the listing instead of naming a file.
            edit->setText(QStringLiteral("*.wav"));
            pressAccept(dialog);
            // Read right after the accept click, before the dialog is rejected.
            stayedOpen = dialog->isVisible();
            filterAfterPattern = dialog->nameFilters();
            dialog->reject();
        }});
        MenuItem(dlg, command)->trigger();
        QCOMPARE(chain.answered(), 1);
        QCOMPARE(initialName, QStringLiteral("*.sked"));
        QCOMPARE(directory, m_work.path());
        QVERIFY(stayedOpen);
        QCOMPARE(filterAfterPattern, QStringList{"*.wav"});
        // Giving up changes nothing.
        QCOMPARE(dlg.windowTitle(), title(workFile("a.sked")));
        QCOMPARE(dlg.eventTable()->rowCount(), 3);
        // No file was written under any name.
        QCOMPARE(QDir(m_work.path()).entryList(QDir::Files), QStringList{"a.sked"});
    }

    // Yes replaces the file. No brings the Save dialog back, which the chain answers again (the
    // window coming up again, as ModalChain allows) by cancelling it.
    void saveAsAsksBeforeReplacing_data()
    {
        QTest::addColumn<bool>("replace");
        QTest::newRow("Yes") << true;
        QTest::newRow("No") << false;
    }

    void saveAsAsksBeforeReplacing()
    {
        QFETCH(bool, replace);
        QVERIFY(QFile::copy(fixture("crlf.sked"), workFile("old.sked")));
        CSchedulerDlg dlg;
        dlg.show();
        dlg.eventTable()->insertAtTop(QStringLiteral("new"));
        int result = -1;
        {
            ModalChain chain(replace ? QList<ModalChain::Answer>{choose(workFile("old.sked")),
                                                                 press(QMessageBox::Yes)}
                                     : QList<ModalChain::Answer>{choose(workFile("old.sked")),
                                                                 press(QMessageBox::No), cancel()});
            result = dlg.OnFileSaveAs();
            // Yes takes two answers (dialog, question); No takes three (dialog, question, dialog
            // again).
            QCOMPARE(chain.answered(), replace ? 2 : 3);
        }
        QCOMPARE(result, replace ? 1 : 0);
        // After No the file keeps its old contents.
        QCOMPARE(contents(workFile("old.sked")).startsWith("KQ10000\tnew\t"), replace);
    }

    void yesThenGivingUpInSaveAsStops_data()
    {
        QTest::addColumn<QString>("command");
        QTest::newRow("close") << "close";
        QTest::newRow("New") << "new";
        QTest::newRow("Open") << "open";
    }

    // Yes on the save question opens Save As; cancelling it must stop the close, New or Open that
    // asked the question and leave the unsaved row in place.
    void yesThenGivingUpInSaveAsStops()
    {
        QFETCH(QString, command);
        CSchedulerDlg dlg;
        dlg.show();
        MenuItem(dlg, CommandId::FileNew)->trigger();
        dlg.eventTable()->insertAtTop(QStringLiteral("kept"));

        ModalChain chain({press(QMessageBox::Yes), cancel()});
        if (command == "close")
            dlg.close();
        else
            MenuItem(dlg, command == "new" ? CommandId::FileNew : CommandId::FileOpen)->trigger();
        // The question, then Save As; no Open dialog after it.
        QTRY_COMPARE(chain.answered(), 2);
        // The window is still open and nothing has been recorded.
        QVERIFY(dlg.isVisible());
        QCOMPARE(EventNames(*dlg.eventTable()), QStringList{"kept"});
        QCOMPARE(dlg.isModified(), 1);
        QCOMPARE(dlg.windowTitle(), title(userFile("NoName.sked")));
        QCOMPARE(recordedLast(), NotRecorded);
    }

    // No drops the changes and makes no file, yet closing still records the unsaved name
    // NoName.sked as the last schedule.
    void noLosesTheChangesButRecordsTheSchedule()
    {
        CSchedulerDlg dlg;
        dlg.show();
        MenuItem(dlg, CommandId::FileNew)->trigger();
        dlg.eventTable()->insertAtTop(QStringLiteral("lost"));
        ModalChain chain({press(QMessageBox::No)});
        dlg.close();
        QCOMPARE(chain.answered(), 1);
        QVERIFY(!dlg.isVisible());
        QVERIFY(!QFile::exists(userFile("NoName.sked")));
        QCOMPARE(recordedLast(), userFile("NoName.sked"));
    }

    // Yes on an unnamed schedule goes through Save As; after the save the window closes and
    // records the new name.
    void yesSavesThroughSaveAsThenCloses()
    {
        CSchedulerDlg dlg;
        dlg.show();
        MenuItem(dlg, CommandId::FileNew)->trigger();
        dlg.eventTable()->insertAtTop(QStringLiteral("R1"));
        ModalChain chain({press(QMessageBox::Yes), choose(workFile("named.sked"))});
        dlg.close();
        QCOMPARE(chain.answered(), 2);
        QVERIFY(!dlg.isVisible());
        QCOMPARE(contents(workFile("named.sked")), QByteArray("KQ10000\tR1\t0\t\t\t\t\t\r\n"));
        QCOMPARE(recordedLast(), workFile("named.sked"));
    }

    // chosen is the name typed into the Open dialog, box the warning text expected after it (""
    // for none), rows the table afterwards, and takesTheFile whether the window then carries that
    // file's name and counts as unmodified.
    void openSetsTheState_data()
    {
        QTest::addColumn<QString>("chosen"); // empty: the dialog is cancelled
        QTest::addColumn<QString>("box");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<bool>("takesTheFile");

        QTest::newRow("complete file") << "three.sked" << "" << QStringList{"R1", "R2", "R3"} << true;
        QTest::newRow("bad third record") << "bad.sked" << "This File is Invalid"
                                          << QStringList{"R2", "R3"} << false;
        QTest::newRow("new name") << "fresh" << "" << QStringList() << true;
        QTest::newRow("cancelled") << "" << "" << QStringList{"old"} << false;
    }

    // Each row starts from New plus a row, so Open first asks the save question, answered No.
    void openSetsTheState()
    {
        QFETCH(QString, chosen);
        QFETCH(QString, box);
        QFETCH(QStringList, rows);
        QFETCH(bool, takesTheFile);
        QVERIFY(QFile::copy(fixture("crlf.sked"), workFile("three.sked")));
        QVERIFY(QFile::copy(fixture("bad-third-record.sked"), workFile("bad.sked")));
        CSchedulerDlg dlg;
        dlg.show();
        MenuItem(dlg, CommandId::FileNew)->trigger();
        dlg.eventTable()->insertAtTop(QStringLiteral("old"));

        SeenBox seen;
        QList<ModalChain::Answer> answers{press(QMessageBox::No),
                                          chosen.isEmpty() ? cancel() : choose(workFile(chosen))};
        if (!box.isEmpty())
            answers << press(QMessageBox::Ok, &seen);
        ModalChain chain(answers);
        QTest::mouseClick(ToolButton(dlg, CommandId::FileOpen), Qt::LeftButton);
        QCOMPARE(chain.answered(), answers.size());

        // The expected path: a name without the suffix gets it, so "fresh" becomes fresh.sked, and
        // a cancelled dialog leaves NoName.sked in the per-user folder.
        const QString path = chosen.isEmpty() ? userFile("NoName.sked")
                                              : workFile(chosen.endsWith(".sked") ? chosen : chosen + ".sked");
        QCOMPARE(seen.text, box);
        QCOMPARE(EventNames(*dlg.eventTable()), rows);
        QCOMPARE(dlg.schedulePath(), path);
        // A bad file still sets the schedule path, but the title stays the unnamed one and the
        // window stays modified.
        QCOMPARE(dlg.windowTitle(), title(takesTheFile ? path : userFile("NoName.sked")));
        QCOMPARE(dlg.isModified(), takesTheFile ? 0 : 1);
        // Opening a new name makes the file, so it exists afterwards.
        QVERIFY(QFile::exists(path) || chosen.isEmpty());
    }

    void failedSaveKeepsTheChanges_data()
    {
        QTest::addColumn<QString>("target");
        QTest::newRow("folder that does not exist") << "missing/a.sked";
        QTest::newRow("a folder") << "folder";
    }

    // A save to a folder that does not exist, or to a name that is itself a folder, fails with one
    // warning and changes nothing in the window.
    void failedSaveKeepsTheChanges()
    {
        QFETCH(QString, target);
        QVERIFY(QDir(m_work.path()).mkdir("folder"));
        CSchedulerDlg dlg;
        dlg.show();
        MenuItem(dlg, CommandId::FileNew)->trigger();
        dlg.eventTable()->insertAtTop(QStringLiteral("unsaved"));

        SeenBox seen;
        int result = -1;
        {
            ModalChain chain({press(QMessageBox::Ok, &seen)});
            // SaveSchedule returns 0 when the save fails.
            result = dlg.SaveSchedule(workFile(target));
            QCOMPARE(chain.answered(), 1);
        }
        QCOMPARE(result, 0);
        QCOMPARE(seen.caption, QStringLiteral("Warning"));
        QVERIFY2(seen.text.contains(workFile(target)), qPrintable(seen.text));
        // The system's reason follows the name.
        QVERIFY2(seen.text.section(workFile(target), 1).trimmed().size() > 2, qPrintable(seen.text));
        QCOMPARE(dlg.isModified(), 1);
        QCOMPARE(dlg.windowTitle(), title(userFile("NoName.sked")));
    }

    // A file read only up to a bad record holds more than the window: the
    // first save over it keeps it, byte for byte, beside it, and says where.
    // A copy already there is never replaced by another file.
    void partlyReadFileIsKeptBeforeTheFirstSave_data()
    {
        QTest::addColumn<QString>("fixtureName");
        QTest::addColumn<bool>("byClosing");
        QTest::addColumn<QByteArray>("copyThere");
        QTest::addColumn<QString>("copy");
        const QString bad = QStringLiteral("bad-third-record.sked");
        QTest::newRow("Save") << bad << false << QByteArray() << "bad.sked.bak";
        QTest::newRow("Yes on closing") << bad << true << QByteArray() << "bad.sked.bak";
        QTest::newRow("a copy of something else there")
            << bad << false << QByteArray("someone's own\n") << "bad.sked.2.bak";
        QTest::newRow("the same copy there") << bad << false << contents(fixture(bad))
                                             << "bad.sked.bak";
        // Its line break ends the record before the next one could be
        // taken for the rest of it.
        QTest::newRow("a record cut short, Save")
            << "short-record.sked" << false << QByteArray() << "bad.sked.bak";
    }

    // The bad file is opened through the dialog, so one Open dialog and one warning come first;
    // then a Save, or a change followed by Yes on closing, writes the file.
    void partlyReadFileIsKeptBeforeTheFirstSave()
    {
        QFETCH(QString, fixtureName);
        QFETCH(bool, byClosing);
        QFETCH(QByteArray, copyThere);
        QFETCH(QString, copy);
        const QString path = workFile("bad.sked");
        const QByteArray original = contents(fixture(fixtureName));
        QVERIFY(QFile::copy(fixture(fixtureName), path));
        // Puts the given bytes at bad.sked.bak before the window runs.
        if (!copyThere.isEmpty()) {
            QFile file(workFile("bad.sked.bak"));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(copyThere);
        }

        CSchedulerDlg dlg;
        dlg.show();
        SeenBox invalid;
        {
            ModalChain chain({choose(path), press(QMessageBox::Ok, &invalid)});
            QTest::mouseClick(ToolButton(dlg, CommandId::FileOpen), Qt::LeftButton);
            QTRY_COMPARE(chain.answered(), 2);
        }
        QCOMPARE(invalid.text, QStringLiteral("This File is Invalid"));
        QCOMPARE(EventNames(*dlg.eventTable()), (QStringList{"R2", "R3"}));
        QCOMPARE(dlg.schedulePath(), path);

        SeenBox saved;
        if (byClosing) {
            // Deleting the first row, R2, makes a change, so closing has something to ask about;
            // R3 is left.
            clickRow(dlg, 0);
            QTest::mouseClick(ToolButton(dlg, CommandId::EventDelete), Qt::LeftButton);
            ModalChain chain({press(QMessageBox::Yes), press(QMessageBox::Ok, &saved)});
            dlg.close();
            QTRY_COMPARE(chain.answered(), 2);
            QVERIFY(!dlg.isVisible());
        } else {
            ModalChain chain({press(QMessageBox::Ok, &saved)});
            QTest::mouseClick(ToolButton(dlg, CommandId::FileSave), Qt::LeftButton);
            QTRY_COMPARE(chain.answered(), 1);
        }
        // The copy is announced with an Information icon, not a warning.
        QCOMPARE(saved.icon, QMessageBox::Information);
        QCOMPARE(saved.text, QStringLiteral("The schedule was saved to %1.\n\nThat file had not been "
                                            "read completely when it was opened, so the file as it "
                                            "was before is kept as %2.")
                                 .arg(path, workFile(copy)));
        QCOMPARE(contents(workFile(copy)), original);
        if (!copyThere.isEmpty())
            QCOMPARE(contents(workFile("bad.sked.bak")), copyThere);
        QCOMPARE(dlg.isModified(), 0);
        const QByteArray written = contents(path);
        // With rows R2 and R3 the file starts with R3, because the file holds the rows in reverse
        // of the table's order.
        QVERIFY(written.startsWith("KQ10000\tR3\t"));
        QCOMPARE(written.count("KQ10000"), byClosing ? 1 : 2);

        // Later saves replace the file without a word and leave the copy.
        if (!byClosing) {
            // Row 1 is R3; deleting it leaves R2, so the file then holds one record.
            clickRow(dlg, 1);
            QTest::mouseClick(ToolButton(dlg, CommandId::EventDelete), Qt::LeftButton);
            // With a 300 ms timeout and a 350 ms wait, any box the second save shows would have
            // been answered and counted by the time of the check.
            ModalChain none({press(QMessageBox::Ok)}, 300);
            QTest::mouseClick(ToolButton(dlg, CommandId::FileSave), Qt::LeftButton);
            QTest::qWait(350);
            QCOMPARE(none.answered(), 0);
            QCOMPARE(contents(path).count("KQ10000"), 1);
            QCOMPARE(contents(workFile(copy)), original);
        }
        const QStringList copies = QDir(m_work.path()).entryList({"*.bak"}, QDir::Files);
        // Two copies only when another file already lay at bad.sked.bak and the original went to
        // bad.sked.2.bak; the same bytes already there are used as the copy.
        QCOMPARE(copies.size(), copyThere.isEmpty() || copy == "bad.sked.bak" ? 1 : 2);
    }

    // A field the file cannot hold whole is not cut or split: the save
    // names the event and the field and writes nothing.
    void saveRefusesAFieldTooLongForTheFile()
    {
        // A wave whose path is longer than a field holds.
        QString folder = m_work.path();
        // Adds folders of 60 characters until the UTF-8 path reaches 250 bytes; with a 30-byte
        // work path, three give 213 bytes and four give 274.
        while (folder.toUtf8().size() < 250)
            folder += u'/' + QString(60, u'd');
        QVERIFY(QDir().mkpath(folder));
        const QString wave = folder + "/chime.wav";
        // Both waves are written as real files on disk.
        QVERIFY(WaveFile::Write(wave, AudibleWave(1000, 1, 1000)));
        QVERIFY(WaveFile::Write(workFile("tea.wav"), AudibleWave(1000, 1, 1000)));
        const QString path = workFile("tea.sked");
        // Kept to show that the refused save leaves the file as it was.
        const QByteArray original = "KQ10000\tTea\t0\t" + workFile("tea.wav").toUtf8()
                                    + "\t00:12:30\t01:00:00\t3*\t00:00:04\r\n";
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(original);
        }
        CSchedulerDlg dlg;
        dlg.show();
        QVERIFY(dlg.OpenScheduleFile(path));
        // The focused row is the one that EventModify edits.
        dlg.eventList()->setFocusedRow(0);

        {
            // The editor: Open / New chooses the wave, then OK.
            ModalChain chain({[wave](QWidget *w) {
                // The editor's own file dialog comes up inside this answer and is answered by
                // choosing the long wave path.
                ModalAnswer file(choose(wave));
                QTest::mouseClick(w->findChild<QPushButton *>("buttonOpenNew"), Qt::LeftButton);
                QVERIFY(file.seen());
                QTest::mouseClick(w->findChild<QPushButton *>("buttonOk"), Qt::LeftButton);
            }});
            MenuItem(dlg, CommandId::EventModify)->trigger();
            QTRY_COMPARE(chain.answered(), 1);
        }
        // The long path is now in the table, and the window counts as modified.
        QCOMPARE(dlg.eventTable()->text(0, EventTable::WaveFile), wave);
        QCOMPARE(dlg.isModified(), 1);

        SeenBox warning;
        ModalChain chain({press(QMessageBox::Ok, &warning)});
        QTest::mouseClick(ToolButton(dlg, CommandId::FileSave), Qt::LeftButton);
        QTRY_COMPARE(chain.answered(), 1);
        QCOMPARE(warning.caption, QStringLiteral("Warning"));
        // The length is given in UTF-8 bytes of the whole path; with the 274-byte folder above,
        // "/chime.wav" makes it 284.
        QVERIFY2(warning.text.contains(QStringLiteral("The field \"Wave file\" of the event \"Tea\" is %1 bytes long")
                                           .arg(wave.toUtf8().size())),
                 qPrintable(warning.text));
        QCOMPARE(dlg.isModified(), 1);
        // The refused save left the file byte for byte as it was.
        QCOMPARE(contents(path), original);
        // No temporary or backup file was left; the long folder is a directory and is not listed.
        QCOMPARE(QDir(m_work.path()).entryList(QDir::Files), (QStringList{"tea.sked", "tea.wav"}));
    }

    // A Save As that fails after Yes on closing keeps the window open, modified, unnamed and
    // unrecorded.
    void failedSaveStopsClosing()
    {
        CSchedulerDlg dlg;
        dlg.show();
        MenuItem(dlg, CommandId::FileNew)->trigger();
        dlg.eventTable()->insertAtTop(QStringLiteral("unsaved"));
        SeenBox warning;
        ModalChain chain({press(QMessageBox::Yes), choose(workFile("missing/a.sked")),
                          press(QMessageBox::Ok, &warning)});
        dlg.close();
        QTRY_COMPARE(chain.answered(), 3);
        QCOMPARE(warning.caption, QStringLiteral("Warning"));
        QVERIFY(dlg.isVisible());
        QCOMPARE(dlg.isModified(), 1);
        QCOMPARE(dlg.windowTitle(), title(userFile("NoName.sked")));
        QCOMPARE(recordedLast(), NotRecorded);
    }

    void otherWaysOfEndingNeitherAskNorRecord_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("Exit") << "exit";
        QTest::newRow("Enter") << "enter";
        QTest::newRow("Escape") << "escape";
    }

    // Exit, Enter and Escape close the window after New without asking and without recording,
    // although New made it count as modified.
    void otherWaysOfEndingNeitherAskNorRecord()
    {
        QFETCH(QString, how);
        CSchedulerDlg dlg;
        dlg.show();
        // The window must be on screen for the key click to reach it.
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        MenuItem(dlg, CommandId::FileNew)->trigger();
        ModalChain none({cancel()});
        if (how == "exit")
            MenuItem(dlg, CommandId::FileExit)->trigger();
        else
            QTest::keyClick(&dlg, how == "enter" ? Qt::Key_Return : Qt::Key_Escape);
        QCOMPARE(none.answered(), 0);
        QVERIFY(!dlg.isVisible());
        QCOMPARE(recordedLast(), NotRecorded);
    }

    // A save that did not reach the disk whole never replaces the file: on a
    // real file system that is full, or fills up during the save, the old
    // file stays byte for byte, the system's own reason is shown, and the
    // changes stay unsaved. A small schedule goes to the disk in one piece
    // at the end, a larger one in pieces the first of which fits.
    void saveOnAFullDiskKeepsTheFile_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("events");
        QTest::addColumn<int>("room");
        QTest::newRow("Save, no room") << "Save" << 12 << 0;
        QTest::newRow("Save, room for a part") << "Save" << 400 << 4096;
        QTest::newRow("Save As over it, no room") << "Save As" << 12 << 0;
        QTest::newRow("Save As over it, room for a part") << "Save As" << 400 << 4096;
        QTest::newRow("Save As under a new name, no room") << "Save As new" << 12 << 0;
    }

    // The file system and the size limit are two ways to make the write fail, and each has its own
    // expected reason: "No space left on device" or "File too large".
    void saveOnAFullDiskKeepsTheFile()
    {
        QFETCH(QString, command);
        QFETCH(int, events);
        QFETCH(int, room);
        SmallFileSystem disk(64 * 1024);
        // Where nothing can be mounted, a limit on the size of the files
        // this process writes fails the writes instead.
        std::optional<FileSizeLimit> limit;
        if (!disk.isMounted())
            qInfo("%s; a limit on the file size stands for the full disk",
                  qPrintable(disk.errorString()));
        const QString folder = disk.isMounted() ? disk.path() : m_work.path();
        const QString reason = disk.isMounted() ? QStringLiteral("No space left on device")
                                                : QStringLiteral("File too large");
        const QString path = folder + "/week.sked";
        const QByteArray original = schedule(events);
        // The original is written before the disk is filled or the limit applied, so it exists
        // whole.
        writeFile(path, original);

        CSchedulerDlg dlg;
        dlg.show();
        QVERIFY(dlg.OpenScheduleFile(path));
        clickRow(dlg, 0);
        QTest::mouseClick(ToolButton(dlg, CommandId::EventDelete), Qt::LeftButton);
        // Deleting a row gives the save something to write.
        QCOMPARE(dlg.isModified(), 1);

        const QString target = command == "Save As new" ? folder + "/other.sked" : path;
        // Space is taken away only now, after the file was written and read.
        if (disk.isMounted())
            QVERIFY(disk.fill(room));
        else
            limit.emplace(room);
        SeenBox warning;
        QList<ModalChain::Answer> answers;
        if (command != "Save")
            answers << choose(target);
        if (command == "Save As")
            answers << press(QMessageBox::Yes); // replace it
        answers << press(QMessageBox::Ok, &warning);
        {
            ModalChain chain(answers);
            if (command == "Save")
                QTest::mouseClick(ToolButton(dlg, CommandId::FileSave), Qt::LeftButton);
            else
                MenuItem(dlg, CommandId::FileSaveAs)->trigger();
            QTRY_COMPARE(chain.answered(), answers.size());
        }
        // The limit is lifted as soon as the save is over, before the checks.
        limit.reset();

        QCOMPARE(warning.caption, QStringLiteral("Warning"));
        QCOMPARE(warning.text, QStringLiteral("The schedule could not be saved to %1:\n%2").arg(target, reason));
        QCOMPARE(contents(path), original);
        QCOMPARE(dlg.isModified(), 1);
        // Even after a failed Save As under a new name, the window keeps the old path and title.
        QCOMPARE(dlg.schedulePath(), path);
        QCOMPARE(dlg.windowTitle(), title(path));
        // No new file, and nothing half-written left behind.
        QStringList files{"week.sked"};
        if (disk.isMounted())
            files.prepend("filler");
        // Sorted by name, "filler" comes before "week.sked"; Hidden is listed too, so a dot-named
        // part file left behind would show here.
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name), files);
    }

    // Only a regular file is read as a schedule, and opening never waits:
    // whichever road it comes by, anything else is "This File is Invalid"
    // at once, and a file too large to be a schedule is refused unread.
    // The state is that of any file that could not be read.
    void specialFilesAreInvalidOnEveryRoad_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("road");
        for (const char *kind : {"named pipe", "/dev/zero", "too large"})
            for (const char *road : {"LAST", "command line", "File > Open", "handed over"})
                // The file dialog itself takes no device.
                if (QByteArray(kind) != "/dev/zero" || QByteArray(road) != "File > Open")
                    QTest::addRow("%s, %s", kind, road) << kind << road;
    }

    // On the LAST and command-line roads the warning comes during construction. On the other roads
    // a running schedule must keep running while the special file is opened, either through the
    // Open dialog or by OpenScheduleFile.
    void specialFilesAreInvalidOnEveryRoad()
    {
        QFETCH(QString, kind);
        QFETCH(QString, road);
        // MakeSpecial returns the path it made, or an empty string on failure.
        const QString path = MakeSpecial(kind, workFile("special.sked"));
        QVERIFY(!path.isEmpty());
        // The "too large" message is expected word for word, with its 64 MiB figure.
        const QString box = kind == "too large"
                                ? QStringLiteral("%1 is larger than 64 MiB, far more than any "
                                                 "schedule takes: it was not read.")
                                      .arg(path)
                                : QStringLiteral("This File is Invalid");
        QVERIFY(QFile::copy(fixture("crlf.sked"), workFile("week.sked")));
        // On the roads other than LAST, an ordinary schedule is recorded, so the window starts
        // with week.sked.
        QVERIFY(Settings::setLastSchedule(road == "LAST" ? path : workFile("week.sked")));

        SeenBox seen;
        QElapsedTimer clock;
        clock.start();
        std::unique_ptr<CSchedulerDlg> dlg;
        if (road == "LAST" || road == "command line") {
            ModalChain chain({press(QMessageBox::Ok, &seen)});
            // The second argument is the file given on the command line; an empty one leaves the
            // recorded schedule in use.
            dlg = std::make_unique<CSchedulerDlg>(nullptr, road == "command line" ? path : QString());
            QCOMPARE(chain.answered(), 1);
        } else {
            dlg = std::make_unique<CSchedulerDlg>();
            dlg->show();
            // The schedule runs meanwhile, and goes on running.
            QTest::mouseClick(ToolButton(*dlg, CommandId::ScheduleStart), Qt::LeftButton);
            QList<ModalChain::Answer> answers{press(QMessageBox::Ok, &seen)};
            if (road == "File > Open")
                answers.prepend(choose(path));
            ModalChain chain(answers);
            if (road == "File > Open")
                QTest::mouseClick(ToolButton(*dlg, CommandId::FileOpen), Qt::LeftButton);
            else
                QVERIFY(dlg->OpenScheduleFile(path));
            QTRY_COMPARE(chain.answered(), answers.size());
            QVERIFY(dlg->isScheduleRunning());
        }
        // The time is only logged, not checked.
        qInfo("answered after %lld ms", qint64(clock.elapsed()));
        QCOMPARE(seen.caption, QStringLiteral("Warning"));
        QCOMPARE(seen.text, box);
        QCOMPARE(dlg->schedulePath(), path);
        QCOMPARE(dlg->eventTable()->rowCount(), 0);
        const bool opened = road == "File > Open" || road == "handed over";
        // When the window opened at start, its title stays the template one; when the file came
        // later, the title of week.sked stays, although the table is empty.
        QCOMPARE(dlg->windowTitle(), opened ? title(workFile("week.sked")) : TemplateTitle);
        QCOMPARE(dlg->isModified(), 0);
    }

    // A name that is there but no regular file is never replaced by a save.
    void saveDoesNotReplaceANamedPipe()
    {
        const QString path = MakeSpecial("named pipe", workFile("pipe.sked"));
        QVERIFY(!path.isEmpty());
        CSchedulerDlg dlg;
        dlg.show();
        dlg.eventTable()->insertAtTop(QStringLiteral("R1"));
        SeenBox warning;
        {
            ModalChain chain({press(QMessageBox::Ok, &warning)});
            QCOMPARE(dlg.SaveSchedule(path), 0);
            QCOMPARE(chain.answered(), 1);
        }
        QCOMPARE(warning.text,
                 QStringLiteral("The schedule could not be saved to %1:\nNot a regular file").arg(path));
        struct stat info = {};
        QCOMPARE(::lstat(QFile::encodeName(path).constData(), &info), 0);
        QVERIFY(S_ISFIFO(info.st_mode));
        // System is needed in the listing because a FIFO is not a plain file; it is the only
        // entry.
        QCOMPARE(QDir(m_work.path()).entryList(QDir::Files | QDir::System), QStringList{"pipe.sked"});
    }

    // KQ.ini that cannot be written does not hold the window back: it
    // closes, and the user is told which file and why. Ended from outside,
    // nobody is asked: the word goes to standard error.
    void settingsThatCannotBeWrittenAreTold_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("closeBox");
        QTest::addColumn<QString>("reason");
        QTest::newRow("KQ.ini a folder, close box") << "folder" << true << "Is a directory";
        QTest::newRow("KQ.ini a folder, ended from outside") << "folder" << false << "Is a directory";
        QTest::newRow("read-only settings folder, close box")
            << "read-only" << true << "Read-only file system";
    }

    // closeBox closes through close() and expects one warning box; otherwise OnEndSession must
    // show no box and give the same text as a Qt warning.
    void settingsThatCannotBeWrittenAreTold()
    {
        QFETCH(QString, how);
        QFETCH(bool, closeBox);
        QFETCH(QString, reason);
        QVERIFY(QFile::copy(fixture("crlf.sked"), workFile("week.sked")));
        QVERIFY(QFile::copy(fixture("lf.sked"), workFile("other.sked")));
        const QString ini = Settings::filePath();
        std::unique_ptr<SmallFileSystem> readOnly;
        if (how == "folder") {
            QVERIFY(QDir().mkpath(ini));
        } else {
            // The read-only case records a schedule first, so there is a settings file to save and
            // put back.
            QVERIFY(Settings::setLastSchedule(workFile("week.sked")));
            const QByteArray written = contents(ini);
            readOnly = std::make_unique<SmallFileSystem>(64 * 1024, QFileInfo(ini).absolutePath());
            // Without a mounted file system this case cannot be set up, so it is skipped.
            if (!readOnly->isMounted())
                QSKIP(qPrintable(readOnly->errorString()));
            writeFile(ini, written);
            QVERIFY(readOnly->makeReadOnly());
        }
        // The write fails for real, also for root.
        QFile probe(ini);
        // The probe shows the write fails, which for root a read-only mount ensures where
        // permission bits would not.
        QVERIFY(!probe.open(QIODevice::ReadWrite));

        SeenBox seen;
        {
            CSchedulerDlg dlg;
            dlg.show();
            QVERIFY(dlg.OpenScheduleFile(workFile("other.sked")));
            ModalChain chain({press(QMessageBox::Ok, &seen)}, closeBox ? 10000 : 500);
            const QString text = QStringLiteral("The schedule in use could not be recorded for the "
                                                "next start.\n\nThe settings file %1 could not be "
                                                "written: %2")
                                     .arg(ini, reason);
            if (closeBox) {
                dlg.close();
                QTRY_COMPARE(chain.answered(), 1);
                QCOMPARE(seen.caption, QStringLiteral("Warning"));
                QCOMPARE(seen.text, text);
            } else {
                // ignoreMessage also makes the test fail if this exact warning is never printed.
                QTest::ignoreMessage(QtWarningMsg, qPrintable("parlowen: " + text));
                dlg.OnEndSession();
                // 600 ms is past the chain's 500 ms timeout, so a box that came would have been
                // counted.
                QTest::qWait(600);
                QCOMPARE(chain.answered(), 0);
            }
            QVERIFY(!dlg.isVisible());
        }
        // The file system is removed before the folder at the settings path; init removes only a
        // settings file, not a folder.
        readOnly.reset();
        QDir(ini).removeRecursively();
    }

    // A remembered schedule that has gone is not made again where it was:
    // the user hears of it once, and the default schedule opens as at a
    // first start. The unnamed schedule, never saved, comes back as it was.
    void missingLastScheduleIsToldAndNotMade_data()
    {
        QTest::addColumn<QString>("last");
        QTest::addColumn<bool>("told");
        QTest::newRow("file gone") << "gone.sked" << true;
        QTest::newRow("folder gone") << "gone/week.sked" << true;
        QTest::newRow("unnamed, never saved") << "<unnamed>" << false;
    }

    // A gone file or folder is told once and the default schedule opens; a recorded unsaved name
    // comes back empty and keeps its path, with no box.
    void missingLastScheduleIsToldAndNotMade()
    {
        QFETCH(QString, last);
        QFETCH(bool, told);
        const QString path = last == "<unnamed>" ? userFile("NoName.sked") : workFile(last);
        QVERIFY(QDir().mkpath(UserDataDirectory()));
        QVERIFY(QFile::copy(fixture("crlf.sked"), userFile("default.sked")));
        QVERIFY(Settings::setLastSchedule(path));

        SeenBox seen;
        ModalChain chain({press(QMessageBox::Ok, &seen)}, told ? 10000 : 500);
        CSchedulerDlg dlg;
        // When told, the box was already answered during construction; otherwise the wait outlasts
        // the 500 ms timeout.
        QTest::qWait(told ? 0 : 600);
        QCOMPARE(chain.answered(), told ? 1 : 0);
        // Neither the file nor the gone folder was made.
        QVERIFY(!QFileInfo::exists(path));
        QVERIFY(!QFileInfo::exists(workFile("gone")));
        if (told) {
            QCOMPARE(seen.caption, QStringLiteral("Warning"));
            QCOMPARE(seen.text, QStringLiteral("The schedule in use when Parlowen was last closed was "
                                               "not found:\n\n%1\n\nThe default schedule is opened "
                                               "instead.")
                                    .arg(path));
            QCOMPARE(EventNames(*dlg.eventTable()), (QStringList{"R1", "R2", "R3"}));
            QCOMPARE(dlg.windowTitle(), title(userFile("default.sked")));
        } else {
            QCOMPARE(dlg.eventTable()->rowCount(), 0);
            QCOMPARE(dlg.windowTitle(), title(path));
            QCOMPARE(dlg.schedulePath(), path);
        }
        QCOMPARE(dlg.isModified(), 0);
    }

    // A name the file dialog shows decoded, for a file whose name is not
    // UTF-8, is not made into a new file beside it.
    void openRefusesANameDecodingChanged()
    {
        // The name holds one byte that is not UTF-8.
        const QByteArray realName = QFile::encodeName(m_work.path()) + "/caf\xe9.sked";
        {
            // Made with open(2) on the raw bytes, because a QString path cannot name this file.
            const int fd = ::open(realName.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
            QVERIFY(fd >= 0);
            ::close(fd);
        }
        // The name as the dialog shows it, with the replacement character U+FFFD in place of that
        // byte.
        const QString shown = workFile(QStringLiteral("caf\ufffd.sked"));
        QVERIFY(QFile::copy(fixture("crlf.sked"), workFile("week.sked")));
        QVERIFY(Settings::setLastSchedule(workFile("week.sked")));
        CSchedulerDlg dlg;
        dlg.show();
        SeenBox seen;
        ModalChain chain({choose(shown), press(QMessageBox::Ok, &seen)});
        QTest::mouseClick(ToolButton(dlg, CommandId::FileOpen), Qt::LeftButton);
        QTRY_COMPARE(chain.answered(), 2);
        QCOMPARE(seen.caption, QStringLiteral("Warning"));
        QVERIFY2(seen.text.startsWith(QStringLiteral("The file %1 cannot be opened").arg(shown)),
                 qPrintable(seen.text));
        // The real file is still there, and nothing was made under the shown name.
        QCOMPARE(::access(realName.constData(), F_OK), 0);
        QVERIFY(!QFileInfo::exists(shown));
        // The schedule in use stays.
        QCOMPARE(EventNames(*dlg.eventTable()), (QStringList{"R1", "R2", "R3"}));
        // The failed Open leaves the schedule in use as it was.
        QCOMPARE(dlg.schedulePath(), workFile("week.sked"));
        // Qt cannot name it to remove it.
        QCOMPARE(::unlink(realName.constData()), 0);
    }

    // How fast it loads is measured in bench/ (bench_schedulefile); here,
    // that all of it arrives, in the window's order.
    void largeScheduleLoadsWhole()
    {
        // 100,000 records, each with its own name.
        QByteArray data;
        // Each record is about 63 bytes plus the digits of its number, so the file is about 6.8
        // MB, well under the 64 MiB refusal.
        for (int i = 0; i < 100000; ++i)
            data += "KQ10000\tEvent " + QByteArray::number(i)
                    + "\t0\t/snd/event.wav\t00:00:10\t01:00:00\t1*\t00:00:02\r\n";
        QFile file(workFile("large.sked"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(data);
        file.close();

        CSchedulerDlg dlg;
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        // LoadSchedule is called directly, with no dialog or chain.
        dlg.LoadSchedule(workFile("large.sked"));
        QCOMPARE(dlg.eventTable()->rowCount(), 100000);
        // Row 0 holds the file's last record and the last row its first, since the table shows the
        // rows in reverse of the file's order.
        QCOMPARE(dlg.eventTable()->text(0, EventTable::EventName), QStringLiteral("Event 99999"));
        QCOMPARE(dlg.eventTable()->text(99999, EventTable::EventName), QStringLiteral("Event 0"));
    }

private:
    // The data-folder macro is a string literal, joined to "/" at compile time.
    QString fixture(const QString &name) const
    {
        return QStringLiteral(PARLOWEN_TEST_DATA_DIR "/") + name;
    }
    // What the program writes for the user lives in the per-user folder.
    QString userFile(const QString &name) const { return UserDataDirectory() + name; }
    // A path in the temporary work folder, which init empties before each test.
    QString workFile(const QString &name) const { return m_work.filePath(name); }

    // Both folders are made once per test object, shared by every test, and deleted when the
    // object goes; m_programDir is used as the program folder.
    QTemporaryDir m_programDir;
    QTemporaryDir m_work;
};

PARLOWEN_TEST_MAIN(TestFileCommands)
#include "tst_filecommands.moc"
