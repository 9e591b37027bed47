/*
 * Serves the attempt history to a Qt table view. setAttempts swaps in the whole list inside a
 * model reset, and data reads it back to front, so row 0 is the last attempt in the vector. The
 * column count and header titles both come from kTitles, so a new column needs both a title there
 * and a case in data.
 */
#include "gui/exam/attempttablemodel.h"

#include <QColor>

namespace quelvo {

namespace {
// One title for each column 0–6 that data() fills; columnCount is taken from this array's size.
const char *const kTitles[] = {"交卷时间", "级别", "总分", "及格线", "结果", "用时", "预计得分"};
}

void AttemptTableModel::setAttempts(std::vector<exam::Attempt> attempts) {
    // The reset brackets the move, so attached views drop their cached rows and indexes before
    // attempts_ changes.
    beginResetModel();
    attempts_ = std::move(attempts);
    endResetModel();
}

int AttemptTableModel::rowCount(const QModelIndex &parent) const {
    // A flat table: only the invisible root has rows.
    return parent.isValid() ? 0 : int(attempts_.size());
}

int AttemptTableModel::columnCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : int(std::size(kTitles));
}

QVariant AttemptTableModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.row() >= int(attempts_.size()))
        return {};
    // Rows count from the back. With 5 attempts, row 0 reads attempts_[4] and row 4 reads
    // attempts_[0]; the bound check above keeps the index in range.
    const exam::Attempt &a = attempts_[attempts_.size() - 1 - size_t(index.row())]; // newest first
    switch (role) {
    case Qt::TextAlignmentRole:
        return QVariant(Qt::AlignCenter);
    case Qt::ForegroundRole:
        // Only the result column (4) gets a colour, chosen by passed(); every other column returns
        // an empty variant, so the view's default applies.
        return index.column() == 4 ? QVariant(QColor(a.passed() ? "#2e7d32" : "#c62828")) : QVariant();
    case Qt::DisplayRole:
        break;
    default:
        return {};
    }
    switch (index.column()) {
    case 0:
        return a.handedIn.toString(QStringLiteral("yyyy-MM-dd hh:mm"));
    case 1:
        return exam::titleLevelName(a.level);
    case 2:
        return exam::pointsText(a.points);
    case 3:
        return exam::pointsText(a.passLine());
    case 4:
        return a.passed() ? QStringLiteral("及格") : QStringLiteral("未及格");
    case 5:
        // A negative secondsUsed shows a dash instead of a duration.
        return a.secondsUsed >= 0 ? exam::durationText(a.secondsUsed) : QStringLiteral("—");
    case 6:
        // With a prediction of 71.6 between 64.2 and 78.5, each value is rounded by qRound and the
        // cell shows 72（64–79）; without a prediction it shows a dash.
        return a.predicted ? QStringLiteral("%1（%2–%3）")
                                 .arg(qRound(*a.predicted))
                                 .arg(qRound(a.predictedLow))
                                 .arg(qRound(a.predictedHigh))
                           : QStringLiteral("—");
    default:
        return {};
    }
}

QVariant AttemptTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Vertical headers, other roles and out-of-range sections fall back to the base class.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= int(std::size(kTitles)))
        return QAbstractTableModel::headerData(section, orientation, role);
    return QString::fromUtf8(kTitles[section]);
}

} // namespace quelvo
