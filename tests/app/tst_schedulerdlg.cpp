/*
 * Tests the scheduler's main window one behaviour at a time: its first state, the menu bar and
 * toolbar, how the list and window size follow resizing, the window menu, the pause field's input
 * and its check on Return, loading a schedule with badly written times, the ways of closing, About
 * and Help. Before each test, init empties one temporary program directory and points the program
 * at it, so a script, help file or schedule written by one test is gone for the next. Any box a
 * call raises is answered by a ModalAnswer made before that call, so the call returns instead of
 * waiting on the user. Each `_data` function supplies the rows that the test of the same name
 * reads with QFETCH.
 */
#include "app/schedulerdlg.h"
#include "controls/eventlistctrl.h"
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

#include <QCheckBox>
#include <QDateTimeEdit>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>

class TestSchedulerDlg : public QObject
{
    Q_OBJECT

    static QLineEdit *pauseField(const CSchedulerDlg &dlg) { return dlg.findChild<QLineEdit *>("editPause"); }

private slots:
    // Runs before every test. It fails the test if the temporary directory could not be made, or
    // if any leftover file cannot be removed, and only then makes that directory the program
    // directory.
    void init()
    {
        QVERIFY(m_programDir.isValid());
        for (const QString &name : QDir(m_programDir.path()).entryList(QDir::Files))
            QVERIFY(QFile::remove(m_programDir.filePath(name)));
        SetProgramDirectoryForTesting(m_programDir.path());
    }

