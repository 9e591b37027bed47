/*
 * Builds the borderless score window from its form and shows a hand-in's result in it modally.
 * showResult calls fill to load the rows and the total line, ties the dialog to the window it
 * appears over, runs it until accept or reject, then unties it.
 */
#include "gui/exam/scoredialog.h"
#include "ui_scoredialog.h"

#include "core/database/datamodule.h"
#include "core/exam/examsession.h"
#include "core/exam/history.h"
#include "gui/kit/pictures.h"
#include "gui/kit/windowkit.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>
#include <QWindow>
#include <cmath>

namespace quelvo {

ScoreDialog::ScoreDialog(db::DataModule &dm, QWidget *parent)
    : QDialog(parent), dm_(dm), ui_(std::make_unique<Ui::ScoreDialog>()) {
    ui_->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_StyledBackground);
    ui_->rzpnlTop->setPixmap(embeddedPicture(QStringLiteral("TitleBar.jpg")));
    wireCloseImage(ui_->imgClose);
    connect(ui_->imgClose, &PictureButton::clicked, this, &QDialog::accept);

    QTableView *grid = ui_->RzDBGrid1;
    grid->setModel(&rows_);
    grid->verticalHeader()->hide();
    grid->setColumnHidden(0, true); // the part's kind
    // The part titles keep one line: their column is at least 60 pixels and as wide as the longest
    // title; the figures share the rest.
    QHeaderView *header = grid->horizontalHeader();
    header->setSectionResizeMode(1, QHeaderView::Fixed);
    // Columns 2 to 6 share whatever width the fixed title column leaves.
    for (int c = 2; c < rows_.columnCount(); ++c)
        header->setSectionResizeMode(c, QHeaderView::Stretch);
    grid->setColumnWidth(1, 60);
    connect(ui_->SpeedButton1, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui_->btnHistory, &QPushButton::clicked, this, [this] { emit historyRequested(); });
}

ScoreDialog::~ScoreDialog() = default;

void ScoreDialog::showResult(const exam::HandInResult &result, QWidget *over) {
    fill(result);
    // Forces the native window, so windowHandle below is not null on the first showing.
    winId();
    QWindow *overWindow = over ? over->window()->windowHandle() : nullptr;
    if (QWindow *w = windowHandle())
        w->setTransientParent(overWindow);
    // The dialog is centred over `over` only while `over` is on screen; a hidden or minimised
    // window, or none, leaves it centred on the screen.
    if (over && over->isVisible() && !over->isMinimized())
        move(over->geometry().center() - rect().center());
    else
        centreOnScreen(this);
    raise();
    activateWindow();
    exec();
    // The dialog outlives the exam window it was shown over, so the tie is dropped once exec
    // returns.
    if (QWindow *w = windowHandle())
        w->setTransientParent(nullptr);
}

void ScoreDialog::fill(const exam::HandInResult &result) {
    QTableView *grid = ui_->RzDBGrid1;
    rows_.setRows(result.rows);
    const auto number = exam::pointsText;
    ui_->lblTotal->setText(
        QStringLiteral("<b>总分：%1</b> / %2&nbsp;&nbsp;&nbsp;&nbsp;及格线：%3&nbsp;&nbsp;&nbsp;&nbsp;<b "
                       "style=\"color:%4\">%5</b>&nbsp;&nbsp;&nbsp;&nbsp;用时：%6")
            .arg(number(result.points), number(result.nominal), number(result.passLine()),
                 result.passed() ? QStringLiteral("#2e7d32") : QStringLiteral("#c62828"),
                 result.passed() ? QStringLiteral("及格") : QStringLiteral("未及格"),
                 exam::durationText(result.secondsUsed)));
    // Column 1 is Fixed, so it is sized after each fill to its widest title and never below 60. A
    // 45-pixel title gives 60; a 120-pixel one gives 120.
    grid->resizeColumnToContents(1);
    grid->setColumnWidth(1, std::max(60, grid->columnWidth(1)));
}

} // namespace quelvo
