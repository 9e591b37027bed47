#include "core/exam/paper.h"

#include "core/database/datamodule.h"

namespace quelvo::exam {

namespace {

QString num(qint64 v) {
    return QString::number(v);
}

const QString kRandomOrder = QStringLiteral(" order by RANDOM()");

// The draw of a kind: every row of the table, or every group of the kind, in a random order of
// the database engine; the count is bound as its one parameter.
//
// Groups are drawn only among those that have sub-questions. A group without any would take a
// group serial number and bring no question, so the part would come out short although the bank
// was found large enough. The condition goes in front of the random order, and the bank check
// counts the very same pool (poolSize), so a bank that passes the check always fills the paper.
QString drawPrefix(int kind) {
    // Looked up per group through the sub-questions' index, not by listing every sub-question.
    const QString withSubQuestions =
        QStringLiteral(" and exists (select 1 from ICOM_ALL_LEVEL_TABLE s where s.UPPER_LEVEL_ID = "
                       "ICOM_ALL_LEVEL_TABLE.level_id)");
    auto groupsWithSubQuestions = [&](const QString &draw) {
        const qsizetype at = draw.indexOf(kRandomOrder);
        return draw.left(at) + withSubQuestions + draw.mid(at);
    };
    switch (kind) {
    case 1:
        return QStringLiteral("select * from ICOM_RADIO_LEVEL_TABLE  order by RANDOM() limit ?");
    case 2:
        return QStringLiteral("select * from ICOM_CHECK_LEVEL_TABLE  order by RANDOM() limit ?");
    case 3:
        return groupsWithSubQuestions(
            QStringLiteral("select * from ICOM_ALL_LEVEL_TABLE where UPPER_LEVEL_ID =-1 and level_type=0 "
                           "order by RANDOM() limit ?"));
    case 7:
        return groupsWithSubQuestions(
            QStringLiteral("select * from ICOM_ALL_LEVEL_TABLE where UPPER_LEVEL_ID =-1  and level_type=1 "
                           "order by RANDOM() limit ?"));
    default:
        throw db::DbError(QStringLiteral("试卷没有第 %1 类题目").arg(kind), db::DbError::Usage);
    }
}

// The number of items the draw of `kind` chooses from, counted up to `enough`: its statement
// without the order, stopped once `enough` rows are found (a count below it is exact).
qint64 poolSize(db::Store &st, int kind, qint64 enough) {
    QString sql = drawPrefix(kind);
    sql.truncate(sql.indexOf(kRandomOrder));
    return st.statement(QStringLiteral("select count(*) from (") + sql + QStringLiteral(" limit ?)"))
        .scalar({enough});
}

// The source table of the items of `kind`.
QString itemTable(int kind) {
    return kind == 1   ? QStringLiteral("ICOM_RADIO_LEVEL_TABLE")
           : kind == 2 ? QStringLiteral("ICOM_CHECK_LEVEL_TABLE")
                       : QStringLiteral("ICOM_ALL_LEVEL_TABLE");
}

// The option table of a top-level kind; empty for group rows.
QString optionTable(int kind) {
    switch (kind) {
    case 1:
        return QStringLiteral("ICOM_RADIO_QUESTION_TABLE");
    case 2:
        return QStringLiteral("ICOM_CHECK_QUESTION_TABLE");
    default:
        return QString();
    }
}

// The generation's statements, prepared once per text.
class PaperStore : public db::Store {
public:
    explicit PaperStore(db::DataModule &dm)
        : db::Store(dm.connection),
          addRow(dm.connection,
                 QStringLiteral("insert into ICOM_Person_Machine (level_id, subject_id, tree_id, "
                                "level_value, explain_value, upper_level_id, level_code, level_type, "
                                "lsid, serino) values (?,?,?,?,?,?,?,?,?,?)")),
          groups(dm.connection,
                 QStringLiteral("select level_id, lsid from ICOM_Person_Machine where level_type =? ")),
          subQuestions(dm.connection,
                       QStringLiteral("select * from ICOM_ALL_LEVEL_TABLE where upper_level_id=? "
                                      "order by LEVEL_CODE")),
          clearRows(dm.connection, QStringLiteral("delete from ICOM_Person_Machine")),
          clearOptions(dm.connection, QStringLiteral("delete from ICOM_Person_Machine_Answer")),
          sharedStemQuestions(
              dm.connection,
              QStringLiteral("select count(*) from ICOM_ALL_LEVEL_TABLE where UPPER_LEVEL_ID in "
                             "(select level_id from ICOM_Person_Machine where level_type =3)")),
          partFigures(dm.connection, QStringLiteral("select count(*), min(lsid), max(lsid) from "
                                                    "ICOM_Person_Machine where level_type=?")),
          rowsOfKind(dm.connection,
                     QStringLiteral("select count(*) from ICOM_Person_Machine where level_type=?")) {}

