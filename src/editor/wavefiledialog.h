#pragma once

#include <QString>

class QWidget;

// The editor's "Open / New": a file dialog that takes the name of a wave
// file that does not exist yet as well as one that does, since a new name
// is how a new recording is made.
namespace WaveFileDialog {

// Runs the dialog and gives the chosen full path, or an empty text when the
// user cancelled.
QString Ask(QWidget *parent);

} // namespace WaveFileDialog
