/*
 * Holds the schedule as rows of six text cells and an image index, shown to views as a flat table
 * model that cannot be edited in place. The mutators keep the due record in step with the rows by
 * row index and tell views through the model's signals. Text changes made while a ChangeBatch
 * lives are merged into one bounding rectangle and told once, when the outermost batch ends.
 */
#include "schedule/eventtable.h"

#include "schedule/timetext.h"

#include <algorithm>
#include <utility>

EventTable::EventTable(QObject *parent)
    : QAbstractTableModel(parent)
{
}

int EventTable::rowCount(const QModelIndex &parent) const
{
    // A flat table: only the invisible root has rows, and any valid parent has none.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int EventTable::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant EventTable::data(const QModelIndex &index, int role) const
{
    // An index of another model, out of range or with a parent is turned away before at() reads
    // the row and column.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const EventRow &r = m_rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        return r.cells.at(index.column());
    case ImageIndexRole:
        return r.image;
    default:
        return {};
    }
}

QString EventTable::ColumnHeading(int column)
{
    switch (column) {
    case EventName: return QStringLiteral("Event Name");
    case WaveFile: return QStringLiteral("Wave file");
    case StartIn: return QStringLiteral("Start in");
    case Interval: return QStringLiteral("Interval");
    case Repetition: return QStringLiteral("Repetition");
    case Length: return QStringLiteral("Length");
    default: return {};
    }
}

QVariant EventTable::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    return ColumnHeading(section);
}

Qt::ItemFlags EventTable::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

bool EventTable::removeRows(int row, int count, const QModelIndex &parent)
{
    // A range that runs past the end is refused whole rather than cut to fit: row 2 with count 3
    // on a table of four rows returns false.
    if (parent.isValid() || row < 0 || count <= 0 || row + count > m_rows.size())
        return false;
    beginRemoveRows({}, row, row + count - 1);
    m_rows.remove(row, count);
    m_due.removeRows(row, count);
    endRemoveRows();
    return true;
}

bool EventTable::isValidCell(int row, int column) const
{
    return row >= 0 && row < m_rows.size() && column >= 0 && column < ColumnCount;
}

QString EventTable::text(int row, int column) const
{
    return isValidCell(row, column) ? m_rows.at(row).cells.at(column) : QString();
}

void EventTable::setText(int row, int column, const QString &text)
{
    if (!isValidCell(row, column))
        return;
    QString &cell = m_rows[row].cells[column];
    // Writing the text a cell already holds keeps the row's due mark and sends nothing; a new text
    // clears the mark only when it is the "Start in".
    if (cell == text)
        return;
    cell = text;
    if (column == StartIn)
        m_due.forget(row);
    textChanged(row, column);
}

void EventTable::setStartIn(int row, const TimeParts &startIn)
{
    // When FormatTimeTextInto returns false, the row's due mark stays and no change is told.
    if (!isValidCell(row, StartIn) || !FormatTimeTextInto(m_rows[row].cells[StartIn], startIn))
        return;
    m_due.forget(row);
    textChanged(row, StartIn);
}

void EventTable::textChanged(int row, int column)
{
    // Inside a batch the cell only widens the pending rectangle, with x as column and y as row:
    // cells (row 0, column 2) and (row 5, column 2) give one rectangle over rows 0 to 5 of column
    // 2.
    if (m_batchDepth > 0) {
        m_batched |= QRect(column, row, 1, 1);
        return;
    }
    const QModelIndex i = index(row, column);
    emit dataChanged(i, i, {Qt::DisplayRole, Qt::ToolTipRole});
}

EventTable::ChangeBatch::ChangeBatch(EventTable &table)
    : m_table(table)
{
    ++m_table.m_batchDepth;
}

EventTable::ChangeBatch::~ChangeBatch()
{
    // Only the outermost batch sends, and only when some cell changed.
    if (--m_table.m_batchDepth > 0 || m_table.m_batched.isNull())
        return;
    const QRect cells = std::exchange(m_table.m_batched, QRect());
    // Rows removed meanwhile are not told of.
    const int lastRow = std::min(cells.bottom(), m_table.rowCount() - 1);
    // Rows 3 to 7 batched, with the table now four rows long, give lastRow 3; with two rows, top 3
    // is past lastRow 1 and nothing is sent.
    if (cells.top() > lastRow)
        return;
    emit m_table.dataChanged(m_table.index(cells.top(), cells.left()),
                             m_table.index(lastRow, cells.right()),
                             {Qt::DisplayRole, Qt::ToolTipRole});
}

void EventTable::setImageIndex(int row, int image)
{
    if (row < 0 || row >= m_rows.size() || m_rows.at(row).image == image)
        return;
    m_rows[row].image = image;
    // The image index is the enabled state, so a change forgets the row's due mark and tells views
    // about every column of the row.
    m_due.forget(row);
    const QModelIndex first = index(row, 0);
    const QModelIndex last = index(row, ColumnCount - 1);
    emit dataChanged(first, last, {ImageIndexRole});
}

void EventTable::insertAtTop(const QString &name, int image)
{
    EventRow r;
    r.cells[EventName] = name;
    r.image = image;
    insertAtTop(QList<EventRow>{r});
}

void EventTable::insertAtTop(const QList<EventRow> &rows)
{
    if (rows.isEmpty())
        return;
    beginInsertRows({}, 0, int(rows.size()) - 1);
    // Room is made at the front with empty rows that the given rows then overwrite, so the first
    // given row ends at index 0.
    m_rows.insert(0, rows.size(), EventRow{});
    std::copy(rows.begin(), rows.end(), m_rows.begin());
    m_due.insertRows(0, int(rows.size()));
    endInsertRows();
}

void EventTable::clear()
{
    if (m_rows.isEmpty())
        return;
    beginResetModel();
    m_rows.clear();
    m_due.clear();
    endResetModel();
}

QString UnreadableTimesWarning(const QList<EventRow> &rows)
{
    // Enough to find them by; a file full of them needs no list of all.
    constexpr int MostNamed = 10;
    QStringList named;
    int unreadable = 0;
    for (const EventRow &row : rows) {
        QStringList fields;
        for (int column : {EventTable::StartIn, EventTable::Interval})
            if (!IsReadableTimeText(row.cells.at(column)))
                fields << QStringLiteral("%1 \"%2\"").arg(EventTable::ColumnHeading(column),
                                                         row.cells.at(column));
        if (fields.isEmpty())
            continue;
        // With 13 such rows the first ten are named and the list ends with "and 3 more".
        if (++unreadable <= MostNamed)
            named << QStringLiteral("%1 (%2)").arg(row.cells.at(EventTable::EventName),
                                                   fields.join(QStringLiteral(", ")));
    }
    if (unreadable == 0)
        return {};
    if (unreadable > MostNamed)
        named << QStringLiteral("and %1 more").arg(unreadable - MostNamed);
    return QStringLiteral("These events have a time that is not written as HH:MM:SS, with "
                          "minutes and seconds below 60:\n\n%1\n\nThey are loaded as they "
                          "stand, and may fire sooner or later than meant.")
        .arg(named.join(u'\n'));
}
