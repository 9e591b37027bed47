/*
 * A flat, read-only table model over a hand-in's score rows. setRows swaps the rows inside a model
 * reset, so attached views fetch everything again. The columns and their headers come from
 * kTitles, and data turns each ScoreRow field into display text.
 */
#include "gui/exam/scoretablemodel.h"

#include "core/exam/history.h"

namespace quelvo {

namespace {
// These seven titles set columnCount. A column added to data needs its title here, or it is never
// asked for.
const char *const kTitles[] = {"科目ID", "题型名称", "试题数目", "答对数目", "总分", "得分", "正确率"};
}

void ScoreTableModel::setRows(std::vector<exam::ScoreRow> rows) {
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

int ScoreTableModel::rowCount(const QModelIndex &parent) const {
    // Rows hang only from the root: a valid parent has no children.
    return parent.isValid() ? 0 : int(rows_.size());
}

int ScoreTableModel::columnCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : int(std::size(kTitles));
}

QVariant ScoreTableModel::data(const QModelIndex &index, int role) const {
    // A row past the end, as from a stale index, yields an empty value.
    if (!index.isValid() || index.row() >= int(rows_.size()))
        return {};
    if (role == Qt::TextAlignmentRole)
        return index.column() == 1 ? QVariant(Qt::AlignLeft | Qt::AlignVCenter) : QVariant(Qt::AlignCenter);
    if (role != Qt::DisplayRole)
        return {};
    const exam::ScoreRow &row = rows_[size_t(index.row())];
    switch (index.column()) {
    case 0:
        return QString::number(row.subjectTypeId);
    case 1:
        return row.title;
    case 2:
        return QString::number(row.problemTotal);
    case 3:
        return QString::number(row.rightTotal);
    case 4:
        return exam::pointsText(row.scoreTotal);
    case 5:
        return exam::pointsText(row.score);
    case 6:
        // An accuracy of 85 shows as "85%".
        return QString::number(row.accuracy) + QLatin1Char('%');
    default:
        return {};
    }
}

QVariant ScoreTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Vertical headers, other roles and sections outside the seven fall back to the base class.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= int(std::size(kTitles)))
        return QAbstractTableModel::headerData(section, orientation, role);
    return QString::fromUtf8(kTitles[section]);
}

} // namespace quelvo