    // A new row of ICOM_Person_Machine: the source item's own columns, then the paper's. IF_TRUE is
    // left to the table's default, 0: unanswered.
    void add(const db::Result::Row &item, bool copyUpper, qint64 code, int kind, int serial,
             const QString &serino) {
        addRow.run({item.value(QStringLiteral("level_id")), item.value(QStringLiteral("subject_id")),
                    item.value(QStringLiteral("tree_id")), item.value(QStringLiteral("level_value")),
                    item.value(QStringLiteral("explain_value")),
                    copyUpper ? item.value(QStringLiteral("upper_level_id")) : QVariant(), code, kind, serial,
                    serino});
    }
    // Copies the options of the question `levelId` from `table` into ICOM_Person_Machine_Answer, in
    // the order a read of them gives.
    void copyOptions(const QString &table, const QVariant &levelId) {
        statement(
            QStringLiteral("insert into ICOM_Person_Machine_Answer (level_id, question_id, question_value, "
                           "if_right, question_code) select level_id, question_id, question_value, if_right, "
                           "question_code from %1 where LEVEL_ID=?")
                .arg(table))
            .run({levelId});
    }

    db::Statement addRow, groups, subQuestions, clearRows, clearOptions, sharedStemQuestions, partFigures,
        rowsOfKind;
};

PaperStore &store(db::DataModule &dm) {
    return dm.store<PaperStore>();
}

// Runs `work` in a transaction (a savepoint inside an enclosing one); a failure undoes it and
// propagates.
template <typename Work> void inTransaction(db::Connection &c, Work &&work) {
    db::Transaction t(c);
    work();
    t.commit();
}

// A part of a paper as the part list must describe it.
struct PartShape {
    qint64 kind;      // SUBJECT_TYPE_ID
    qint64 rowKind;   // Real_Type_id
    qint64 problemNo; // PROBLEM_NO, or -1 when the answer card does not read it
    const char *name;
};

std::vector<PartShape> partShapes(TitleLevel level) {
    // The answer card takes the size of a single- or multiple-choice part of the associate-senior
    // paper from PROBLEM_NO, so it must equal the number drawn.
    if (level == TitleLevel::AssociateSenior)
        return {{1, 1, 20, "单选题"},
                {2, 2, 10, "多选题"},
                {3, 99, -1, "共用题干单选题"},
                {7, 88, -1, "案例分析题"}};
    return {{2, 2, -1, "多选题"}, {7, 88, -1, "案例分析题"}};
}

// What the part list lacks for the paper; empty when it describes it.
QStringList partListShortfall(const std::vector<PartListRow> &have, TitleLevel level) {
    const std::vector<PartShape> want = partShapes(level);
    bool sameParts = have.size() == want.size();
    for (size_t i = 0; sameParts && i < want.size(); ++i)
        sameParts = have[i].subjectTypeId == want[i].kind && have[i].realTypeId == want[i].rowKind;
    if (!sameParts) {
        QStringList names, kinds, rowKinds;
        for (const PartShape &p : want) {
            names << QString::fromUtf8(p.name);
            kinds << num(p.kind);
            rowKinds << num(p.rowKind);
        }
        return {
            QStringLiteral("试卷部分（problem_type_config）应依次为%1（SUBJECT_TYPE_ID %2，Real_Type_id %3）")
                .arg(names.join(QStringLiteral("、")), kinds.join(QStringLiteral("、")),
                     rowKinds.join(QStringLiteral("、")))};
    }
    QStringList missing;
    for (size_t i = 0; i < want.size(); ++i) {
        const PartShape &p = want[i];
        const qint64 no = have[i].problemNo;
        if (p.problemNo >= 0 && no != p.problemNo)
            missing << QStringLiteral("试卷部分%1的题数（PROBLEM_NO）为 %2，应为 %3")
                           .arg(QString::fromUtf8(p.name))
                           .arg(no)
                           .arg(p.problemNo);
    }
    return missing;
}

} // namespace

QString titleLevelName(TitleLevel level) {
    return level == TitleLevel::AssociateSenior ? QStringLiteral("副高级职称") : QStringLiteral("正高级职称");
}

// The statement that selects the paper's part list (problem_type_config, natural row order).
static QString partListSql(TitleLevel level) {
    return level == TitleLevel::AssociateSenior
               ? QStringLiteral("select * from problem_type_config")
               : QStringLiteral(
                     "select * from problem_type_config where SUBJECT_TYPE_ID=2 or SUBJECT_TYPE_ID=7");
}

std::vector<PartListRow> partList(db::DataModule &dm, TitleLevel level) {
    std::vector<PartListRow> parts;
    for (const db::Result::Row selection : store(dm).statement(partListSql(level)).rows()) {
        PartListRow p;
        p.subjectTypeId = selection.asInteger(QStringLiteral("SUBJECT_TYPE_ID"));
        p.title = selection.asString(QStringLiteral("SUBJECT_TYPE_TITLE"));
        p.realTypeId = selection.asInteger(QStringLiteral("Real_Type_id"));
        p.problemNo = selection.asInteger(QStringLiteral("PROBLEM_NO"));
        parts.push_back(p);
    }
    return parts;
}

QString paperShortfall(db::DataModule &dm, TitleLevel level) {
    struct Need {
        int kind;
        qint64 count;
        const char *what;
        const char *unit;
    };
    std::vector<Need> needs;
    for (const PaperDraw &d : paperDraws(level))
        needs.push_back(d.kind == 1   ? Need{1, d.items, "单选题", "道"}
                        : d.kind == 2 ? Need{2, d.items, "多选题", "道"}
                        : d.kind == 3 ? Need{3, d.items, "有小题的共用题干题", "组"}
                                      : Need{7, d.items, "有小题的案例分析题", "组"});
    QStringList missing;
    for (const Need &n : needs) {
        const qint64 have = poolSize(store(dm), n.kind, n.count);
        if (have < n.count)
            missing << QStringLiteral("%1不足 %2 %3（现有 %4 %3）")
                           .arg(QString::fromUtf8(n.what))
                           .arg(n.count)
                           .arg(QString::fromUtf8(n.unit))
                           .arg(have);
    }
    missing << partListShortfall(partList(dm, level), level);
    if (missing.isEmpty())
        return QString();
    return QStringLiteral("题库中的") + missing.join(QStringLiteral("；")) + QStringLiteral("，无法生成试卷");
}

void drawItems(db::DataModule &dm, int kind, int count, int start) {
    // The draw orders only the row numbers (read from an index, not the whole rows) by the
    // engine's randomness, from the same pool under the same conditions; the drawn rows are then
    // read in the drawn order.
    QString draw = drawPrefix(kind);
    draw.replace(0, draw.indexOf(QStringLiteral(" from ")), QStringLiteral("select rowid"));
    std::vector<qint64> rowids;
    for (const db::Result::Row r : store(dm).statement(draw).rows({count}))
        rowids.push_back(db::toInteger(r.value(0), QStringLiteral("rowid")));
    copyItems(dm, kind, rowids, start);
}

void copyItems(db::DataModule &dm, int kind, const std::vector<qint64> &rowids, int start) {
    PaperStore &st = store(dm);
    db::Statement &item = st.statement(QStringLiteral("select * from %1 where rowid=?").arg(itemTable(kind)));
    const QString options = optionTable(kind);
    int serial = start;
    for (const qint64 rowid : rowids) {
        const db::Result found = item.rows({rowid});
        if (found.empty())
            continue;
        ++serial;
        // upper_level_id stays empty: a top-level item.
        st.add(found.front(), false, serial, kind, serial, num(serial));
        if (!options.isEmpty())
            st.copyOptions(options, found.front().value(QStringLiteral("level_id")));
    }
}

void copySubQuestions(db::DataModule &dm, int groupKind, int kind, int start) {
    PaperStore &st = store(dm);
    int serial = start;
    for (const db::Result::Row group : st.groups.rows({groupKind})) {
        const QString label = group.asString(QStringLiteral("lsid"));
        int i = 0;
        for (const db::Result::Row sub : st.subQuestions.rows({group.value(QStringLiteral("level_id"))})) {
            ++i;
            ++serial;
            st.add(sub, true, i, kind, serial, label + QStringLiteral(".") + num(i));
            st.copyOptions(QStringLiteral("ICOM_ALL_QUESTION_TABLE"), sub.value(QStringLiteral("level_id")));
        }
    }
}

const std::vector<PaperDraw> &paperDraws(TitleLevel level) {
    static const std::vector<PaperDraw> associate{{1, 20}, {2, 10}, {3, 8}, {7, 8}}, full{{2, 21}, {7, 10}};
    return level == TitleLevel::AssociateSenior ? associate : full;
}

Paper buildPaper(db::DataModule &dm, TitleLevel level) {
    // Checked before anything is deleted: a bank too small leaves the previous paper intact.
    const QString shortfall = paperShortfall(dm, level);
    if (!shortfall.isEmpty())
        throw db::DbError(shortfall);

    const bool associate = level == TitleLevel::AssociateSenior;
    db::Connection &c = dm.connection;
    PaperStore &st = store(dm);
    // The starting serial numbers presume full draws, which the check above guarantees.
    inTransaction(c, [&] {
        st.clearRows.run({});
        st.clearOptions.run({});
        int start = 0;
        for (const PaperDraw &d : paperDraws(level)) {
            drawItems(dm, d.kind, d.items, start);
            start += d.items;
        }
    });

    Paper paper;
    paper.level = level;
    inTransaction(c, [&] {
        if (associate) {
            copySubQuestions(dm, 3, 99, 30);
            paper.Common_Problem_Count = st.sharedStemQuestions.scalar();
            copySubQuestions(dm, 7, 88, int(paper.Common_Problem_Count) + 30);
        } else {
            copySubQuestions(dm, 7, 88, 21);
        }
    });

    paper.parts = partList(dm, level);
    return paper;
}

std::vector<PaperPart> paperParts(db::DataModule &dm, TitleLevel level) {
    PaperStore &st = store(dm);
    std::vector<PaperPart> parts;
    for (const PartListRow &row : partList(dm, level)) {
        PaperPart p;
        p.title = row.title;
        p.kind = row.subjectTypeId;
        p.rowKind = row.realTypeId;
        const db::Result figures = st.partFigures.rows({p.rowKind});
        p.questions = db::toInteger(figures.front().value(0), QStringLiteral("count"));
        p.first = db::toInteger(figures.front().value(1), QStringLiteral("lsid"));
        p.last = db::toInteger(figures.front().value(2), QStringLiteral("lsid"));
        if (p.kind == 3 || p.kind == 7)
            p.groups = st.rowsOfKind.scalar({p.kind});
        parts.push_back(p);
    }
    return parts;
}

} // namespace quelvo::exam
