#pragma once

#include <QObject>
#include <QString>

// Something on the desktop that makes a spoken reminder unwelcome for a
// while: a call (the microphone in use), a presentation (a full-screen
// window), do-not-disturb, the screen locked. Each watcher follows its
// condition as the desktop announces it, without polling, and says when it
// changes.
class HoldSource : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // Whether the condition is on now.
    virtual bool isActive() const = 0;
    // False where the condition cannot be known on this desktop (no X11 for
    // a full-screen window); the user is then told why.
    virtual bool isAvailable() const { return true; }
    virtual QString unavailableReason() const { return {}; }

signals:
    void activeChanged(bool active);
};
