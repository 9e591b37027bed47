// The search writes exactly the rows its first, row-by-row form wrote (rowids and storage classes
// included), over a table of phrases and scope sets on the shipped bank, whether it scans the
// tables or the bank's text held in memory. The reference below is that first form, kept here
// to compare against.
#include "core/database/datamodule.h"
#include "core/records/marks.h"
#include "core/records/search.h"
#include "core/records/searchtext.h"
#include "support/testbank.h"

#include <QFile>
#include <QSet>
#include <gtest/gtest.h>

using namespace quelvo;

namespace {

void referenceSearch(db::DataModule &dm, const QString &phrase, const records::SearchScopes &scopes) {
    QString pattern;
    for (const QChar c : records::searchPhrase(phrase)) {
        if (c == u'%' || c == u'_' || c == u'\\')
            pattern += u'\\';
        pattern += c;
    }
    pattern = "%" + pattern + "%";
    db::Transaction t(dm.connection);
    records::removeAllOfKind(dm, records::MarkKind::SearchResult);
    const char *heads[] = {
        "select distinct(a.level_id),a.tree_id from ICOM_RADIO_LEVEL_TABLE a,ICOM_RADIO_QUESTION_TABLE b "
        "where a.LEVEL_ID= b.LEVEL_ID and ",
        "select distinct(a.level_id),a.tree_id from ICOM_CHECK_LEVEL_TABLE a,ICOM_CHECK_QUESTION_TABLE b "
        "where a.LEVEL_ID= b.LEVEL_ID and ",
        "select distinct(a.level_id),a.tree_id,a.upper_level_id from ICOM_ALL_LEVEL_TABLE "
        "a,ICOM_ALL_QUESTION_TABLE b where a.LEVEL_ID= b.LEVEL_ID and "};
    const bool ticked[] = {scopes.single, scopes.multiple, scopes.cases};
    for (int s = 0; s < 3; ++s) {
        if (!ticked[s])
            continue;
        QSet<QPair<qint64, qint64>> recorded;
        for (const db::Result::Row found : dm.connection.read(
                 QString::fromUtf8(heads[s]) +
                     "((a.LEVEL_VALUE like ? escape '\\') or (b.QUESTION_VALUE like ? escape '\\'))",
                 {pattern, pattern})) {
            const qint64 tree = found.asInteger("tree_id");
            qint64 level = found.asInteger("level_id");
            if (s == 2) {
                const QString upper = found.asString("upper_level_id");
                if (upper != "-1" && !upper.isEmpty())
                    level = upper.toLongLong();
            }
            if (recorded.contains({level, tree}))
                continue;
            recorded.insert({level, tree});
            records::addMark(dm, records::MarkKind::SearchResult, level, s + 1, tree);
            records::addTreeNodes(dm, records::MarkKind::SearchResult, tree);
        }
    }
    t.commit();
}

QStringList dump(testsupport::DataModule &data) {
    QStringList out;
    for (const char *sql :
         {"select rowid, typeof(LEVEL_ID), LEVEL_ID, typeof(LEVEL_TYPE), LEVEL_TYPE, typeof(TREE_ID), "
          "TREE_ID, "
          "typeof(FUNCTION_TYPE), FUNCTION_TYPE, typeof(notes) from tbl_collect order by rowid",
          "select rowid, TREE_ID, typeof(ICO_TREE_ID), ICO_TREE_ID, typeof(SUBJECT_ID), SUBJECT_ID, "
          "TREE_TITLE, "
          "typeof(LEVEL_TYPE), LEVEL_TYPE, FUNCTION_TYPE from COLLECT_TREE order by rowid"}) {
        out << testsupport::rowsAsText(data.dm.connection, QString::fromLatin1(sql));
        out << "--";
    }
    return out;
}

TEST(SearchCompare, TheSearchWritesTheRowsItsRowByRowFormWrote) {
    testsupport::Install reference, current, inMemory;
    for (testsupport::Install *i : {&reference, &current, &inMemory})
        ASSERT_TRUE(QFile::copy(QStringLiteral(QUELVO_APP_DIR) + "/data/Vx_Data.db3", i->bankFile()));
    // The third searches the bank's text held in memory.
    const auto text = records::SearchText::load(inMemory.bankFile(), testsupport::kKey);
    testsupport::DataModule a(reference), b(current), m(inMemory);
    // A favourite and a search result from before: the search replaces only its own kind.
    for (testsupport::DataModule *d : {&a, &b, &m})
        d->exec(
            "insert into tbl_collect (LEVEL_ID, LEVEL_TYPE, TREE_ID, FUNCTION_TYPE) values (5, 1, 1010, 1)");
    const QStringList phrases = {
        "高血压",           "患者",   "mmHg", "% ", "_", "\\", "HBA", "hba", "'", "\"a\"",
        "不存在的词语组合", "诊断是", "的"};
    const records::SearchScopes scopes[] = {{true, false, false}, {false, true, false}, {false, false, true},
                                            {true, true, false},  {true, false, true},  {true, true, true}};
    int compared = 0;
    for (const QString &phrase : phrases)
        for (const records::SearchScopes &s : scopes) {
            referenceSearch(a.dm, phrase, s);
            const records::SearchOutcome outcome = records::searchQuestions(b.dm, phrase, s);
            EXPECT_EQ(records::searchQuestions(m.dm, phrase, s, text.get()), outcome);
            if (records::searchPhrase(phrase).size() < 3) {
                EXPECT_EQ(outcome, records::SearchOutcome::TooShort) << phrase.toStdString();
                continue; // the reference has no length rule: compare searched phrases only
            }
            ASSERT_EQ(outcome, records::SearchOutcome::Done);
            ASSERT_EQ(dump(b), dump(a)) << phrase.toStdString() << " " << s.single << s.multiple << s.cases;
            ASSERT_EQ(dump(m), dump(a))
                << "in memory: " << phrase.toStdString() << " " << s.single << s.multiple << s.cases;
            ++compared;
        }
    EXPECT_GT(compared, 30);
    EXPECT_GT(b.count("select count(*) from tbl_collect where FUNCTION_TYPE=4"), 0);

    // B-type items (by their own text or their stem's choices) and exercise items: the copy in
    // memory finds what the tables do.
    qint64 bType = 0, exercise = 0;
    const records::SearchScopes more[] = {{false, false, false, true, false},
                                          {false, false, false, false, true},
                                          {true, true, true, true, true}};
    for (const QString &phrase : phrases)
        for (const records::SearchScopes &s : more) {
            const records::SearchOutcome outcome = records::searchQuestions(b.dm, phrase, s);
            EXPECT_EQ(records::searchQuestions(m.dm, phrase, s, text.get()), outcome);
            if (outcome != records::SearchOutcome::Done)
                continue;
            ASSERT_EQ(dump(m), dump(b))
                << "in memory: " << phrase.toStdString() << " " << s.bType << s.exercise;
            bType += b.count("select count(*) from tbl_collect where FUNCTION_TYPE=4 and LEVEL_TYPE=8");
            exercise += b.count("select count(*) from tbl_collect where FUNCTION_TYPE=4 and LEVEL_TYPE=4");
        }
    EXPECT_GT(bType, 0);
    EXPECT_GT(exercise, 0);
}

// Many chapters' tree paths written at once are the rows one walk per chapter writes: nodes the
// kind has already stop a walk, an unknown chapter writes nothing, a chapter named twice once.
TEST(SearchCompare, ManyChaptersTreePathsAreTheRowsOfOneWalkPerChapter) {
    testsupport::Install one, many;
    for (testsupport::Install *i : {&one, &many})
        ASSERT_TRUE(QFile::copy(QStringLiteral(QUELVO_APP_DIR) + "/data/Vx_Data.db3", i->bankFile()));
    testsupport::DataModule a(one), b(many);
    const auto kind = records::MarkKind::Favourite;
    for (testsupport::DataModule *d : {&a, &b}) {
        records::addTreeNodes(d->dm, kind, 1030);                    // 1030, 20 and 1 there already
        records::addTreeNodes(d->dm, records::MarkKind::Note, 1010); // another kind's nodes
    }
    const std::vector<qint64> chapters = {1010, 1120, 1010, 999999, 2301, 1, 1040, 2030};
    for (const qint64 c : chapters)
        records::addTreeNodes(a.dm, kind, c);
    records::addTreeNodes(b.dm, kind, chapters);
    EXPECT_EQ(dump(b), dump(a));
    EXPECT_EQ(b.count("select count(*) from COLLECT_TREE where FUNCTION_TYPE=1"), 11);
}

} // namespace
