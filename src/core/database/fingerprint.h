#pragma once
// A question's fingerprint: a hash of its normalised text, options and answer (and, for a
// sub-question, of its stem's text). `qbank build` keeps one per question in the bank; a bank
// update matches the user's records to the new bank's questions by id and checks them by it.
#include <QString>
#include <vector>

namespace quelvo::db {

class Connection;

inline constexpr const char *kFingerprintTable = "question_fingerprint";

struct QuestionPrint {
    qint64 table = 0; // the level table's code: 1, 2, 3, 4, 6, 8
    qint64 id = 0;    // LEVEL_ID
    qint64 treeId = 0;
    qint64 print = 0;
    qint64 code = 0; // LEVEL_CODE: its number on the chapter's page
};

// Text as it counts for a fingerprint: Unicode compatibility form, runs of blanks made one.
QString normalisedText(const QString &html);

// The fingerprints of every question, stem and sub-question of the bank attached as `schema`,
// worked out from its level and option tables.
std::vector<QuestionPrint> computeFingerprints(Connection &c, const QString &schema = QStringLiteral("main"));
// The same, read from the bank's fingerprint table when it has one, else worked out.
std::vector<QuestionPrint> readFingerprints(Connection &c, const QString &schema = QStringLiteral("main"));
// Every question's table, id and chapter, without fingerprints (print 0): a bank's own questions.
std::vector<QuestionPrint> questionPlaces(Connection &c, const QString &schema = QStringLiteral("main"));
// True when the bank attached as `schema` has a fingerprint table.
bool hasFingerprintTable(Connection &c, const QString &schema = QStringLiteral("main"));
// (Re)writes the fingerprint table of the main bank from its questions.
void writeFingerprintTable(Connection &c);

} // namespace quelvo::db
