#include "editor/wavefiledialog.h"

#include <QFileDialog>

namespace WaveFileDialog {

QString Ask(QWidget *parent)
{
    // Not the desktop's own dialog: that one may refuse a file that does
    // not exist yet.
    QFileDialog dialog(parent);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(QStringLiteral("wav"));
    dialog.selectFile(QStringLiteral("*.wav"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

} // namespace WaveFileDialog
