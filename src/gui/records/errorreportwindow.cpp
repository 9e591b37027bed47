#include "gui/records/errorreportwindow.h"
#include "ui_errorreportwindow.h"

#include "core/base/settings.h"
#include "core/database/datamodule.h"
#include "core/records/questionview.h"
#include "gui/browser/loader.h"
#include "gui/browser/pagebrowser.h"
#include "gui/kit/dialogs.h"
#include "gui/kit/pictures.h"
#include "gui/kit/windowkit.h"

#include <QCloseEvent>
#include <QFutureWatcher>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>
#include <atomic>
#include <memory>

namespace quelvo {

ErrorReportWindow::ErrorReportWindow(db::DataModule &dm, const RunValues &run, qint64 questionId,
                                     qint64 levelType, QWidget *parent)
    : QDialog(parent), dm_(dm), run_(run), id_(questionId), type_(levelType),
      ui_(std::make_unique<Ui::ErrorReportWindow>()) {
    ui_->setupUi(this);
    setAttribute(Qt::WA_DeleteOnClose);
    ui_->background->setPixmap(embeddedPicture(QStringLiteral("DateBg.png")));
    // The complaints in the order of their report columns.
    for (size_t i = 0; i < checks_.size(); ++i)
        checks_[i] =
            findChild<QCheckBox *>(QStringLiteral("ck_") + QLatin1String(records::kComplaintColumns[i]));
    ui_->sendingLabel->hide();
    styleActionButton(ui_->SpeedButton1);
    styleActionButton(ui_->SpeedButton2);
    connect(ui_->SpeedButton1, &QPushButton::clicked, this, guarded([this] { okClicked(); }));
    connect(ui_->SpeedButton2, &QPushButton::clicked, this, guarded([this] { cancelClicked(); }));
}

void ErrorReportWindow::showEvent(QShowEvent *e) {
    QDialog::showEvent(e);
    fillOnFirstShow(this, shown_, [this] { firstShown(); });
}

void ErrorReportWindow::firstShown() {
    pages::loadQuestionPage(ui_->Wb_ErrorProblem,
                            records::questionView(dm_, id_, type_, records::EmptyStemMode::NoInputs));
    const auto report = records::loadReport(dm_, id_, type_);
    reportExists_ = report ? 1 : 0;
    if (!report)
        return;
    for (size_t i = 0; i < checks_.size(); ++i)
        checks_[i]->setChecked(report->complaints[i]);
    ui_->Memo1->setPlainText(report->remark);
}

void ErrorReportWindow::okClicked() {
    if (sending_)
        return;
    records::FeedbackReport report;
    for (size_t i = 0; i < checks_.size(); ++i)
        report.complaints[i] = checks_[i]->isChecked();
    report.remark = ui_->Memo1->toPlainText();
    // The local report first: if it cannot be stored, the error is shown, nothing is sent and
    // the window stays open.
    records::saveReportLocally(dm_, id_, type_, report);
    reportExists_ = 1;

    // The report server may be slow or unreachable: it is reached from a worker thread, and the
    // window waits at most the configured time-out, showing that it is sending. Once the window
    // has given up (or is gone), the send writes nothing more and closes its connection; a send
    // still running when the run ends is waited for by the thread pool.
    sending_ = true;
    ui_->sendingLabel->show();
    ui_->SpeedButton1->setEnabled(false);
    ui_->SpeedButton2->setEnabled(false);
    abandoned_ = std::make_shared<std::atomic<bool>>(false);
    const auto abandoned = abandoned_;
    const QString connection = Settings::reportServerConnection();
    const int timeout = std::max(1, Settings::reportServerTimeoutSeconds());
    const records::ReportOrigin origin{QStringLiteral("医药高级"), run_.kemu, run_.first_Row1};
    const qint64 id = id_, type = type_;
    auto *watcher = new QFutureWatcher<bool>(this);
    connect(watcher, &QFutureWatcher<bool>::finished, this, [this, watcher, abandoned] {
        watcher->deleteLater();
        if (abandoned->exchange(true)) // the time-out has spoken already
            return;
        runGuarded([&] { sent(watcher->result()); });
    });
    watcher->setFuture(QtConcurrent::run(
        [=] { return records::sendReport(connection, timeout, id, type, report, origin, abandoned.get()); }));
    // The driver's own time-outs are not always kept: the window keeps its own.
    QTimer::singleShot(qint64(timeout) * 1000 + 2000, this, [this, abandoned] {
        if (abandoned->exchange(true) || !sending_) // the result has been shown already
            return;
        runGuarded([this] { sent(false); });
    });
}

ErrorReportWindow::~ErrorReportWindow() {
    if (abandoned_)
        abandoned_->store(true); // a send still running writes nothing more
}

void ErrorReportWindow::sent(bool ok) {
    ui_->sendingLabel->hide();
    // The report was stored on this computer before it was sent: the user can send it again.
    showInfo(ok ? QStringLiteral("错题反馈成功！")
                : QStringLiteral("错题反馈失败！\r反馈已保存在本机，可稍后再打开本题的错题反馈重新发送。"));
    sending_ = false;
    close();
}

void ErrorReportWindow::cancelClicked() {
    if (!sending_)
        close();
}

void ErrorReportWindow::reject() {
    if (!sending_)
        QDialog::reject();
}

void ErrorReportWindow::closeEvent(QCloseEvent *e) {
    if (sending_) {
        e->ignore(); // the result message comes first, then the window closes
        return;
    }
    QDialog::closeEvent(e);
}

} // namespace quelvo
