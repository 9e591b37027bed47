#include "core/exam/paper.h"

#include "core/database/datamodule.h"

namespace quelvo::exam {

using db::Query;

namespace {

QString num(qint64 v) {
    return QString::number(v);
}

const QString kRandomOrder = QStringLiteral(" order by RANDOM()");

// The draw of a kind: every row of the table, or every group of the kind, in a random order of
// the database engine; the count is appended to the prefix.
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
        return QStringLiteral("select * from ICOM_RADIO_LEVEL_TABLE  order by RANDOM() limit ");
    case 2:
        return QStringLiteral("select * from ICOM_CHECK_LEVEL_TABLE  order by RANDOM() limit ");
    case 3:
        return groupsWithSubQuestions(
            QStringLiteral("select * from ICOM_ALL_LEVEL_TABLE where UPPER_LEVEL_ID =-1 and level_type=0 "
                           "order by RANDOM() limit "));
    case 7:
        return groupsWithSubQuestions(
            QStringLiteral("select * from ICOM_ALL_LEVEL_TABLE where UPPER_LEVEL_ID =-1  and level_type=1 "
                           "order by RANDOM() limit "));
    default:
        throw db::DbError(QStringLiteral("试卷没有第 %1 类题目").arg(kind), db::DbError::Usage);
    }
}

// The number of items the draw of `kind` chooses from, counted up to `enough`: its statement
// without the order, stopped once `enough` rows are found (a count below it is exact).
qint64 poolSize(Query &q, int kind, qint64 enough) {
    QString sql = drawPrefix(kind);
    sql.truncate(sql.indexOf(kRandomOrder));
    return q.scalar(QStringLiteral("select count(*) from (") + sql + QStringLiteral(" limit ") + num(enough) +
                    QStringLiteral(")"));
}

// The option table of a top-level kind; empty for group rows.
QString optionStatementPrefix(int kind) {
    switch (kind) {
    case 1:
        return QStringLiteral("select * from ICOM_RADIO_QUESTION_TABLE where LEVEL_ID=");
    case 2:
        return QStringLiteral("select * from ICOM_CHECK_QUESTION_TABLE where LEVEL_ID=");
    default:
        return QString();
    }
}

// Appends rows to the two scratch tables. The paper rows go through a query opened on the rows of
// the kind being written, none yet once the paper table has been emptied, so opening it reads
// nothing; the options of one question through a query on that question's answer rows.
class PaperWriter {
public:
    PaperWriter(db::DataModule &dm, int kind)
        : rows_(dm.connection, QStringLiteral("PaperRows")),
          options_(dm.connection, QStringLiteral("PaperOptions")),
          answers_(dm.connection, QStringLiteral("PaperAnswers")) {
        rows_.reopen(QStringLiteral("select * from ICOM_Person_Machine where level_type=") + num(kind));
    }

    // A new row of ICOM_Person_Machine: the source item's own columns, then the paper's.
    void addRow(const Query &item, bool copyUpper, const std::vector<std::pair<QString, QVariant>> &fields) {
        rows_.insert();
        for (const char *f : {"level_id", "subject_id", "tree_id", "level_value", "explain_value"})
            rows_.setValue(QLatin1String(f), item.value(QLatin1String(f)));
        if (copyUpper)
            rows_.setValue(QStringLiteral("upper_level_id"), item.value(QStringLiteral("upper_level_id")));
        // IF_TRUE is left to the table's default, 0: unanswered.
        for (const auto &[name, value] : fields)
            rows_.setValue(name, value);
        rows_.post();
    }

    // Copies the options `optionsSql` selects into ICOM_Person_Machine_Answer, in result order.
    void copyOptions(const QString &optionsSql, const QString &levelId) {
        options_.reopen(optionsSql);
        if (options_.eof())
            return;
        answers_.reopen(QStringLiteral("select * from ICOM_Person_Machine_Answer where level_id=") + levelId);
        for (options_.first(); !options_.eof(); options_.next()) {
            answers_.insert();
            for (const char *f : {"level_id", "question_id", "question_value", "if_right", "question_code"})
                answers_.setValue(QLatin1String(f), options_.value(QLatin1String(f)));
            answers_.post();
        }
        answers_.close();
        options_.close();
    }

private:
    Query rows_;
    Query options_;
    Query answers_;
};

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
QStringList partListShortfall(Query &q, TitleLevel level) {
    const std::vector<PartShape> want = partShapes(level);
    q.reopen(partListSql(level));
    bool sameParts = q.recordCount() == int(want.size());
    for (size_t i = 0; sameParts && i < want.size(); ++i, q.next())
        sameParts = q.asInteger(QStringLiteral("SUBJECT_TYPE_ID")) == want[i].kind &&
                    q.asInteger(QStringLiteral("Real_Type_id")) == want[i].rowKind;
    if (!sameParts) {
        QStringList names, kinds, rowKinds;
        for (const PartShape &p : want) {
            names << QString::fromUtf8(p.name);
            kinds << num(p.kind);
            rowKinds << num(p.rowKind);
        }
        q.close();
        return {
            QStringLiteral("试卷部分（problem_type_config）应依次为%1（SUBJECT_TYPE_ID %2，Real_Type_id %3）")
                .arg(names.join(QStringLiteral("、")), kinds.join(QStringLiteral("、")),
                     rowKinds.join(QStringLiteral("、")))};
    }
    QStringList missing;
    q.first();
    for (const PartShape &p : want) {
        const qint64 no = q.asInteger(QStringLiteral("PROBLEM_NO"));
        if (p.problemNo >= 0 && no != p.problemNo)
            missing << QStringLiteral("试卷部分%1的题数（PROBLEM_NO）为 %2，应为 %3")
                           .arg(QString::fromUtf8(p.name))
                           .arg(no)
                           .arg(p.problemNo);
        q.next();
    }
    q.close();
    return missing;
}

} // namespace

