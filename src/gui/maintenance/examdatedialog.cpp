/*
 * Exam-date window. On each showing it loads the date to show from the bank. Its event filter
 * blocks typing and the wheel on the date field, so only the calendar changes it. 确定 stores the
 * date, emits the stored value and closes; the clear button erases the date, emits examDateCleared
 * and closes.
 */
#include "gui/maintenance/examdatedialog.h"
#include "ui_examdatedialog.h"

#include "core/database/datamodule.h"
#include "core/maintenance/examdate.h"
#include "gui/kit/dialogs.h"
#include "gui/kit/pictures.h"
#include "gui/kit/windowkit.h"

#include <QDateEdit>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

namespace quelvo {

ExamDateDialog::ExamDateDialog(db::DataModule &dm, QWidget *parent)
    : QDialog(parent), dm_(dm), ui_(std::make_unique<Ui::ExamDateDialog>()) {
    ui_->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    ui_->background->setPixmap(embeddedPicture(QStringLiteral("DateBg.png")));
    // The date is chosen from the calendar only: typing and the wheel do nothing, and the field
    // never shows a text cursor or selection.
    ui_->Dk_SetDate->installEventFilter(this);
    // The filter also goes on the field's children, since key and wheel events can reach those,
    // such as the inner line edit, directly.
    for (QObject *child : ui_->Dk_SetDate->children())
        child->installEventFilter(this);
    for (const auto &[b, picture] :
         {std::pair{ui_->AeroButton1, "DateOk.png"}, std::pair{ui_->AeroButton2, "DateCancel.png"}}) {
        b->setPicture(embeddedPicture(QLatin1String(picture)));
        b->setPressOffset(true);
    }
    // An error keeps the window open.
    connect(ui_->AeroButton1, &PictureButton::clicked, this, guarded([this] { saveClicked(); }));
    connect(ui_->AeroButton2, &PictureButton::clicked, this, &ExamDateDialog::cancelClicked);
    // Guarded like 确定: if clearing throws, nothing is emitted and the window stays open.
    connect(ui_->btnClearDate, &QPushButton::clicked, this, guarded([this] {
                clearExamDate(dm_);
                emit examDateCleared();
                accept();
            }));
}

ExamDateDialog::~ExamDateDialog() = default;

void ExamDateDialog::showEvent(QShowEvent *e) {
    QDialog::showEvent(e);
    // This runs on every showing, not only the first, so a window shown again picks up any date
    // stored since.
    runGuarded([this] { firstShown(); });
}

void ExamDateDialog::firstShown() {
    ui_->Dk_SetDate->setDate(examDateToShow(dm_));
}

void ExamDateDialog::saveClicked() {
    // The signal carries saveExamDate's return value rather than the date read from the field.
    emit examDateSaved(saveExamDate(dm_, ui_->Dk_SetDate->date()));
    systemMessageBox(QStringLiteral("Quelvo"), QStringLiteral("考试时间设定成功！！！"),
                     SystemIcon::Information);
    accept();
}

void ExamDateDialog::cancelClicked() {
    reject();
}

bool ExamDateDialog::eventFilter(QObject *o, QEvent *e) {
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
    // Other events on the filtered widgets pass on unchanged.
    return QDialog::eventFilter(o, e);
}

} // namespace quelvo
