#pragma once

#include <QString>
#include <QWidget>

// One page of the Preferences dialog: it shows its settings as they are
// kept when the dialog opens, and keeps what it shows when the user chooses
// OK.
class PreferencesPage : public QWidget
{
    Q_OBJECT

public:
    using QWidget::QWidget;

    // The page's tab.
    virtual QString title() const = 0;
    virtual void load() = 0;
    // Keeps what the page shows. False when it cannot (a value that does not
    // hold, a file that cannot be written), with the user's text in
    // `*problem`: the dialog then stays open on this page.
    virtual bool save(QString *problem) = 0;
};
