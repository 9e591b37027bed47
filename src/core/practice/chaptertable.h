#pragma once
// The chapter list as a table: 章节, 标题, 总题数, 已做 and 正确率, one row per chapter.
#include "core/practice/chapterlist.h"
#include "core/records/study.h"

#include <QAbstractTableModel>
#include <map>

namespace quelvo::practice {

class ChapterTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Label, Title, Questions, Done, Accuracy, ColumnCount };
    using QAbstractTableModel::QAbstractTableModel;

    void setChapters(std::vector<ChapterRow> rows);
    // The candidate's progress by chapter (TREE_ID); chapters missing from it have none.
    void setProgress(const std::map<qint64, records::Progress> &progress);
    const std::vector<ChapterRow> &chapters() const { return rows_; }
    std::vector<qint64> treeIds() const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    std::vector<ChapterRow> rows_;
    std::map<qint64, records::Progress> progress_;
};

} // namespace quelvo::practice
