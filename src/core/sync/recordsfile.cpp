/*
 * Writes the bank's records to a standalone SQLite file and reads them back, by attaching the file
 * to the bank's own connection under one schema name for the length of a scope. Export gathers
 * every local record and creates the file under a ".part" name that only its owner may read. It
 * then fills the file's tables in one transaction, together with a format number and the bank key,
 * and finally renames the file onto the target. Reading checks the format and the bank before it
 * takes any rows, and importing merges those rows with the conflict count dropped.
 */
#include "core/sync/recordsfile.h"

#include "core/database/datamodule.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace quelvo::sync {

namespace {

// The schema name the file is attached under; sql() puts it in place of %1 in every statement that
// touches the file.
const QString kSchema = QStringLiteral("records_file");

// The file attached to the bank's connection for the length of the scope (a plain file: no key).
class Attached {
public:
    // The empty key keeps the file plain while the bank itself may be keyed; a failed attach
    // throws from the constructor, so no detach runs for it.
    Attached(db::Connection &c, const QString &path) : c_(c) {
        c_.execute(QStringLiteral("attach database ? as %1 key ''").arg(kSchema), {path});
    }
    // Errors from the detach are swallowed because the destructor may run while an exception is
    // already unwinding, and a second throw there would end the program.
    ~Attached() {
        try {
            c_.execute(QStringLiteral("detach database %1").arg(kSchema));
        } catch (const db::DbError &) {
        }
    }
    Attached(const Attached &) = delete;
    Attached &operator=(const Attached &) = delete;

private:
    db::Connection &c_;
};

// Each table lists its columns in the order of the matching struct's fields, so answerRowOf,
// requestRowOf and markRowOf can read the rows by position; marks are keyed by kind and level, as
// on the server.
const char *const kTables[] = {
    "create table %1.records_meta (NAME TEXT PRIMARY KEY, VALUE TEXT)",
    "create table %1.answers (GLOBAL_ID TEXT PRIMARY KEY, SESSION_ID INTEGER, SOURCE INTEGER, LEVEL_TYPE "
    "INTEGER, LEVEL_ID INTEGER, TREE_ID INTEGER, PROBLEM_NO INTEGER, USER_ANSWER TEXT, IS_RIGHT INTEGER, "
    "ANSWERED_AT TEXT)",
    "create table %1.requests (GLOBAL_ID TEXT PRIMARY KEY, LEVEL_TYPE INTEGER, LEVEL_ID INTEGER, TREE_ID "
    "INTEGER, REQUESTED_AT TEXT)",
    "create table %1.attempts (GLOBAL_ID TEXT PRIMARY KEY, HANDED_IN TEXT, TITLE_LEVEL INTEGER, POINTS REAL, "
    "POSSIBLE REAL, NOMINAL REAL, SECONDS_USED INTEGER, PARTS TEXT)",
    "create table %1.marks (FUNCTION_TYPE INTEGER, LEVEL_ID INTEGER, LEVEL_TYPE INTEGER, TREE_ID INTEGER, "
    "NOTES TEXT, DELETED INTEGER, CHANGED_AT TEXT, PRIMARY KEY (FUNCTION_TYPE, LEVEL_ID))",
    "create table %1.exam_date (DAY TEXT, CHANGED_AT TEXT)",
};

// fromLatin1 is enough because the table texts are plain ASCII.
QString sql(const char *text) {
    return QString::fromLatin1(text).arg(kSchema);
}

// A file that cannot be attached or read as a records file is named by its file name only, with
// the same NotADatabase kind as a wrong format or subject.
[[noreturn]] void notARecordsFile(const QString &path) {
    throw db::DbError(QStringLiteral("%1 不是学习记录文件。").arg(QFileInfo(path).fileName()),
                      db::DbError::NotADatabase);
}

} // namespace

