#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class CAboutDlg;
}

// The internal About box.
class CAboutDlg : public QDialog
{
    Q_OBJECT

public:
    explicit CAboutDlg(QWidget *parent = nullptr);
    ~CAboutDlg() override;

    // Starts the external About program, which the window menu prefers to
    // this box. False when there is none or it could not be started.
    static bool RunExternal();

private:
    std::unique_ptr<Ui::CAboutDlg> m_ui;
};
