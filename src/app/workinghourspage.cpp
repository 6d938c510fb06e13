/*
 * A preferences page that edits the working week: one master check box and a grid with one row per
 * day, in the locale's week order. Each row has a day box, two from–to time spans and an "and" box
 * that turns on the second span. showWeek puts a WorkingWeek into the controls, and shownWeek
 * reads one back out, rejecting any span that does not end after it begins. load fills the page
 * from the kept settings. save writes only when the enabled flag or the day texts have changed.
 * updateEnabled runs after every tick, so that only the controls shownWeek will read are editable.
 */
#include "app/workinghourspage.h"

#include "app/keptworkinghours.h"
#include "platform/settings.h"
#include "schedule/schedulestatus.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLocale>
#include <QTimeEdit>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// What an unticked line shows, ready for the day it is ticked.
const std::array<WorkingSpan, WorkingWeek::MaxSpansPerDay> ProposedSpans{
    WorkingSpan{QTime(9, 0), QTime(17, 0)}, WorkingSpan{QTime(13, 0), QTime(17, 0)}};

// Each span takes four grid columns. Span 0 uses columns 0 to 3, with the day box in column 0.
// Span 1 uses 4 to 7: the "and" box in 4, then from in 5, the dash in 6 and to in 7.
enum Column { DayColumn, FromColumn, DashColumn, ToColumn, ColumnsPerSpan = 4 };

} // namespace

WorkingHoursPage::WorkingHoursPage(QWidget *parent)
    : PreferencesPage(parent)
    , m_enabled(new QCheckBox(QStringLiteral("Speak only during working hours"), this))
    , m_table(new QWidget(this))
{
    setAccessibleName(title());
    m_enabled->setObjectName(QStringLiteral("checkWorkingHours"));
    m_enabled->setAccessibleName(m_enabled->text());
    m_enabled->setToolTip(QStringLiteral("Outside these hours the count-down stands still, as "
                                         "outside \"Play between\"; a play under way finishes"));
    m_table->setObjectName(QStringLiteral("workingWeek"));
    m_table->setAccessibleName(QStringLiteral("Working week"));
    auto *grid = new QGridLayout(m_table);
    grid->setContentsMargins(0, 0, 0, 0);
    // Rows start at the locale's first day. With Sunday (7) first, i=0 gives (6%7)+1=7 and i=1
    // gives (7%7)+1=1, Monday. With Monday (1) first, i=6 gives 7, Sunday.
    const Qt::DayOfWeek first = QLocale().firstDayOfWeek();
    for (int i = 0; i < 7; ++i)
        addDayRow(Qt::DayOfWeek((first - 1 + i) % 7 + 1));

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_enabled);
    layout->addWidget(m_table);
    layout->addStretch();
    // Unticking leaves the rows as they are. Only ticking over a week where no day is ticked fills
    // in office hours.
    connect(m_enabled, &QCheckBox::toggled, this, [this](bool on) {
        // A week without any working time would hold the count-down for good.
        if (on && showsNoWorkingTime())
            showWeek(WorkingWeek::officeHours());
        updateEnabled();
    });
}

void WorkingHoursPage::addDayRow(Qt::DayOfWeek day)
{
    const QLocale locale;
    const QString dayName = locale.dayName(day, QLocale::LongFormat);
    // Object names stay the same in every language.
    const QString key = QLocale::c().dayName(day, QLocale::ShortFormat);
    auto *grid = static_cast<QGridLayout *>(m_table->layout());
    // The row's grid line is the count of rows already added, so rows stack in call order.
    const int line = int(m_rows.size());

    DayRow row{day, new QCheckBox(dayName, m_table), new QCheckBox(QStringLiteral("and"), m_table), {}, {}};
    row.works->setObjectName(QStringLiteral("check") + key);
    row.works->setAccessibleName(dayName);
    row.second->setObjectName(QStringLiteral("checkSecond") + key);
    row.second->setAccessibleName(dayName + QStringLiteral(" second span"));
    grid->addWidget(row.works, line, DayColumn);
    for (int span = 0; span < WorkingWeek::MaxSpansPerDay; ++span) {
        const QString number = QString::number(span + 1);
        const QString spanName = span == 0 ? dayName : dayName + QStringLiteral(" second span");
        // Loops over the two pointers so that from and to are built alike; isFrom tells them apart
        // by address.
        for (QTimeEdit **edit : {&row.from[span], &row.to[span]}) {
            const bool isFrom = edit == &row.from[span];
            *edit = new QTimeEdit(m_table);
            (*edit)->setDisplayFormat(MinuteTimeFormat(locale));
            (*edit)->setObjectName((isFrom ? QStringLiteral("from") : QStringLiteral("to")) + key + number);
            (*edit)->setAccessibleName(spanName + (isFrom ? QStringLiteral(" from") : QStringLiteral(" to")));
        }
        const int offset = span * ColumnsPerSpan;
        // Only the second span's block puts a widget in its day column, the "and" box. The first
        // block's day column already holds the day box.
        if (span > 0)
            grid->addWidget(row.second, line, offset + DayColumn);
        grid->addWidget(row.from[span], line, offset + FromColumn);
        grid->addWidget(new QLabel(QStringLiteral("\u2013"), m_table), line, offset + DashColumn);
        grid->addWidget(row.to[span], line, offset + ToColumn);
    }
    connect(row.works, &QCheckBox::toggled, this, &WorkingHoursPage::updateEnabled);
    connect(row.second, &QCheckBox::toggled, this, &WorkingHoursPage::updateEnabled);
    // The row is copied into m_rows only after every pointer in it is set. The widgets belong to
    // m_table as their parent.
    m_rows << row;
}

