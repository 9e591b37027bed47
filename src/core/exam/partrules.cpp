/*
 * Counts the paper's question rows per kind, builds the part instructions, and judges a move
 * between two serial numbers. Serial numbers run through the single-choice, multiple-choice,
 * shared-stem and case parts in that order, so running totals of the counts from readPartCounts
 * give each part's last number. answerStatus takes the flags of notices already shown and hands
 * back updated ones; the caller must keep them and pass them to the next call, or an instruction
 * would be shown again.
 */
#include "core/exam/partrules.h"

#include "core/database/datamodule.h"

namespace quelvo::exam {

namespace {
// Grouped by LEVEL_TYPE, so a kind with no rows in the paper returns no row at all; sum(IF_TRUE =
// 0) counts the rows not yet answered.
class PartCountStore : public db::Store {
public:
    explicit PartCountStore(db::DataModule &dm)
        : counts(dm.connection,
                 QStringLiteral("select LEVEL_TYPE, count(*), sum(IF_TRUE = 0) from "
                                "ICOM_Person_Machine where LEVEL_TYPE in (1, 2, 99, 88) group by "
                                "LEVEL_TYPE")) {}
    db::Statement counts;
};
} // namespace

PartCounts readPartCounts(db::DataModule &dm) {
    PartCounts c;
    for (const db::Result::Row r : dm.store<PartCountStore>().counts.rows()) {
        const qint64 all = db::toInteger(r.value(1), QString()), open = db::toInteger(r.value(2), QString());
        // A kind missing from the paper never reaches this switch, so its N and U stay at zero.
        switch (db::toInteger(r.value(0), QString())) {
        case 1:
            c.n1 = all, c.u1 = open;
            break;
        case 2:
            c.n2 = all, c.u2 = open;
            break;
        case 99:
            c.n99 = all, c.u99 = open;
            break;
        case 88:
            c.n88 = all, c.u88 = open;
            break;
        }
    }
    return c;
}

QString noticeText(PartNotice notice) {
    const QString first =
        QStringLiteral("提示：进入此部分后不能修改上一部分已答题目；本部分在答题过程中不能回退。");
    switch (notice) {
    case PartNotice::Multiple:
        return first + QStringLiteral(
                           "\r多选题：（每题2个得分点）：以下每道考题有五个备选答案，每题至少有2个正确答案，"
                           "多选、少选、漏选均不得分。");
    case PartNotice::SharedStem:
        return first +
               QStringLiteral(
                   "\r共用题干单选题：（每个提问有1个得分点）：以下每道考题有2~6个提问，每个提问有五个"
                   "备选答案，请选择一个最佳答案。");
    case PartNotice::Case:
        return first +
               QStringLiteral(
                   "\r案例分析题：请从11个案例中任选8个案例作答。每个案例至少有3个提问，每个提问有6~12"
                   "个备选答案，其中正确答案有1个或几个，每选择一个正确答案得1个得分点，每选择一个错误"
                   "答案扣1个得分点，扣至本提问得分点为0！");
    }
    // Reached only for a value outside the three enumerators, which gets just the common line.
    return first;
}

MoveVerdict answerStatus(qint64 current, qint64 target, const PartCounts &c, NoticesShown shown) {
    // The last serial number of each part, in paper order (a part missing from the paper ends
    // where the one before it ends).
    const qint64 e1 = c.n1, e2 = e1 + c.n2, e3 = e2 + c.n99, e4 = e3 + c.n88;
    MoveVerdict v;
    // Only a forward move out of the single part is checked; going back from it is never blocked.
    if (c.u1 > 0 && current <= e1 && target > e1)
        v.blocked = true;
    if (c.u2 > 0 && e1 < current && current <= e2 && (target <= e1 || target > e2))
        v.blocked = true;
    // The multiple-choice instruction needs the single part fully answered, so it comes only with
    // a move this rule lets through.
    if (target > e1 && current <= e1 && c.u1 == 0 && !shown.multiple) {
        v.notices.push_back(PartNotice::Multiple);
        shown.multiple = true;
    }
    if (c.u99 > 0 && e2 < current && current <= e3 && (target <= e2 || target > e3))
        v.blocked = true;
    // e3 > e2 holds only when the paper has shared-stem rows; the full-senior paper has none and
    // never gets this notice.
    if (target > e2 && current <= e2 && c.u2 == 0 && e3 > e2 && !shown.shared) {
        v.notices.push_back(PartNotice::SharedStem);
        shown.shared = true;
    }
    if (c.u88 > 0 && current > e3 && target <= e3)
        v.blocked = true;
    // The case instruction waits for the multiple-choice and shared-stem parts to be complete, and
    // for a case part to exist.
    if (target > e3 && current <= e3 && c.u2 == 0 && c.u99 == 0 && e4 > e3 && !shown.cases) {
        v.notices.push_back(PartNotice::Case);
        shown.cases = true;
    }
    v.shown = shown;
    return v;
}

} // namespace quelvo::exam
