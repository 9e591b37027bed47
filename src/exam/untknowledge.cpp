/*
 * Builds the score window in code: a picture title band with a close image, a read-only
 * single-row-selection table whose columns follow kColumns, and a bottom bar with the review
 * button. Each time the window is shown, FormShow centres it and refills the table from the shared
 * query Qry_Knowledge_Score, reading each cell by its field name, then closes that query. Every
 * way out (the button, the close image, or Escape through reject) first emits reviewRequested and
 * then accepts. The dialog therefore never ends rejected.
 */
#include "exam/untknowledge.h"

#include "database/dm_sqlite.h"
#include "ui/pictures.h"
#include "ui/windowkit.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace quelvo {

namespace {

// The window is 620 by 300, with a 34-high title band and a 48-high bottom bar, so the table gets
// 300 - 34 - 48 - 20 = 198 pixels of height between 10-pixel margins.
constexpr int kWidth = 620, kHeight = 300, kBand = 34, kBottom = 48;

// The score table's columns in table order, with their titles; the first is hidden.
struct Column {
    const char *field, *title;
};
// Each field must be a column the score query returns, because FormShow reads the values by these
// names; the last column is shown with a percent sign.
constexpr Column kColumns[] = {{"SUBJECT_TYPE_ID", "科目ID"}, {"SUBJECT_TYPE_TITLE", "题型名称"},
                               {"PROBLEM_TOTAL", "试题数目"}, {"RIGHT_TOTAL", "答对数目"},
                               {"SCORE_TOTAL", "总分"},       {"SCORE", "得分"},
                               {"ACCURACY", "正确率"}};

} // namespace

