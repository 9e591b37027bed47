#pragma once
#include <QWidget>
#include <memory>

namespace Ui {
class TFrm_ExamHistory;
}
class QChartView;

namespace quelvo {

namespace db {
class TDm_Sqlite;
}

// "考试记录": every hand-in kept, newest first (time, level, total, pass line, passed or not), and
// a chart over the attempts of the total and of each part's accuracy, with the pass line drawn.
// Borderless, application-modal, freed when closed; opened from the score window and from the
// home panel. Its widgets are those of its form (examhistory.ui): "gridAttempts", "pnlChart"
// (holding the chart view "chartHistory"), "lblEmpty", "imgClose".
class TFrm_ExamHistory : public QWidget {
    Q_OBJECT
public:
    // Reads the history at once; `over` is the window it opens over.
    TFrm_ExamHistory(db::TDm_Sqlite &dm, QWidget *over);
    ~TFrm_ExamHistory() override;

    // Opens the history over `over`; returns the window (it frees itself when closed).
    static TFrm_ExamHistory *openOver(db::TDm_Sqlite &dm, QWidget *over);

protected:
    void keyPressEvent(QKeyEvent *e) override;

private:
    void fill(db::TDm_Sqlite &dm);
    std::unique_ptr<Ui::TFrm_ExamHistory> ui_;
    QChartView *chart_ = nullptr;
};

} // namespace quelvo
