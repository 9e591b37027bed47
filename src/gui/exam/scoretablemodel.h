#pragma once
// The score window's table: one row per part of a hand-in (科目ID, hidden, then 题型名称,
// 试题数目, 答对数目, 总分, 得分, 正确率).
#include "core/exam/scoring.h"

#include <QAbstractTableModel>
#include <vector>

namespace quelvo {

class ScoreTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;
    void setRows(std::vector<exam::ScoreRow> rows);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    std::vector<exam::ScoreRow> rows_;
};

} // namespace quelvo
