/*
 * Keeps the set of files opened without being read completely, each under its canonical path.
 * Before such a file is replaced, it is copied to a free .bak name beside it. noteRead() adds or
 * clears an entry, keepBeforeReplacing() makes the copy, and replaced() forgets the file once it
 * has been written.
 */
#include "files/partlyreadfiles.h"

#include <QFile>
#include <QFileInfo>

namespace {

// Files are told apart by where they really are, whatever path named them.
QString identity(const QString &path)
{
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    // A file that does not exist has no canonical path, so its absolute path is used.
    return canonical.isEmpty() ? info.absoluteFilePath() : canonical;
}

bool sameBytes(const QString &a, const QString &b)
{
    QFile first(a);
    QFile second(b);
    // Files of different sizes are told apart without reading them.
    if (!first.open(QIODevice::ReadOnly) || !second.open(QIODevice::ReadOnly)
        || first.size() != second.size())
        return false;
    return first.readAll() == second.readAll();
}

constexpr int MostCopies = 999;

} // namespace

void PartlyReadFiles::noteRead(const QString &path, bool complete)
{
    if (complete)
        m_files.remove(identity(path));
    else if (QFileInfo(path).isFile())
        m_files.insert(identity(path));
}

QString PartlyReadFiles::keepBeforeReplacing(const QString &path, QString *copy)
{
    const QString file = identity(path);
    if (!m_files.contains(file) || !QFileInfo(file).isFile())
        return {};
    const QString target = CopyPathFor(file);
    if (target.isEmpty())
        return QStringLiteral("%1 was not read completely when it was opened, and there is no "
                              "free name beside it to keep it under.")
            .arg(path);
    // A target that already exists holds the same bytes, as CopyPathFor() checked, so no copy is
    // needed.
    if (!QFileInfo::exists(target)) {
        QFile original(file);
        if (!original.copy(target))
            return QStringLiteral("%1 was not read completely when it was opened, and it could "
                                  "not be kept as %2: %3")
                .arg(path, target, original.errorString());
    }
    *copy = target;
    return {};
}

void PartlyReadFiles::replaced(const QString &path)
{
    m_files.remove(identity(path));
}

QString PartlyReadFiles::CopyPathFor(const QString &path)
{
    // Tries path.bak, then path.2.bak, and so on up to path.999.bak. It returns an empty text when
    // every one of these names is taken by something else.
    for (int n = 1; n <= MostCopies; ++n) {
        const QString candidate =
            n == 1 ? path + QStringLiteral(".bak") : path + QStringLiteral(".%1.bak").arg(n);
        // exists() follows links, so a dangling link reads as missing; it is skipped rather than
        // taken.
        if (!QFileInfo::exists(candidate) && !QFileInfo(candidate).isSymLink())
            return candidate;
        // An earlier copy with the same bytes already keeps the file, so its name is reused.
        if (QFileInfo(candidate).isFile() && sameBytes(path, candidate))
            return candidate;
    }
    return {};
}
