#include "records/unterrorproblem.h"

#include "base/settings.h"
#include "database/dm_sqlite.h"
#include "pages/browser.h"
#include "pages/loader.h"
#include "records/questionview.h"
#include "ui/pictures.h"
#include "ui/publicunit.h"
#include "ui/windowkit.h"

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

namespace {
const char *const kCaptions[10] = {"试题图片不显示",     "试题不在考试大纲范围内", "试题不属于本学科",
                                   "试题过于陈旧",       "试题有错别字",           "解题思路与题干不符",
                                   "解题思路图片不显示", "解题思路与答案相互矛盾", "解题思路有错别字",
                                   "试题与其他试题重复"};

} // namespace

TFrm_Feedback::TFrm_Feedback(db::TDm_Sqlite &dm, const RunValues &run, qint64 questionId, qint64 levelType,
                             QWidget *parent)
    : QDialog(parent), dm_(dm), run_(run), id_(questionId), type_(levelType) {
    setObjectName(QStringLiteral("Frm_Feedback"));
    setWindowTitle(QStringLiteral("错题反馈"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(760, 600);
    auto *bg = new QLabel(this);
    bg->setGeometry(0, 0, 760, 600);
    bg->setScaledContents(true);
    bg->setPixmap(embeddedPicture(QStringLiteral("DateBg.png")));
    Wb_ErrorProblem = new pages::TWebBrowser(this);
    Wb_ErrorProblem->setObjectName(QStringLiteral("Wb_ErrorProblem"));
    Wb_ErrorProblem->setGeometry(8, 8, 744, 240);

    auto *group = new QGroupBox(QStringLiteral("其他错误反馈"), this);
    group->setObjectName(QStringLiteral("GroupBox1"));
    group->setGeometry(8, 254, 744, 160);
    group->setStyleSheet(
        QStringLiteral("QGroupBox{font-size:14px; font-weight:bold;} QCheckBox{font-size:14px;"
                       " font-weight:normal;}"));
    for (int i = 0; i < 10; ++i) {
        auto *c = new QCheckBox(QString::fromUtf8(kCaptions[i]), group);
        c->setObjectName(QStringLiteral("ck_") + QLatin1String(records::kComplaintColumns[size_t(i)]));
        c->setGeometry(i < 5 ? 20 : 380, 24 + (i % 5) * 26, 340, 24);
        checks[size_t(i)] = c;
    }
    auto *remarkCaption = new QLabel(QStringLiteral("错误的附加说明"), this);
    remarkCaption->setGeometry(10, 418, 300, 22);
    remarkCaption->setStyleSheet(QStringLiteral("font-size:14px; font-weight:bold;"));
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setGeometry(8, 442, 744, 82);
    auto *thanks =
        new QLabel(QStringLiteral("感谢您对我们的支持和帮助, 您反馈的问题我们将尽快处理, 并进行定期更新, "
                                  "更新完成之后, 您所反馈的问题将修改正确。"),
                   this);
    thanks->setObjectName(QStringLiteral("Label1"));
    thanks->setWordWrap(true);
    thanks->setGeometry(10, 526, 740, 34);
    thanks->setStyleSheet(QStringLiteral("color:#455a64; font-size:13px;"));
    sendingLabel = new QLabel(QStringLiteral("正在发送错题反馈，请稍候……"), this);
    sendingLabel->setObjectName(QStringLiteral("sendingLabel"));
    sendingLabel->setGeometry(10, 566, 260, 28);
    sendingLabel->setStyleSheet(QStringLiteral("color:#1565c0; font-size:13px;"));
    sendingLabel->hide();
    SpeedButton1 = actionButton(this, "SpeedButton1", QStringLiteral("确定"), QRect(530, 564, 100, 30));
    SpeedButton2 = actionButton(this, "SpeedButton2", QStringLiteral("取消"), QRect(645, 564, 100, 30));
    connect(SpeedButton1, &QPushButton::clicked, this, guarded([this] { SpeedButton1Click(); }));
    connect(SpeedButton2, &QPushButton::clicked, this, guarded([this] { SpeedButton2Click(); }));
}

void TFrm_Feedback::showEvent(QShowEvent *e) {
    QDialog::showEvent(e);
    fillOnFirstShow(this, shown_, [this] { FormShow(); });
}

void TFrm_Feedback::FormShow() {
    pages::WBLoadHTML(Wb_ErrorProblem,
                      records::questionView(dm_, id_, type_, records::EmptyStemMode::NoInputs));
    const auto report = records::loadReport(dm_, id_, type_);
    IfExist = report ? 1 : 0;
    if (!report)
        return;
    for (size_t i = 0; i < checks.size(); ++i)
        checks[i]->setChecked(report->complaints[i]);
    Memo1->setPlainText(report->remark);
}

void TFrm_Feedback::SpeedButton1Click() {
    if (sending_)
        return;
    records::FeedbackReport report;
    for (size_t i = 0; i < checks.size(); ++i)
        report.complaints[i] = checks[i]->isChecked();
    report.remark = Memo1->toPlainText();
    // The local report first: if it cannot be stored, the error is shown, nothing is sent and
    // the window stays open.
    records::saveReportLocally(dm_, id_, type_, report);
    IfExist = 1;

    // The report server may be slow or unreachable: it is reached from a worker thread, and the
    // window waits at most the configured time-out, showing that it is sending. Once the window
    // has given up (or is gone), the send writes nothing more and closes its connection; a send
    // still running when the run ends is waited for by the thread pool.
    sending_ = true;
    sendingLabel->show();
    SpeedButton1->setEnabled(false);
    SpeedButton2->setEnabled(false);
    abandoned_ = std::make_shared<std::atomic<bool>>(false);
    const auto abandoned = abandoned_;
    const QString connection = Settings::reportServerConnection();
    const int timeout = std::max(1, Settings::reportServerTimeoutSeconds());
    const records::ReportOrigin origin{QStringLiteral("医药高级"), run_.kemu, run_.first_Row1};
    const qint64 id = id_, type = type_;
    auto *watcher = new QFutureWatcher<bool>(this);
    connect(watcher, &QFutureWatcher<bool>::finished, this, [this, watcher, abandoned] {
        watcher->deleteLater();
        if (!abandoned->load())
            runGuarded([&] { sent(watcher->result()); });
    });
    watcher->setFuture(QtConcurrent::run(
        [=] { return records::sendReport(connection, timeout, id, type, report, origin, abandoned.get()); }));
    // The driver's own time-outs are not always kept: the window keeps its own.
    QTimer::singleShot(qint64(timeout) * 1000 + 2000, this, [this, abandoned] {
        if (abandoned->load() || !sending_)
            return;
        abandoned->store(true);
        runGuarded([this] { sent(false); });
    });
}

TFrm_Feedback::~TFrm_Feedback() {
    if (abandoned_)
        abandoned_->store(true); // a send still running writes nothing more
}

void TFrm_Feedback::sent(bool ok) {
    sendingLabel->hide();
    // The report was stored on this computer before it was sent: the user can send it again.
    InfoDlg(ok ? QStringLiteral("错题反馈成功！")
               : QStringLiteral("错题反馈失败！\r反馈已保存在本机，可稍后再打开本题的错题反馈重新发送。"));
    sending_ = false;
    close();
}

void TFrm_Feedback::SpeedButton2Click() {
    if (!sending_)
        close();
}

void TFrm_Feedback::reject() {
    if (!sending_)
        QDialog::reject();
}

void TFrm_Feedback::closeEvent(QCloseEvent *e) {
    if (sending_) {
        e->ignore(); // the result message comes first, then the window closes
        return;
    }
    QDialog::closeEvent(e);
}

} // namespace quelvo
