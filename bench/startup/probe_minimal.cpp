// The least a Qt widget program does to show a window that changes every
// second: one label, about the size of the program's main window, showing
// the time (the ticking label of the all-day benchmark). The baseline of the
// program's start-up.

#include "firstwindow.h"

#include <QApplication>
#include <QLabel>
#include <QTime>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    ExitOnFirstWindow exitOnFirstWindow;
    QLabel label;
    label.resize(624, 370);
    label.setAlignment(Qt::AlignCenter);
    label.setText(QTime::currentTime().toString(Qt::ISODate));
    label.show();
    app.exec();
    return 1; // the window never showed
}
