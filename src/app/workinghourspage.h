#pragma once

#include "app/preferencespage.h"
#include "schedule/workingweek.h"

#include <QList>

#include <array>
#include <optional>

class QCheckBox;
class QTimeEdit;
class QWidget;

// The working hours: whether the count-down runs only in them, and a week
// table with up to two spans for each day, the week beginning and the times
// written as the system's locale has them.
class WorkingHoursPage : public PreferencesPage
{
    Q_OBJECT

public:
    explicit WorkingHoursPage(QWidget *parent = nullptr);

    QString title() const override { return QStringLiteral("Working hours"); }
    void load() override;
    // Refuses a span that does not end after it begins on its own day.
    bool save(QString *problem) override;

private:
    // One day's line of the table.
    struct DayRow
    {
        Qt::DayOfWeek day;
        QCheckBox *works;
        QCheckBox *second;
        std::array<QTimeEdit *, WorkingWeek::MaxSpansPerDay> from;
        std::array<QTimeEdit *, WorkingWeek::MaxSpansPerDay> to;
    };

    void addDayRow(Qt::DayOfWeek day);
    void showWeek(const WorkingWeek &week);
    // The week as the table shows it; none, with the user's text in
    // `*problem`, when a span does not hold.
    std::optional<WorkingWeek> shownWeek(QString *problem) const;
    bool showsNoWorkingTime() const;
    void updateEnabled();

    QCheckBox *m_enabled;
    QWidget *m_table;
    // In the order of the locale's week.
    QList<DayRow> m_rows;
};
