// File > Preferences... with its General page: what it shows comes from the
// settings, OK keeps what the user changed, Cancel keeps nothing, and a
// choice that cannot be kept is said and keeps the dialog open.

#include "app/preferencesdlg.h"
#include "app/schedulerdlg.h"
#include "platform/commandids.h"
#include "app/preferencespage.h"
#include "desktop/autostart.h"
#include "platform/settings.h"
#include "mainwindowcontrols.h"
#include "modalanswer.h"
#include "testmain.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>

namespace {

QCheckBox *Box(const PreferencesDlg &dlg, const char *name)
{
    return dlg.findChild<QCheckBox *>(name);
}

void Press(const PreferencesDlg &dlg, QDialogButtonBox::StandardButton which)
{
    QTest::mouseClick(dlg.findChild<QDialogButtonBox *>()->button(which), Qt::LeftButton);
}

} // namespace

class TestPreferencesDlg : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        QDir(QFileInfo(Settings::filePath()).absolutePath()).removeRecursively();
        QFile::remove(Autostart::EntryPath());
    }

    void okKeepsWhatChanged_data()
    {
        QTest::addColumn<bool>("ok");
        QTest::newRow("OK") << true;
        QTest::newRow("Cancel") << false;
    }

    void okKeepsWhatChanged()
    {
        QFETCH(bool, ok);
        QVERIFY(Settings::setNotify(false));
        PreferencesDlg dlg;
        dlg.show();
        QCOMPARE(dlg.findChild<QTabWidget *>()->tabText(0), QStringLiteral("General"));
        QVERIFY(!Box(dlg, "checkNotify")->isChecked());
        QVERIFY(!Box(dlg, "checkStartAtLogin")->isChecked());

        QTest::mouseClick(Box(dlg, "checkNotify"), Qt::LeftButton);
        QTest::mouseClick(Box(dlg, "checkStartAtLogin"), Qt::LeftButton);
        Press(dlg, ok ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel);

        QVERIFY(!dlg.isVisible());
        QCOMPARE(dlg.result(), ok ? int(QDialog::Accepted) : int(QDialog::Rejected));
        QCOMPARE(Settings::notify(), ok);
        QCOMPARE(Autostart::IsEnabled(), ok);
    }

    // The Snooze page's minutes, typed as a user would; 5 until changed.
    void snoozeMinutesAreKept_data() { okKeepsWhatChanged_data(); }

    void snoozeMinutesAreKept()
    {
        QFETCH(bool, ok);
        PreferencesDlg dlg;
        dlg.show();
        auto *tabs = dlg.findChild<QTabWidget *>();
        QCOMPARE(tabs->tabText(1), QStringLiteral("Snooze"));
        tabs->setCurrentIndex(1);
        auto *minutes = dlg.findChild<QSpinBox *>("spinSnoozeMinutes");
        QVERIFY(minutes);
        QCOMPARE(minutes->value(), 5);
        minutes->setFocus();
        minutes->selectAll();
        QTest::keyClicks(minutes, "25");
        Press(dlg, ok ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel);
        QCOMPARE(Settings::snoozeMinutes(), ok ? 25 : 5);
    }

    void aChoiceThatCannotBeKeptIsSaid()
    {
        PreferencesDlg dlg;
        dlg.show();
        // KQ.ini a folder: nothing can be written there, even as root.
        QVERIFY(QDir().mkpath(Settings::filePath()));
        QTest::mouseClick(Box(dlg, "checkNotify"), Qt::LeftButton);
        QString text;
        QString caption;
        const ModalAnswer box = ModalAnswer::messageBox(QMessageBox::Ok, &text, &caption);
        Press(dlg, QDialogButtonBox::Ok);
        QTRY_VERIFY(box.seen());
        QCOMPARE(caption, QStringLiteral("Warning"));
        QCOMPARE(text, Settings::notWrittenText(QStringLiteral("Is a directory")));
        QVERIFY(dlg.isVisible());
    }

    // The main window opens it from its File menu, as the tray menu does.
    void fileMenuOpensIt()
    {
        CSchedulerDlg window;
        window.show();
        QAction *item = MenuItem(window, CommandId::FilePreferences);
        QVERIFY(item);
        QCOMPARE(item->text(), QStringLiteral("Preferences..."));
        QString opened;
        const ModalAnswer answer([&](QWidget *w) {
            opened = w->metaObject()->className();
            static_cast<QDialog *>(w)->reject();
        });
        item->trigger();
        QVERIFY(answer.seen());
        QCOMPARE(opened, QStringLiteral("PreferencesDlg"));
    }
};

PARLOWEN_TEST_MAIN(TestPreferencesDlg)
#include "tst_preferencesdlg.moc"