    void startsWithTheTemplateState()
    {
        // With no schedule to reopen the title stays the template's.
        QVERIFY(Settings::setLastSchedule(QString()));
        // Taken a second early, as slack for the pickers' times, which are set while the window is
        // built.
        const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
        CSchedulerDlg dlg;
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));

        // The expected title when no schedule was reopened, as cleared just above.
        QCOMPARE(dlg.windowTitle(), QStringLiteral("Morvane (version 0.02)"));
        // The template's 416 x 199 dialog units, below the menu bar.
        QCOMPARE(dlg.clientArea()->width(), 624);
        // The height is only bounded below, since the menu bar's height varies with the platform
        // and style.
        QVERIFY(dlg.clientArea()->height() >= 323);
        QCOMPARE(pauseField(dlg)->text(), QStringLiteral("0"));
        QVERIFY(!dlg.findChild<QCheckBox *>("checkPlayBetween")->isChecked());
        for (const char *name : {"dtpFrom", "dtpTo"}) {
            const auto *picker = dlg.findChild<QDateTimeEdit *>(name);
            QVERIFY(picker->dateTime() >= before);
            QVERIFY(picker->dateTime() <= QDateTime::currentDateTime());
            // Each picker shows only the time of day, to the second.
            QCOMPARE(picker->displayedSections(), QDateTimeEdit::HourSection
                                                      | QDateTimeEdit::MinuteSection
                                                      | QDateTimeEdit::SecondSection);
        }
        // On the toolbar, Start is enabled and Stop is greyed while the schedule is stopped.
        QVERIFY(dlg.IsToolbarButtonEnabled(CommandId::ScheduleStart));
        QVERIFY(!dlg.IsToolbarButtonEnabled(CommandId::ScheduleStop));

        QStringList menus;
        for (QAction *a : dlg.menuBar()->actions())
            if (a->menu())
                menus << a->text();
        // The texts are compared as they stand, so only File carries a mnemonic ampersand.
        QCOMPARE(menus, (QStringList{"&File", "Event", "Parlo", "Help"}));
        // Menu items are never greyed, not even Stop while stopped.
        QVERIFY(MenuItem(dlg, CommandId::ScheduleStop)->isEnabled());

        CEventListCtrl *list = dlg.eventList();
        QCOMPARE(list->highlightMode(), int(CEventListCtrl::HighlightColumns));
        QCOMPARE(list->palette().color(QPalette::Base), QColor(Qt::white));
        // All six columns start 100 pixels wide, and the sixth column's header is Length.
        for (int c = 0; c < 6; ++c)
            QCOMPARE(list->columnWidth(c), 100);
        QCOMPARE(list->model()->headerData(5, Qt::Horizontal).toString(), QStringLiteral("Length"));
    }

    // One menu bar, Help at its right end whatever the style, and the arrow
    // keys go from one menu to the next up to Help.
    void helpIsTheLastMenuOfTheOneBarAtItsRightEnd_data()
    {
        QTest::addColumn<QString>("style");
        // The same checks run under two styles, since where the bar places a menu can differ
        // between styles.
        QTest::newRow("Fusion") << "Fusion";
        QTest::newRow("Windows") << "Windows";
    }

    void helpIsTheLastMenuOfTheOneBarAtItsRightEnd()
    {
        QFETCH(QString, style);
        const QString before = QApplication::style()->name();
        // The style is global to the application, so the one found before is put back at the end
        // of the test.
        QApplication::setStyle(style);
        CSchedulerDlg dlg;
        dlg.show();
        QVERIFY(QTest::qWaitForWindowActive(&dlg));
        QMenuBar *bar = dlg.menuBar();
        QCOMPARE(dlg.findChildren<QMenuBar *>().size(), 1);
        // Help is an ordinary menu of the bar, not a corner widget, which is why the arrow keys
        // can reach it.
        QVERIFY(!bar->cornerWidget(Qt::TopRightCorner));

        QList<QAction *> menus;
        for (QAction *a : bar->actions())
            if (a->menu())
                menus << a;
        QCOMPARE(menus.size(), 4);
        QAction *parlo = menus.at(2);
        QAction *help = menus.at(3);
        QCOMPARE(help->text(), QStringLiteral("Help"));
        const QRect helpRect = bar->actionGeometry(help);
        // Help's right edge must lie within 12 pixels of the bar's end; the message reports both
        // numbers on failure.
        QVERIFY2(helpRect.right() >= bar->width() - 12,
                 qPrintable(QStringLiteral("Help ends at %1 of %2").arg(helpRect.right()).arg(bar->width())));
        // More than 100 pixels between Parlo and Help shows that Help was pushed to the right
        // rather than just placed after Parlo.
        QVERIFY(helpRect.left() > bar->actionGeometry(parlo).right() + 100);
        // It is still reached by a click and shows its items.
        QCOMPARE(bar->actionAt(helpRect.center()), help);

        bar->setActiveAction(parlo);
        QTRY_VERIFY(parlo->menu()->isVisible());
        // Right arrow from the open Parlo menu must move to Help and open it, as it does between
        // any two menus.
        QTest::keyClick(parlo->menu(), Qt::Key_Right);
        QTRY_COMPARE(bar->activeAction(), help);
        QTRY_VERIFY(help->menu()->isVisible());
        // The first Escape closes Help's menu, and the second leaves the menu bar.
        QTest::keyClick(help->menu(), Qt::Key_Escape);
        QTest::keyClick(bar, Qt::Key_Escape);
        dlg.hide();
        QApplication::setStyle(before);
    }

    void toolbarHoldsTheButtonsInOrder()
    {
        CSchedulerDlg dlg;
        QList<int> ids;
        for (QAction *action : dlg.toolbar()->actions()) {
            // Separators are recorded as 0, and buttons as the command id held in their action's
            // data.
            ids << (action->isSeparator() ? 0 : action->data().toInt());
            // The buttons carry no text or tooltip.
            QVERIFY(action->text().isEmpty());
            QVERIFY(action->toolTip().isEmpty());
        }
        namespace C = CommandId;
        QCOMPARE(ids, (QList<int>{C::FileNew, C::FileOpen, C::FileSave, 0, C::EventAdd,
                                  C::EventDelete, 0, C::ScheduleStart, C::ScheduleStop, 0, C::Help}));
        QCOMPARE(dlg.toolbar()->iconSize(), QSize(28, 28));
        // The strip that holds the toolbar sits at the window's origin at a fixed 950 by 40.
        QCOMPARE(dlg.toolbar()->parentWidget()->geometry(), QRect(0, 0, 950, 40));
    }

    void listFollowsTheClientArea_data()
    {
        QTest::addColumn<QSize>("client");
        QTest::addColumn<QRect>("list");
        // The list keeps a 130 by 50 margin at its top left and 10 by 5 at its bottom right; for
        // 800 x 500 that gives 800 - 140 = 660 wide and 500 - 55 = 445 high.
        QTest::newRow("800 x 500") << QSize(800, 500) << QRect(130, 50, 660, 445);
        QTest::newRow("wide") << QSize(1400, 700) << QRect(130, 50, 1260, 645);
        // With 100 - 140 negative, the list's width and height stop at 0.
        QTest::newRow("smaller than the margins") << QSize(100, 40) << QRect(130, 50, 0, 0);
    }

    void listFollowsTheClientArea()
    {
        QFETCH(QSize, client);
        QFETCH(QRect, list);
        CSchedulerDlg dlg;
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        // The minimum is cleared so that the small row can be set at all.
        dlg.setMinimumSize(0, 0);
        // The menu bar's height is the window's height less the client area's, and it is added so
        // that the client area gets exactly the size asked for.
        const int menuHeight = dlg.height() - dlg.clientArea()->height();
        dlg.resize(client.width(), client.height() + menuHeight);
        QTRY_COMPARE(dlg.clientArea()->size(), client);
        QCOMPARE(dlg.eventList()->geometry(), list);
        // The toolbar strip keeps its width whatever the window's.
        QCOMPARE(dlg.toolbar()->parentWidget()->width(), 950);
    }

    void cannotBeMadeSmallerThanTheMinimum()
    {
        CSchedulerDlg dlg;
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        dlg.resize(100, 100);
        // A 100 by 100 request is raised to the 600 by 370 frame minimum.
        QTRY_COMPARE(dlg.frameGeometry().size(), QSize(600, 370));
    }

    void windowMenuRestoresAMaximisedWindow()
    {
        CSchedulerDlg dlg;
        dlg.show();
        QVERIFY(QTest::qWaitForWindowActive(&dlg));
        QMenu *menu = dlg.windowMenu();
        // Finds a window menu item by the command id held in its data, or gives null when no item
        // has that id.
        auto item = [menu](int id) {
            for (QAction *action : menu->actions())
                if (action->data().toInt() == id)
                    return action;
            return static_cast<QAction *>(nullptr);
        };
        auto choose = [&](int id) {
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item(id)).center());
        };
        QVERIFY(item(SysCommand::Restore));

        // Alt+Space opens the window menu, as the user would.
        QTest::keyClick(&dlg, Qt::Key_Space, Qt::AltModifier);
        QTRY_VERIFY(menu->isVisible());
        // While the window is normal only Maximize is enabled, and once it is maximized only
        // Restore is.
        QVERIFY(!item(SysCommand::Restore)->isEnabled());
        QVERIFY(item(SysCommand::Maximize)->isEnabled());
        choose(SysCommand::Maximize);
        QTRY_VERIFY(dlg.isMaximized());

        QTest::keyClick(&dlg, Qt::Key_Space, Qt::AltModifier);
        QTRY_VERIFY(menu->isVisible());
        QVERIFY(item(SysCommand::Restore)->isEnabled());
        QVERIFY(!item(SysCommand::Maximize)->isEnabled());
        choose(SysCommand::Restore);
        QTRY_VERIFY(!dlg.isMaximized());
        // Choosing an item also closes the menu.
        QVERIFY(!menu->isVisible());
    }

    void thePauseTakesDigitsOnly_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        QTest::newRow("digits") << "42" << "42";
        QTest::newRow("a letter among them") << "4x2" << "42";
        QTest::newRow("a sign") << "-5" << "5";
        QTest::newRow("a space") << "1 0" << "10";
        // Digits outside 0 to 9 are dropped as well, so this row keeps nothing.
        QTest::newRow("digits of another script") << QStringLiteral("\u0664\u0662") << "";
    }

    void thePauseTakesDigitsOnly()
    {
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        CSchedulerDlg dlg;
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        QLineEdit *edit = pauseField(dlg);
        edit->setFocus();
        // Select all and Backspace empty the field, whatever it held, before typing.
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        // As a keyboard of any layout types them.
        for (const QChar c : typed)
            QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(c), Qt::NoModifier);
        QCOMPARE(edit->text(), kept);
    }

    void enterValidatesThePause_data()
    {
        QTest::addColumn<QString>("pause");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty") << "" << "Please enter an integer.";
        QTest::newRow("too large") << "100" << "Please enter an integer between 0 and 99.";
        // A value too long for any integer type gets the range message, not the empty-field one.
        QTest::newRow("more digits than a number holds")
            << "99999999999999999999" << "Please enter an integer between 0 and 99.";
        QTest::newRow("largest") << "99" << "";
        QTest::newRow("five") << "5" << "";
    }

    void enterValidatesThePause()
    {
        QFETCH(QString, pause);
        QFETCH(QString, message);
        CSchedulerDlg dlg;
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        QLineEdit *edit = pauseField(dlg);
        edit->setText(pause);
        // Focus is moved off the field, so the check must put it back there when it fails.
        dlg.eventList()->setFocus();

        QString text, caption;
        // Set up before Return, since the box is modal and would block the key click.
        auto answer = ModalAnswer::messageBox(QMessageBox::Ok, &text, &caption);
        QTest::keyClick(&dlg, Qt::Key_Return);
        if (message.isEmpty()) {
            // A valid pause ends the dialog with IdOk and raises no box.
            QVERIFY(!dlg.isVisible());
            QCOMPARE(dlg.result(), int(IdOk));
            QVERIFY(!answer.seen());
        } else {
            QTRY_VERIFY(answer.seen());
            QCOMPARE(text, message);
            QCOMPARE(caption, QStringLiteral("parlowen"));
            QVERIFY(dlg.isVisible());
            // A refused value leaves the window open, with the field focused for correction.
            QTRY_COMPARE(dlg.focusWidget(), edit);
        }
    }

    void loadingNamesTheEventsWithUnreadableTimes_data()
    {
        QTest::addColumn<QByteArray>("records");
        QTest::addColumn<QString>("named"); // "" for no warning
        QTest::newRow("readable")
            << QByteArray("KQ10000\tTea\t0\t/snd/tea.wav\t00:10:00\t01:00:00\t1*\t00:00:01\r\n")
            << "";
        // The last record is the top row.
        QTest::newRow("unreadable")
            << QByteArray("KQ10000\tLong\t0\t/snd/long.wav\t100:00:00\t00:75:00\t1*\t00:00:01\r\n"
                          "KQ10000\tNap\t0\t/snd/nap.wav\t00:10:00\t00:30:00\t1*\t00:00:01\r\n"
                          "KQ10000\tWalk\t0\t/snd/walk.wav\t\t00:30:00\t1*\t00:00:01\r\n"
                          "KQ10000\tTea\t0\t/snd/tea.wav\t00:10:00\tab:cd:ef\t1*\t00:00:01\r\n")
            << "Tea (Interval \"ab:cd:ef\")\nWalk (Start in \"\")\n"
               "Long (Start in \"100:00:00\", Interval \"00:75:00\")";
    }

    // One warning names them all; they load as they stand, and the
    // schedule is opened as any other.
    void loadingNamesTheEventsWithUnreadableTimes()
    {
        QFETCH(QByteArray, records);
        QFETCH(QString, named);
        const QString path = m_programDir.filePath(QStringLiteral("times.sked"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The whole record must be written, and the file is closed so that the load reads it in
        // full.
        QCOMPARE(file.write(records), records.size());
        file.close();
        CSchedulerDlg dlg;
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));

        QString text, caption;
        auto answer = ModalAnswer::messageBox(QMessageBox::Ok, &text, &caption);
        QVERIFY(dlg.OpenScheduleFile(path));
        // The box shows exactly when some name is expected.
        QCOMPARE(answer.seen(), !named.isEmpty());
        if (!named.isEmpty()) {
            QCOMPARE(caption, QStringLiteral("Warning"));
            QCOMPARE(text, QStringLiteral("These events have a time that is not written as "
                                          "HH:MM:SS, with minutes and seconds below 60:\n\n%1\n\n"
                                          "They are loaded as they stand, and may fire sooner or "
                                          "later than meant.")
                               .arg(named));
            // With the last record at the top, the rows run Tea, Walk, Nap, Long, and each bad
            // time is kept as written.
            const EventTable &table = *dlg.eventTable();
            QCOMPARE(table.rowCount(), 4);
            QCOMPARE(table.text(0, EventTable::Interval), QStringLiteral("ab:cd:ef"));
            QCOMPARE(table.text(1, EventTable::StartIn), QString());
            QCOMPARE(table.text(3, EventTable::StartIn), QStringLiteral("100:00:00"));
        }
        QCOMPARE(dlg.windowTitle(), SchedulePaths::WindowTitle(path));
        // A load that warned still leaves the schedule unmodified, as any other opening does.
        QCOMPARE(dlg.isModified(), 0);
    }

    void waysOfClosing_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("result");
        // Only File > Exit ends with IdOk; the other three ways all end with IdCancel.
        QTest::newRow("File > Exit") << "exit" << int(IdOk);
        QTest::newRow("Escape") << "escape" << int(IdCancel);
        QTest::newRow("close box") << "close" << int(IdCancel);
        QTest::newRow("window menu Close") << "sysclose" << int(IdCancel);
    }

    void waysOfClosing()
    {
        QFETCH(QString, how);
        QFETCH(int, result);
        CSchedulerDlg dlg;
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        if (how == "exit")
            MenuItem(dlg, CommandId::FileExit)->trigger();
        else if (how == "escape")
            QTest::keyClick(&dlg, Qt::Key_Escape);
        else if (how == "close")
            dlg.close();
        else
            dlg.OnSysCommand(SysCommand::Close);
        QVERIFY(!dlg.isVisible());
        QCOMPARE(dlg.result(), result);
    }

    void menuAboutShowsTheInternalBox()
    {
        // The script is written only to prove that the menu command does not run it.
        writeExternalAbout();
        CSchedulerDlg dlg;
        QString title;
        ModalAnswer answer([&](QWidget *w) {
            title = w->windowTitle();
            static_cast<QDialog *>(w)->accept();
        });
        MenuItem(dlg, CommandId::AppAbout)->trigger();
        QVERIFY(answer.seen());
        QCOMPARE(title, QStringLiteral("About Parlowen"));
        // The menu command never tries the external program.
        QTest::qWait(100);
        QVERIFY(!QFile::exists(m_programDir.filePath("about-ran")));
    }

    void windowMenuAboutPrefersTheExternalProgram()
    {
        writeExternalAbout();
        CSchedulerDlg dlg;
        const QList<QAction *> items = dlg.windowMenu()->actions();
        QCOMPARE(items.last()->text(), QStringLiteral("&About Parlowen..."));
        // The window menu ends with a separator and then About.
        QVERIFY(items.at(items.size() - 2)->isSeparator());

        ModalAnswer answer([](QWidget *w) { static_cast<QDialog *>(w)->accept(); }, 300);
        items.last()->trigger();
        QTRY_VERIFY(QFile::exists(m_programDir.filePath("about-ran")));
        // The check waits past the answer's time, and no box must have appeared, since the
        // external program ran instead.
        QTest::qWait(350);
        QVERIFY(!answer.seen());
    }

    void windowMenuAboutFallsBackToTheInternalBox()
    {
        // Nothing is written here, and init has emptied the directory, so no external About exists
        // and the internal box is shown.
        CSchedulerDlg dlg;
        QString title;
        ModalAnswer answer([&](QWidget *w) {
            title = w->windowTitle();
            static_cast<QDialog *>(w)->accept();
        });
        dlg.OnSysCommand(SysCommand::About);
        QVERIFY(answer.seen());
        QCOMPARE(title, QStringLiteral("About Parlowen"));
    }

    void helpOpensTheHelpWindowFromMenuAndToolbar_data()
    {
        QTest::addColumn<bool>("fromToolbar");
        QTest::newRow("menu") << false;
        QTest::newRow("toolbar") << true;
    }

    void helpOpensTheHelpWindowFromMenuAndToolbar()
    {
        QFETCH(bool, fromToolbar);
        QVERIFY(WriteHelpFile(m_programDir.path()));
        {
            CSchedulerDlg dlg;
            dlg.show();
            if (fromToolbar)
                QTest::mouseClick(ToolButton(dlg, CommandId::Help), Qt::LeftButton);
            else
                MenuItem(dlg, CommandId::Help)->trigger();
            QTRY_VERIFY(Help::IsShown());
        }
        // The main window takes its help window with it.
        QTRY_VERIFY(!Help::IsShown());
    }

    void missingHelpFileIsReported()
    {
        // No help file is written, so OnHelp reports the failure and shows no help window.
        CSchedulerDlg dlg;
        QString text;
        auto answer = ModalAnswer::messageBox(QMessageBox::Ok, &text);
        dlg.OnHelp();
        QVERIFY(answer.seen());
        QCOMPARE(text, QStringLiteral("Failed to launch help."));
        QVERIFY(!Help::IsShown());
    }

private:
    // A stand-in for the external About program that leaves a mark.
    void writeExternalAbout()
    {
        // A shell script that creates the file about-ran in the program directory when it runs.
        QFile script(m_programDir.filePath("AboutKQ"));
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write(QStringLiteral("#!/bin/sh\ntouch '%1'\n").arg(m_programDir.filePath("about-ran")).toUtf8());
        script.close();
        // Without the owner's execute bit the script could not be started.
        script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
    }

    // One directory serves every test of this object; init empties it before each test, and it is
    // removed along with the object.
    QTemporaryDir m_programDir;
};

PARLOWEN_TEST_MAIN(TestSchedulerDlg)
#include "tst_schedulerdlg.moc"
