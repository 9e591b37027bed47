/*
 * Builds the shared bottom bar: a styled panel holding a status row of four labels with fixed
 * texts, then colours it through colourStatusBar. colourStatusBar can be called again on the
 * returned struct to recolour the bar.
 */
#include "gui/kit/chrome.h"

#include <QColor>

#include <QHBoxLayout>
#include <QMouseEvent>

namespace quelvo {

StatusBar buildStatusBar(QWidget *owner) {
    StatusBar bar;
    bar.bottomBar = new QWidget(owner);
    bar.bottomBar->setObjectName(QStringLiteral("Pnl_Bottom"));
    bar.bottomBar->setAttribute(Qt::WA_StyledBackground);
    bar.statusBar = new QWidget(bar.bottomBar);
    bar.statusBar->setObjectName(QStringLiteral("StatusBar1"));
    auto *row = new QHBoxLayout(bar.statusBar);
    row->setContentsMargins(8, 0, 8, 0);
    row->setSpacing(2);
    // The first three panels are fixed to their widths. The last has only a 50-pixel minimum and
    // stretch 1, so it takes the rest of the row.
    const int widths[4] = {180, 300, 200, 50};
    const char *texts[4] = {"正式版试题量：", "题型最全、最新            市场口碑最好",
                            "Quelvo-职称考试首选品牌", "通关率第一的职考辅助软件"};
    for (int i = 0; i < 4; ++i) {
        QLabel *p = bar.panels[i] = new QLabel(QString::fromUtf8(texts[i]), bar.statusBar);
        p->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        p->setMinimumWidth(widths[i]);
        if (i < 3)
            p->setFixedWidth(widths[i]);
        // Panels 1 and 3 are centred; panels 0 and 2 are left-aligned.
        p->setAlignment((i == 1 || i == 3 ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter);
        row->addWidget(p, i == 3 ? 1 : 0);
    }
    colourStatusBar(bar, QColor("#e8f1fa"), QColor("#b7cde3"), QColor("#37474f"));
    return bar;
}

void colourStatusBar(const StatusBar &bar, const QColor &background, const QColor &border,
                     const QColor &text) {
    // The ID selector limits the background and border to the bar itself, not its child labels.
    bar.bottomBar->setStyleSheet(QStringLiteral("#Pnl_Bottom{background:%1; border-top:1px solid %2;}")
                                     .arg(background.name(), border.name()));
    // Each call replaces the panel's whole style sheet.
    for (QLabel *p : bar.panels)
        p->setStyleSheet(QStringLiteral("color:%1; font-size:13px;").arg(text.name()));
}

} // namespace quelvo