QString titleLevelName(TitleLevel level) {
    return level == TitleLevel::AssociateSenior ? QStringLiteral("副高级职称") : QStringLiteral("正高级职称");
}

QString partListSql(TitleLevel level) {
    return level == TitleLevel::AssociateSenior
               ? QStringLiteral("select * from problem_type_config")
               : QStringLiteral(
                     "select * from problem_type_config where SUBJECT_TYPE_ID=2 or SUBJECT_TYPE_ID=7");
}

std::vector<PartListRow> partList(db::DataModule &dm, TitleLevel level) {
    db::Query selection(dm.connection, QStringLiteral("ExamParts"));
    selection.reopen(partListSql(level));
    std::vector<PartListRow> parts;
    for (selection.first(); !selection.eof(); selection.next()) {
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
    const std::vector<Need> needs =
        level == TitleLevel::AssociateSenior
            ? std::vector<Need>{{1, 20, "单选题", "道"},
                                {2, 10, "多选题", "道"},
                                {3, 8, "有小题的共用题干题", "组"},
                                {7, 8, "有小题的案例分析题", "组"}}
            : std::vector<Need>{{2, 21, "多选题", "道"}, {7, 10, "有小题的案例分析题", "组"}};
    Query q(dm.connection, QStringLiteral("PaperCheck"));
    QStringList missing;
    for (const Need &n : needs) {
        const qint64 have = poolSize(q, n.kind, n.count);
        if (have < n.count)
            missing << QStringLiteral("%1不足 %2 %3（现有 %4 %3）")
                           .arg(QString::fromUtf8(n.what))
                           .arg(n.count)
                           .arg(QString::fromUtf8(n.unit))
                           .arg(have);
    }
    missing << partListShortfall(q, level);
    if (missing.isEmpty())
        return QString();
    return QStringLiteral("题库中的") + missing.join(QStringLiteral("；")) + QStringLiteral("，无法生成试卷");
}

void extractProblem(db::DataModule &dm, int kind, const QString &count, int start) {
    // The draw orders only the row numbers (read from an index, not the whole rows) by the
    // engine's randomness, from the same pool under the same conditions; the drawn rows are then
    // read in the drawn order.
    QString draw = drawPrefix(kind) + count;
    const qsizetype from = draw.indexOf(QStringLiteral(" from "));
    const QString table = draw.mid(from + 6).section(QLatin1Char(' '), 0, 0, QString::SectionSkipEmpty);
    draw.replace(0, from, QStringLiteral("select rowid"));
    Query drawn(dm.connection, QStringLiteral("PaperDrawIds"));
    drawn.reopen(draw);
    QStringList ids, order;
    for (int i = 0; i < drawn.recordCount(); ++i) {
        const QString id = QString::number(Query::toInteger(drawn.valueAt(i, 0), QStringLiteral("rowid")));
        ids << id;
        order << QStringLiteral("when %1 then %2").arg(id).arg(i);
    }
    drawn.close();
    if (ids.isEmpty())
        return;
    GeneralClassData(dm,
                     QStringLiteral("select * from %1 where rowid in (%2) order by case rowid %3 end")
                         .arg(table, ids.join(QLatin1Char(',')), order.join(QLatin1Char(' '))),
                     kind, start);
}

void GeneralClassData(db::DataModule &dm, const QString &statement, int kind, int start) {
    Query items(dm.connection, QStringLiteral("PaperDraw"));
    items.reopen(statement);
    PaperWriter writer(dm, kind);
    const QString optionsPrefix = optionStatementPrefix(kind);
    int serial = start;
    for (items.first(); !items.eof(); items.next()) {
        ++serial;
        // upper_level_id stays empty: a top-level item.
        writer.addRow(items, false,
                      {{QStringLiteral("level_code"), num(serial)},
                       {QStringLiteral("level_type"), kind},
                       {QStringLiteral("lsid"), serial},
                       {QStringLiteral("serino"), num(serial)}});
        if (!optionsPrefix.isEmpty()) {
            const QString levelId = items.asString(QStringLiteral("level_id"));
            writer.copyOptions(optionsPrefix + levelId, levelId);
        }
    }
}

void GeneralTwoData(db::DataModule &dm, const QString &groupStatement, int kind, int start) {
    Query groups(dm.connection, QStringLiteral("PaperGroups"));
    Query subs(dm.connection, QStringLiteral("PaperSubQuestions"));
    groups.reopen(groupStatement);
    PaperWriter writer(dm, kind);
    int serial = start;
    for (groups.first(); !groups.eof(); groups.next()) {
        const QString groupId = groups.asString(QStringLiteral("level_id"));
        const QString group = groups.asString(QStringLiteral("lsid"));
        subs.reopen(QStringLiteral("select * from ICOM_ALL_LEVEL_TABLE where upper_level_id=") + groupId +
                    QStringLiteral(" order by LEVEL_CODE"));
        int i = 0;
        for (subs.first(); !subs.eof(); subs.next()) {
            ++i;
            ++serial;
            writer.addRow(subs, true,
                          {{QStringLiteral("serino"), group + QStringLiteral(".") + num(i)},
                           {QStringLiteral("level_code"), num(i)},
                           {QStringLiteral("level_type"), kind},
                           {QStringLiteral("lsid"), serial}});
            const QString levelId = subs.asString(QStringLiteral("level_id"));
            writer.copyOptions(
                QStringLiteral("select * from ICOM_ALL_QUESTION_TABLE where LEVEL_ID=") + levelId, levelId);
        }
    }
}

Paper buildPaper(db::DataModule &dm, TitleLevel level) {
    // Checked before anything is deleted: a bank too small leaves the previous paper intact.
    const QString shortfall = paperShortfall(dm, level);
    if (!shortfall.isEmpty())
        throw db::DbError(shortfall);

    const bool associate = level == TitleLevel::AssociateSenior;
    db::Connection &c = dm.connection;
    Query q(c, QStringLiteral("PaperSteps"));
    // The starting serial numbers presume full draws, which the check above guarantees.
    inTransaction(c, [&] {
        q.executeSql(QStringLiteral("delete from ICOM_Person_Machine"));
        q.executeSql(QStringLiteral("delete from ICOM_Person_Machine_Answer"));
        if (associate) {
            extractProblem(dm, 1, QStringLiteral("20"), 0);
            extractProblem(dm, 2, QStringLiteral("10"), 20);
            extractProblem(dm, 3, QStringLiteral("8"), 30);
            extractProblem(dm, 7, QStringLiteral("8"), 38);
        } else {
            extractProblem(dm, 2, QStringLiteral("21"), 0);
            extractProblem(dm, 7, QStringLiteral("10"), 21);
        }
    });

    Paper paper;
    paper.level = level;
    inTransaction(c, [&] {
        if (associate) {
            GeneralTwoData(dm, QStringLiteral("select * from ICOM_Person_Machine where level_type =3 "), 99,
                           30);
            paper.Common_Problem_Count =
                q.scalar(QStringLiteral("select count(*) from ICOM_ALL_LEVEL_TABLE where UPPER_LEVEL_ID in "
                                        "(select level_id from ICOM_Person_Machine where level_type =3)"));
            GeneralTwoData(dm, QStringLiteral("select * from ICOM_Person_Machine where level_type =7 "), 88,
                           int(paper.Common_Problem_Count) + 30);
        } else {
            GeneralTwoData(dm, QStringLiteral("select * from ICOM_Person_Machine where level_type =7 "), 88,
                           21);
        }
    });

    paper.parts = partList(dm, level);
    return paper;
}

std::vector<PaperPart> paperParts(db::DataModule &dm, TitleLevel level) {
    Query list(dm.connection, QStringLiteral("PaperParts"));
    Query q(dm.connection, QStringLiteral("PaperPartFigures"));
    std::vector<PaperPart> parts;
    list.reopen(partListSql(level));
    for (list.first(); !list.eof(); list.next()) {
        PaperPart p;
        p.title = list.asString(QStringLiteral("SUBJECT_TYPE_TITLE"));
        p.kind = list.asInteger(QStringLiteral("SUBJECT_TYPE_ID"));
        p.rowKind = list.asInteger(QStringLiteral("Real_Type_id"));
        q.reopen(QStringLiteral(
                     "select count(*), min(lsid), max(lsid) from ICOM_Person_Machine where level_type=") +
                 num(p.rowKind));
        p.questions = Query::toInteger(q.value(0), QStringLiteral("count"));
        p.first = Query::toInteger(q.value(1), QStringLiteral("lsid"));
        p.last = Query::toInteger(q.value(2), QStringLiteral("lsid"));
        if (p.kind == 3 || p.kind == 7)
            p.groups = q.scalar(QStringLiteral("select count(*) from ICOM_Person_Machine where level_type=") +
                                num(p.kind));
        parts.push_back(p);
    }
    return parts;
}

} // namespace quelvo::exam
