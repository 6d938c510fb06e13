#pragma once

#include "schedule/workingweek.h"

#include <QString>
#include <QStringList>

#include <optional>

// The working hours as KQ.ini keeps them, read into a week.
struct KeptWorkingHours
{
    bool enabled = false;
    WorkingWeek week;
    // "Tue=nine to five" for each day whose text cannot be read: the week
    // takes it as a day off.
    QStringList unreadable;

    static KeptWorkingHours read();

    // What the count-down runs by: the week while they are switched on.
    std::optional<WorkingWeek> inForce() const;
    // The "Warning" that names the days that cannot be read; empty when
    // every day can.
    QString unreadableWarning() const;
};

class CountDownController;

// Puts the working hours KQ.ini keeps in force on `countDown`; gives the
// warning that names the days that cannot be read, empty when every day can.
QString ApplyKeptWorkingHours(CountDownController &countDown);
