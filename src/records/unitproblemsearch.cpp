/*
 * A frameless, fixed-size search dialog built in code: a title bar, a phrase box, three scope
 * check boxes and search and close buttons. Searching passes the phrase and the check states to
 * records::searchQuestions. Each outcome other than Done shows a message and leaves the dialog
 * open. Closing by button or title bar calls accept. Every showing centres the dialog, empties the
 * phrase and focuses it.
 */
#include "records/unitproblemsearch.h"

#include "database/dm_sqlite.h"
#include "records/search.h"
#include "ui/chrome.h"
#include "ui/pictures.h"
#include "ui/publicunit.h"
#include "ui/windowkit.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace quelvo {

TFrm_Problem_Search::TFrm_Problem_Search(db::TDm_Sqlite &dm, QWidget *parent) : QDialog(parent), dm_(dm) {
    setObjectName(QStringLiteral("Frm_Problem_Search"));
    setWindowTitle(QStringLiteral("试题查找"));
    // Without a system frame, the TitleBar below provides closing and WindowDrag provides moving;
    // its minimise and maximise images are hidden.
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setFixedSize(450, 244);
    auto *bg = new QLabel(this);
    bg->setGeometry(0, 34, 450, 210);
    bg->setScaledContents(true);
    bg->setPixmap(embeddedPicture(QStringLiteral("DateBg.png")));
    titleBar_ = new TitleBar(this, TitleBar::Hover::EmbeddedStates, QStringLiteral("lblTitle"), 12);
    titleBar_->title->setText(QStringLiteral("试题查询"));
    titleBar_->imgMin->hide();
    titleBar_->imgMax->hide();
    titleBar_->layoutTo(450);
    // The title bar's close goes through the same handler as the close button, so the dialog
    // always ends through accept.
    connect(titleBar_, &TitleBar::closeClicked, this, guarded([this] { Button3Click(); }));
    new WindowDrag(this, {titleBar_});

    auto *caption = new QLabel(QStringLiteral("试题查找内容："), this);
    caption->setGeometry(30, 62, 120, 28);
    caption->setStyleSheet(QStringLiteral("font-size:15px; color:#263238;"));
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setGeometry(150, 62, 260, 28);
    Edit1->setStyleSheet(QStringLiteral("font-size:15px;"));
    // Check boxes share one row at y 112 and are 120 pixels wide; x gives their left edge, 50, 170
    // and 290 below.
    auto box = [this](const char *name, const char *text, int x) {
        auto *c = new QCheckBox(QString::fromUtf8(text), this);
        c->setObjectName(QLatin1String(name));
        c->setGeometry(x, 112, 120, 26);
        c->setStyleSheet(QStringLiteral("font-size:14px;"));
        return c;
    };
    RadioProblem = box("RadioProblem", "单选题", 50);
    MultiProblem = box("MultiProblem", "多选题", 170);
    ReadProblem = box("ReadProblem", "案例分析题", 290);
    // Buttons share one row at y 176 and are 110 pixels wide.
    auto button = [this](const char *name, const char *text, int x) {
        auto *b = new QPushButton(QString::fromUtf8(text), this);
        b->setObjectName(QLatin1String(name));
        b->setGeometry(x, 176, 110, 32);
        b->setCursor(Qt::PointingHandCursor);
        b->setStyleSheet(
            QStringLiteral("QPushButton{background:#1e88e5; color:white; border:none; border-radius:3px;"
                           " font-size:15px;} QPushButton:hover{background:#1565c0;}"));
        return b;
    };
    Button1 = button("Button1", "查找试题", 95);
    Button3 = button("Button3", "关闭查找", 245);
    connect(Button1, &QPushButton::clicked, this, guarded([this] { Button1Click(); }));
    connect(Button3, &QPushButton::clicked, this, guarded([this] { Button3Click(); }));
    // Enter in the phrase box presses 查找试题, the dialog's default button (once: the box's own
    // return signal is not connected as well).
    Button3->setAutoDefault(false);
    Button1->setDefault(true);
}

// Runs on every showing, not only the first, so a reopened dialog starts with an empty phrase.
void TFrm_Problem_Search::showEvent(QShowEvent *e) {
    QDialog::showEvent(e);
    centreOnScreen(this);
    Edit1->clear();
    Edit1->setFocus();
}

void TFrm_Problem_Search::Button1Click() {
    // The three check states are passed in the order single-choice, multiple-choice, case
    // analysis, matching the check boxes created above.
    switch (records::searchQuestions(
        dm_, Edit1->text(),
        {RadioProblem->isChecked(), MultiProblem->isChecked(), ReadProblem->isChecked()})) {
    case records::SearchOutcome::NoScope:
        SystemMessageBox(QStringLiteral("Quelvo"), QStringLiteral("请选择查询范围！"),
                         SystemIcon::Information);
        break;
    case records::SearchOutcome::TooShort:
        InfoDlg(QStringLiteral("您输入的查询条件不符合,请重新输入，必须大于2个字！"));
        break;
    case records::SearchOutcome::TooLong:
        // The message quotes the same length limit that searchQuestions reports against.
        InfoDlg(QStringLiteral("查询内容太长，请输入不超过%1个字！").arg(records::kMaxPhraseLength));
        break;
    case records::SearchOutcome::Failed:
        InfoDlg(QStringLiteral("您输入的查询条件不符合,请不要输入特殊字符！"));
        break;
    case records::SearchOutcome::Done:
        break; // the results show once the window is closed
    }
}

void TFrm_Problem_Search::Button3Click() {
    // accept is used even when no search ran, so exec returns Accepted whichever way the dialog
    // closes.
    accept();
}

} // namespace quelvo
