#pragma once

#include "desktop/holdsource.h"

#include <QDBusConnection>
#include <QString>
#include <QStringList>
#include <QVariantMap>

class QDBusPendingCall;

// Is the screen locked? The desktop's screen saver says so on the session
// bus (org.freedesktop.ScreenSaver: ActiveChanged, GetActive), logind on the
// system bus (the LockedHint of the program's own session); either is
// enough. The same logind also says when the computer is about to sleep.
// Everything is followed by signals and asked asynchronously, so a bus with
// nobody answering never holds the program up.
class ScreenLockWatcher : public HoldSource
{
    Q_OBJECT

public:
    // On the session and system buses of the environment.
    explicit ScreenLockWatcher(QObject *parent = nullptr);
    ScreenLockWatcher(const QDBusConnection &sessionBus, const QDBusConnection &systemBus,
                      QObject *parent = nullptr);

    bool isActive() const override { return m_screenSaverActive || m_lockedHint; }
    bool isAvailable() const override;
    QString unavailableReason() const override;

signals:
    // logind is about to suspend or hibernate the computer.
    void aboutToSleep();

private slots:
    void onScreenSaverActiveChanged(bool active);
    void onSessionPropertiesChanged(const QString &interface, const QVariantMap &changed,
                                    const QStringList &invalidated);
    void onPrepareForSleep(bool start);

private:
    void findSession();
    void followSession(const QString &path);
    void readLockedHint();
    // Calls `handle` with the reply's first value when the call succeeds.
    void whenAnswered(const QDBusPendingCall &call, std::function<void(const QVariant &)> handle);
    void setState(bool screenSaverActive, bool lockedHint);

    QDBusConnection m_sessionBus;
    QDBusConnection m_systemBus;
    QString m_sessionPath;
    bool m_screenSaverActive = false;
    bool m_lockedHint = false;
};
