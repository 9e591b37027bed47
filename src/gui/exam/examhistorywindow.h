#pragma once
#include "core/exam/history.h"
#include "gui/exam/attempttablemodel.h"

#include <QWidget>
#include <memory>
#include <vector>

namespace Ui {
class ExamHistoryWindow;
}
class QChartView;

namespace quelvo {

namespace db {
class DataModule;
}

// "考试记录": every hand-in kept, newest first (time, level, total, pass line, passed or not, time
// used), and a chart of the latest 30 attempts' totals and each part kind's accuracy, with the pass
// line drawn, the older attempts summed up under it ("lblOlder"); "cmbLevel" shows one level's
// attempts apart.
// Borderless, application-modal, freed when closed; opened from the score window and from the
// home panel. Its widgets are those of its form (examhistorywindow.ui): "gridAttempts", "pnlChart"
// (holding the chart view "chartHistory"), "lblEmpty", "imgClose".
class ExamHistoryWindow : public QWidget {
    Q_OBJECT
public:
    // Reads the history at once; `over` is the window it opens over.
    ExamHistoryWindow(db::DataModule &dm, QWidget *over);
    ~ExamHistoryWindow() override;

    // Opens the history over `over`; returns the window (it frees itself when closed).
    static ExamHistoryWindow *openOver(db::DataModule &dm, QWidget *over);

protected:
    void keyPressEvent(QKeyEvent *e) override;

private:
    void fill(db::DataModule &dm);
    // Shows the attempts of the level chosen in "cmbLevel" (0 all, 1 associate senior, 2 senior).
    void showLevel(int levelChoice);
    std::unique_ptr<Ui::ExamHistoryWindow> ui_;
    std::vector<exam::Attempt> attempts_;
    AttemptTableModel rows_;
    QChartView *chart_ = nullptr;
};

} // namespace quelvo
