#include "records/untnotes.h"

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
    : QDialog(parent), dm_(dm), id_(questionId), type_(levelType), chapter_(chapter) {
    setObjectName(QStringLiteral("Frm_Notes"));
    setWindowTitle(QStringLiteral("笔记"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(997, 514);
    auto *bg = new QLabel(this);
    bg->setGeometry(0, 0, 997, 514);
    bg->setScaledContents(true);
    bg->setPixmap(embeddedPicture(QStringLiteral("DateBg.png")));
    auto *frame = new QFrame(this);
    frame->setFrameShape(QFrame::Panel);
    frame->setFrameShadow(QFrame::Sunken);
    frame->setGeometry(8, 8, 982, 289);
    WebBrowser1 = new pages::TWebBrowser(frame);
    WebBrowser1->setObjectName(QStringLiteral("WebBrowser1"));
    WebBrowser1->setGeometry(1, 1, 980, 287);
    WebBrowser1->setCursor(Qt::PointingHandCursor);
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setGeometry(9, 303, 979, 165);
    Memo1->setFrameShape(QFrame::NoFrame);
    Memo1->setStyleSheet(QStringLiteral("QPlainTextEdit{background:white; font-size:15px;}"));
    SpeedButton1 = actionButton(this, "SpeedButton1", QStringLiteral("确定"), QRect(388, 476, 100, 30));
    SpeedButton2 = actionButton(this, "SpeedButton2", QStringLiteral("取消"), QRect(508, 476, 100, 30));
    connect(SpeedButton1, &QPushButton::clicked, this, guarded([this] { SpeedButton1Click(); }));
    connect(SpeedButton2, &QPushButton::clicked, this, guarded([this] { SpeedButton2Click(); }));
}

void TFrm_Notes::showEvent(QShowEvent *e) {
    QDialog::showEvent(e);
    fillOnFirstShow(this, shown_, [this] { FormShow(); });
}

void TFrm_Notes::FormShow() {
    Memo1->setPlainText(records::loadNote(dm_, id_));
    pages::WBLoadHTML(WebBrowser1, records::questionView(dm_, id_, type_, records::EmptyStemMode::Radio));
}

void TFrm_Notes::SpeedButton1Click() {
    records::saveNote(dm_, id_, type_, chapter_, Memo1->toPlainText());
    InfoDlg(QStringLiteral("笔记保存成功！"));
}

void TFrm_Notes::SpeedButton2Click() {
    close();
}

} // namespace quelvo
