/*
 * Shows the exam history in a modal, frameless window with a level combo, a table and a chart. The
 * constructor reads every attempt once into attempts_. Each change of the combo calls showLevel,
 * which filters that cached list, resets the table model and builds a fresh QChart from
 * historyChart to replace the previous one. The window deletes itself on close, so the pointer
 * openOver returns is valid only until then.
 */
#include "gui/exam/examhistorywindow.h"
#include "ui_examhistorywindow.h"

#include "core/exam/history.h"
#include "gui/kit/chrome.h"
#include "gui/kit/pictures.h"
#include "gui/kit/windowdrag.h"
#include "gui/kit/windowkit.h"

#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLegendMarker>
#include <QLineSeries>
#include <QScatterSeries>
#include <QTableView>
#include <QVBoxLayout>
#include <QValueAxis>
#include <map>
#include <utility>

namespace quelvo {

namespace {
// The attempts the chart draws; the ones before are summed up under it.
constexpr size_t kChartedAttempts = 30;
// One colour per part line, after the total's blue.
const char *const kPartColours[] = {"#43a047", "#fb8c00", "#8e24aa", "#00897b", "#6d4c41", "#546e7a"};
} // namespace

ExamHistoryWindow::ExamHistoryWindow(db::DataModule &dm, QWidget *over)
    : QWidget(over, Qt::Window | Qt::FramelessWindowHint), ui_(std::make_unique<Ui::ExamHistoryWindow>()) {
    ui_->setupUi(this);
    // Deleted when closed; callers must not keep the pointer afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_StyledBackground);
    // Application modal: the other windows take no input while the history is open.
    setWindowModality(Qt::ApplicationModal);
    ui_->rzpnlTop->setPixmap(embeddedPicture(QStringLiteral("TitleBar.jpg")));
    wireCloseImage(ui_->imgClose);
    connect(ui_->imgClose, &PictureButton::clicked, this, &QWidget::close);
    new WindowDrag(this, {ui_->rzpnlTop});

    QTableView *grid = ui_->gridAttempts;
    grid->setModel(&rows_);
    grid->verticalHeader()->hide();
    grid->verticalHeader()->setDefaultSectionSize(26);
    // Fixed widths: sizing columns to their contents would read every row.
    QHeaderView *header = grid->horizontalHeader();
    // Every column is fixed except the hand-in time, which stretches to take the remaining width.
    header->setSectionResizeMode(QHeaderView::Fixed);
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    for (const auto &[column, width] : {std::pair{1, 76}, {2, 46}, {3, 52}, {4, 52}, {5, 84}, {6, 96}})
        grid->setColumnWidth(column, width);
    // The item order matters: showLevel maps index 1 to AssociateSenior and index 2 to FullSenior.
    ui_->cmbLevel->addItems({QStringLiteral("全部级别"),
                             exam::titleLevelName(exam::TitleLevel::AssociateSenior),
                             exam::titleLevelName(exam::TitleLevel::FullSenior)});
    // Connected after addItems, so filling the combo does not call showLevel before the chart view
    // exists.
    connect(ui_->cmbLevel, &QComboBox::currentIndexChanged, this, guarded([this](int i) { showLevel(i); }));

    chart_ = new QChartView(ui_->pnlChart);
    chart_->setObjectName(QStringLiteral("chartHistory"));
    chart_->setRenderHint(QPainter::Antialiasing);
    auto *layout = new QVBoxLayout(ui_->pnlChart);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(chart_);
    // Runs last because showLevel needs the combo, the table model and chart_.
    fill(dm);
}

ExamHistoryWindow::~ExamHistoryWindow() = default;

ExamHistoryWindow *ExamHistoryWindow::openOver(db::DataModule &dm, QWidget *over) {
    auto *w = new ExamHistoryWindow(dm, over);
    QWidget *anchor = over ? over->window() : nullptr;
    // Centred on the window that holds `over` when it is visible, otherwise on the screen.
    if (anchor && anchor->isVisible())
        w->move(anchor->geometry().center() - w->rect().center());
    else
        centreOnScreen(w);
    w->show();
    w->raise();
    w->activateWindow();
    return w;
}

void ExamHistoryWindow::keyPressEvent(QKeyEvent *e) {
    if (e->key() == Qt::Key_Escape)
        close();
    else
        QWidget::keyPressEvent(e);
}

void ExamHistoryWindow::fill(db::DataModule &dm) {
    // Read once; later level changes filter this copy without reading the data module again.
    attempts_ = exam::attempts(dm);
    showLevel(ui_->cmbLevel->currentIndex());
}

void ExamHistoryWindow::showLevel(int levelChoice) {
    // 全部级别, or the attempts of one level (the combo's items 1 and 2).
    std::vector<exam::Attempt> all;
    // A choice of 0 or less (-1 for an empty combo) keeps every attempt.
    for (const exam::Attempt &a : attempts_)
        if (levelChoice <= 0 ||
            a.level == (levelChoice == 1 ? exam::TitleLevel::AssociateSenior : exam::TitleLevel::FullSenior))
            all.push_back(a);
    rows_.setAttempts(all);
    ui_->lblEmpty->setVisible(all.empty());
    // Raised so the empty note shows above the table.
    ui_->lblEmpty->raise();

    const exam::HistoryChart data = exam::historyChart(all, kChartedAttempts);
    // The note is filled only when historyChart reports older attempts; otherwise it is cleared.
    ui_->lblOlder->setText(data.older > 0
                               ? QStringLiteral("图中为最近 %1 次；更早的 %2 次：平均 %3 分，及格 %4 次")
                                     .arg(kChartedAttempts)
                                     .arg(data.older)
                                     .arg(exam::pointsText(data.olderMean))
                                     .arg(data.olderPassed)
                               : QString());

    auto *chart = new QChart;
    chart->setTitle(QStringLiteral("成绩走势"));
    chart->setTitleFont(QFont(chart->titleFont().family(), 12, QFont::Bold));
    chart->legend()->setAlignment(Qt::AlignBottom);
    QFont legendFont = chart->legend()->font();
    legendFont.setPointSizeF(9);
    chart->legend()->setFont(legendFont);
    chart->setMargins(QMargins(4, 4, 4, 4));
    auto *attempt = new QValueAxis;
    attempt->setTitleText(QStringLiteral("第几次考试"));
    attempt->setLabelFormat(QStringLiteral("%d"));
    // Half an attempt of margin on each side keeps the first and last points off the plot edges.
    attempt->setRange(data.first - 0.5, data.last + 0.5);
    attempt->setTickType(QValueAxis::TicksDynamic);
    attempt->setTickAnchor(data.first);
    // Aims at about ten ticks. Attempts 13 to 42 span 30, which gives ceil(30 / 10) = 3; a span of
    // 10 or fewer gives 1.
    attempt->setTickInterval(std::max(1.0, std::ceil((data.last - data.first + 1) / 10.0)));
    auto *points = new QValueAxis;
    points->setTitleText(QStringLiteral("分数"));
    auto *percent = new QValueAxis;
    percent->setTitleText(QStringLiteral("各题型正确率 %"));
    percent->setRange(0, 100);
    percent->setLabelFormat(QStringLiteral("%d"));
    chart->addAxis(attempt, Qt::AlignBottom);
    chart->addAxis(points, Qt::AlignLeft);
    chart->addAxis(percent, Qt::AlignRight);

    const auto line = [](const std::vector<exam::HistoryChart::Point> &pts) {
        auto *s = new QLineSeries;
        for (const exam::HistoryChart::Point &p : pts)
            s->append(p.x, p.y);
        return s;
    };
    QLineSeries *total = line(data.total);
    total->setName(QStringLiteral("总分"));
    total->setPen(QPen(QColor("#1565c0"), 3));
    total->setPointsVisible(true);
    QLineSeries *pass = line(data.pass);
    pass->setName(QStringLiteral("及格线"));
    pass->setPen(QPen(QColor("#c62828"), 2, Qt::DashLine));
    if (data.pass.size() == 1) {
        // A single attempt still draws its pass line across the plot.
        pass->clear();
        pass->append(data.first - 0.5, data.pass[0].y);
        pass->append(data.first + 0.5, data.pass[0].y);
    }
    // Points in steps of 25 and accuracy in steps of 20 share the same six grid lines.
    points->setRange(0, data.top > 0 ? std::ceil(data.top / 25.0) * 25.0 : 100);
    points->setTickCount(6);
    percent->setTickCount(6);
    points->setLabelFormat(QStringLiteral("%d"));
    // The score each paper's records forecast at its hand-in, beside the score it got.
    QLineSeries *predicted = line(data.predicted);
    predicted->setName(QStringLiteral("预计得分"));
    predicted->setPen(QPen(QColor("#546e7a"), 2, Qt::DotLine));
    predicted->setPointsVisible(true);
    // Each series has to be added to the chart before attachAxis can bind it to the chart's axes.
    for (QLineSeries *s : {total, pass, predicted}) {
        if (s == predicted && data.predicted.empty()) {
            // A series never added to the chart is not owned by it, so it has to be deleted here.
            delete s;
            continue;
        }
        chart->addSeries(s);
        s->attachAxis(attempt);
        s->attachAxis(points);
    }
    // Each part kind's accuracy, on the right-hand axis: one piece per unbroken run of attempts,
    // in the kind's colour, named once in the legend.
    int colour = 0;
    for (const exam::HistoryChart::PartLine &part : data.parts) {
        // The colours repeat in turn: the seventh part gets index 6 % 6 = 0, the first colour.
        const QPen pen(QColor(kPartColours[colour++ % std::size(kPartColours)]), 1.5);
        bool named = false;
        for (const auto &run : part.runs) {
            QLineSeries *s = line(run);
            s->setName(part.title);
            s->setPen(pen);
            s->setPointsVisible(true);
            s->setMarkerSize(7); // a run of one attempt is a point alone
            chart->addSeries(s);
            s->attachAxis(attempt);
            s->attachAxis(percent);
            // exchange returns the old flag, which is false only for the first run. Every later
            // run of the same part hides its legend markers, so each part is named once.
            if (std::exchange(named, true))
                for (QLegendMarker *m : chart->legend()->markers(s))
                    m->setVisible(false);
        }
    }
    // The view takes the new chart before the old one is deleted, so it never holds a deleted
    // chart. setChart gives up ownership of the old chart, which is why it is deleted here along
    // with the series and axes it owns.
    QChart *old = chart_->chart();
    chart_->setChart(chart);
    delete old;
}

} // namespace quelvo
