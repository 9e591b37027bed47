/*
 * Keeps the user's records attached to the right questions when the bank changes. follow applies
 * the update rules through the PrintLookup interface. That interface is backed either by
 * MemoryLookup over two lists (updateMap) or by TableLookup over the main and attached old
 * fingerprint tables; TableLookup is only asked about the questions that a merge of those tables
 * finds changed (changedQuestions). placeRecords then rewrites each record table with placeTable
 * and afterwards brings COLLECT_TREE into line with the question tree. placeTable sends dead rows
 * to an Aside table, and it parks moved rows in a temp table before reinserting them.
 * checkRecordsOnOpen runs placeRecords with the open bank's identity map, at most once per
 * user_version noted in the metadata.
 */
#include "core/database/userrecords.h"

#include "core/database/connection.h"
#include "core/database/fingerprint.h"
#include "core/database/questiontype.h"
#include "core/database/userschema.h"

#include <QHash>
#include <QSet>
#include <unordered_set>

namespace quelvo::db {

namespace {

// Groups questions by content: a level-table code together with a fingerprint.
struct PrintKey {
    qint64 table = 0;
    qint64 print = 0;
    bool operator==(const PrintKey &) const = default;
};
struct PrintKeyHash {
    // Equal keys give equal hashes; xor collisions cost only speed.
    size_t operator()(const PrintKey &k) const noexcept { return std::hash<qint64>()(k.print ^ k.table); }
};

QStringList tableColumns(Connection &c, const QString &table) {
    QStringList out;
    // table_info gives one row per column, so a missing table yields an empty list.
    for (const Result::Row q : c.read(QStringLiteral("pragma main.table_info(\"%1\")").arg(table)))
        out << q.asString(QStringLiteral("name"));
    return out;
}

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
    // Nothing is created until the first row is set aside, so tables that lose nothing get no
    // aside table.
    Aside(Connection &c, const QString &table) : c_(c), table_(table), side_(kSetAsidePrefix + table) {}
    void rowFrom(const QString &source, qint64 rowid) {
        // "where 0" copies the column names without rows, and an existing aside table is kept. The
        // insert lists only the aside columns that the source also has, compared without case: an
        // aside table with A,B fed from a source with A,B,C gets "A","B".
        if (!ready_) {
            c_.execute(
                QStringLiteral("create table if not exists main.\"%1\" as select * from main.\"%2\" where 0")
                    .arg(side_, table_));
            const QStringList own = tableColumns(c_, table_);
            QStringList shared;
            for (const QString &col : tableColumns(c_, side_))
                if (own.contains(col, Qt::CaseInsensitive))
                    shared << col;
            columns_ = quoted(shared);
            ready_ = true;
        }
        // The source can be the record table or the temp moving copy; both share the same columns
        // because the copy was made with select *.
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
qint64 placeTable(Connection &c, const QuestionRecords &t, const QuestionChanges &changes) {
    // TREE_ID and PROBLEM_NO are touched only when the table kind calls for them and the column
    // really exists.
    const QStringList columns = tableColumns(c, t.table);
    const bool chapter = t.hasChapter && columns.contains(QStringLiteral("TREE_ID"), Qt::CaseInsensitive);
    const bool numbered = t.numbered && columns.contains(QStringLiteral("PROBLEM_NO"), Qt::CaseInsensitive);
    // Only the rows of changed questions need a look when the rest stay where they are.
    QString only;
    // Ids from every table are pooled, so rows of another table that share an id are read as well;
    // their (table, id) lookup then fails and, being incomplete, they are kept. No changed ids
    // means the table is left untouched.
    if (!changes.complete) {
        std::unordered_set<qint64> ids;
        for (const auto &[ref, place] : changes.places)
            ids.insert(ref.id);
        if (ids.empty())
            return 0;
        QStringList list;
        for (const qint64 id : ids)
            list << QString::number(id);
        only = QStringLiteral(" where LEVEL_ID in (%1)").arg(list.join(QLatin1Char(',')));
    }
    struct Move {
        // The row to move, plus its new LEVEL_ID, TREE_ID and PROBLEM_NO.
        qint64 rowid, id, tree, number;
    };
    std::vector<qint64> gone;
    std::vector<Move> moves;
    {
        // Unused columns are selected as NULL so that indexes 3 and 4 stay fixed.
        Statement s(c, QStringLiteral("select rowid, LEVEL_TYPE, LEVEL_ID, %1, %2 from main.\"%3\"%4")
                           .arg(chapter ? QStringLiteral("TREE_ID") : QStringLiteral("NULL"),
                                numbered ? QStringLiteral("PROBLEM_NO") : QStringLiteral("NULL"), t.table,
                                only));
        for (bool row = s.query(); row; row = s.next()) {
            // A type or id that is not a whole number names no question.
            const bool whole = s.isInteger(1) && s.isInteger(2);
            // The lookup key is the table code derived from the row's LEVEL_TYPE together with its
            // LEVEL_ID.
            const auto found =
                whole ? changes.places.find({tableCodeOf(s.integer(1)), s.integer(2)}) : changes.places.end();
            // Not in the map: with a complete map the question no longer exists, so the row goes
            // aside; with a partial map it is unchanged and stays, unless it names no question at
            // all.
            if (found == changes.places.end()) {
                if (changes.complete || !whole)
                    gone.push_back(s.integer(0));
                continue;
            }
            const QuestionPlace &to = found->second;
            if (to.gone) {
                gone.push_back(s.integer(0));
                continue;
            }
            const qint64 tree = chapter ? s.integer(3) : 0;
            // Only records that name the question's old chapter follow it. For a question moved
            // from tree 5 to 9, a row with TREE_ID 5 becomes 9, while one with TREE_ID 7 stays 7.
            const bool follows = chapter && tree == to.fromTreeId && to.treeId != tree;
            const qint64 number = numbered ? s.integer(4) : 0;
            // A code of 0 means no number is known, so the row keeps its PROBLEM_NO.
            const bool renumbered = numbered && to.code != 0 && to.code != number;
            // A row is rewritten only when its id, chapter or number changes; all other rows are
            // not touched.
            if (to.id != s.integer(2) || follows || renumbered)
                moves.push_back(
                    {s.integer(0), to.id, follows ? to.treeId : tree, renumbered ? to.code : number});
        }
    }
    Aside aside(c, t.table);
    const QString source = QStringLiteral("main.\"%1\"").arg(t.table);
    for (const qint64 rowid : gone) {
        // Copied aside before the delete, so that no row is lost.
        aside.rowFrom(source, rowid);
        c.execute(QStringLiteral("delete from %1 where rowid=?").arg(source), {rowid});
    }
    if (!moves.empty()) {
        // Moved rows leave the table first and come back under their new key, so that two
        // records trading places never meet; one whose key is taken by then goes aside.
        const QString moving = QStringLiteral("temp.\"moving_%1\"").arg(t.table);
        // Dropped first so that a copy left over from an earlier run cannot add stale rows. The
        // copy gets the same columns but no keys, so inserts into it do not meet key conflicts.
        c.execute(QStringLiteral("drop table if exists %1").arg(moving));
        c.execute(QStringLiteral("create table %1 as select * from %2 where 0").arg(moving, source));
        std::vector<qint64> parked;
        for (const Move &m : moves) {
            c.execute(QStringLiteral("insert into %1 select * from %2 where rowid=?").arg(moving, source),
                      {m.rowid});
            const qint64 at = c.lastInsertRowid();
            std::vector<QVariant> values{m.id};
            // Placeholders are added in the same order as values, and the moving rowid goes last
            // for the where clause.
            QString set = QStringLiteral("LEVEL_ID=?");
            if (chapter) {
                set += QStringLiteral(", TREE_ID=?");
                values.push_back(m.tree);
            }
            if (numbered) {
                set += QStringLiteral(", PROBLEM_NO=?");
                values.push_back(m.number);
            }
            values.push_back(at);
            c.execute(QStringLiteral("update %1 set %2 where rowid=?").arg(moving, set), values);
            c.execute(QStringLiteral("delete from %1 where rowid=?").arg(source), {m.rowid});
            parked.push_back(at);
        }
        // Reinserted only after every moved row has left the table: if A takes B's key and B takes
        // A's, both are out before either returns. Any DbError on reinsert sends that row aside
        // from the copy.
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
    // Counts both the vanished questions and the rows that lost their key to another record.
    return aside.count();
}

// The collection tree after its marks have moved: nodes gone from the question tree set aside,
// the others refreshed from it, every marked chapter's path present (a present level ends a walk).
qint64 placeCollectTree(Connection &c) {
    Aside aside(c, QStringLiteral("COLLECT_TREE"));
    std::vector<qint64> gone;
    {
        // Collected before deleting, because the delete changes the table being read.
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
    // Every remaining row has a question-tree node, so each of these subselects finds its row.
    c.execute(QStringLiteral(
        "update main.COLLECT_TREE set ICO_TREE_ID=(select t.ICO_TREE_ID from main.ICOM_QUESTION_TREE_TABLE t "
        "where t.TREE_ID=COLLECT_TREE.TREE_ID), SUBJECT_ID=(select t.SUBJECT_ID from "
        "main.ICOM_QUESTION_TREE_TABLE "
        "t where t.TREE_ID=COLLECT_TREE.TREE_ID), TREE_TITLE=(select t.TREE_TITLE from "
        "main.ICOM_QUESTION_TREE_TABLE t where t.TREE_ID=COLLECT_TREE.TREE_ID), LEVEL_TYPE=(select "
        "t.LEVEL_TYPE "
        "from main.ICOM_QUESTION_TREE_TABLE t where t.TREE_ID=COLLECT_TREE.TREE_ID)"));

    struct Node {
        // QVariant, so that NULL values reach the insert unchanged.
        QVariant parent, subject, title, type;
    };
    QHash<qint64, Node> tree;
    {
        Statement s(c, QStringLiteral("select TREE_ID, ICO_TREE_ID, SUBJECT_ID, TREE_TITLE, LEVEL_TYPE from "
                                      "main.ICOM_QUESTION_TREE_TABLE order by rowid"));
        // With duplicate TREE_IDs, the lowest rowid wins.
        for (bool row = s.query(); row; row = s.next())
            if (!tree.contains(s.integer(0)))
                tree.insert(s.integer(0), {s.value(1), s.value(2), s.value(3), s.value(4)});
    }
    // Collection trees are kept per FUNCTION_TYPE, so one chapter can appear once for each kind.
    QSet<QPair<qint64, qint64>> present; // (kind, node)
    {
        Statement s(c, QStringLiteral("select FUNCTION_TYPE, TREE_ID from main.COLLECT_TREE"));
        for (bool row = s.query(); row; row = s.next())
            present.insert({s.integer(0), s.integer(1)});
    }
    std::vector<QPair<qint64, qint64>> marked;
    {
        Statement s(c, QStringLiteral("select distinct FUNCTION_TYPE, TREE_ID from main.tbl_collect"));
        for (bool row = s.query(); row; row = s.next())
            marked.push_back({s.integer(0), s.integer(1)});
    }
    Statement add(
        c, QStringLiteral("insert into main.COLLECT_TREE (TREE_ID, ICO_TREE_ID, SUBJECT_ID, TREE_TITLE, "
                          "LEVEL_TYPE, FUNCTION_TYPE) values (?,?,?,?,?,?)"));
    for (const auto &[kind, chapter] : marked) {
        qint64 node = chapter;
        // At most three levels are added per mark, and the walk stops at the first node already
        // present or at a parent that is not a tree node. For chapter 30 under 20 under 10 with
        // none present, it adds 30, 20 and 10; if 20 is present, it adds only 30.
        for (int pass = 0; pass < 3 && !present.contains({kind, node}); ++pass) {
            const auto found = tree.constFind(node);
            if (found == tree.constEnd())
                break;
            add.run({node, found->parent, found->subject, found->title, found->type, kind});
            // Noted at once, so that a second mark under the same parent stops there.
            present.insert({kind, node});
            node = found->parent.toLongLong();
        }
    }
    // Only set-aside rows are counted; added nodes are not.
    return aside.count();
}

qint64 rowCount(Connection &c, const QString &table) {
    return c.scalar(QStringLiteral("select count(*) from main.\"%1\"").arg(table));
}

} // namespace

namespace {

// What the update rules need to know of the two banks.
struct PrintLookup {
    // The four questions follow asks: a new question by id, new questions by fingerprint, an old
    // id's fingerprint, and old ids by fingerprint.
    virtual ~PrintLookup() = default;
    virtual std::optional<QuestionPrint> newAt(const QuestionRef &q) = 0;
    virtual std::vector<QuestionPrint> newWithPrint(qint64 table, qint64 print) = 0;
    virtual std::optional<qint64> oldPrintOf(const QuestionRef &q) = 0;
    virtual std::vector<qint64> oldIdsWithPrint(qint64 table, qint64 print) = 0;
};

// Where old question `p` is in the new bank (see updateMap).
QuestionPlace follow(const QuestionPrint &p, PrintLookup &banks) {
    const auto place = [&](const QuestionPrint &to) {
        // The question's new id, chapter and number, with its old chapter kept as fromTreeId.
        return QuestionPlace{to.id, to.treeId, p.treeId, to.code};
    };
    // Same id and same fingerprint: unchanged.
    const std::optional<QuestionPrint> same = banks.newAt({p.table, p.id});
    if (same && same->print == p.print)
        return place(*same);
    // The content under another id: only a new question of that content, not an old one that kept
    // its own id.
    std::vector<QuestionPrint> candidates;
    for (const QuestionPrint &n : banks.newWithPrint(p.table, p.print))
        if (n.id != p.id && banks.oldPrintOf({p.table, n.id}) != p.print)
            candidates.push_back(n);
    // Zero or several candidates are both inconclusive and fall through.
    if (candidates.size() == 1)
        return place(candidates.front());
    QuestionPlace gone;
    gone.gone = true;
    if (!same)
        return gone;
    // The same id with another text: a correction, unless that text is another old question's (the
    // id was given to a question that moved).
    for (const qint64 id : banks.oldIdsWithPrint(p.table, same->print))
        if (id != p.id)
            return gone;
    return place(*same);
}

struct MemoryLookup : PrintLookup {
    std::unordered_map<QuestionRef, QuestionPrint, QuestionRefHash> newAt_, oldAt_;
    std::unordered_map<PrintKey, std::vector<QuestionPrint>, PrintKeyHash> newByPrint_;
    std::unordered_map<PrintKey, std::vector<qint64>, PrintKeyHash> oldByPrint_;
    // In the by-id maps a duplicate (table, id) is overwritten by the last one; the by-print maps
    // keep them all.
    MemoryLookup(const std::vector<QuestionPrint> &before, const std::vector<QuestionPrint> &after) {
        newAt_.reserve(after.size());
        oldAt_.reserve(before.size());
        for (const QuestionPrint &p : after) {
            newAt_[{p.table, p.id}] = p;
            newByPrint_[{p.table, p.print}].push_back(p);
        }
        for (const QuestionPrint &p : before) {
            oldAt_[{p.table, p.id}] = p;
            oldByPrint_[{p.table, p.print}].push_back(p.id);
        }
    }
    std::optional<QuestionPrint> newAt(const QuestionRef &q) override {
        const auto f = newAt_.find(q);
        return f == newAt_.end() ? std::nullopt : std::optional(f->second);
    }
    std::vector<QuestionPrint> newWithPrint(qint64 table, qint64 print) override {
        const auto f = newByPrint_.find({table, print});
        return f == newByPrint_.end() ? std::vector<QuestionPrint>{} : f->second;
    }
    std::optional<qint64> oldPrintOf(const QuestionRef &q) override {
        const auto f = oldAt_.find(q);
        return f == oldAt_.end() ? std::nullopt : std::optional(f->second.print);
    }
    std::vector<qint64> oldIdsWithPrint(qint64 table, qint64 print) override {
        const auto f = oldByPrint_.find({table, print});
        return f == oldByPrint_.end() ? std::vector<qint64>{} : f->second;
    }
};

// The same from the fingerprint tables, one indexed look-up at a time.
struct TableLookup : PrintLookup {
    // Prepared once and reused on every call; the single-row look-ups read one row and then call
    // done().
    Statement at, byPrint, oldAt, oldByPrint;
    // `sql` with %1 standing for the fingerprint table.
    static QString onPrints(const char *sql) {
        return QString::fromLatin1(sql).arg(QLatin1String(kFingerprintTable));
    }
    explicit TableLookup(Connection &c)
        : at(c, onPrints("select TABLE_CODE, LEVEL_ID, TREE_ID, FINGERPRINT, LEVEL_CODE from main.%1 where "
                         "TABLE_CODE=? and LEVEL_ID=?")),
          byPrint(c,
                  onPrints("select TABLE_CODE, LEVEL_ID, TREE_ID, FINGERPRINT, LEVEL_CODE from main.%1 where "
                           "TABLE_CODE=? and FINGERPRINT=?")),
          oldAt(c, onPrints("select FINGERPRINT from old.%1 where TABLE_CODE=? and LEVEL_ID=?")),
          oldByPrint(c, onPrints("select LEVEL_ID from old.%1 where TABLE_CODE=? and FINGERPRINT=?")) {}
    static QuestionPrint printOf(const Statement &s) {
        // The order of the selected columns must match this field order, the same one used in
        // changedQuestions.
        return {s.integer(0), s.integer(1), s.integer(2), s.integer(3), s.integer(4)};
    }
    std::optional<QuestionPrint> newAt(const QuestionRef &q) override {
        if (!at.query({q.table, q.id}))
            return std::nullopt;
        const QuestionPrint p = printOf(at);
        at.done();
        return p;
    }
    std::vector<QuestionPrint> newWithPrint(qint64 table, qint64 print) override {
        std::vector<QuestionPrint> out;
        for (bool row = byPrint.query({table, print}); row; row = byPrint.next())
            out.push_back(printOf(byPrint));
        return out;
    }
    std::optional<qint64> oldPrintOf(const QuestionRef &q) override {
        if (!oldAt.query({q.table, q.id}))
            return std::nullopt;
        const qint64 p = oldAt.integer(0);
        oldAt.done();
        return p;
    }
    std::vector<qint64> oldIdsWithPrint(qint64 table, qint64 print) override {
        std::vector<qint64> out;
        for (bool row = oldByPrint.query({table, print}); row; row = oldByPrint.next())
            out.push_back(oldByPrint.integer(0));
        return out;
    }
};

} // namespace

QuestionMap updateMap(const std::vector<QuestionPrint> &before, const std::vector<QuestionPrint> &after) {
    MemoryLookup banks(before, after);
    QuestionMap map;
    map.reserve(before.size());
    // Only questions with a place are kept, so an old question missing from the map is one that is
    // gone.
    for (const QuestionPrint &p : before)
        if (QuestionPlace to = follow(p, banks); !to.gone)
            map[{p.table, p.id}] = to;
    return map;
}

QuestionChanges changedQuestions(Connection &c) {
    QuestionChanges changes;
    // places will hold only the changed questions; all others keep their place.
    changes.complete = false;
    // Both tables read in key order and merged: the old questions whose place, number or content
    // differ in the new bank, or that it lacks.
    std::vector<QuestionPrint> changed;
    {
        // The first arg keeps %1 as a placeholder for the schema: the text becomes
        // "%1.<fingerprint table>", which is then filled with "old" and "main".
        const QString sql =
            QStringLiteral("select TABLE_CODE, LEVEL_ID, TREE_ID, FINGERPRINT, LEVEL_CODE from "
                           "%1.%2 order by TABLE_CODE, LEVEL_ID")
                .arg(QStringLiteral("%1"), QLatin1String(kFingerprintTable));
        Statement o(c, sql.arg(QStringLiteral("old"))), n(c, sql.arg(QStringLiteral("main")));
        const auto key = [](const Statement &s) { return std::pair(s.integer(0), s.integer(1)); };
        // A merge over both tables sorted by (table, id). With old keys (1,5),(1,7) and new keys
        // (1,5),(1,6),(1,8), (1,5) is compared field by field, while for (1,7) the new side skips
        // (1,6), meets (1,8) and marks (1,7) as changed.
        bool newRow = n.query();
        for (bool oldRow = o.query(); oldRow; oldRow = o.next()) {
            while (newRow && key(n) < key(o))
                newRow = n.next();
            if (!newRow || key(n) != key(o) || n.integer(2) != o.integer(2) || n.integer(3) != o.integer(3) ||
                n.integer(4) != o.integer(4))
                changed.push_back({o.integer(0), o.integer(1), o.integer(2), o.integer(3), o.integer(4)});
        }
        // The old side always runs to its end; the new side may stop midway and is closed here.
        if (newRow)
            n.done();
    }
    // follow makes indexed look-ups only for changed questions, so the whole bank is never loaded.
    TableLookup banks(c);
    for (const QuestionPrint &p : changed)
        changes.places[{p.table, p.id}] = follow(p, banks);
    return changes;
}

QuestionMap identityMap(const std::vector<QuestionPrint> &prints) {
    QuestionMap map;
    map.reserve(prints.size());
    for (const QuestionPrint &p : prints)
        map[{p.table, p.id}] = {p.id, p.treeId, p.treeId, p.code};
    return map;
}

std::vector<RecordCount> placeRecords(Connection &c, const QuestionChanges &changes) {
    std::vector<RecordCount> out;
    Transaction t(c);
    for (const QuestionRecords &r : questionRecordTables()) {
        // Tables that are absent or lack LEVEL_ID and LEVEL_TYPE are skipped and get no entry in
        // the result.
        if (!hasTable(c, QStringLiteral("main"), r.table))
            continue;
        const QStringList columns = tableColumns(c, r.table);
        if (!columns.contains(QStringLiteral("LEVEL_ID"), Qt::CaseInsensitive) ||
            !columns.contains(QStringLiteral("LEVEL_TYPE"), Qt::CaseInsensitive))
            continue;
        const qint64 aside = placeTable(c, r, changes);
        out.push_back({r.table, r.what, rowCount(c, r.table), aside});
    }
    // Runs after the record tables, so it sees the marks at their new chapters.
    if (hasTable(c, QStringLiteral("main"), QStringLiteral("COLLECT_TREE"))) {
        const qint64 aside = placeCollectTree(c);
        out.push_back({QStringLiteral("COLLECT_TREE"), QStringLiteral("收藏夹目录"),
                       rowCount(c, QStringLiteral("COLLECT_TREE")), aside});
    }
    t.commit();
    return out;
}

std::vector<RecordCount> checkRecordsOnOpen(Connection &c) {
    // Returns an empty list when the metadata already records this user_version, so the pass runs
    // once per version.
    const QString version = QString::number(c.scalar(QStringLiteral("pragma main.user_version")));
    if (metaValue(c, QStringLiteral("records_checked")) == version)
        return {};
    Transaction t(c);
    // A complete identity map: any record naming no current question goes aside, and the rest have
    // their numbers brought up to date.
    std::vector<RecordCount> out = placeRecords(c, QuestionChanges{identityMap(questionPlaces(c)), true});
    // Written in the same transaction as the changes, so the mark is committed together with them.
    setMetaValue(c, QStringLiteral("records_checked"), version);
    t.commit();
    return out;
}

} // namespace quelvo::db
