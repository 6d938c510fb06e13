/*
 * Reports each notice of a document outcome in order. A notice becomes a message box, or, when no
 * box may be shown, a qWarning or qInfo line chosen by its kind. The result is only the outcome's
 * succeeded flag, whatever the notices say.
 */
#include "app/documentnotices.h"

#include "platform/messagebox.h"

bool TellDocumentOutcome(QWidget *owner, const DocumentOutcome &outcome, bool mayShowBox)
{
    for (const DocumentNotice &notice : outcome.notices) {
        const bool warning = notice.kind == DocumentNotice::Kind::Warning;
        if (mayShowBox && warning)
            ShowMessageBox(owner, notice.text, QStringLiteral("Warning"));
        else if (mayShowBox)
            ShowMessageBox(owner, notice.text, {}, QMessageBox::Ok, QMessageBox::Information);
        else if (warning)
            qWarning("parlowen: %s", qPrintable(notice.text));
        else
            qInfo("parlowen: %s", qPrintable(notice.text));
    }
    return outcome.succeeded;
}
