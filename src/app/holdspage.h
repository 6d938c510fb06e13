#pragma once

#include "app/preferencespage.h"
#include "platform/settings.h"

#include <memory>

class HoldMonitor;
class QCheckBox;

namespace Ui {
class HoldsPage;
}

// What holds spoken reminders back: a tick box for each condition, and the
// minutes of absence after which every count-down starts again. A condition
// this desktop cannot tell is disabled and says why; its setting stays.
class HoldsPage : public PreferencesPage
{
    Q_OBJECT

public:
    // `monitor` tells which conditions can be known here; without one, all
    // are offered.
    explicit HoldsPage(const HoldMonitor *monitor = nullptr, QWidget *parent = nullptr);
    ~HoldsPage() override;

    QString title() const override { return QStringLiteral("Holds"); }
    void load() override;
    bool save(QString *problem) override;

private:
    QCheckBox *box(Settings::Hold hold) const;

    std::unique_ptr<Ui::HoldsPage> m_ui;
};
