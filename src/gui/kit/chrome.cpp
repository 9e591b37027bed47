#include "gui/kit/chrome.h"

#include <QColor>

#include <QHBoxLayout>
#include <QMouseEvent>

namespace quelvo {

StatusBar buildStatusBar(QWidget *owner) {
    StatusBar bar;
    bar.Pnl_Bottom = new QWidget(owner);
    bar.Pnl_Bottom->setObjectName(QStringLiteral("Pnl_Bottom"));
    bar.Pnl_Bottom->setAttribute(Qt::WA_StyledBackground);
    bar.StatusBar1 = new QWidget(bar.Pnl_Bottom);
    bar.StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    auto *row = new QHBoxLayout(bar.StatusBar1);
    row->setContentsMargins(8, 0, 8, 0);
    row->setSpacing(2);
    const int widths[4] = {180, 300, 200, 50};
    const char *texts[4] = {"正式版试题量：", "题型最全、最新            市场口碑最好",
                            "Quelvo-职称考试首选品牌", "通关率第一的职考辅助软件"};
    for (int i = 0; i < 4; ++i) {
        QLabel *p = bar.panels[i] = new QLabel(QString::fromUtf8(texts[i]), bar.StatusBar1);
        p->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        p->setMinimumWidth(widths[i]);
        if (i < 3)
            p->setFixedWidth(widths[i]);
        p->setAlignment((i == 1 || i == 3 ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter);
        row->addWidget(p, i == 3 ? 1 : 0);
    }
    colourStatusBar(bar, QColor("#e8f1fa"), QColor("#b7cde3"), QColor("#37474f"));
    return bar;
}

void colourStatusBar(const StatusBar &bar, const QColor &background, const QColor &border,
                     const QColor &text) {
    bar.Pnl_Bottom->setStyleSheet(QStringLiteral("#Pnl_Bottom{background:%1; border-top:1px solid %2;}")
                                      .arg(background.name(), border.name()));
    for (QLabel *p : bar.panels)
        p->setStyleSheet(QStringLiteral("color:%1; font-size:13px;").arg(text.name()));
}

WindowDrag::WindowDrag(QWidget *window, std::initializer_list<QWidget *> handles)
    : QObject(window), window_(window) {
    for (QWidget *h : handles)
        h->installEventFilter(this);
}

bool WindowDrag::eventFilter(QObject *o, QEvent *e) {
    if (e->type() != QEvent::MouseButtonPress && e->type() != QEvent::MouseMove &&
        e->type() != QEvent::MouseButtonRelease)
        return false;
    auto *m = static_cast<QMouseEvent *>(e);
    if (e->type() == QEvent::MouseButtonPress && m->button() == Qt::LeftButton && !window_->isMaximized()) {
        source_ = o;
        offset_ = m->globalPosition().toPoint() - window_->frameGeometry().topLeft();
        return true;
    }
    if (e->type() == QEvent::MouseMove && source_ == o) {
        window_->move(m->globalPosition().toPoint() - offset_);
        return true;
    }
    if (e->type() == QEvent::MouseButtonRelease && source_ == o) {
        source_ = nullptr;
        return true;
    }
    return false;
}

} // namespace quelvo
