/*
 * A preferences page with one spin box for the snooze minutes: load shows the stored value, and
 * save writes it back only when it has changed.
 */
#include "app/snoozepage.h"

#include "platform/settings.h"

#include <QFormLayout>
#include <QSpinBox>

SnoozePage::SnoozePage(QWidget *parent)
    : PreferencesPage(parent)
    , m_spinMinutes(new QSpinBox(this))
{
    m_spinMinutes->setObjectName(QStringLiteral("spinSnoozeMinutes"));
    m_spinMinutes->setAccessibleName(QStringLiteral("Snooze for"));
    // The spin box takes its bounds from Settings, so it cannot hold a value outside them.
    m_spinMinutes->setRange(Settings::MinimumSnoozeMinutes, Settings::MaximumSnoozeMinutes);
    m_spinMinutes->setSuffix(QStringLiteral(" minutes"));
    auto *layout = new QFormLayout(this);
    layout->addRow(QStringLiteral("Snooze for:"), m_spinMinutes);
}

void SnoozePage::load()
{
    m_spinMinutes->setValue(Settings::snoozeMinutes());
}

bool SnoozePage::save(QString *problem)
{
    // An unchanged value returns true without writing anything.
    if (m_spinMinutes->value() == Settings::snoozeMinutes())
        return true;
    QString reason;
    if (Settings::setSnoozeMinutes(m_spinMinutes->value(), &reason))
        return true;
    *problem = Settings::notWrittenText(reason);
    return false;
}
