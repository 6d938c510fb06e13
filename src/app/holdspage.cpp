/*
 * The Holds preferences page has a check box for each hold condition and a spin box for the away
 * minutes. Values are loaded from Settings and written back only where the shown value differs.
 * The constructor disables each box whose source the monitor reports as unavailable and adds the
 * reason to its label. box() maps each hold to its check box, so load and save walk AllHolds in
 * the same order.
 */
#include "app/holdspage.h"
#include "ui_holdspage.h"

#include "desktop/holdmonitor.h"
#include "desktop/holdsource.h"

namespace {

// Every hold the page shows; the constructor, load and save all walk this list.
constexpr Settings::Hold AllHolds[] = {Settings::Hold::Microphone, Settings::Hold::DoNotDisturb,
                                       Settings::Hold::FullScreen, Settings::Hold::Locked};

} // namespace

HoldsPage::HoldsPage(const HoldMonitor *monitor, QWidget *parent)
    : PreferencesPage(parent)
    , m_ui(std::make_unique<Ui::HoldsPage>())
{
    m_ui->setupUi(this);
    for (Settings::Hold hold : AllHolds) {
        const HoldSource *source = monitor ? monitor->source(hold) : nullptr;
        // With no monitor, or no source for this hold, the box stays enabled as designed.
        if (!source || source->isAvailable())
            continue;
        QCheckBox *check = box(hold);
        const QString why = source->unavailableReason();
        check->setEnabled(false);
        check->setText(QStringLiteral("%1 (%2)").arg(check->text(), why));
        check->setToolTip(why);
        check->setAccessibleDescription(why);
    }
}

HoldsPage::~HoldsPage() = default;

QCheckBox *HoldsPage::box(Settings::Hold hold) const
{
    switch (hold) {
    case Settings::Hold::Microphone:
        return m_ui->checkMicrophone;
    case Settings::Hold::DoNotDisturb:
        return m_ui->checkDoNotDisturb;
    case Settings::Hold::FullScreen:
        return m_ui->checkFullScreen;
    case Settings::Hold::Locked:
        break;
    }
    // Locked falls out of the switch to here, and so does any value outside the four.
    return m_ui->checkLocked;
}

void HoldsPage::load()
{
    // A disabled box keeps the setting as it is, for a desktop where it can
    // be known.
    for (Settings::Hold hold : AllHolds)
        box(hold)->setChecked(Settings::holdEnabled(hold));
    m_ui->spinAwayMinutes->setValue(Settings::restartAfterAwayMinutes());
}

bool HoldsPage::save(QString *problem)
{
    QString reason;
    for (Settings::Hold hold : AllHolds) {
        const bool on = box(hold)->isChecked();
        // Stops at the first setting that cannot be written; the holds before it stay written.
        if (on != Settings::holdEnabled(hold) && !Settings::setHoldEnabled(hold, on, &reason)) {
            *problem = Settings::notWrittenText(reason);
            return false;
        }
    }
    const int minutes = m_ui->spinAwayMinutes->value();
    if (minutes != Settings::restartAfterAwayMinutes()
        && !Settings::setRestartAfterAwayMinutes(minutes, &reason)) {
        *problem = Settings::notWrittenText(reason);
        return false;
    }
    return true;
}
