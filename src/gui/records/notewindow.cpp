/*
 * Shows one question's page next to an editor for its note. The note and the page load on the
 * first show. 确定 saves the text under the question, its type code and chapter, and keeps the
 * window open, while 取消 closes it.
 */
#include "gui/records/notewindow.h"
#include "ui_notewindow.h"

#include "core/database/datamodule.h"
#include "core/records/notes.h"
#include "core/records/questionview.h"
#include "gui/browser/loader.h"
#include "gui/browser/pagebrowser.h"
#include "gui/kit/dialogs.h"
#include "gui/kit/pictures.h"
#include "gui/kit/windowkit.h"

#include <QFrame>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

namespace quelvo {

NoteWindow::NoteWindow(db::DataModule &dm, qint64 questionId, qint64 levelType, qint64 chapter,
                       QWidget *parent)
    : QDialog(parent), dm_(dm), id_(questionId), type_(levelType), chapter_(chapter),
      ui_(std::make_unique<Ui::NoteWindow>()) {
    ui_->setupUi(this);
    // The window is freed on closing, which openNotesWindow relies on after exec returns.
    setAttribute(Qt::WA_DeleteOnClose);
    ui_->background->setPixmap(embeddedPicture(QStringLiteral("DateBg.png")));
    styleActionButton(ui_->SpeedButton1);
    styleActionButton(ui_->SpeedButton2);
    connect(ui_->SpeedButton1, &QPushButton::clicked, this, guarded([this] { okClicked(); }));
    connect(ui_->SpeedButton2, &QPushButton::clicked, this, guarded([this] { cancelClicked(); }));
}

NoteWindow::~NoteWindow() = default;

void NoteWindow::showEvent(QShowEvent *e) {
    QDialog::showEvent(e);
    // The note and page load only once, on the first show, and shown_ records that this has
    // happened.
    fillOnFirstShow(this, shown_, [this] { firstShown(); });
}

void NoteWindow::firstShown() {
    ui_->Memo1->setPlainText(records::loadNote(dm_, id_));
    pages::loadQuestionPage(ui_->WebBrowser1,
                            records::questionView(dm_, id_, type_, records::EmptyStemMode::Radio));
}

void NoteWindow::okClicked() {
    // Saving leaves the window open, so the note can be edited and saved again.
    records::saveNote(dm_, id_, type_, chapter_, ui_->Memo1->toPlainText());
    showInfo(QStringLiteral("笔记保存成功！"));
}

void NoteWindow::cancelClicked() {
    close();
}

} // namespace quelvo
