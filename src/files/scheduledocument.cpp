#include "files/scheduledocument.h"

#include "files/recoveryfiles.h"
#include "files/schedulefile.h"
#include "files/schedulepaths.h"
#include "platform/settings.h"

namespace {

DocumentNotice warning(const QString &text)
{
    return {DocumentNotice::Kind::Warning, text};
}

DocumentNotice information(const QString &text)
{
    return {DocumentNotice::Kind::Information, text};
}

} // namespace

ScheduleDocument::ScheduleDocument(QObject *parent)
    : QObject(parent)
{
}

bool ScheduleDocument::needsName() const
{
    return m_path.isEmpty() || SchedulePaths::IsUnnamed(m_path);
}

void ScheduleDocument::markModified()
{
    m_modified = true;
    m_changesAnswered = false;
}

void ScheduleDocument::addEvent(const std::array<QString, EventTable::ColumnCount> &cells)
{
    markModified();
    m_table.insertAtTop(QList<EventRow>{EventRow{cells}});
}

void ScheduleDocument::modifyEvent(int row, const std::array<QString, EventTable::ColumnCount> &cells)
{
    if (row < 0 || row >= m_table.rowCount())
        return;
    markModified();
    for (int column = 0; column < EventTable::ColumnCount; ++column)
        m_table.setText(row, column, cells[column]);
}

void ScheduleDocument::deleteEvents(const QList<int> &rows)
{
    // From the last row up, so the rows still to remove keep their indexes.
    for (auto it = rows.crbegin(); it != rows.crend(); ++it) {
        m_table.removeRow(*it);
        markModified();
    }
}

void ScheduleDocument::setEventEnabled(int row, bool enabled)
{
    if (row >= 0)
        m_table.setImageIndex(row, enabled ? EventTable::EnabledImage : EventTable::DisabledImage);
}

void ScheduleDocument::toggleEventEnabled(int row)
{
    if (row < 0)
        return;
    setEventEnabled(row, !m_table.isEnabled(row));
    markModified();
}

void ScheduleDocument::setTitleFor(const QString &path)
{
    m_title = SchedulePaths::WindowTitle(path);
    emit titleChanged(m_title);
}

void ScheduleDocument::newSchedule()
{
    m_table.clear();
    // A fresh schedule counts as unsaved until it has been given a file.
    markModified();
    m_path = SchedulePaths::UnnamedPath();
    setTitleFor(m_path);
}

DocumentOutcome ScheduleDocument::open(const QString &path)
{
    if (SchedulePaths::IsMisdecodedName(path))
        return {false, {unopenableName(path)}};
    m_table.clear();
    // Opened, even when only in part: the schedule is the file's now.
    return {true, load(path).notices};
}

DocumentOutcome ScheduleDocument::load(const QString &path)
{
    m_path = path;
    const ScheduleFile::LoadResult result = ScheduleFile::Load(path, SchedulePaths::WaveDirectories());
    m_table.insertAtTop(result.rows);
    DocumentOutcome outcome{result.complete, {}};
    if (const QString unreadable = UnreadableTimesWarning(result.rows); !unreadable.isEmpty())
        outcome.notices << warning(unreadable);
    m_partlyRead.noteRead(path, result.complete);
    if (!result.complete) {
        // The events read before the bad record stay; the title and the
        // modified flag still describe what was there before.
        outcome.notices << warning(result.problem.isEmpty() ? QStringLiteral("This File is Invalid")
                                                            : result.problem);
        return outcome;
    }
    setTitleFor(path);
    m_modified = false;
    return outcome;
}

DocumentOutcome ScheduleDocument::save(const QString &path)
{
    QString kept;
    const ScheduleFile::SaveResult result = ScheduleFile::Save(
        m_table, path, {}, [&] { return m_partlyRead.keepBeforeReplacing(path, &kept); });
    if (!result.saved)
        // The changes are still only in the window: they stay marked as such.
        return {false,
                {warning(QStringLiteral("The schedule could not be saved to %1:\n%2").arg(path, result.error))}};
    m_partlyRead.replaced(path);
    m_modified = false;
    if (kept.isEmpty())
        return {};
    return {true,
            {information(QStringLiteral("The schedule was saved to %1.\n\nThat file had not been read "
                                        "completely when it was opened, so the file as it was before "
                                        "is kept as %2.")
                             .arg(path, kept))}};
}

