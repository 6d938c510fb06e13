/*
 * Keeps a dialog's modal run going while the dialog is hidden in the tray. run calls exec in a
 * loop. When exec returns because hideToTray hid the dialog, run waits in a local event loop until
 * the event filter sees the dialog shown again or finished fires. It then either goes back into
 * exec or returns the dialog's result.
 */
#include "app/modalrunthroughtray.h"

#include <QDialog>
#include <QEvent>
#include <QEventLoop>
#include <QGuiApplication>

ModalRunThroughTray::ModalRunThroughTray(QDialog *dialog)
    : QObject(dialog)
    , m_dialog(dialog)
{
    dialog->installEventFilter(this);
    // finished ends the whole run, including any wait while the dialog is hidden.
    connect(dialog, &QDialog::finished, this, [this] {
        m_finished = true;
        m_hiddenToTray = false;
        stopWaiting();
    });
}

int ModalRunThroughTray::run(const std::function<int()> &exec)
{
    // The program ends with this dialog, not with its last visible window:
    // hidden in the tray, a message box that closes is the last.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    m_finished = false;
    for (;;) {
        // Cleared each round, so a return from exec counts as a tray hide only if hideToTray ran
        // during this round.
        m_hiddenDuringExec = false;
        const int result = exec();
        if (m_finished || !m_hiddenDuringExec)
            return result;
        // If the dialog was shown again before exec returned, m_hiddenToTray is already false and
        // the loop goes straight back into exec.
        if (m_hiddenToTray) {
            QEventLoop hidden;
            m_hiddenLoop = &hidden;
            hidden.exec();
            m_hiddenLoop = nullptr;
        }
        if (m_finished)
            return m_dialog->result();
    }
}

void ModalRunThroughTray::raiseWindow()
{
    // Clears only the minimised flag, so a maximised or full-screen state is kept.
    m_dialog->setWindowState(m_dialog->windowState() & ~Qt::WindowMinimized);
    m_dialog->show();
    m_dialog->raise();
    m_dialog->activateWindow();
}

void ModalRunThroughTray::hideToTray()
{
    m_hiddenToTray = true;
    m_hiddenDuringExec = true;
    m_dialog->hide();
}

bool ModalRunThroughTray::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_dialog && event->type() == QEvent::Show && m_hiddenToTray) {
        m_hiddenToTray = false;
        stopWaiting();
    }
    return QObject::eventFilter(watched, event);
}

void ModalRunThroughTray::stopWaiting()
{
    if (m_hiddenLoop)
        m_hiddenLoop->quit();
}
