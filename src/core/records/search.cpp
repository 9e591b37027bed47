#include "core/records/search.h"

#include "core/database/datamodule.h"
#include "core/records/marks.h"
#include "core/records/searchtext.h"

#include <QSet>

namespace quelvo::records {

QString searchPhrase(const QString &text) {
    qsizetype b = 0, e = text.size();
    while (b < e && (text[b].isSpace() || text[b].category() == QChar::Other_Control))
        ++b;
    while (e > b && (text[e - 1].isSpace() || text[e - 1].category() == QChar::Other_Control))
        --e;
    return text.mid(b, e - b);
}

namespace {

// A like pattern that matches `phrase` literally anywhere: the wildcard characters and the
// escape character itself are escaped.
QString containsPattern(const QString &phrase) {
    QString p;
    for (const QChar c : phrase) {
        if (c == u'%' || c == u'_' || c == u'\\')
            p += u'\\';
        p += c;
    }
    return QStringLiteral("%") + p + QStringLiteral("%");
}

// The search statements; the phrase is a bound parameter (twice), never part of the text.
const QString kCondition =
    QStringLiteral("((a.LEVEL_VALUE like ? escape '\\') or (b.QUESTION_VALUE like ? escape '\\'))");

class SearchStore : public db::Store {
public:
    explicit SearchStore(db::DataModule &dm)
        : db::Store(dm.connection),
          mark(dm.connection,
               QStringLiteral("insert into tbl_collect (LEVEL_ID, LEVEL_TYPE, TREE_ID, FUNCTION_TYPE) "
                              "values (?,?,?,?)")) {}
    db::Statement mark;
};

} // namespace

QString searchStatement(int family) {
    static const char *const heads[] = {
        "select distinct(a.level_id),a.tree_id from ICOM_RADIO_LEVEL_TABLE "
        "a,ICOM_RADIO_QUESTION_TABLE b "
        "where a.LEVEL_ID= b.LEVEL_ID and ",
        "select distinct(a.level_id),a.tree_id from ICOM_CHECK_LEVEL_TABLE "
        "a,ICOM_CHECK_QUESTION_TABLE b "
        "where a.LEVEL_ID= b.LEVEL_ID and ",
        "select distinct(a.level_id),a.tree_id,a.upper_level_id from ICOM_ALL_LEVEL_TABLE "
        "a,ICOM_ALL_QUESTION_TABLE b where a.LEVEL_ID= b.LEVEL_ID and ",
        "select distinct(a.level_id),a.tree_id,a.upper_level_id from ICOM_B_RADIO_LEVEL_TABLE "
        "a,ICOM_B_RADIO_LEVEL_TABLE b where a.UPPER_LEVEL_ID= b.LEVEL_ID and ",
        "select distinct(a.level_id),a.tree_id,a.upper_level_id from ICOM_EXERCISE_LEVEL_TABLE "
        "a,ICOM_EXERCISE_QUESTION_TABLE b where a.LEVEL_ID= b.LEVEL_ID and ",
    };
    if (family == 3) // a B-type item's choices are its stem's text
        return QString::fromUtf8(heads[family]) +
               QStringLiteral("((a.LEVEL_VALUE like ? escape '\\') or (b.LEVEL_VALUE like ? escape '\\'))");
    return QString::fromUtf8(heads[family]) + kCondition;
}

SearchOutcome searchQuestions(db::DataModule &dm, const QString &phrase, const SearchScopes &scopes,
                              const SearchText *text, qint64 *recorded) {
    if (!scopes.single && !scopes.multiple && !scopes.cases && !scopes.bType && !scopes.exercise)
        return SearchOutcome::NoScope;
    const QString p = searchPhrase(phrase);
    if (p.size() < 3)
        return SearchOutcome::TooShort;
    if (p.size() > kMaxPhraseLength)
        return SearchOutcome::TooLong;
    const MarkKind kind = MarkKind::SearchResult;
    try {
        db::Transaction t(dm.connection);
        removeAllOfKind(dm, kind);
        const qint64 codes[] = {1, 2, 3, 8, 4};
        const bool ticked[] = {scopes.single, scopes.multiple, scopes.cases, scopes.bType, scopes.exercise};
        SearchStore &st = dm.store<SearchStore>();
        // The hits in the order found, each question once per chapter; then written in that
        // order through one prepared statement, and the chapters' tree paths walked in the
        // order of their first hits.
        struct Hit {
            qint64 level, type, tree;
        };
        std::vector<Hit> hits;
        const bool fromCopy = text && SearchText::canMatch(p);
        for (int s = 0; s < kSearchFamilies; ++s) {
            if (!ticked[s])
                continue;
            // The statement's rows, from the table or from the copy in memory.
            std::vector<SearchText::Hit> rows;
            if (fromCopy) {
                rows = text->hits(s, p);
            } else {
                const QString pattern = containsPattern(p);
                for (const db::Result::Row found : st.statement(searchStatement(s)).rows({pattern, pattern}))
                    rows.push_back({found.asInteger(QStringLiteral("level_id")),
                                    found.asInteger(QStringLiteral("tree_id")),
                                    s >= 2 ? found.asString(QStringLiteral("upper_level_id")) : QString()});
            }
            QSet<QPair<qint64, qint64>> recorded;
            const qint64 type = codes[s];
            for (const SearchText::Hit &row : rows) {
                qint64 level = row.level;
                if (s == 2 && row.upper != QStringLiteral("-1") && !row.upper.isEmpty())
                    level = row.upper.toLongLong(); // a case is found through its sub-questions
                if (recorded.contains({level, row.tree}))
                    continue; // several matching sub-questions of one case: the case once
                recorded.insert({level, row.tree});
                hits.push_back({level, type, row.tree});
            }
        }
        db::Statement &mark = st.mark;
        std::vector<qint64> chapters; // in hit order; a chapter already walked adds nothing
        chapters.reserve(hits.size());
        for (const Hit &h : hits) {
            mark.run({h.level, h.type, h.tree, qint64(kind)});
            chapters.push_back(h.tree);
        }
        addTreeNodes(dm, kind, chapters);
        t.commit();
        if (recorded)
            *recorded = qint64(hits.size());
    } catch (const std::exception &) {
        return SearchOutcome::Failed;
    }
    return SearchOutcome::Done;
}

} // namespace quelvo::records