DocumentOutcome ScheduleDocument::saveAs(const QString &path)
{
    DocumentOutcome outcome = save(path);
    if (outcome.succeeded) {
        m_path = path;
        setTitleFor(path);
    }
    return outcome;
}

DocumentOutcome ScheduleDocument::reopenLast()
{
    QString path = SchedulePaths::ReadLast();
    if (path.isEmpty())
        return {};
    QList<DocumentNotice> notFound;
    if (path != SchedulePaths::DefaultPath() && ScheduleFile::IsMissing(path)) {
        // The unnamed schedule of New, closed before it was ever saved,
        // comes back as it was left: empty, and still without a file.
        if (SchedulePaths::IsUnnamed(path)) {
            m_path = path;
            setTitleFor(path);
            return {};
        }
        // A schedule that has gone since (deleted, or on a disk not there
        // now) is not made again, empty, where it was.
        notFound << warning(QStringLiteral("The schedule in use when Parlowen was last closed was "
                                           "not found:\n\n%1\n\nThe default schedule is opened instead.")
                                .arg(path));
        path = SchedulePaths::DefaultPath();
    }
    DocumentOutcome outcome = load(path);
    outcome.notices = notFound + outcome.notices;
    return outcome;
}

DocumentOutcome ScheduleDocument::rememberForNextStart() const
{
    QString reason;
    if (SchedulePaths::WriteLast(m_path, &reason))
        return {};
    return {false,
            {warning(QStringLiteral("The schedule in use could not be recorded for the next start.\n\n")
                     + Settings::notWrittenText(reason))}};
}

DocumentOutcome ScheduleDocument::keepUnsavedChanges(const QDateTime &when) const
{
    // Nobody can be asked: the schedule as it stands goes to a file of its
    // own, never over the user's file, which the user did not agree to.
    QString kept;
    const ScheduleFile::SaveResult result = RecoveryFiles::Keep(m_table, m_path, when, &kept);
    if (result.saved)
        return {true, {information(QStringLiteral("unsaved changes kept in %1").arg(kept))}};
    return {false,
            {warning(QStringLiteral("the unsaved changes could not be kept in %1: %2")
                         .arg(RecoveryFiles::Folder(), result.error))}};
}

DocumentOutcome ScheduleDocument::recoveredChanges()
{
    m_untoldRecoveries = RecoveryFiles::Unannounced();
    if (m_untoldRecoveries.isEmpty())
        return {};
    const QString text =
        m_untoldRecoveries.size() == 1
            ? QStringLiteral("Parlowen was ended while the schedule had unsaved changes. They "
                             "were kept in:\n\n%1\n\nTo see them, open that file with File > "
                             "Open; to keep them, save it where you want them.")
            : QStringLiteral("Parlowen was ended while schedules had unsaved changes. They were "
                             "kept in:\n\n%1\n\nTo see them, open each file with File > Open; "
                             "to keep them, save it where you want them.");
    return {true, {information(text.arg(m_untoldRecoveries.join(u'\n')))}};
}

void ScheduleDocument::recoveredChangesTold()
{
    if (!m_untoldRecoveries.isEmpty())
        RecoveryFiles::MarkAnnounced(m_untoldRecoveries);
    m_untoldRecoveries.clear();
}

DocumentNotice ScheduleDocument::unopenableName(const QString &name)
{
    return warning(QStringLiteral("The file %1 cannot be opened: its name is not valid in the "
                                  "system's encoding of file names (UTF-8), so Parlowen would "
                                  "open or make another file in its place.\n\nRename the file to "
                                  "open it.")
                       .arg(name));
}
