#include "app/generalpage.h"
#include "ui_generalpage.h"

#include "desktop/autostart.h"
#include "platform/settings.h"

GeneralPage::GeneralPage(QWidget *parent)
    : PreferencesPage(parent)
    , m_ui(std::make_unique<Ui::GeneralPage>())
{
    m_ui->setupUi(this);
}

GeneralPage::~GeneralPage() = default;

void GeneralPage::load()
{
    m_ui->checkNotify->setChecked(Settings::notify());
    m_ui->checkStartAtLogin->setChecked(Autostart::IsEnabled());
}

bool GeneralPage::save(QString *problem)
{
    // Only what changed is written: an autostart entry the user made by
    // hand stays as it is while the box keeps its tick.
    QString reason;
    if (m_ui->checkNotify->isChecked() != Settings::notify()
        && !Settings::setNotify(m_ui->checkNotify->isChecked(), &reason)) {
        *problem = Settings::notWrittenText(reason);
        return false;
    }
    if (m_ui->checkStartAtLogin->isChecked() != Autostart::IsEnabled()) {
        if (const QString failed = Autostart::SetEnabled(m_ui->checkStartAtLogin->isChecked());
            !failed.isEmpty()) {
            *problem = failed;
            return false;
        }
    }
    return true;
}
