#pragma once

#include <QString>

// Where the desktop's notification service is found on the session bus, and
// the property by which it says that notifications are held back (do not
// disturb). Services without do-not-disturb lack the property.
namespace NotificationService {

inline const QString Service = QStringLiteral("org.freedesktop.Notifications");
inline const QString ObjectPath = QStringLiteral("/org/freedesktop/Notifications");
inline const QString Interface = QStringLiteral("org.freedesktop.Notifications");
inline const QString InhibitedProperty = QStringLiteral("Inhibited");

} // namespace NotificationService
