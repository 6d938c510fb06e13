#pragma once

#include "app/preferencespage.h"

class QSpinBox;

// How long a notification's Snooze puts its event off.
class SnoozePage : public PreferencesPage
{
    Q_OBJECT

public:
    explicit SnoozePage(QWidget *parent = nullptr);

    QString title() const override { return QStringLiteral("Snooze"); }
    void load() override;
    bool save(QString *problem) override;

private:
    QSpinBox *m_spinMinutes;
};
