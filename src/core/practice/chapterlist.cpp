/*
 * Reads the bank's question tree and subject through one set of prepared statements, and keeps the
 * chapter list table (tbl_temp_threetree). Every function fetches the same ChapterStore from the
 * data module. It then runs one of the store's statements or passes the store to the count helpers
 * in db. rebuildChapterList is the only function that writes: it empties the table, inserts the
 * chosen section's chapters, then reads them back through chapterList. A caller that only needs
 * the current list calls chapterList directly.
 */
#include "core/practice/chapterlist.h"

#include "core/database/counts.h"
#include "core/database/datamodule.h"

namespace quelvo::practice {

namespace {

// Holds the statements this file runs, each prepared on the module's connection. subjects takes
// the roots (parent -1) and their direct children; chaptersOf takes one bound parent id.
class ChapterStore : public db::Store {
public:
    explicit ChapterStore(db::DataModule &dm)
        : db::Store(dm.connection),
          subjects(dm.connection,
                   QStringLiteral("select TREE_ID, ICO_TREE_ID, TREE_TITLE from (select * from "
                                  "ICOM_QUESTION_TREE_TABLE where ico_tree_id =-1\n"
                                  "union\n"
                                  "select * from ICOM_QUESTION_TREE_TABLE where ico_tree_id in (select "
                                  "tree_id from ICOM_QUESTION_TREE_TABLE where ico_tree_id =-1)) order by "
                                  "ORDERNUMBER")),
          chaptersOf(dm.connection,
                     QStringLiteral("select ORDERNUMBER,tree_id,tree_title,level_type from "
                                    "ICOM_QUESTION_TREE_TABLE a where a.ico_tree_id=? order by "
                                    "ORDERNUMBER")),
          clear(dm.connection, QStringLiteral("delete from tbl_temp_threetree")),
          add(dm.connection,
              QStringLiteral("insert into tbl_temp_threetree (TREE_ID, tree_title, level_type, "
                             "problem_count, chapters, ORDERNUMBER) values (?,?,?,?,?,?)")),
          subject(dm.connection, QStringLiteral("select ID, mz from kemu limit 1")),
          tree(dm.connection, QStringLiteral("select TREE_ID, ICO_TREE_ID, TREE_TITLE, LEVEL_TYPE from "
                                             "ICOM_QUESTION_TREE_TABLE order by ORDERNUMBER")),
          list(dm.connection,
               QStringLiteral("select TREE_ID, chapters, TREE_TITLE, level_type, problem_count "
                              "from tbl_temp_threetree order by ORDERNUMBER")) {}
    db::Statement subjects, chaptersOf, clear, add, subject, tree, list;
};

} // namespace

std::vector<db::TreeRow> questionTree(db::DataModule &dm) {
    std::vector<db::TreeRow> rows;
    // A null parent becomes -1, the mark the queries here use for a root; LEVEL_TYPE is passed on
    // as the column's raw value.
    for (const db::Result::Row r : dm.store<ChapterStore>().tree.rows())
        rows.push_back(
            {r.asInteger(QStringLiteral("TREE_ID")),
             r.isNull(QStringLiteral("ICO_TREE_ID")) ? -1 : r.asInteger(QStringLiteral("ICO_TREE_ID")),
             r.asString(QStringLiteral("TREE_TITLE")), r.value(QStringLiteral("LEVEL_TYPE"))});
    return rows;
}

BankSubject bankSubject(db::DataModule &dm) {
    const db::Result r = dm.store<ChapterStore>().subject.rows();
    // With no kemu row, both fields come back empty.
    if (r.empty())
        return {};
    return {r.front().asString(QStringLiteral("ID")), r.front().asString(QStringLiteral("mz"))};
}

qint64 totalQuestionCount(db::DataModule &dm) {
    return db::totalQuestionCount(dm.store<ChapterStore>());
}

std::vector<db::TreeRow> subjectTree(db::DataModule &dm) {
    std::vector<db::TreeRow> rows;
    // Same shape as questionTree, but the kind is left an empty QVariant, since the subjects query
    // selects no LEVEL_TYPE.
    for (const db::Result::Row r : dm.store<ChapterStore>().subjects.rows())
        rows.push_back(
            {r.asInteger(QStringLiteral("TREE_ID")),
             r.isNull(QStringLiteral("ICO_TREE_ID")) ? -1 : r.asInteger(QStringLiteral("ICO_TREE_ID")),
             r.asString(QStringLiteral("TREE_TITLE")), QVariant()});
    return rows;
}

std::vector<ChapterRow> rebuildChapterList(db::DataModule &dm, qint64 sectionId) {
    ChapterStore &st = dm.store<ChapterStore>();
    // Emptied first, on its own: the list never shows another section's chapters.
    st.clear.run({});
    {
        db::Transaction t(dm.connection);
        // n counts the rows read, not their ORDERNUMBER: chapters ordered 10, 20, 30 are labelled
        // 第1章, 第2章, 第3章.
        int n = 1;
        for (const db::Result::Row r : st.chaptersOf.rows({sectionId})) {
            const qint64 type = r.asInteger(QStringLiteral("level_type"));
            // A type without a count statement counts 0.
            const qint64 count = db::chapterQuestionCount(st, type, r.asInteger(QStringLiteral("tree_id")));
            // Values follow the insert statement's columns: id, title, type, count, label,
            // ORDERNUMBER. The stored ORDERNUMBER is what chapterList sorts by.
            st.add.run({r.value(QStringLiteral("tree_id")), r.value(QStringLiteral("tree_title")),
                        r.value(QStringLiteral("level_type")), count,
                        QStringLiteral("第") + QString::number(n++) + QStringLiteral("章"),
                        r.value(QStringLiteral("ORDERNUMBER"))});
        }
        // Reached only after every insert has run.
        t.commit();
    }
    // Read back from the table rather than built in the loop, so the result matches what
    // chapterList returns later.
    return chapterList(dm);
}

qint64 cardSize(db::DataModule &dm, qint64 levelType, qint64 treeId, qint64 questionCount) {
    return db::answerCardSize(dm.store<ChapterStore>(), levelType, treeId, questionCount);
}

qint64 questionCount(db::DataModule &dm, qint64 levelType, qint64 treeId) {
    return db::chapterQuestionCount(dm.store<ChapterStore>(), levelType, treeId);
}

std::vector<ChapterRow> chapterList(db::DataModule &dm) {
    std::vector<ChapterRow> rows;
    for (const db::Result::Row r : dm.store<ChapterStore>().list.rows())
        rows.push_back({r.asInteger(QStringLiteral("TREE_ID")), r.asString(QStringLiteral("chapters")),
                        r.asString(QStringLiteral("TREE_TITLE")), r.asInteger(QStringLiteral("level_type")),
                        r.asInteger(QStringLiteral("problem_count"))});
    return rows;
}

} // namespace quelvo::practice
