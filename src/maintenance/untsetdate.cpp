#include "maintenance/untsetdate.h"

#include "database/dm_sqlite.h"
#include "maintenance/examdate.h"
#include "ui/pictures.h"
#include "ui/publicunit.h"
#include "ui/windowkit.h"

#include <QDateEdit>
#include <QKeyEvent>
#include <QLabel>

namespace quelvo {

TFrm_SetDate::TFrm_SetDate(db::TDm_Sqlite &dm, QWidget *parent) : QDialog(parent), dm_(dm) {
    setObjectName(QStringLiteral("Frm_SetDate"));
    setWindowTitle(QStringLiteral("设置考试日期"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setFixedSize(360, 200);
    auto *bg = new QLabel(this);
    bg->setGeometry(0, 0, 360, 200);
    bg->setScaledContents(true);
    bg->setPixmap(embeddedPicture(QStringLiteral("DateBg.png")));
    auto *caption = new QLabel(QStringLiteral("考试日期："), this);
    caption->setGeometry(40, 52, 90, 30);
    caption->setStyleSheet(QStringLiteral("font-size:15px; color:#263238;"));
    Dk_SetDate = new QDateEdit(this);
    Dk_SetDate->setObjectName(QStringLiteral("Dk_SetDate"));
    Dk_SetDate->setGeometry(130, 52, 180, 30);
    Dk_SetDate->setLocale(QLocale(QLocale::Chinese, QLocale::China));
    Dk_SetDate->setCalendarPopup(true);
    Dk_SetDate->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    Dk_SetDate->setStyleSheet(QStringLiteral("font-size:15px;"));
    // The date is chosen from the calendar only: typing and the wheel do nothing, and the field
    // never shows a text cursor or selection.
    Dk_SetDate->setFocusPolicy(Qt::NoFocus);
    Dk_SetDate->installEventFilter(this);
    for (QObject *child : Dk_SetDate->children())
        child->installEventFilter(this);

    auto button = [this](const char *name, const char *picture, const char *caption, int left) {
        auto *b = new TPictureButton(QLatin1String(name), this);
        b->setPicture(embeddedPicture(QLatin1String(picture)));
        b->setGeometry(left, 130, 90, 32);
        b->setCursor(Qt::PointingHandCursor);
        b->setPressOffset(true);
        b->setToolTip(QString::fromUtf8(caption));
        return b;
    };
    AeroButton1 = button("AeroButton1", "DateOk.png", "确定", 75);
    AeroButton2 = button("AeroButton2", "DateCancel.png", "取消", 195);
    // An error keeps the window open.
    connect(AeroButton1, &TPictureButton::clicked, this, guarded([this] { AeroButton1Click(); }));
    connect(AeroButton2, &TPictureButton::clicked, this, &TFrm_SetDate::AeroButton2Click);
}

void TFrm_SetDate::showEvent(QShowEvent *e) {
    QDialog::showEvent(e);
    runGuarded([this] { FormShow(); });
}

void TFrm_SetDate::FormShow() {
    Dk_SetDate->setDate(examDateToShow(dm_));
}

void TFrm_SetDate::AeroButton1Click() {
    emit examDateSaved(saveExamDate(dm_, Dk_SetDate->date()));
    SystemMessageBox(QStringLiteral("Quelvo"), QStringLiteral("考试时间设定成功！！！"),
                     SystemIcon::Information);
    accept();
}

void TFrm_SetDate::AeroButton2Click() {
    reject();
}

bool TFrm_SetDate::eventFilter(QObject *o, QEvent *e) {
    if (e->type() == QEvent::Wheel)
        return true;
    if (e->type() == QEvent::KeyPress || e->type() == QEvent::KeyRelease) {
        const int key = static_cast<QKeyEvent *>(e)->key();
        // Keys that open the calendar or move the focus still work.
        if (key == Qt::Key_F4 || key == Qt::Key_Tab || key == Qt::Key_Backtab ||
            (key == Qt::Key_Down && (static_cast<QKeyEvent *>(e)->modifiers() & Qt::AltModifier)))
            return false;
        return true;
    }
    return QDialog::eventFilter(o, e);
}

} // namespace quelvo