qint64 exportRecords(db::DataModule &dm, const QString &path) {
    db::Connection &c = dm.connection;
    const Records all = localRecords(dm, true);
    const QString part = path + QStringLiteral(".part");
    // A ".part" left behind by an earlier failed export is removed first, since O_EXCL would
    // otherwise refuse to create it.
    QFile::remove(part);
    // Made by its owner for its owner alone before a byte is written.
    const int fd = ::open(QFile::encodeName(part).constData(), O_CREAT | O_EXCL | O_WRONLY, 0600);
    // The descriptor is closed at once: SQLite opens the empty file itself on attach and takes a
    // zero-length file as a new database.
    if (fd < 0)
        throw db::DbError(QStringLiteral("无法写入 %1").arg(QDir::toNativeSeparators(path)),
                          db::DbError::NotEditable);
    ::close(fd);
    // Any failure, inside the transaction or at the rename, removes the ".part" so no half-written
    // file stays beside the target, then rethrows.
    try {
        {
            // The inner scope commits, ends the transaction and then detaches the file, in that
            // order, so the file is complete and closed before it takes the target's name.
            Attached file(c, part);
            db::Transaction t(c);
            for (const char *table : kTables)
                c.execute(sql(table));
            db::Statement meta(c, sql("insert into %1.records_meta values (?,?)"));
            // These two rows are what readRecordsFile checks before it reads anything else.
            meta.run({QStringLiteral("format"), QString::number(kRecordsFileFormat)});
            meta.run({QStringLiteral("bank"), bankKey(dm)});
            db::Statement answer(c, sql("insert into %1.answers values (?,?,?,?,?,?,?,?,?,?)"));
            for (const AnswerRow &a : all.answers)
                answer.run({a.id, a.session, a.source, a.levelType, a.levelId, a.treeId, a.number, a.answer,
                            a.right ? 1 : 0, a.answeredAt});
            db::Statement request(c, sql("insert into %1.requests values (?,?,?,?,?)"));
            for (const RequestRow &r : all.requests)
                request.run({r.id, r.levelType, r.levelId, r.treeId, r.requestedAt});
            db::Statement attempt(c, sql("insert into %1.attempts values (?,?,?,?,?,?,?,?)"));
            for (const AttemptRow &x : all.attempts)
                attempt.run({x.id, x.handedIn, x.titleLevel, x.points, x.possible, x.nominal, x.secondsUsed,
                             x.parts});
            db::Statement mark(c, sql("insert into %1.marks values (?,?,?,?,?,?,?)"));
            for (const MarkRow &m : all.marks)
                mark.run({m.kind, m.levelId, m.levelType, m.treeId, m.note, m.deleted ? 1 : 0, m.changedAt});
            // A cleared exam date is still written, as a row with a NULL DAY, so the clearing
            // travels; when there is no exam-date record at all, no row is written.
            if (all.examDate)
                db::Statement(c, sql("insert into %1.exam_date values (?,?)"))
                    .run({all.examDate->day ? QVariant(all.examDate->day->toString(Qt::ISODate)) : QVariant(),
                          all.examDate->changedAt});
            t.commit();
        }
        // rename replaces a file already at `path` in one step, so the target is never a partly
        // written file.
        if (std::rename(QFile::encodeName(part).constData(), QFile::encodeName(path).constData()) != 0)
            throw db::DbError(QStringLiteral("无法写入 %1").arg(QDir::toNativeSeparators(path)),
                              db::DbError::NotEditable);
    } catch (...) {
        QFile::remove(part);
        throw;
    }
    // The count comes from the gathered records: for example, 3 answers, 1 mark and an exam date
    // give 5.
    return all.rows();
}

