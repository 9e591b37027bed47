/*
 * Shows one question next to an editor for the user's note on it. The constructor builds the form
 * and connects the two buttons through guarded callbacks. Loading waits for the first show event:
 * the stored note goes into the editor and the question is rendered into the browser. Saving
 * writes the editor's text back under the question id, type and chapter given at construction.
 */
#include "records/untnotes.h"
#include "ui_untnotes.h"

#include "database/dm_sqlite.h"
#include "pages/browser.h"
#include "pages/loader.h"
#include "records/notes.h"
#include "records/questionview.h"
#include "ui/pictures.h"
#include "ui/publicunit.h"
#include "ui/windowkit.h"

#include <QFrame>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

namespace quelvo {

TFrm_Notes::TFrm_Notes(db::TDm_Sqlite &dm, qint64 questionId, qint64 levelType, qint64 chapter,
                       QWidget *parent)
    : QDialog(parent), dm_(dm), id_(questionId), type_(levelType), chapter_(chapter),
      ui_(std::make_unique<Ui::TFrm_Notes>()) {
    ui_->setupUi(this);
    // The dialog deletes itself when it closes, so the opener must not keep or delete the pointer
    // after that.
    setAttribute(Qt::WA_DeleteOnClose);
    ui_->background->setPixmap(embeddedPicture(QStringLiteral("DateBg.png")));
    styleActionButton(ui_->SpeedButton1);
    styleActionButton(ui_->SpeedButton2);
    connect(ui_->SpeedButton1, &QPushButton::clicked, this, guarded([this] { SpeedButton1Click(); }));
    connect(ui_->SpeedButton2, &QPushButton::clicked, this, guarded([this] { SpeedButton2Click(); }));
}

TFrm_Notes::~TFrm_Notes() = default;

void TFrm_Notes::showEvent(QShowEvent *e) {
    QDialog::showEvent(e);
    fillOnFirstShow(this, shown_, [this] { FormShow(); });
}

void TFrm_Notes::FormShow() {
    ui_->Memo1->setPlainText(records::loadNote(dm_, id_));
    pages::WBLoadHTML(ui_->WebBrowser1,
                      records::questionView(dm_, id_, type_, records::EmptyStemMode::Radio));
}

void TFrm_Notes::SpeedButton1Click() {
    // The text is saved as it stands, even when empty. The success box appears only after saveNote
    // returns normally.
    records::saveNote(dm_, id_, type_, chapter_, ui_->Memo1->toPlainText());
    InfoDlg(QStringLiteral("笔记保存成功！"));
}

void TFrm_Notes::SpeedButton2Click() {
    close();
}

} // namespace quelvo
