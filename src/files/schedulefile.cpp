#include "files/schedulefile.h"

#include "files/skedfieldreader.h"
#include "files/skedrecord.h"
#include "schedule/timetext.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ScheduleFile {

namespace {

// Records are collected into one buffer and handed to the device in pieces
// of about this size: few calls, little memory.
constexpr qsizetype WriteChunk = 64 * 1024;

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// The user's text for the field `what` (see fieldOfEvent) that is `bytes`
// long.
QString fieldTooLongText(const QString &what, qsizetype bytes)
{
    return QStringLiteral("%1 is %2 bytes long; a schedule file holds at most %3 bytes in a field.")
        .arg(what)
        .arg(bytes)
        .arg(SkedRecord::MaxFieldBytes);
}

// "The field ... of the event ...", the event's name shown in part when it
// is too long for a message.
QString fieldOfEvent(int column, QString name)
{
    if (name.size() > 40)
        name = name.left(SkedRecord::FittingLength(name, 40)) + QStringLiteral("...");
    return QStringLiteral("The field \"%1\" of the event \"%2\"")
        .arg(EventTable::ColumnHeading(column), name);
}

// Closes the descriptor it holds when it goes.
struct Descriptor
{
    int fd;
    ~Descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

// Reads a regular file up to one byte past the largest schedule. False on
// a read error.
bool readBounded(int fd, qint64 expectedSize, QByteArray *data)
{
    // The size is known: one read takes it all, and the byte beyond shows
    // whether it grew meanwhile.
    data->resize(qsizetype(std::min(expectedSize, MaxFileBytes)) + 1);
    qsizetype got = 0;
    for (;;) {
        const ssize_t n = ::read(fd, data->data() + got, std::size_t(data->size() - got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            break;
        got += n;
        if (got == data->size()) {
            if (got > MaxFileBytes)
                break;
            data->resize(std::min<qsizetype>(data->size() * 2, MaxFileBytes + 1));
        }
    }
    data->truncate(got);
    return true;
}

} // namespace

QString ResolveWavePath(const QString &field, const QStringList &directories)
{
    if (directories.isEmpty() || field.startsWith(u'/') || (field.size() >= 2 && field[1] == u'\\')
        || QFileInfo::exists(field))
        return field;
    for (qsizetype i = 0; i + 1 < directories.size(); ++i) {
        if (QFileInfo(directories[i] + field).isFile())
            return directories[i] + field;
    }
    const QString completed = directories.constLast() + field;
    // A name that leads to no file gains nothing by a folder that makes it
    // too long to be saved again.
    if (SkedRecord::Utf8Length(completed) > SkedRecord::MaxFieldBytes && !QFileInfo(completed).isFile())
        return field;
    return completed;
}

LoadResult Parse(QByteArrayView data, const QStringList &waveDirectories)
{
    using SkedRecord::Content;
    LoadResult result;
    SkedFieldReader reader(data);
    // Many events share a wave file; look each name up on disk only once.
    QHash<QByteArray, QString> wavePaths;

    auto finish = [&](bool complete, const QString &problem = {}) {
        // Each record went to the top, so the file's first record is the
        // table's last row.
        std::reverse(result.rows.begin(), result.rows.end());
        result.complete = complete;
        result.problem = problem;
        return result;
    };

    while (!reader.eofMet()) {
        EventRow row;
        for (qsizetype i = 0; i < SkedRecord::FieldCount; ++i) {
            const SkedRecord::Field &field = SkedRecord::Layout[i];
            const QByteArray bytes =
                reader.read(SkedRecord::TerminatorOf(i), SkedRecord::LineEndCutsRecord(i));
            // A record cut short before the next one would take that one's
            // fields as its own. Cut short at the very end of the file, it
            // is the last record and its missing fields read empty.
            if (reader.lineEndMet() && !reader.eofMet())
                return finish(false);
            switch (field.content) {
            case Content::Magic:
                // The end of the data before a whole magic is the end of
                // the file, not a bad record.
                if (reader.eofMet())
                    return finish(true);
                if (bytes != SkedRecord::Magic)
                    return finish(false);
                break;
            case Content::DisabledFlag:
                row.image = LeadingNumber(SkedFieldReader::Decode(bytes));
                break;
            case Content::WavePath: {
                auto known = wavePaths.constFind(bytes);
                if (known == wavePaths.constEnd())
                    known = wavePaths.insert(
                        bytes, ResolveWavePath(SkedFieldReader::Decode(bytes), waveDirectories));
                // Found only at a path too long for the field: a schedule
                // that holds it could never be saved back.
                const qsizetype length = SkedRecord::Utf8Length(*known);
                if (length > SkedRecord::MaxFieldBytes && *known != SkedFieldReader::Decode(bytes)) {
                    const QString what = fieldOfEvent(field.column, row.cells[EventTable::EventName]);
                    return finish(false, fieldTooLongText(what, length));
                }
                row.cells[field.column] = *known;
                break;
            }
            case Content::Text:
                row.cells[field.column] = SkedFieldReader::Decode(bytes);
                break;
            }
        }
        result.rows.append(std::move(row));
    }
    return finish(true);
}

LoadResult Load(const QString &path, const QStringList &waveDirectories)
{
    // A file that cannot be read at all reads as one whose first field is
    // wrong: the caller reports it as invalid. So does anything but a
    // regular file, known as such before it is opened: opening a pipe
    // waits for a writer, and a device may never end.
    const QByteArray name = QFile::encodeName(path);
    struct stat info = {};
    int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC;
    if (::stat(name.constData(), &info) != 0) {
        if (errno != ENOENT)
            return {};
        // A new name is a new, empty schedule.
        flags |= O_CREAT;
    } else if (!S_ISREG(info.st_mode)) {
        return {};
    }
    // Without waiting all the same, and looked at again once open: the
    // name may have changed hands in between.
    const Descriptor file{::open(name.constData(), flags, 0666)};
    if (file.fd < 0 || ::fstat(file.fd, &info) != 0 || !S_ISREG(info.st_mode))
        return {};
    QByteArray data;
    if (info.st_size <= MaxFileBytes && !readBounded(file.fd, info.st_size, &data))
        return {};
    if (info.st_size > MaxFileBytes || data.size() > MaxFileBytes) {
        LoadResult refused;
        refused.problem = QStringLiteral("%1 is larger than %2 MiB, far more than any schedule "
                                         "takes: it was not read.")
                              .arg(path)
                              .arg(MaxFileBytes / (1024 * 1024));
        return refused;
    }
    return Parse(data, waveDirectories);
}

bool IsMissing(const QString &path)
{
    struct stat info = {};
    return ::stat(QFile::encodeName(path).constData(), &info) != 0
           && (errno == ENOENT || errno == ENOTDIR);
}

QString UnstorableField(const EventTable &table)
{
    for (int r = 0; r < table.rowCount(); ++r) {
        const EventRow &row = table.row(r);
        for (const SkedRecord::Field &field : SkedRecord::Layout) {
            if (field.column < 0)
                continue;
            const QString &text = row.cells[field.column];
            // No UTF-16 unit takes more than three bytes: short texts fit
            // without counting.
            const qsizetype bytes =
                text.size() * 3 <= SkedRecord::MaxFieldBytes ? 0 : SkedRecord::Utf8Length(text);
            const bool tooLong = bytes > SkedRecord::MaxFieldBytes;
            const bool separator = std::any_of(text.cbegin(), text.cend(), [](QChar c) {
                return c == QLatin1Char(SkedRecord::FieldEnd) || c == QLatin1Char(SkedRecord::LineEnd);
            });
            if (!tooLong && !separator)
                continue;
            const QString what = fieldOfEvent(field.column, row.cells[EventTable::EventName]);
            if (tooLong)
                return fieldTooLongText(what, bytes);
            return QStringLiteral("%1 holds a TAB or a line break, which a schedule file cannot store.")
                .arg(what);
        }
    }
    return {};
}

bool Write(const EventTable &table, QIODevice &device)
{
    using SkedRecord::Content;
    QByteArray buffer;
    buffer.reserve(WriteChunk + 4096);
    auto flush = [&] {
        // A write cut short (the disk filled up on the way) goes on with
        // the rest, so that the write that fails gives the system's reason.
        for (qsizetype done = 0; done < buffer.size();) {
            const qint64 written = device.write(buffer.constData() + done, buffer.size() - done);
            if (written <= 0)
                return false;
            done += written;
        }
        buffer.clear();
        return true;
    };

    for (int r = table.rowCount() - 1; r >= 0; --r) {
        const EventRow &row = table.row(r);
        for (qsizetype i = 0; i < SkedRecord::FieldCount; ++i) {
            const SkedRecord::Field &field = SkedRecord::Layout[i];
            switch (field.content) {
            case Content::Magic:
                buffer += SkedRecord::Magic;
                break;
            case Content::DisabledFlag:
                buffer += row.image == EventTable::DisabledImage ? '1' : '0';
                break;
            case Content::WavePath:
            case Content::Text:
                buffer += row.cells[field.column].toUtf8();
                break;
            }
            if (SkedRecord::TerminatorOf(i) == SkedRecord::FieldEnd)
                buffer += SkedRecord::FieldEnd;
            else
                buffer += SkedRecord::WrittenLineEnd;
        }
        if (buffer.size() >= WriteChunk && !flush())
            return false;
    }
    return buffer.isEmpty() || flush();
}

SaveResult Save(const EventTable &table, const QString &path, const WriteThrough &through,
                const BeforeReplace &beforeReplace)
{
    if (const QString problem = UnstorableField(table); !problem.isEmpty())
        return {false, problem};
    // The new file would take the place of a pipe or a device (as root, of
    // one in /dev).
    if (const QFileInfo there(path); there.exists() && !there.isFile())
        return {false, QStringLiteral("Not a regular file")};
    QSaveFile file(path);
    // Unbuffered: every write reaches the system at once and is checked
    // there. A buffer flushed only by commit() would lose the failure of
    // its last write on a full disk, and the file cut short would replace
    // the schedule.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return {false, file.errorString()};
    const std::unique_ptr<QIODevice> wrapper = through ? through(file) : nullptr;
    QIODevice &target = wrapper ? *wrapper : file;
    if (!Write(table, target)) {
        // Leaving without commit() throws the new file away.
        const QString reason = target.errorString();
        file.cancelWriting();
        return {false, reason};
    }
    // On the disk before it replaces the old file: a file system that only
    // finds out now that it has no room (or cannot write) keeps the old one.
    if (::fsync(file.handle()) != 0) {
        const QString reason = systemError(errno);
        file.cancelWriting();
        return {false, reason};
    }
    if (beforeReplace) {
        if (const QString problem = beforeReplace(); !problem.isEmpty()) {
            file.cancelWriting();
            return {false, problem};
        }
    }
    if (!file.commit())
        return {false, file.errorString()};
    return {true, {}};
}

} // namespace ScheduleFile
