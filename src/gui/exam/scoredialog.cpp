#include "gui/exam/scoredialog.h"
#include "ui_scoredialog.h"

#include "core/database/datamodule.h"
#include "core/exam/history.h"
#include "gui/kit/pictures.h"
#include "gui/kit/windowkit.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <cmath>

namespace quelvo {

namespace {

// The score table's columns in table order, with their titles; the first is hidden.
struct Column {
    const char *field, *title;
};
constexpr Column kColumns[] = {{"SUBJECT_TYPE_ID", "科目ID"}, {"SUBJECT_TYPE_TITLE", "题型名称"},
                               {"PROBLEM_TOTAL", "试题数目"}, {"RIGHT_TOTAL", "答对数目"},
                               {"SCORE_TOTAL", "总分"},       {"SCORE", "得分"},
                               {"ACCURACY", "正确率"}};

} // namespace

ScoreDialog::ScoreDialog(db::DataModule &dm, QWidget *parent)
    : QDialog(parent), dm_(dm), ui_(std::make_unique<Ui::ScoreDialog>()) {
    ui_->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_StyledBackground);
    ui_->rzpnlTop->setPixmap(embeddedPicture(QStringLiteral("TitleBar.jpg")));
    wireCloseImage(ui_->imgClose);
    connect(ui_->imgClose, &PictureButton::clicked, this, guarded([this] { imgCloseClick(); }));

    QTableWidget *grid = ui_->RzDBGrid1;
    grid->setColumnCount(int(std::size(kColumns)));
    grid->verticalHeader()->hide();
    QStringList titles;
    for (const Column &c : kColumns)
        titles << QString::fromUtf8(c.title);
    grid->setHorizontalHeaderLabels(titles);
    grid->setColumnHidden(0, true);
    // The part titles keep one line: their column is at least 60 pixels and as wide as the longest
    // title; the figures share the rest.
    QHeaderView *header = grid->horizontalHeader();
    header->setSectionResizeMode(1, QHeaderView::Fixed);
    for (int c = 2; c < int(std::size(kColumns)); ++c)
        header->setSectionResizeMode(c, QHeaderView::Stretch);
    grid->setColumnWidth(1, 60);
    connect(ui_->SpeedButton1, &QPushButton::clicked, this, guarded([this] { SpeedButton1Click(); }));
    connect(ui_->btnHistory, &QPushButton::clicked, this, [this] { emit historyRequested(); });
}

ScoreDialog::~ScoreDialog() = default;

void ScoreDialog::showEvent(QShowEvent *e) {
    QDialog::showEvent(e);
    runGuarded([this] { FormShow(); });
}

void ScoreDialog::FormShow() {
    // Centred on the main window when it is on screen, else on the screen.
    QWidget *main = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == QStringLiteral("Frm_Main") && w->isVisible() && !w->isMinimized())
            main = w;
    if (main)
        move(main->geometry().center() - rect().center());
    else
        centreOnScreen(this);
    raise();
    activateWindow();

    ui_->RzDBGrid1->setRowCount(0);
    db::Query &q = dm_.Qry_Knowledge_Score;
    q.close();
    q.open();
    std::vector<exam::ScoreRow> rows;
    for (q.first(); !q.eof(); q.next()) {
        exam::ScoreRow row;
        row.scoreTotal = q.asFloat(QStringLiteral("SCORE_TOTAL"));
        row.score = q.asFloat(QStringLiteral("SCORE"));
        rows.push_back(row);
        const int r = ui_->RzDBGrid1->rowCount();
        ui_->RzDBGrid1->insertRow(r);
        for (int c = 0; c < int(std::size(kColumns)); ++c) {
            QString text = q.asString(QLatin1String(kColumns[c].field));
            if (c == int(std::size(kColumns)) - 1)
                text += QLatin1Char('%'); // display format "0%": 85 shows as 85%
            auto *item = new QTableWidgetItem(text);
            item->setTextAlignment(c == 1 ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignCenter);
            ui_->RzDBGrid1->setItem(r, c, item);
        }
    }
    // The window holds its copy; the shared query is not kept open across the modal wait.
    q.close();
    const exam::Totals sum = exam::totals(rows);
    // The table holds the latest hand-in, which is also the latest attempt kept: its nominal
    // points are the pass line's base, and it knows the time used.
    const exam::Attempt latest = exam::latestAttempt(dm_);
    const double nominal = latest.id != 0 ? latest.nominal : std::round(sum.possible);
    const double line = exam::passLine(nominal);
    const bool passed = exam::passes(sum.points, nominal);
    const auto number = exam::pointsText;
    ui_->lblTotal->setText(
        QStringLiteral("<b>总分：%1</b> / %2&nbsp;&nbsp;&nbsp;&nbsp;及格线：%3&nbsp;&nbsp;&nbsp;&nbsp;<b "
                       "style=\"color:%4\">%5</b>%6")
            .arg(number(sum.points), number(nominal), number(line),
                 passed ? QStringLiteral("#2e7d32") : QStringLiteral("#c62828"),
                 passed ? QStringLiteral("及格") : QStringLiteral("未及格"),
                 latest.secondsUsed >= 0 ? QStringLiteral("&nbsp;&nbsp;&nbsp;&nbsp;用时：") +
                                               exam::durationText(latest.secondsUsed)
                                         : QString()));
    ui_->RzDBGrid1->resizeColumnToContents(1);
    ui_->RzDBGrid1->setColumnWidth(1, std::max(60, ui_->RzDBGrid1->columnWidth(1)));
}

void ScoreDialog::review() {
    emit reviewRequested();
}

void ScoreDialog::SpeedButton1Click() {
    review();
    accept();
}

void ScoreDialog::imgCloseClick() {
    review();
    accept();
}

void ScoreDialog::reject() {
    imgCloseClick();
}

} // namespace quelvo
