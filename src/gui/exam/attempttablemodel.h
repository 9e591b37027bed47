#pragma once
// The exam history's table: one row per attempt, newest first (交卷时间, 级别, 总分, 及格线, 结果,
// 用时); the result is green when passed, red when not.
#include "core/exam/history.h"

#include <QAbstractTableModel>
#include <vector>

namespace quelvo {

class AttemptTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;
    // `attempts` oldest first, as the history keeps them.
    void setAttempts(std::vector<exam::Attempt> attempts);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    std::vector<exam::Attempt> attempts_;
};

} // namespace quelvo
