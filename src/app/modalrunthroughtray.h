#pragma once

#include <QObject>

#include <functional>

class QDialog;
class QEventLoop;

// Runs a dialog modally until it ends, also through spells hidden in the
// tray. Qt ends a dialog's exec() whenever the dialog hides; hidden in the
// tray it has not ended, so the run waits, events and timers going on,
// until the dialog is shown again (and runs modally once more) or ends.
class ModalRunThroughTray : public QObject
{
    Q_OBJECT

public:
    explicit ModalRunThroughTray(QDialog *dialog);

    // Runs `exec`, the dialog's own modal run, until the dialog has ended;
    // gives its result.
    int run(const std::function<int()> &exec);

    // Brings the dialog to the front from wherever it is: minimised, behind
    // other windows or hidden in the tray.
    void raiseWindow();
    // Hides the dialog into the tray: its run goes on.
    void hideToTray();
    bool isHiddenToTray() const { return m_hiddenToTray; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void stopWaiting();

    QDialog *m_dialog;
    bool m_hiddenToTray = false;
    bool m_hiddenDuringExec = false;
    bool m_finished = false;
    QEventLoop *m_hiddenLoop = nullptr;
};
