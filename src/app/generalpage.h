#pragma once

#include "app/preferencespage.h"

#include <memory>

namespace Ui {
class GeneralPage;
}

// The program's life on the desktop: notifications of firing events and the
// start at login, the same choices as the tray menu's.
class GeneralPage : public PreferencesPage
{
    Q_OBJECT

public:
    explicit GeneralPage(QWidget *parent = nullptr);
    ~GeneralPage() override;

    QString title() const override { return QStringLiteral("General"); }
    void load() override;
    bool save(QString *problem) override;

private:
    std::unique_ptr<Ui::GeneralPage> m_ui;
};
