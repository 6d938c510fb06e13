// File > Preferences... with its General and Holds pages: what it shows comes from the
// settings, OK keeps what the user changed, Cancel keeps nothing, and a
// choice that cannot be kept is said and keeps the dialog open.

#include "app/preferencesdlg.h"
#include "app/schedulerdlg.h"
#include "platform/commandids.h"
#include "app/preferencespage.h"
#include "app/holdspage.h"
#include "desktop/holdmonitor.h"
#include "desktop/holdsource.h"
#include "schedule/countdowncontroller.h"
#include "schedule/eventtable.h"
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

class UnknowableSource : public HoldSource
{
public:
    explicit UnknowableSource(bool available = false)
        : m_available(available)
    {
    }
    bool isActive() const override { return false; }
    bool isAvailable() const override { return m_available; }
    QString unavailableReason() const override { return QStringLiteral("not available on Wayland"); }

private:
    bool m_available;
};

// Brings the page with the tab `title` to the front; false when there is
// none.
bool OpenPage(QTabWidget *tabs, const char *title)
{
    for (int i = 0; i < tabs->count(); ++i) {
        if (tabs->tabText(i) == QLatin1String(title)) {
            tabs->setCurrentIndex(i);
            return true;
        }
    }
    return false;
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

    // The Snooze page's minutes, typed as a user would; 5 until changed.
    void snoozeMinutesAreKept_data() { okKeepsWhatChanged_data(); }

    void snoozeMinutesAreKept()
    {
        QFETCH(bool, ok);
        PreferencesDlg dlg;
        dlg.show();
        auto *tabs = dlg.findChild<QTabWidget *>();
        QVERIFY(OpenPage(tabs, "Snooze"));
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

    // The Holds page shows KQ.ini's Holds section and writes back what the
    // user changed.
    void theHoldsPageKeepsItsChoices()
    {
        QVERIFY(Settings::setHoldEnabled(Settings::Hold::DoNotDisturb, false));
        QVERIFY(Settings::setRestartAfterAwayMinutes(20));
        PreferencesDlg dlg;
        dlg.show();
        auto *tabs = dlg.findChild<QTabWidget *>();
        QVERIFY(OpenPage(tabs, "Holds"));
        QVERIFY(Box(dlg, "checkMicrophone")->isChecked());
        QVERIFY(!Box(dlg, "checkDoNotDisturb")->isChecked());
        QVERIFY(Box(dlg, "checkFullScreen")->isChecked());
        QVERIFY(Box(dlg, "checkLocked")->isChecked());
        auto *minutes = dlg.findChild<QSpinBox *>("spinAwayMinutes");
        QCOMPARE(minutes->value(), 20);

        Tick(Box(dlg, "checkMicrophone"));
        Tick(Box(dlg, "checkDoNotDisturb"));
        Tick(Box(dlg, "checkLocked"));
        minutes->selectAll();
        QTest::keyClicks(minutes, QStringLiteral("45"));
        Press(dlg, QDialogButtonBox::Ok);

        QVERIFY(!dlg.isVisible());
        QFile file(Settings::filePath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("[Holds]\nDoNotDisturb=1\nLocked=0\nMicrophone=0\n"
                                            "RestartAfterAwayMinutes=45\n"));
    }

    // A hold this desktop cannot tell is offered disabled, with the reason;
    // its setting stays as it was.
    void anUnknowableHoldSaysWhy()
    {
        QVERIFY(Settings::setHoldEnabled(Settings::Hold::FullScreen, false));
        EventTable table;
        CountDownController countDown(&table);
        HoldMonitor monitor(&countDown, {{Settings::Hold::FullScreen, new UnknowableSource},
                                         {Settings::Hold::Locked, new UnknowableSource(true)}});
        HoldsPage page(&monitor);
        page.load();
        QCheckBox *fullScreen = page.findChild<QCheckBox *>("checkFullScreen");
        QVERIFY(!fullScreen->isEnabled());
        QVERIFY(!fullScreen->isChecked());
        QCOMPARE(fullScreen->text(), QStringLiteral("Full-screen window (not available on Wayland)"));
        QCOMPARE(fullScreen->accessibleDescription(), QStringLiteral("not available on Wayland"));
        QVERIFY(page.findChild<QCheckBox *>("checkLocked")->isEnabled());
        QVERIFY(page.findChild<QCheckBox *>("checkMicrophone")->isEnabled());
        QString problem;
        QVERIFY(page.save(&problem));
        QVERIFY(!Settings::holdEnabled(Settings::Hold::FullScreen));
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
