/*
 * Keeps the records that name a question by LEVEL_TYPE and LEVEL_ID, and sometimes TREE_ID, in
 * step with the question bank after its questions change. updateMap compares each question's print
 * before and after the change and builds a map from each old (table, id) to its new place;
 * identityMap maps every current question to itself. placeRecords applies a map inside one
 * transaction. It rewrites each record table, puts rows with no destination into set-aside tables,
 * renumbers study_latest and rebuilds the collection tree. checkRecordsOnOpen runs placeRecords
 * with the identity map once for each content version.
 */
#include "database/userrecords.h"

#include "database/connection.h"
#include "database/fingerprint.h"
#include "database/query.h"
#include "database/questiontype.h"
#include "database/userschema.h"

#include <QHash>
#include <QSet>
#include <unordered_set>

namespace quelvo::db {

namespace {

// Groups the questions of one table by content: the table code together with the print.
struct PrintKey {
    qint64 table = 0;
    qint64 print = 0;
    bool operator==(const PrintKey &) const = default;
};
struct PrintKeyHash {
    size_t operator()(const PrintKey &k) const noexcept { return std::hash<qint64>()(k.print ^ k.table); }
};

QStringList tableColumns(Connection &c, const QString &table) {
    Query q(c, QStringLiteral("RecordColumns"));
    q.reopen(QStringLiteral("pragma main.table_info(\"%1\")").arg(table));
    QStringList out;
    for (; !q.eof(); q.next())
        out << q.asString(QStringLiteral("name"));
    return out;
}

// Compares names in lower case, so "Collect_Tree" finds COLLECT_TREE, matching how SQLite treats
// table names.
bool hasTable(Connection &c, const QString &name) {
    Query q(c, QStringLiteral("RecordTable"));
    q.setSql(QStringLiteral(
        "select count(*) from main.sqlite_master where type='table' and lower(name)=lower(:N)"));
    q.setParam(QStringLiteral("N"), name);
    q.open();
    return q.field0Integer() > 0;
}

// For example, {A, B} gives "A","B", ready for a column list.
QString quoted(const QStringList &names) {
    QStringList out;
    for (const QString &n : names)
        out << QLatin1Char('"') + n + QLatin1Char('"');
    return out.join(QLatin1Char(','));
}

// Rows of `table` go aside into orphaned_<table>, made with the table's columns when missing; an
// older one of fewer columns takes those it has.
class Aside {
public:
    // side_ is the set-aside table's name; nothing is created until the first row arrives.
    Aside(Connection &c, const QString &table) : c_(c), table_(table), side_(kSetAsidePrefix + table) {}
    void rowFrom(const QString &source, qint64 rowid) {
        // The set-aside table is made and its columns matched once, on the first row, so a table
        // with nothing to set aside gets no set-aside table.
        if (!ready_) {
            c_.execute(
                QStringLiteral("create table if not exists main.\"%1\" as select * from main.\"%2\" where 0")
                    .arg(side_, table_));
            const QStringList own = tableColumns(c_, table_);
            // Only columns both tables have are copied. For example, if the table has A, B and C
            // and an older set-aside table has A and B, the rows lose C.
            QStringList shared;
            for (const QString &col : tableColumns(c_, side_))
                if (own.contains(col, Qt::CaseInsensitive))
                    shared << col;
            columns_ = quoted(shared);
            ready_ = true;
        }
        // source is either the table itself or its temp moving copy; both have the table's
        // columns, so one column list serves both.
        c_.execute(QStringLiteral("insert into main.\"%1\" (%2) select %2 from %3 where rowid=?")
                       .arg(side_, columns_, source),
                   {rowid});
        ++count_;
    }
    qint64 count() const { return count_; }

private:
    Connection &c_;
    QString table_, side_, columns_;
    bool ready_ = false;
    qint64 count_ = 0;
};

// Records of one table that name a question.
qint64 placeTable(Connection &c, const QuestionRecords &t, const QuestionMap &map) {
    const QStringList columns = tableColumns(c, t.table);
    // Records follow a chapter move only when the table is declared to carry a chapter and really
    // has a TREE_ID column.
    const bool chapter = t.hasChapter && columns.contains(QStringLiteral("TREE_ID"), Qt::CaseInsensitive);
    struct Move {
        qint64 rowid, id, tree;
    };
    std::vector<qint64> gone;
    std::vector<Move> moves;
    {
        // Without a chapter, NULL keeps the fourth position, so column indexes are the same either
        // way.
        Statement s(c, QStringLiteral("select rowid, LEVEL_TYPE, LEVEL_ID, %1 from main.\"%2\"")
                           .arg(chapter ? QStringLiteral("TREE_ID") : QStringLiteral("NULL"), t.table));
        // Every decision is collected before any write, and the statement is closed at the end of
        // the block, so the table never changes while this read is still running.
        for (bool row = s.query(); row; row = s.next()) {
            // A type or id that is not a whole number names no question.
            const bool whole = !s.isNull(1) && !s.isNull(2) && s.value(1).typeId() == QMetaType::LongLong &&
                               s.value(2).typeId() == QMetaType::LongLong;
            // A row whose type and id are not in the map goes aside, and so does one whose values
            // are not whole.
            const auto found = whole ? map.find({tableCodeOf(s.integer(1)), s.integer(2)}) : map.end();
            if (found == map.end()) {
                gone.push_back(s.integer(0));
                continue;
            }
            const QuestionPlace &to = found->second;
            const qint64 tree = chapter ? s.integer(3) : 0;
            // A record moves to the new chapter only when it sits in the chapter the question
            // left. For example, if a question moves from chapter 5 to 9, a record with TREE_ID 5
            // gets 9 and one with TREE_ID 7 keeps 7.
            const bool follows = chapter && tree == to.fromTreeId && to.treeId != tree;
            // Rows that keep their id and chapter are not touched.
            if (to.id != s.integer(2) || follows)
                moves.push_back({s.integer(0), to.id, follows ? to.treeId : tree});
        }
    }
    Aside aside(c, t.table);
    const QString source = QStringLiteral("main.\"%1\"").arg(t.table);
    // Each row with no destination is copied aside before it is deleted, so the set-aside table
    // holds everything removed.
    for (const qint64 rowid : gone) {
        aside.rowFrom(source, rowid);
        c.execute(QStringLiteral("delete from %1 where rowid=?").arg(source), {rowid});
    }
    if (!moves.empty()) {
        // Moved rows leave the table first and come back under their new key, so that two
        // records trading places never meet; one whose key is taken by then goes aside.
        const QString moving = QStringLiteral("temp.\"moving_%1\"").arg(t.table);
        // Drops any moving table left in the temp schema so that the create below cannot fail.
        c.execute(QStringLiteral("drop table if exists %1").arg(moving));
        c.execute(QStringLiteral("create table %1 as select * from %2 where 0").arg(moving, source));
        std::vector<qint64> parked;
        for (const Move &m : moves) {
            c.execute(QStringLiteral("insert into %1 select * from %2 where rowid=?").arg(moving, source),
                      {m.rowid});
            // at is the row's rowid in the moving table, which the update and the later copy back
            // use to find it.
            const qint64 at = c.lastInsertRowid();
            // For example, the move {rowid 40, id 12, tree 9} sets LEVEL_ID=12 and TREE_ID=9 on
            // the parked copy, and then row 40 leaves the table.
            c.execute(QStringLiteral("update %1 set LEVEL_ID=?%2 where rowid=?")
                          .arg(moving, chapter ? QStringLiteral(", TREE_ID=?") : QString()),
                      chapter ? std::vector<QVariant>{m.id, m.tree, at} : std::vector<QVariant>{m.id, at});
            c.execute(QStringLiteral("delete from %1 where rowid=?").arg(source), {m.rowid});
            parked.push_back(at);
        }
        for (const qint64 at : parked) {
            try {
                c.execute(QStringLiteral("insert into %1 select * from %2 where rowid=?").arg(source, moving),
                          {at});
            } catch (const DbError &) {
                aside.rowFrom(moving, at); // the key is another record's now
            }
        }
        c.execute(QStringLiteral("drop table %1").arg(moving));
    }
    // Counts both kinds of set-aside row: those with no destination and those whose new key was
    // taken.
    return aside.count();
}

// The collection tree after its marks have moved: nodes gone from the question tree set aside,
// the others refreshed from it, every marked chapter's path present (a present level ends a walk).
qint64 placeCollectTree(Connection &c) {
    Aside aside(c, QStringLiteral("COLLECT_TREE"));
    std::vector<qint64> gone;
    {
        // Nodes whose chapter has left the question tree are collected first and removed after the
        // statement closes.
        Statement s(c,
                    QStringLiteral("select rowid from main.COLLECT_TREE where TREE_ID not in (select TREE_ID "
                                   "from main.ICOM_QUESTION_TREE_TABLE)"));
        for (bool row = s.query(); row; row = s.next())
            gone.push_back(s.integer(0));
    }
    for (const qint64 rowid : gone) {
        aside.rowFrom(QStringLiteral("main.COLLECT_TREE"), rowid);
        c.execute(QStringLiteral("delete from main.COLLECT_TREE where rowid=?"), {rowid});
    }
    // Copies each remaining node's parent, subject, title and type from the question tree node
    // with the same TREE_ID, one subquery per column.
    c.execute(QStringLiteral(
        "update main.COLLECT_TREE set ICO_TREE_ID=(select t.ICO_TREE_ID from main.ICOM_QUESTION_TREE_TABLE t "
        "where t.TREE_ID=COLLECT_TREE.TREE_ID), SUBJECT_ID=(select t.SUBJECT_ID from "
        "main.ICOM_QUESTION_TREE_TABLE "
        "t where t.TREE_ID=COLLECT_TREE.TREE_ID), TREE_TITLE=(select t.TREE_TITLE from "
        "main.ICOM_QUESTION_TREE_TABLE t where t.TREE_ID=COLLECT_TREE.TREE_ID), LEVEL_TYPE=(select "
        "t.LEVEL_TYPE "
        "from main.ICOM_QUESTION_TREE_TABLE t where t.TREE_ID=COLLECT_TREE.TREE_ID)"));

    struct Node {
        QVariant parent, subject, title, type;
    };
    // Keyed by TREE_ID. Reading in rowid order and skipping ids already seen keeps the first row
    // of a repeated TREE_ID.
    QHash<qint64, Node> tree;
    {
        Statement s(c, QStringLiteral("select TREE_ID, ICO_TREE_ID, SUBJECT_ID, TREE_TITLE, LEVEL_TYPE from "
                                      "main.ICOM_QUESTION_TREE_TABLE order by rowid"));
        for (bool row = s.query(); row; row = s.next())
            if (!tree.contains(s.integer(0)))
                tree.insert(s.integer(0), {s.value(1), s.value(2), s.value(3), s.value(4)});
    }
    // Pairs are also added while nodes are inserted below, so no (kind, node) pair is inserted
    // twice, even when two marked chapters share ancestors.
    QSet<QPair<qint64, qint64>> present; // (kind, node)
    {
        Statement s(c, QStringLiteral("select FUNCTION_TYPE, TREE_ID from main.COLLECT_TREE"));
        for (bool row = s.query(); row; row = s.next())
            present.insert({s.integer(0), s.integer(1)});
    }
    std::vector<QPair<qint64, qint64>> marked;
    {
        // distinct gives one walk per chapter and kind, however many questions of that chapter are
        // marked.
        Statement s(c, QStringLiteral("select distinct FUNCTION_TYPE, TREE_ID from main.tbl_collect"));
        for (bool row = s.query(); row; row = s.next())
            marked.push_back({s.integer(0), s.integer(1)});
    }
    Statement add(
        c, QStringLiteral("insert into main.COLLECT_TREE (TREE_ID, ICO_TREE_ID, SUBJECT_ID, TREE_TITLE, "
                          "LEVEL_TYPE, FUNCTION_TYPE) values (?,?,?,?,?,?)"));
    for (const auto &[kind, chapter] : marked) {
        qint64 node = chapter;
        // Walks up at most three levels, adding each missing node, and stops at the first node
        // already present or one not in the question tree. For example, chapter 30 under 20 under
        // 10 with none present adds 30, 20 and 10; if 20 is present, it adds only 30.
        for (int pass = 0; pass < 3 && !present.contains({kind, node}); ++pass) {
            const auto found = tree.constFind(node);
            if (found == tree.constEnd())
                break;
            add.run({node, found->parent, found->subject, found->title, found->type, kind});
            present.insert({kind, node});
            // A null parent becomes 0, which ends the walk unless 0 is itself a node.
            node = found->parent.toLongLong();
        }
    }
    return aside.count();
}

qint64 rowCount(Connection &c, const QString &table) {
    return Query(c, QStringLiteral("RecordCount"))
        .scalar(QStringLiteral("select count(*) from main.\"%1\"").arg(table));
}

} // namespace

// Rules are tried in order for each old question. First, same id and same print. Next, exactly one
// other new id with its print that was not already an old question of that print. Last, same id
// with a changed print, but only if the new print belongs to no other old question. A question
// matched by none is left out of the map, so its records go aside.
QuestionMap updateMap(const std::vector<QuestionPrint> &before, const std::vector<QuestionPrint> &after) {
    QuestionMap newAt, oldAt;
    std::unordered_map<QuestionRef, qint64, QuestionRefHash> newPrint, oldPrint;
    std::unordered_map<PrintKey, std::vector<qint64>, PrintKeyHash> newByPrint;
    std::unordered_set<PrintKey, PrintKeyHash> oldPrints;
    std::unordered_map<PrintKey, std::vector<qint64>, PrintKeyHash> oldByPrint;
    for (const QuestionPrint &p : after) {
        newAt[{p.table, p.id}] = {p.id, p.treeId};
        newPrint[{p.table, p.id}] = p.print;
        newByPrint[{p.table, p.print}].push_back(p.id);
    }
    for (const QuestionPrint &p : before) {
        oldPrint[{p.table, p.id}] = p.print;
        oldByPrint[{p.table, p.print}].push_back(p.id);
    }
    QuestionMap map;
    for (const QuestionPrint &p : before) {
        const QuestionRef key{p.table, p.id};
        const auto same = newAt.find(key);
        // Records the old chapter as fromTreeId so that placeTable can tell which records follow
        // the question to its new chapter.
        const auto place = [&](qint64 id) {
            QuestionPlace to = newAt[{p.table, id}];
            to.fromTreeId = p.treeId;
            return to;
        };
        if (same != newAt.end() && newPrint[key] == p.print) {
            map[key] = place(p.id);
            continue;
        }
        // The content under another id: only a new question of that content, not an old one
        // that kept its own id.
        std::vector<qint64> candidates;
        if (const auto found = newByPrint.find({p.table, p.print}); found != newByPrint.end())
            for (const qint64 id : found->second) {
                const auto was = oldPrint.find({p.table, id});
                // For example, old 5 has print P; afterwards, id 5 has Q and id 9 has P, while old
                // 9 had R. The only candidate is 9, so 5 maps to 9. Had old 9 also had P, it would
                // be an old question that kept its id and would not count.
                if (id != p.id && (was == oldPrint.end() || was->second != p.print))
                    candidates.push_back(id);
            }
        // Two or more candidates are ambiguous and are treated like none.
        if (candidates.size() == 1) {
            map[key] = place(candidates.front());
            continue;
        }
        if (same == newAt.end())
            continue; // gone
        // The same id with another text: a correction, unless that text is another old question's
        // (the id was given to a question that moved).
        bool another = false;
        // For example, old 3 has print A and old 4 has print B; afterwards, id 3 has B. B is old
        // 4's content, so 3 stays unmapped.
        if (const auto others = oldByPrint.find({p.table, newPrint[key]}); others != oldByPrint.end())
            for (const qint64 id : others->second)
                another = another || id != p.id;
        if (!another)
            map[key] = place(p.id);
    }
    return map;
}

// fromTreeId equals treeId, so placeTable moves no record to another chapter; it only sets aside
// records whose question no longer exists.
QuestionMap identityMap(const std::vector<QuestionPrint> &prints) {
    QuestionMap map;
    map.reserve(prints.size());
    for (const QuestionPrint &p : prints)
        map[{p.table, p.id}] = {p.id, p.treeId, p.treeId};
    return map;
}

std::vector<RecordCount> placeRecords(Connection &c, const QuestionMap &map) {
    std::vector<RecordCount> out;
    Transaction t(c);
    for (const QuestionRecords &r : questionRecordTables()) {
        // Tables that are absent, or that lack LEVEL_ID or LEVEL_TYPE, are skipped and left out of
        // the counts.
        if (!hasTable(c, r.table))
            continue;
        const QStringList columns = tableColumns(c, r.table);
        if (!columns.contains(QStringLiteral("LEVEL_ID"), Qt::CaseInsensitive) ||
            !columns.contains(QStringLiteral("LEVEL_TYPE"), Qt::CaseInsensitive))
            continue;
        const qint64 aside = placeTable(c, r, map);
        // Reports the rows left in the table after placing, together with the number set aside.
        out.push_back({r.table, r.what, rowCount(c, r.table), aside});
    }
    // A chapter's latest answers colour its card by number: the numbers of the questions now.
    if (hasTable(c, QStringLiteral("study_latest")))
        for (const qint64 code : {1, 2, 3, 4, 6, 8}) {
            const QString number = QStringLiteral("(select q.LEVEL_CODE from main.%1 q where "
                                                  "q.LEVEL_ID=study_latest.LEVEL_ID)")
                                       .arg(levelTable(code));
            c.execute(QStringLiteral("update main.study_latest set PROBLEM_NO=%1 where LEVEL_TYPE=%2 and "
                                     "PROBLEM_NO is not %1 and %1 is not null")
                          .arg(number)
                          .arg(code));
        }
    // The collection tree runs after the record tables, so it reads tbl_collect's chapters as this
    // transaction left them.
    if (hasTable(c, QStringLiteral("COLLECT_TREE"))) {
        const qint64 aside = placeCollectTree(c);
        out.push_back({QStringLiteral("COLLECT_TREE"), QStringLiteral("收藏夹目录"),
                       rowCount(c, QStringLiteral("COLLECT_TREE")), aside});
    }
    // The changes of every table are committed together here.
    t.commit();
    return out;
}

std::vector<RecordCount> checkRecordsOnOpen(Connection &c) {
    // The content version is SQLite's user_version; once records_checked equals it, later opens
    // return an empty list without reading any records.
    const QString version = QString::number(
        Query(c, QStringLiteral("ContentVersion")).scalar(QStringLiteral("pragma main.user_version")));
    if (metaValue(c, QStringLiteral("records_checked")) == version)
        return {};
    Transaction t(c);
    std::vector<RecordCount> out = placeRecords(c, identityMap(questionPlaces(c)));
    // The version is recorded in the same transaction as the placement, so both are committed
    // together.
    setMetaValue(c, QStringLiteral("records_checked"), version);
    t.commit();
    return out;
}

} // namespace quelvo::db
