/*
 * Exam-date dialog. Each time it is shown it loads the date to display. Confirming stores the
 * picked date, emits examDateSaved with what saveExamDate returned, and shows a system message.
 * Clearing calls clearExamDate and emits examDateCleared. Both close with accept, while cancel
 * rejects. An event filter on the date edit and its children eats wheel events and most keys, so
 * the value changes only through the calendar popup.
 */
#include "maintenance/untsetdate.h"
#include "ui_untsetdate.h"

#include "database/dm_sqlite.h"
#include "maintenance/examdate.h"
#include "ui/pictures.h"
#include "ui/publicunit.h"
#include "ui/windowkit.h"

#include <QDateEdit>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

namespace quelvo {

TFrm_SetDate::TFrm_SetDate(db::TDm_Sqlite &dm, QWidget *parent)
    : QDialog(parent), dm_(dm), ui_(std::make_unique<Ui::TFrm_SetDate>()) {
    ui_->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    ui_->background->setPixmap(embeddedPicture(QStringLiteral("DateBg.png")));
    // The date is chosen from the calendar only: typing and the wheel do nothing, and the field
    // never shows a text cursor or selection.
    ui_->Dk_SetDate->installEventFilter(this);
    // The children are filtered too, so events delivered to an inner widget of the editor are
    // caught as well.
    for (QObject *child : ui_->Dk_SetDate->children())
        child->installEventFilter(this);
    for (const auto &[b, picture] :
         {std::pair{ui_->AeroButton1, "DateOk.png"}, std::pair{ui_->AeroButton2, "DateCancel.png"}}) {
        b->setPicture(embeddedPicture(QLatin1String(picture)));
        b->setPressOffset(true);
    }
    // An error keeps the window open.
    connect(ui_->AeroButton1, &TPictureButton::clicked, this, guarded([this] { AeroButton1Click(); }));
    connect(ui_->AeroButton2, &TPictureButton::clicked, this, &TFrm_SetDate::AeroButton2Click);
    // Guarded like the confirm button: if clearing throws, no signal is emitted and the dialog
    // stays open.
    connect(ui_->btnClearDate, &QPushButton::clicked, this, guarded([this] {
                clearExamDate(dm_);
                emit examDateCleared();
                accept();
            }));
}

TFrm_SetDate::~TFrm_SetDate() = default;

void TFrm_SetDate::showEvent(QShowEvent *e) {
    QDialog::showEvent(e);
    // Runs after the base class show handling on every showing, so reopening the dialog reloads
    // the stored date and discards an unconfirmed pick.
    runGuarded([this] { FormShow(); });
}

void TFrm_SetDate::FormShow() {
    ui_->Dk_SetDate->setDate(examDateToShow(dm_));
}

void TFrm_SetDate::AeroButton1Click() {
    // The dialog emits the value saveExamDate returns rather than the raw picked date.
    emit examDateSaved(saveExamDate(dm_, ui_->Dk_SetDate->date()));
    SystemMessageBox(QStringLiteral("Quelvo"), QStringLiteral("考试时间设定成功！！！"),
                     SystemIcon::Information);
    accept();
}

void TFrm_SetDate::AeroButton2Click() {
    reject();
}

bool TFrm_SetDate::eventFilter(QObject *o, QEvent *e) {
    // Returning true consumes the wheel, so scrolling over the field never changes the date.
    if (e->type() == QEvent::Wheel)
        return true;
    if (e->type() == QEvent::KeyPress || e->type() == QEvent::KeyRelease) {
        const int key = static_cast<QKeyEvent *>(e)->key();
        // Keys that open the calendar or move the focus still work.
        if (key == Qt::Key_F4 || key == Qt::Key_Tab || key == Qt::Key_Backtab ||
            (key == Qt::Key_Down && (static_cast<QKeyEvent *>(e)->modifiers() & Qt::AltModifier)))
            return false;
        // Every other key is eaten on both press and release, including digits and arrows without
        // Alt.
        return true;
    }
    // Events other than wheel and keys go through the default filtering.
    return QDialog::eventFilter(o, e);
}

} // namespace quelvo
