/*
 * Builds the statistics dialog from one plan::Statistics value. The constructor sums the answers
 * of all days for the summary line, then fills the tabs in turn: a stepped area chart of the
 * reviews due per day, a painted calendar of the last 26 weeks, weekly accuracy lines per answer
 * group, and two chapter tables. Each chart is made on the heap and handed to a QChartView by
 * chartView; the calendar widget keeps its own copy of the statistics. The weak-chapter table's 练习
 * buttons pass the chapter's tree id and title out through practiceRequested, so the caller
 * decides what practising means.
 */
#include "gui/plan/statswindow.h"
#include "ui_statswindow.h"

#include "gui/kit/keepalive.h"

#include <QAreaSeries>
#include <QChart>
#include <QChartView>
#include <QDateTimeAxis>
#include <QHeaderView>
#include <QLineSeries>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QValueAxis>

namespace quelvo {

namespace {

// The days studied: a column per week, a row per weekday, each day's square as dark as its
// answers are many.
class StudyCalendar : public QWidget {
public:
    // The statistics are copied, because paintEvent runs long after the constructor's argument is
    // gone.
    StudyCalendar(const plan::Statistics &s, QWidget *parent) : QWidget(parent), s_(s) {
        setObjectName(QStringLiteral("calendar"));
        // This leaves room for 26 week columns and 7 weekday rows at about 20 pixels each, plus 60
        // pixels of margin: 580 by 200.
        setMinimumSize(26 * 20 + 60, 7 * 20 + 60);
        // most_ is the largest single-day count and scales every shade. With no days at all it
        // stays 0.
        for (const auto &[day, n] : s_.answersPerDay)
            most_ = std::max(most_, n);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const int cell = 18, gap = 3, left = 40, top = 30;
        // dayOfWeek counts Monday as 1 and Sunday as 7, so a Thursday (4) steps back 3 days to its
        // Monday.
        const QDate monday = s_.today.addDays(1 - s_.today.dayOfWeek());
        // Going 25 weeks back from this Monday gives 26 columns, with the current week as the last
        // one.
        const QDate first = monday.addDays(-7 * 25);
        static const char *const names[] = {"一", "三", "五", "日"};
        // Labels go on rows 0, 2, 4 and 6, the Monday, Wednesday, Friday and Sunday rows.
        for (int i = 0; i < 4; ++i)
            p.drawText(QRect(0, top + (i == 3 ? 6 : 2 * i) * (cell + gap), left - 6, cell),
                       Qt::AlignRight | Qt::AlignVCenter, QString::fromUtf8(names[i]));
        for (int week = 0; week < 26; ++week) {
            const QDate start = first.addDays(7 * week);
            // A column gets a month label when its Monday is one of the first seven days of a
            // month, which is the first column starting in that month. A Monday on 3 March shows
            // 3月 above its column.
            if (start.day() <= 7)
                p.drawText(QRect(left + week * (cell + gap), 4, 60, 20), Qt::AlignLeft,
                           QStringLiteral("%1月").arg(start.month()));
            for (int d = 0; d < 7; ++d) {
                const QDate day = start.addDays(d);
                // Days after today in the current week are left undrawn rather than shown as
                // empty.
                if (day > s_.today)
                    continue;
                const auto it = s_.answersPerDay.find(day);
                const qint64 n = it == s_.answersPerDay.end() ? 0 : it->second;
                QColor c(QStringLiteral("#ebedf0"));
                if (n > 0) {
                    // Shades are relative to the busiest day. With most_ 40, a day of 25 answers
                    // gives 0.625 and the second-darkest blue, and a day of 8 gives 0.2 and the
                    // lightest. Days with no answers keep the grey.
                    const double share = double(n) / double(std::max<qint64>(1, most_));
                    c = share > 0.75   ? QColor(QStringLiteral("#0d47a1"))
                        : share > 0.5  ? QColor(QStringLiteral("#1976d2"))
                        : share > 0.25 ? QColor(QStringLiteral("#64b5f6"))
                                       : QColor(QStringLiteral("#bbdefb"));
                }
                p.setPen(Qt::NoPen);
                p.setBrush(c);
                p.drawRoundedRect(QRect(left + week * (cell + gap), top + d * (cell + gap), cell, cell), 3,
                                  3);
            }
        }
        // The pen was set to none for the cells, so it is restored before the footnote text is
        // drawn.
        p.setPen(palette().text().color());
        p.drawText(QRect(left, top + 7 * (cell + gap) + 8, 600, 20), Qt::AlignLeft,
                   QStringLiteral("颜色越深，当天做题越多（最多一天 %1 题）").arg(most_));
    }

private:
    plan::Statistics s_;
    qint64 most_ = 0;
};

// Shared by both charts. The view is made with the chart, so the view owns it; the caller only
// adds the view to a layout.
QChartView *chartView(QChart *chart, const char *name) {
    chart->legend()->setAlignment(Qt::AlignBottom);
    auto *view = new QChartView(chart);
    view->setObjectName(QLatin1String(name));
    view->setRenderHint(QPainter::Antialiasing);
    return view;
}

} // namespace

StatsWindow::StatsWindow(const plan::Statistics &s, QWidget *parent)
    : QDialog(parent), ui_(std::make_unique<Ui::StatsWindow>()) {
    ui_->setupUi(this);
    // The dialog deletes itself when closed, so a caller must not use its pointer after that.
    setAttribute(Qt::WA_DeleteOnClose);
    connect(ui_->btnClose, &QPushButton::clicked, this, &QDialog::close);
    qint64 answers = 0;
    // The total covers every day in answersPerDay; the number of days studied comes from the
    // statistics themselves.
    for (const auto &[day, n] : s.answersPerDay)
        answers += n;
    ui_->lblSummary->setText(
        QStringLiteral("最近 26 周学习 %1 天，共做题 %2 次").arg(s.studyDays()).arg(answers));
    showForecast(s);
    showCalendar(s);
    showAccuracy(s);
    showChapters(s);
}

StatsWindow::~StatsWindow() = default;

void StatsWindow::showForecast(const plan::Statistics &s) {
    // Each day's reviews as a step: flat over its day, so the area reads as a bar per day.
    auto *upper = new QLineSeries;
    qint64 most = 0;
    for (const auto &[day, n] : s.forecast) {
        // Each day gives two points at the same height, its midnight and the next midnight. With 3
        // reviews on 5 May and 7 on 6 May the line rises straight up at 6 May 0:00, so each day
        // reads as a flat bar.
        upper->append(double(day.startOfDay().toMSecsSinceEpoch()), double(n));
        upper->append(double(day.addDays(1).startOfDay().toMSecsSinceEpoch()), double(n));
        most = std::max(most, n);
    }
    // Only an upper line is given, so the area is filled down from it.
    auto *area = new QAreaSeries(upper);
    area->setName(QStringLiteral("待复习"));
    area->setColor(QColor(QStringLiteral("#64b5f6")));
    area->setBorderColor(QColor(QStringLiteral("#1e88e5")));
    auto *chart = new QChart;
    chart->addSeries(area);
    chart->setTitle(QStringLiteral("今天到考试日每天的复习题数"));
    auto *x = new QDateTimeAxis;
    x->setFormat(QStringLiteral("M/d"));
    // At most 8 ticks, otherwise one per day boundary: a 3-day forecast gets 4 ticks, one for each
    // midnight from the first day to the end of the last.
    x->setTickCount(std::min<int>(8, int(s.forecast.size()) + 1));
    // An empty forecast leaves the axis at its default range.
    if (!s.forecast.empty())
        x->setRange(s.forecast.front().first.startOfDay(), s.forecast.back().first.addDays(1).startOfDay());
    auto *y = new QValueAxis;
    // The top of the scale is at least 5, so a forecast of zeros still has a scale, and has 10% of
    // headroom. A busiest day of 20 gives 22 before applyNiceNumbers rounds the range.
    y->setRange(0, double(std::max<qint64>(5, most)) * 1.1);
    y->applyNiceNumbers();
    y->setLabelFormat(QStringLiteral("%d"));
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    area->attachAxis(x);
    area->attachAxis(y);
    chart->legend()->hide();
    ui_->forecastLayout->addWidget(chartView(chart, "chartForecast"));
}

void StatsWindow::showCalendar(const plan::Statistics &s) {
    // The calendar is parented to its tab page, and the stretch keeps it at the top instead of
    // spreading it over the tab.
    ui_->calendarLayout->addWidget(new StudyCalendar(s, ui_->tabCalendar));
    ui_->calendarLayout->addStretch();
}

void StatsWindow::showAccuracy(const plan::Statistics &s) {
    auto *chart = new QChart;
    chart->setTitle(QStringLiteral("每周正确率（%）"));
    auto *x = new QDateTimeAxis;
    x->setFormat(QStringLiteral("M/d"));
    auto *y = new QValueAxis;
    y->setRange(0, 100);
    y->setLabelFormat(QStringLiteral("%d"));
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    // From the first week with answers (four weeks back at least) to today.
    QDate first = s.today.addDays(-28), last = s.today;
    // Colours are indexed by the group's enum value, so Practice, Review and Exam must map to 0 to
    // 2.
    const QColor colours[] = {QColor(QStringLiteral("#1e88e5")), QColor(QStringLiteral("#43a047")),
                              QColor(QStringLiteral("#e53935"))};
    for (const plan::AnswerGroup g :
         {plan::AnswerGroup::Practice, plan::AnswerGroup::Review, plan::AnswerGroup::Exam}) {
        const auto it = s.weeklyAccuracy.find(g);
        // A group without any weekly figures gets no line and no legend entry.
        if (it == s.weeklyAccuracy.end())
            continue;
        auto *line = new QLineSeries;
        line->setName(plan::groupName(g));
        line->setColor(colours[int(g)]);
        line->setPointsVisible(true);
        for (const auto &[week, figures] : it->second) {
            line->append(double(week.startOfDay().toMSecsSinceEpoch()),
                         100.0 * double(figures.second) / double(std::max<qint64>(1, figures.first)));
            // first only moves back. Weeks newer than four weeks ago leave the axis starting four
            // weeks back.
            first = std::min(first, week);
        }
        chart->addSeries(line);
        line->attachAxis(x);
        line->attachAxis(y);
    }
    // The shared time axis runs from the earliest week shown, or four weeks back, up to today.
    x->setRange(first.startOfDay(), last.startOfDay());
    ui_->accuracyLayout->addWidget(chartView(chart, "chartAccuracy"));
}

void StatsWindow::showChapters(const plan::Statistics &s) {
    ui_->lblWeakest->setText(
        s.weakest.empty() ? QStringLiteral("还没有哪个章节做满 %1 题，多练几章再来看。").arg(s.minimumAnswers)
                          : QStringLiteral("做过至少 %1 题的章节中，正确率最低的：").arg(s.minimumAnswers));
    QTableWidget *weak = ui_->weakTable;
    weak->setColumnCount(4);
    weak->setHorizontalHeaderLabels(
        {QStringLiteral("章节"), QStringLiteral("作答"), QStringLiteral("正确率"), QString()});
    weak->setRowCount(int(s.weakest.size()));
    for (int row = 0; row < int(s.weakest.size()); ++row) {
        const plan::ChapterFigure &f = s.weakest[size_t(row)];
        weak->setItem(row, 0, new QTableWidgetItem(f.title));
        weak->setItem(row, 1, new QTableWidgetItem(QString::number(f.answered)));
        // accuracy() is a fraction, so 0.6667 shows as 67%.
        weak->setItem(row, 2, new QTableWidgetItem(QStringLiteral("%1%").arg(qRound(100 * f.accuracy()))));
        auto *practise = new QPushButton(QStringLiteral("练习"));
        practise->setObjectName(QStringLiteral("btnPracticeWeak%1").arg(row));
        practise->setCursor(Qt::PointingHandCursor);
        connect(practise, &QPushButton::clicked, this,
                guarded([this, id = f.treeId, title = f.title] { emit practiceRequested(id, title); }));
        // The table takes ownership of the cell widget, so the button needs no parent of its own.
        weak->setCellWidget(row, 3, practise);
    }
    weak->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    weak->verticalHeader()->hide();

    QTableWidget *cover = ui_->coverageTable;
    cover->setColumnCount(3);
    cover->setHorizontalHeaderLabels(
        {QStringLiteral("章节"), QStringLiteral("已做 / 总数"), QStringLiteral("覆盖")});
    cover->setRowCount(int(s.coverage.size()));
    for (int row = 0; row < int(s.coverage.size()); ++row) {
        const plan::ChapterFigure &f = s.coverage[size_t(row)];
        cover->setItem(row, 0, new QTableWidgetItem(f.title));
        cover->setItem(row, 1, new QTableWidgetItem(QStringLiteral("%1 / %2").arg(f.done).arg(f.total)));
        auto *bar = new QProgressBar;
        // The bar runs from 0 to the chapter's total and shows the percentage: 30 done out of 120
        // shows 25%.
        bar->setRange(0, int(f.total));
        bar->setValue(int(f.done));
        bar->setFormat(QStringLiteral("%p%"));
        cover->setCellWidget(row, 2, bar);
    }
    cover->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    cover->verticalHeader()->hide();
}

} // namespace quelvo
