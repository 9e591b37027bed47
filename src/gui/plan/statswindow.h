#pragma once
// 学习统计: the review forecast to the exam day, a calendar of the days studied, accuracy over time
// (practice, review and the exam apart), the weakest chapters (each a click from practising it)
// and each chapter's coverage. It shows the statistics it is given; its widgets are those of its
// form (statswindow.ui): "tabs", "weakTable" (练习 buttons "btnPracticeWeak" + row), "coverageTable",
// "lblSummary", "btnClose", and the charts "chartForecast", "calendar", "chartAccuracy".
#include "core/plan/statistics.h"

#include <QDialog>
#include <memory>

namespace Ui {
class StatsWindow;
}

namespace quelvo {

class StatsWindow : public QDialog {
    Q_OBJECT
public:
    StatsWindow(const plan::Statistics &statistics, QWidget *parent = nullptr);
    ~StatsWindow() override;

signals:
    // 练习 on a weak chapter.
    void practiceRequested(qint64 treeId, const QString &title);

private:
    void showForecast(const plan::Statistics &s);
    void showCalendar(const plan::Statistics &s);
    void showAccuracy(const plan::Statistics &s);
    void showChapters(const plan::Statistics &s);
    std::unique_ptr<Ui::StatsWindow> ui_;
};

} // namespace quelvo
