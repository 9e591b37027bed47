/*
 * Shows the chapter list and the candidate's progress as a flat Qt table. setChapters replaces the
 * rows and drops any progress, so setProgress has to come after it. Progress is looked up by
 * TREE_ID each time a cell is asked for.
 */
#include "core/practice/chaptertable.h"

namespace quelvo::practice {

void ChapterTableModel::setChapters(std::vector<ChapterRow> rows) {
    beginResetModel();
    rows_ = std::move(rows);
    // Cleared inside the reset, so the new rows never show progress kept for earlier ones.
    progress_.clear();
    endResetModel();
}

void ChapterTableModel::setProgress(const std::map<qint64, records::Progress> &progress) {
    progress_ = progress;
    // Only 已做 and 正确率 depend on progress, and they are adjacent in Column, so one range covers
    // both. With no rows, rowCount() - 1 would be -1 and give no valid index.
    if (!rows_.empty())
        emit dataChanged(index(0, Done), index(rowCount() - 1, Accuracy));
}

std::vector<qint64> ChapterTableModel::treeIds() const {
    std::vector<qint64> ids;
    for (const ChapterRow &r : rows_)
        ids.push_back(r.treeId);
    return ids;
}

int ChapterTableModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : int(rows_.size());
}

int ChapterTableModel::columnCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant ChapterTableModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.row() >= int(rows_.size()))
        return {};
    if (role == Qt::TextAlignmentRole)
        return index.column() == Title ? QVariant(Qt::AlignLeft | Qt::AlignVCenter)
                                       : QVariant(Qt::AlignCenter);
    if (role != Qt::DisplayRole)
        return {};
    const ChapterRow &r = rows_[size_t(index.row())];
    const auto found = progress_.find(r.treeId);
    // A chapter missing from progress_ is drawn with a default Progress rather than skipped.
    const records::Progress p = found == progress_.end() ? records::Progress{} : found->second;
    switch (index.column()) {
    case Label:
        return r.label;
    case Title:
        return r.title;
    case Questions:
        return QString::number(r.questions);
    case Done:
        // Answered over the chapter's total, e.g. 3 answered of 12 gives "3/12".
        return QStringLiteral("%1/%2").arg(p.answered).arg(r.questions);
    case Accuracy:
        return p.accuracyText();
    default:
        return {};
    }
}

QVariant ChapterTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    // In Column order; the ColumnCount check keeps a section past the last one from indexing the
    // array.
    static const char *const titles[] = {"章节", "标题", "总题数", "已做", "正确率"};
    return section >= 0 && section < ColumnCount ? QString::fromUtf8(titles[section]) : QVariant();
}

} // namespace quelvo::practice
