/*
 * Works out a hash for each question in each level table of a bank, and stores it in or reads it
 * from a fingerprint table. computeFingerprints walks each code in kTables. For each code it first
 * gathers every question's options into one byte string keyed by LEVEL_ID. It then hashes each
 * level row's stem text (for a sub-question), its own text, its options and its answer with SHA-1,
 * keeping the digest's first eight bytes as the print. readFingerprints uses the stored table when
 * there is one, and writeFingerprintTable rebuilds that table for the main bank.
 */
#include "core/database/fingerprint.h"

#include "core/database/connection.h"
#include "core/database/questiontype.h"
#include "core/database/userschema.h"

#include <QCryptographicHash>
#include <QHash>
#include <cstring>

namespace quelvo::db {

namespace {

// The table codes walked by every function here, in this order; the order of the returned vectors
// follows it.
const qint64 kTables[] = {1, 2, 3, 4, 6, 8};

// Column names are matched without regard to case through table_info, so a level table lacking an
// optional column can still be hashed.
bool hasColumn(Connection &c, const QString &schema, const QString &table, const QString &column) {
    for (const Result::Row q : c.read(QStringLiteral("pragma %1.table_info(\"%2\")").arg(schema, table)))
        if (q.asString(QStringLiteral("name")).compare(column, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

} // namespace

// Only the &nbsp; entity is rewritten; other markup stays in the text and counts toward the print.
// Example: "a&nbsp;&nbsp; b" becomes "a   b", and simplified() makes that "a b".
QString normalisedText(const QString &html) {
    QString t = html;
    t.replace(QStringLiteral("&nbsp;"), QStringLiteral(" "));
    return t.normalized(QString::NormalizationForm_KC).simplified();
}

std::vector<QuestionPrint> computeFingerprints(Connection &c, const QString &schema) {
    std::vector<QuestionPrint> out;
    for (const qint64 code : kTables) {
        const QString level = levelTable(code);
        const QString options = optionTable(code);
        // Options in letter order, as the page shows them: letter, text and whether right.
        QHash<qint64, QByteArray> optionText;
        if (!options.isEmpty()) {
            Statement o(c,
                        QStringLiteral("select LEVEL_ID, QUESTION_CODE, QUESTION_VALUE, IF_RIGHT from %1.%2 "
                                       "order by LEVEL_ID, QUESTION_CODE")
                            .arg(schema, options));
            // Rows come sorted by LEVEL_ID, then QUESTION_CODE, so each question's entries are
            // appended in letter order: letter, separator, text, separator, '1' or '0', and a
            // closing separator.
            for (bool row = o.query(); row; row = o.next()) {
                QByteArray &b = optionText[o.integer(0)];
                b += normalisedText(o.text(1)).toUtf8() + '\x1f' + normalisedText(o.text(2)).toUtf8() +
                     '\x1f' + (o.integer(3) == 1 ? '1' : '0') + '\x1e';
            }
        }
        // Without UPPER_LEVEL_ID the query selects the literal -1, so no row has a stem; without
        // ANSWER it selects NULL.
        const bool hasUpper = hasColumn(c, schema, level, QStringLiteral("UPPER_LEVEL_ID"));
        const bool hasAnswer = hasColumn(c, schema, level, QStringLiteral("ANSWER"));
        Statement s(c,
                    QStringLiteral(
                        "select LEVEL_ID, TREE_ID, LEVEL_VALUE, %1, %2, LEVEL_CODE from %3.%4 order by rowid")
                        .arg(hasUpper ? QStringLiteral("UPPER_LEVEL_ID") : QStringLiteral("-1"),
                             hasAnswer ? QStringLiteral("ANSWER") : QStringLiteral("NULL"), schema, level));
        struct Row {
            qint64 id, tree, upper;
            QByteArray text, answer;
            qint64 code;
        };
        std::vector<Row> rows;
        QHash<qint64, qsizetype> byId;
        for (bool row = s.query(); row; row = s.next()) {
            // byId maps LEVEL_ID to the row's index in `rows`; if a LEVEL_ID repeats, the later
            // row wins the lookup.
            byId.insert(s.integer(0), qsizetype(rows.size()));
            rows.push_back({s.integer(0), s.integer(1), s.isNull(3) ? -1 : s.integer(3),
                            normalisedText(s.text(2)).toUtf8(), normalisedText(s.text(4)).toUtf8(),
                            s.integer(5)});
        }
        for (const Row &r : rows) {
            // A new hash for each row. The stem is looked up only within the same table, so an
            // UPPER_LEVEL_ID with no matching row adds nothing; only the stem's text is hashed,
            // not its options or answer.
            QCryptographicHash h(QCryptographicHash::Sha1);
            h.addData("q1\x1e");
            if (r.upper != -1) // a sub-question is known by its stem too
                if (const auto stem = byId.constFind(r.upper); stem != byId.constEnd())
                    h.addData(rows[size_t(*stem)].text + '\x1e');
            h.addData(r.text + '\x1e');
            // A question without options gets an empty array here, so its hash still has the
            // separators on either side.
            h.addData(optionText.value(r.id));
            h.addData("\x1e" + r.answer);
            const QByteArray digest = h.result();
            qint64 print = 0;
            // The first eight digest bytes are copied, in the machine's byte order, into the
            // signed 64-bit print.
            std::memcpy(&print, digest.constData(), sizeof print);
            out.push_back({code, r.id, r.tree, print, r.code});
        }
    }
    return out;
}

// Same table walk as computeFingerprints, but with no ordering and no hashing; every print is 0.
std::vector<QuestionPrint> questionPlaces(Connection &c, const QString &schema) {
    std::vector<QuestionPrint> out;
    for (const qint64 code : kTables) {
        Statement s(
            c,
            QStringLiteral("select LEVEL_ID, TREE_ID, LEVEL_CODE from %1.%2").arg(schema, levelTable(code)));
        for (bool row = s.query(); row; row = s.next())
            out.push_back({code, s.integer(0), s.integer(1), 0, s.integer(2)});
    }
    return out;
}

bool hasFingerprintTable(Connection &c, const QString &schema) {
    return hasTable(c, schema, QLatin1String(kFingerprintTable));
}

std::vector<QuestionPrint> readFingerprints(Connection &c, const QString &schema) {
    // A stored table is returned as stored, in the order SQLite yields it, and is not checked
    // against the questions.
    if (!hasFingerprintTable(c, schema))
        return computeFingerprints(c, schema);
    std::vector<QuestionPrint> out;
    Statement s(c, QStringLiteral("select TABLE_CODE, LEVEL_ID, TREE_ID, FINGERPRINT, LEVEL_CODE from %1.%2")
                       .arg(schema, QLatin1String(kFingerprintTable)));
    for (bool row = s.query(); row; row = s.next())
        out.push_back({s.integer(0), s.integer(1), s.integer(2), s.integer(3), s.integer(4)});
    return out;
}

void writeFingerprintTable(Connection &c) {
    // Worked out before the transaction begins, on the main schema only.
    const std::vector<QuestionPrint> prints = computeFingerprints(c);
    Transaction t(c);
    // Rebuilt from scratch each time; with the primary key on (TABLE_CODE, LEVEL_ID) and insert or
    // replace, a repeated pair keeps only the last print.
    c.execute(QStringLiteral("drop table if exists %1").arg(QLatin1String(kFingerprintTable)));
    c.execute(
        QStringLiteral(
            "create table %1 (TABLE_CODE INTEGER, LEVEL_ID INTEGER, TREE_ID INTEGER, "
            "FINGERPRINT INTEGER, LEVEL_CODE INTEGER, PRIMARY KEY (TABLE_CODE, LEVEL_ID)) WITHOUT ROWID")
            .arg(QLatin1String(kFingerprintTable)));
    c.execute(QStringLiteral("create index IX_FINGERPRINT on %1 (TABLE_CODE, FINGERPRINT)")
                  .arg(QLatin1String(kFingerprintTable)));
    {
        // The inner scope ends the insert statement's life before commit() runs.
        Statement add(c,
                      QStringLiteral("insert or replace into %1 (TABLE_CODE, LEVEL_ID, TREE_ID, FINGERPRINT, "
                                     "LEVEL_CODE) values (?,?,?,?,?)")
                          .arg(QLatin1String(kFingerprintTable)));
        for (const QuestionPrint &p : prints)
            add.run({p.table, p.id, p.treeId, p.print, p.code});
    }
    t.commit();
}

} // namespace quelvo::db
