/*
 * Holds a bank's searchable texts in memory so SearchText::hits can answer a family without
 * querying the tables. For each family, load runs searchStatement with "%" bound to both
 * parameters to get the candidate rows in the statement's order. It indexes those rows by level id
 * and attaches to them the folded text of each level row and each option (or B-type stem) row.
 * Every text is stored once in texts_, and rows refer to it by index.
 */
#include "core/records/searchtext.h"

#include "core/database/connection.h"
#include "core/records/search.h"

#include <QHash>

namespace quelvo::records {

namespace {

// like's case rule: only the ASCII letters are matched without regard to case.
QByteArray fold(const QString &text) {
    // The fold works on UTF-8 bytes. Every byte of a multibyte character is at least 0x80, so only
    // ASCII letters change: "AbÄ" becomes "abÄ".
    QByteArray bytes = text.toUtf8();
    for (char &c : bytes)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return bytes;
}

const char *const kLevelTables[] = {"ICOM_RADIO_LEVEL_TABLE", "ICOM_CHECK_LEVEL_TABLE",
                                    "ICOM_ALL_LEVEL_TABLE", "ICOM_B_RADIO_LEVEL_TABLE",
                                    "ICOM_EXERCISE_LEVEL_TABLE"};
// Each family's "options": the option texts by question id; a B-type item's are its stem's text.
const char *const kOptionTexts[] = {
    "select LEVEL_ID, QUESTION_VALUE from ICOM_RADIO_QUESTION_TABLE",
    "select LEVEL_ID, QUESTION_VALUE from ICOM_CHECK_QUESTION_TABLE",
    "select LEVEL_ID, QUESTION_VALUE from ICOM_ALL_QUESTION_TABLE",
    "select a.LEVEL_ID, b.LEVEL_VALUE from ICOM_B_RADIO_LEVEL_TABLE a, ICOM_B_RADIO_LEVEL_TABLE b where "
    "a.UPPER_LEVEL_ID=b.LEVEL_ID",
    "select LEVEL_ID, QUESTION_VALUE from ICOM_EXERCISE_QUESTION_TABLE"};

} // namespace

bool SearchText::canMatch(const QString &phrase) {
    // When this is false, searchQuestions scans the tables instead of using the copy.
    return !phrase.contains(QChar(0));
}

std::shared_ptr<const SearchText> SearchText::load(const QString &bankPath, const QString &key) {
    auto text = std::make_shared<SearchText>();
    db::Connection c(QStringLiteral("SearchText"));
    db::openBank(c, bankPath, key);
    for (int f = 0; f < kSearchFamilies; ++f) {
        // The rows: the search statement itself, with a pattern every text matches.
        const db::Result found = c.read(searchStatement(f), {QStringLiteral("%"), QStringLiteral("%")});
        std::vector<Row> &rows = text->rows_[size_t(f)];
        rows.reserve(size_t(found.size()));
        // One level id can give several rows (different chapters, or different stems from family 2
        // on), so each id maps to every row index that carries it.
        QHash<qint64, std::vector<size_t>> rowsOfLevel;
        for (const db::Result::Row q : found) {
            Row r;
            r.hit.level = db::toInteger(q.value(0), QString());
            r.hit.tree = db::toInteger(q.value(1), QString());
            if (f >= 2)
                r.hit.upper = db::toText(q.value(2));
            rowsOfLevel[r.hit.level].push_back(rows.size());
            rows.push_back(std::move(r));
        }
        // Their texts: a question's own (rows of the same id, chapter and stem), and its options'.
        for (const db::Result::Row q :
             c.read(QStringLiteral("select LEVEL_ID, TREE_ID, %2 LEVEL_VALUE from %1")
                        .arg(QLatin1String(kLevelTables[f]),
                             f >= 2 ? QStringLiteral("UPPER_LEVEL_ID,") : QString()))) {
            const auto found = rowsOfLevel.constFind(db::toInteger(q.value(0), QString()));
            if (found == rowsOfLevel.constEnd())
                continue;
            const QVariant value = q.value(f >= 2 ? 3 : 2);
            // like never matches NULL, so null texts are not kept.
            if (value.isNull())
                continue;
            const qint64 tree = db::toInteger(q.value(1), QString());
            const QString upper = f >= 2 ? db::toText(q.value(2)) : QString();
            // The text is stored once and its index is shared by every matching row.
            text->texts_.push_back(fold(db::toText(value)));
            for (size_t row : *found)
                if (rows[row].hit.tree == tree && rows[row].hit.upper == upper)
                    rows[row].texts.push_back(int(text->texts_.size() - 1));
        }
        // Options join by LEVEL_ID alone, so each one is attached to every row of that id whatever
        // the chapter or stem. For B-type items this second column is the stem's LEVEL_VALUE.
        for (const db::Result::Row q : c.read(QString::fromLatin1(kOptionTexts[f]))) {
            const auto found = rowsOfLevel.constFind(db::toInteger(q.value(0), QString()));
            if (found == rowsOfLevel.constEnd() || q.value(1).isNull())
                continue;
            text->texts_.push_back(fold(db::toText(q.value(1))));
            for (size_t row : *found)
                rows[row].options.push_back(int(text->texts_.size() - 1));
        }
    }
    return text;
}

std::vector<SearchText::Hit> SearchText::hits(int family, const QString &phrase) const {
    const QByteArray needle = fold(phrase);
    std::vector<Hit> out;
    // A row is a hit when any of its own texts or option texts contains the folded phrase; hits
    // keep the load order.
    for (const Row &r : rows_[size_t(family)]) {
        bool found = false;
        for (int t : r.texts)
            found = found || texts_[size_t(t)].contains(needle);
        for (int t : r.options)
            found = found || texts_[size_t(t)].contains(needle);
        if (found)
            out.push_back(r.hit);
    }
    return out;
}

// The count covers each text's capacity plus its QByteArray handle, and each Row plus its index
// vectors' capacity. It leaves out the characters of the rows' `upper` strings.
qint64 SearchText::bytes() const {
    qint64 n = 0;
    for (const QByteArray &t : texts_)
        n += t.capacity() + qint64(sizeof(QByteArray));
    for (const auto &rows : rows_)
        for (const Row &r : rows)
            n += qint64(sizeof(Row) + (r.texts.capacity() + r.options.capacity()) * sizeof(int));
    return n;
}

} // namespace quelvo::records