void WorkingHoursPage::load()
{
    const KeptWorkingHours kept = KeptWorkingHours::read();
    m_enabled->setChecked(kept.enabled);
    showWeek(kept.week);
    // Called explicitly, because setChecked emits toggled only when the state changes.
    updateEnabled();
}

bool WorkingHoursPage::save(QString *problem)
{
    const std::optional<WorkingWeek> week = shownWeek(problem);
    // On failure, shownWeek has already set problem.
    if (!week)
        return false;
    // Days that could not be read are written as the day off they were
    // taken for, so the file says what the program does.
    const bool enabled = m_enabled->isChecked();
    // When both the flag and the day texts match the stored ones, nothing is written.
    if (enabled == Settings::workingHoursEnabled() && week->dayTexts() == Settings::workingDays())
        return true;
    QString reason;
    if (!Settings::setWorkingHours(enabled, week->dayTexts(), &reason)) {
        *problem = Settings::notWrittenText(reason);
        return false;
    }
    return true;
}

void WorkingHoursPage::showWeek(const WorkingWeek &week)
{
    for (const DayRow &row : std::as_const(m_rows)) {
        const QList<WorkingSpan> spans = week.spans(row.day);
        row.works->setChecked(!spans.isEmpty());
        row.second->setChecked(spans.size() > 1);
        for (int span = 0; span < WorkingWeek::MaxSpansPerDay; ++span) {
            // Any span a day lacks shows a proposal. For example, a day with one span from 8:00 to
            // 12:00 shows 13:00 to 17:00 on its second line, with "and" unticked.
            const WorkingSpan shown = span < spans.size() ? spans.at(span) : ProposedSpans.at(span);
            row.from[span]->setTime(shown.from);
            row.to[span]->setTime(shown.to);
        }
    }
}

std::optional<WorkingWeek> WorkingHoursPage::shownWeek(QString *problem) const
{
    const QLocale locale;
    WorkingWeek week;
    for (const DayRow &row : m_rows) {
        if (!row.works->isChecked())
            continue;
        QList<WorkingSpan> spans;
        // With "and" unticked, only the first span is read, whatever the second line shows.
        const int used = row.second->isChecked() ? WorkingWeek::MaxSpansPerDay : 1;
        for (int span = 0; span < used; ++span) {
            const WorkingSpan shown{row.from[span]->time(), row.to[span]->time()};
            // For example, 22:00 to 02:00 is rejected, and save stops at the first bad span.
            if (!shown.isValid()) {
                *problem = QStringLiteral("The working hours of %1 from %2 to %3 do not end after "
                                          "they begin. A span must end later on the day it begins: "
                                          "it may not cross midnight.")
                               .arg(locale.dayName(row.day, QLocale::LongFormat),
                                    locale.toString(shown.from, MinuteTimeFormat(locale)),
                                    locale.toString(shown.to, MinuteTimeFormat(locale)));
                return std::nullopt;
            }
            spans << shown;
        }
        // An unticked day gets no setSpans call at all.
        week.setSpans(row.day, spans);
    }
    return week;
}

bool WorkingHoursPage::showsNoWorkingTime() const
{
    // True when no day box is ticked, whatever the time edits show.
    return std::none_of(m_rows.begin(), m_rows.end(), [](const DayRow &row) { return row.works->isChecked(); });
}

void WorkingHoursPage::updateEnabled()
{
    // The master box disables the whole table, while each row's own states are still set, so they
    // are right once it is ticked again.
    m_table->setEnabled(m_enabled->isChecked());
    for (const DayRow &row : std::as_const(m_rows)) {
        const bool works = row.works->isChecked();
        row.second->setEnabled(works);
        for (int span = 0; span < WorkingWeek::MaxSpansPerDay; ++span) {
            // The second span is editable only when the day works and "and" is ticked.
            const bool shown = works && (span == 0 || row.second->isChecked());
            row.from[span]->setEnabled(shown);
            row.to[span]->setEnabled(shown);
        }
    }
}