TFrm_Knowledge::TFrm_Knowledge(db::TDm_Sqlite &dm, QWidget *parent) : QDialog(parent), dm_(dm) {
    setObjectName(QStringLiteral("Frm_Knowledge"));
    setWindowTitle(QStringLiteral("考试成绩"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setModal(true);
    resize(kWidth, kHeight);
    setStyleSheet(QStringLiteral("#Frm_Knowledge{background:#f5f9fd; border:1px solid #0d47a1;}"));
    setAttribute(Qt::WA_StyledBackground);

    rzpnlTop = new QLabel(this);
    rzpnlTop->setObjectName(QStringLiteral("rzpnlTop"));
    static_cast<QLabel *>(rzpnlTop)->setPixmap(embeddedPicture(QStringLiteral("TitleBar.jpg")));
    static_cast<QLabel *>(rzpnlTop)->setScaledContents(true);
    rzpnlTop->setGeometry(0, 0, kWidth, kBand);
    lblTitle = new QLabel(QStringLiteral("Quelvo"), rzpnlTop);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    lblTitle->setGeometry(12, 0, 300, kBand);
    lblTitle->setStyleSheet(QStringLiteral("color:white; font-weight:bold; font-size:15px;"));
    imgClose = closeImage(rzpnlTop, QStringLiteral("imgClose"));
    imgClose->move(kWidth - 34, 4);
    connect(imgClose, &TPictureButton::clicked, this, guarded([this] { imgCloseClick(); }));

    RzDBGrid1 = new QTableWidget(0, int(std::size(kColumns)), this);
    RzDBGrid1->setObjectName(QStringLiteral("RzDBGrid1"));
    RzDBGrid1->setGeometry(10, kBand + 10, kWidth - 20, kHeight - kBand - kBottom - 20);
    RzDBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    RzDBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    RzDBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    RzDBGrid1->verticalHeader()->hide();
    RzDBGrid1->setStyleSheet(QStringLiteral("QTableWidget{background:white; font-size:14px;}"
                                            " QHeaderView::section{background:#e3eef8; font-size:14px;"
                                            " padding:4px; border:1px solid #b7cde3;}"));
    QStringList titles;
    for (const Column &c : kColumns)
        titles << QString::fromUtf8(c.title);
    RzDBGrid1->setHorizontalHeaderLabels(titles);
    // The type id stays in each row but out of sight.
    RzDBGrid1->setColumnHidden(0, true);
    RzDBGrid1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    RzDBGrid1->setWordWrap(false);
    // The part titles keep one line: their column is at least 60 pixels and as wide as the longest
    // title; the figures share the rest.
    QHeaderView *header = RzDBGrid1->horizontalHeader();
    header->setSectionResizeMode(1, QHeaderView::Fixed);
    for (int c = 2; c < int(std::size(kColumns)); ++c)
        header->setSectionResizeMode(c, QHeaderView::Stretch);
    // Starting width only; FormShow widens the column to its longest title after each fill.
    RzDBGrid1->setColumnWidth(1, 60);

    auto *bottom = new QWidget(this);
    bottom->setObjectName(QStringLiteral("Pnl_Bottom"));
    bottom->setGeometry(0, kHeight - kBottom, kWidth, kBottom);
    SpeedButton1 = new QPushButton(QStringLiteral("查看试卷答题情况"), bottom);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    // Placed at 620 - 190 = 430 and 170 wide, which leaves 20 pixels at the right edge.
    SpeedButton1->setGeometry(kWidth - 190, 8, 170, 32);
    SpeedButton1->setCursor(Qt::PointingHandCursor);
    SpeedButton1->setAutoDefault(false);
    SpeedButton1->setStyleSheet(
        QStringLiteral("QPushButton{background:#21aff3; color:white; font-size:15px; font-weight:bold;"
                       " border:1px solid #0f99db; border-radius:4px;}"
                       " QPushButton:hover{background:#4ebff5;}"));
    connect(SpeedButton1, &QPushButton::clicked, this, guarded([this] { SpeedButton1Click(); }));
}

void TFrm_Knowledge::showEvent(QShowEvent *e) {
    QDialog::showEvent(e);
    // Runs after the base show, so the window already has its final size when it is centred.
    runGuarded([this] { FormShow(); });
}

void TFrm_Knowledge::FormShow() {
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

    // Drops the rows from an earlier showing, since the window is kept and shown again after each
    // hand-in.
    RzDBGrid1->setRowCount(0);
    db::Query &q = dm_.Qry_Knowledge_Score;
    // Closed before opening so the query runs again and returns the latest hand-in rather than the
    // rows of an earlier one.
    q.close();
    q.open();
    for (q.first(); !q.eof(); q.next()) {
        const int r = RzDBGrid1->rowCount();
        RzDBGrid1->insertRow(r);
        for (int c = 0; c < int(std::size(kColumns)); ++c) {
            QString text = q.asString(QLatin1String(kColumns[c].field));
            if (c == int(std::size(kColumns)) - 1)
                text += QLatin1Char('%'); // display format "0%": 85 shows as 85%
            auto *item = new QTableWidgetItem(text);
            // Part titles sit at the left and the figures are centred.
            item->setTextAlignment(c == 1 ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignCenter);
            RzDBGrid1->setItem(r, c, item);
        }
    }
    // The window holds its copy; the shared query is not kept open across the modal wait.
    q.close();
    RzDBGrid1->resizeColumnToContents(1);
    // Fitting to contents can make the column narrower than 60; the max restores the floor, so a
    // title 48 pixels wide still gets 60.
    RzDBGrid1->setColumnWidth(1, std::max(60, RzDBGrid1->columnWidth(1)));
}

void TFrm_Knowledge::review() {
    emit reviewRequested();
}

void TFrm_Knowledge::SpeedButton1Click() {
    review();
    accept();
}

void TFrm_Knowledge::imgCloseClick() {
    review();
    accept();
}

void TFrm_Knowledge::reject() {
    // Escape and any other reject go the same way as the close image, so the review is still
    // requested and the dialog still ends accepted.
    imgCloseClick();
}

} // namespace quelvo
