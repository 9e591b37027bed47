#pragma once
// The error-report window: the question for reference, ten complaints, a remark; "确定" stores
// the report locally and sends it to the report server without freezing the window. Its widgets
// are those of its form (errorreportwindow.ui): "Wb_ErrorProblem", "ck_" + report column, "Memo1",
// "sendingLabel", "SpeedButton1" 确定, "SpeedButton2" 取消.
#include "core/base/runvalues.h"
#include "core/records/feedback.h"

#include <QCheckBox>
#include <QDialog>
#include <array>
#include <atomic>
#include <memory>

namespace Ui {
class ErrorReportWindow;
}

namespace quelvo {

namespace db {
class DataModule;
}
namespace pages {
class PageBrowser;
}

class ErrorReportWindow : public QDialog {
    Q_OBJECT
public:
    // The question and its type code come from the page that opens the window; the report names
    // the run's subject and the chapter last opened for practice.
    ErrorReportWindow(db::DataModule &dm, const RunValues &run, qint64 questionId, qint64 levelType,
                      QWidget *parent = nullptr);
    ~ErrorReportWindow() override;

    // Whether a report of this question is stored on this computer (the window shows it).
    bool reportExists() const { return reportExists_ == 1; }

protected:
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    void reject() override;

private:
    void okClicked();     // 确定
    void cancelClicked(); // 取消
    void firstShown();
    void sent(bool ok);
    db::DataModule &dm_;
    const RunValues &run_;
    qint64 id_, type_;
    std::unique_ptr<Ui::ErrorReportWindow> ui_;
    std::array<QCheckBox *, 10> checks_{};
    int reportExists_ = 0;
    bool shown_ = false;
    bool sending_ = false;
    // Set when the window stops waiting for the send in flight (its time-out, or its end).
    std::shared_ptr<std::atomic<bool>> abandoned_;
};

} // namespace quelvo