Records readRecordsFile(db::DataModule &dm, const QString &path) {
    db::Connection &c = dm.connection;
    // A missing path is reported as FileMissing before any attach, because attaching a missing
    // path would create an empty database there.
    if (!QFileInfo(path).isFile())
        throw db::DbError(QStringLiteral("找不到文件 %1").arg(QDir::toNativeSeparators(path)),
                          db::DbError::FileMissing);
    Records in;
    std::optional<Attached> file;
    QString format, bank;
    // Any DbError from attaching or from reading records_meta, such as a file that is not SQLite
    // or has no such table, becomes the not-a-records-file error.
    try {
        file.emplace(c, path);
        for (const db::Result::Row r : c.read(sql("select NAME, VALUE from %1.records_meta"))) {
            if (r.asString(QStringLiteral("NAME")) == QLatin1String("format"))
                format = r.asString(QStringLiteral("VALUE"));
            else if (r.asString(QStringLiteral("NAME")) == QLatin1String("bank"))
                bank = r.asString(QStringLiteral("VALUE"));
        }
    } catch (const db::DbError &) {
        notARecordsFile(path);
    }
    if (format.isEmpty())
        notARecordsFile(path);
    // The format is compared as text, so the file's "1" matches a kRecordsFileFormat of 1.
    if (format != QString::number(kRecordsFileFormat))
        throw db::DbError(QStringLiteral("%1 是另一版本（%2）的学习记录文件，本程序读取第 %3 版。")
                              .arg(QFileInfo(path).fileName(), format)
                              .arg(kRecordsFileFormat),
                          db::DbError::NotADatabase);
    // The file's bank key must equal this bank's key exactly; records of another subject are
    // refused before any of their rows are read.
    if (bank != bankKey(dm))
        throw db::DbError(QStringLiteral("%1 是另一科目（%2）的学习记录，与当前题库不符。")
                              .arg(QFileInfo(path).fileName(), bank),
                          db::DbError::NotADatabase);
    {
        // The statements live in this inner scope so they are finished before `file` detaches on
        // return; each select names its columns in field order for the position-based readers.
        db::Statement a(
            c, sql("select GLOBAL_ID, SESSION_ID, SOURCE, LEVEL_TYPE, LEVEL_ID, TREE_ID, PROBLEM_NO, "
                   "USER_ANSWER, IS_RIGHT, ANSWERED_AT from %1.answers"));
        for (bool row = a.query(); row; row = a.next())
            in.answers.push_back(answerRowOf(a));
        db::Statement r(
            c, sql("select GLOBAL_ID, LEVEL_TYPE, LEVEL_ID, TREE_ID, REQUESTED_AT from %1.requests"));
        for (bool row = r.query(); row; row = r.next())
            in.requests.push_back(requestRowOf(r));
        db::Statement x(
            c, sql("select GLOBAL_ID, HANDED_IN, TITLE_LEVEL, POINTS, POSSIBLE, NOMINAL, SECONDS_USED, "
                   "PARTS from %1.attempts"));
        // The score columns stay QVariant, so a NULL in the file stays null in the AttemptRow.
        for (bool row = x.query(); row; row = x.next())
            in.attempts.push_back({x.text(0), x.text(1), x.integer(2), x.value(3), x.value(4), x.value(5),
                                   x.value(6), x.text(7)});
        db::Statement m(c,
                        sql("select FUNCTION_TYPE, LEVEL_ID, LEVEL_TYPE, TREE_ID, NOTES, DELETED, CHANGED_AT "
                            "from %1.marks"));
        for (bool row = m.query(); row; row = m.next())
            in.marks.push_back(markRowOf(m));
        db::Statement d(c, sql("select DAY, CHANGED_AT from %1.exam_date"));
        // Only the first exam_date row is taken; a DAY that is NULL or does not parse as an ISO
        // date becomes a cleared date.
        if (d.query()) {
            const QDate day = QDate::fromString(d.text(0), Qt::ISODate);
            in.examDate = ExamDateRow{day.isValid() ? std::optional<QDate>(day) : std::nullopt, d.text(1)};
            d.done();
        }
    }
    return in;
}

MergeReport importRecords(db::DataModule &dm, const QString &path, const QDate &today) {
    MergeReport r = merge(dm, readRecordsFile(dm, path), today);
    // A records file shows nothing of what the other side had already seen, so no override here
    // counts as a conflict.
    r.conflicts = 0;
    return r;
}

} // namespace quelvo::sync
