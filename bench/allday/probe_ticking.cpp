// The least a Qt widget program does to show something that changes every
// second: one label, about the size of the program's main window, showing
// the time. The baseline of the program's cost while it runs all day.

#include <QApplication>
#include <QLabel>
#include <QTime>
#include <QTimer>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QLabel label;
    label.resize(624, 370);
    label.setAlignment(Qt::AlignCenter);
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, &label,
                     [&label] { label.setText(QTime::currentTime().toString(Qt::ISODate)); });
    tick.start(1000);
    label.setText(QTime::currentTime().toString(Qt::ISODate));
    label.show();
    return app.exec();
}
