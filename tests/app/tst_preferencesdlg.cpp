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
#include <QTabWidget>

namespace {

QCheckBox *Box(const PreferencesDlg &dlg, const char *name)
{
    return dlg.findChild<QCheckBox *>(name);
}

// On the box itself: a tick box stretched across a wide page takes no click
// beyond its text.
void Tick(QCheckBox *box)
{
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(4, box->height() / 2));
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

        Tick(Box(dlg, "checkNotify"));
        Tick(Box(dlg, "checkStartAtLogin"));
        Press(dlg, ok ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel);

        QVERIFY(!dlg.isVisible());
        QCOMPARE(dlg.result(), ok ? int(QDialog::Accepted) : int(QDialog::Rejected));
        QCOMPARE(Settings::notify(), ok);
        QCOMPARE(Autostart::IsEnabled(), ok);
    }

    void aChoiceThatCannotBeKeptIsSaid()
    {
        PreferencesDlg dlg;
        dlg.show();
        // KQ.ini a folder: nothing can be written there, even as root.
        QVERIFY(QDir().mkpath(Settings::filePath()));
        Tick(Box(dlg, "checkNotify"));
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
