#pragma once

#include <QDialog>

#include <memory>

class PreferencesPage;

namespace Ui {
class PreferencesDlg;
}

// File > Preferences...: the program's choices, a page each. OK keeps every
// page; a page that cannot keep its choices says why and keeps the dialog
// open on it.
class PreferencesDlg : public QDialog
{
    Q_OBJECT

public:
    // With the program's own pages.
    explicit PreferencesDlg(QWidget *parent = nullptr);
    ~PreferencesDlg() override;

    // Takes the page over and shows its settings.
    void addPage(PreferencesPage *page);
    PreferencesPage *page(int index) const;
    int pageCount() const;

public slots:
    void accept() override;

private:
    std::unique_ptr<Ui::PreferencesDlg> m_ui;
};
