#pragma once

#include "files/partlyreadfiles.h"
#include "schedule/eventtable.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <array>

// A word for the user after a step on the schedule. The window shows it in
// a box; where nobody may be asked, it goes to standard error.
struct DocumentNotice
{
    enum class Kind { Warning, Information };

    Kind kind = Kind::Warning;
    QString text;

    friend bool operator==(const DocumentNotice &, const DocumentNotice &) = default;
};

// How a step on the schedule ended, and what the user is to be told, in
// the order it is to be told.
struct DocumentOutcome
{
    bool succeeded = true;
    QList<DocumentNotice> notices;
};

// The schedule in use: its event table, the file it belongs to, whether it
// has changed since that file was last read or written, and the steps that
// read, write, remember and rescue it. It asks the user nothing: the window
// asks its questions (save the changes? which file?) before it calls a step,
// and tells the user what the step's outcome says.
class ScheduleDocument : public QObject
{
    Q_OBJECT

public:
    explicit ScheduleDocument(QObject *parent = nullptr);

    EventTable &table() { return m_table; }
    const EventTable &table() const { return m_table; }
    QString path() const { return m_path; }
    bool isModified() const { return m_modified; }
    // The window title for the schedule; empty until a step names the
    // schedule shown, the window keeping the title it was made with.
    QString title() const { return m_title; }

    // The schedule has no name of its own (or none at all): Save asks for one.
    bool needsName() const;

    // The event commands' edits. Each change of an event counts as unsaved,
    // but its enabled state set by Disable and Enable does not. A row out
    // of range is left alone.
    // A new event at the top.
    void addEvent(const std::array<QString, EventTable::ColumnCount> &cells);
    // Written over whatever the row holds: "Start in" goes back to the full
    // interval. The row keeps its place and its state.
    void modifyEvent(int row, const std::array<QString, EventTable::ColumnCount> &cells);
    // Each row removed is a change.
    void deleteEvents(const QList<int> &rows);
    void setEventEnabled(int row, bool enabled);
    void toggleEventEnabled(int row);

    // New: an empty, unnamed schedule that counts as unsaved. No file is made.
    void newSchedule();
    // Open of a file the user chose: the table is emptied and the file read.
    // Fails, changing nothing, for a name that the decoding of file names
    // did not carry over whole: opened, it would make a new file beside the
    // one meant.
    DocumentOutcome open(const QString &path);
    // Reads the file at `path` above the rows in the table, making it empty
    // when nothing is there. The schedule takes the path in any case, and
    // the title and a clear modified flag only when the file was read
    // completely (succeeded); a file read in part is kept as it was before
    // the first save replaces it.
    DocumentOutcome load(const QString &path);
    // Writes the table to `path`, leaving the file as it was when the save
    // fails; clears the modified flag. The path and title stay.
    DocumentOutcome save(const QString &path);
    // Save under a new name, which the schedule takes once it is written.
    DocumentOutcome saveAs(const QString &path);
    // The start's reading of the schedule in use when the program last
    // closed (KQ.ini): none when that is empty; the unnamed schedule of New,
    // never saved, comes back empty and without a file; one that has gone
    // since is not made again, the default schedule opening instead.
    DocumentOutcome reopenLast();
    // Records the path in KQ.ini for the next start.
    DocumentOutcome rememberForNextStart() const;

    // The end of the session: changes not answered for yet, either by the
    // user or by keeping them in a recovery file.
    bool hasUnansweredChanges() const { return m_modified && !m_changesAnswered; }
    void markChangesAnswered() { m_changesAnswered = true; }
    // Writes the table to a recovery file of its own, stamped `when`, never
    // over the user's file.
    DocumentOutcome keepUnsavedChanges(const QDateTime &when) const;

    // Where earlier runs kept unsaved changes the user has not been told
    // of; no notice when there are none. Once the user has been told,
    // recoveredChangesTold() keeps them from being told again.
    DocumentOutcome recoveredChanges();
    void recoveredChangesTold();

    // The word for a file that cannot be opened by its name (see open()).
    static DocumentNotice unopenableName(const QString &name);

signals:
    void titleChanged(const QString &title);

private:
    // A change the user made; it also needs answering again at the
    // session's end.
    void markModified();
    void setTitleFor(const QString &path);

    EventTable m_table;
    QString m_path;
    QString m_title;
    bool m_modified = false;
    bool m_changesAnswered = false;
    // Files read only in part, kept as they were before a save replaces them.
    PartlyReadFiles m_partlyRead;
    QStringList m_untoldRecoveries;
};
