/*
 * Runs a phrase search over the ticked question families from a frameless dialog. Each show clears
 * the phrase, restores the last families and starts loading the bank's searchable text in a worker
 * thread. The search uses that text once it has arrived, and the tables otherwise. A search that
 * runs saves its families and phrase for later pages.
 */
#include "gui/records/searchwindow.h"
#include "ui_searchwindow.h"

#include "core/base/preferences.h"

#include "core/database/datamodule.h"
#include "core/records/search.h"
#include "core/records/searchtext.h"
#include "gui/kit/chrome.h"
#include "gui/kit/dialogs.h"
#include "gui/kit/pictures.h"
#include "gui/kit/windowdrag.h"
#include "gui/kit/windowkit.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtConcurrent>

namespace quelvo {

SearchWindow::SearchWindow(db::DataModule &dm, QWidget *parent)
    : QDialog(parent), dm_(dm), ui_(std::make_unique<Ui::SearchWindow>()) {
    ui_->setupUi(this);
    // The window is frameless, so the TitleBar supplies the title and the close button, and
    // WindowDrag lets the window be moved by that bar; the close button accepts, as Button3 does.
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    ui_->background->setPixmap(embeddedPicture(QStringLiteral("DateBg.png")));
    titleBar_ = new TitleBar(this, TitleBar::Hover::EmbeddedStates, QStringLiteral("lblTitle"), 12);
    titleBar_->title->setText(QStringLiteral("试题查询"));
    titleBar_->imgMin->hide();
    titleBar_->imgMax->hide();
    titleBar_->layoutTo(450);
    connect(titleBar_, &TitleBar::closeClicked, this, guarded([this] { Button3Click(); }));
    new WindowDrag(this, {titleBar_});

    connect(ui_->Button1, &QPushButton::clicked, this, guarded([this] { Button1Click(); }));
    connect(ui_->Button3, &QPushButton::clicked, this, guarded([this] { Button3Click(); }));
    // Enter in the phrase box presses 查找试题, the dialog's default button (once: the box's own
    // return signal is not connected as well).
    ui_->Button3->setAutoDefault(false);
    ui_->Button1->setDefault(true);
}

SearchWindow::~SearchWindow() = default;

// This order matches the five flags passed in Button1Click and the list saved with
// prefs::setSearchFamilies.
QList<QCheckBox *> SearchWindow::families() const {
    return {ui_->RadioProblem, ui_->MultiProblem, ui_->ReadProblem, ui_->BProblem, ui_->ExerciseProblem};
}

void SearchWindow::showEvent(QShowEvent *e) {
    QDialog::showEvent(e);
    centreOnScreen(this);
    ui_->Edit1->clear();
    ui_->Edit1->setFocus();
    ui_->lblFound->clear();
    // The families of the last search (all of them the first time).
    const QList<bool> kept = prefs::searchFamilies(records::kSearchFamilies);
    const QList<QCheckBox *> boxes = families();
    for (int f = 0; f < boxes.size(); ++f)
        boxes[f]->setChecked(kept.value(f, true));
    // The searched text is read while the user types; the bank's file is the one in use now.
    if (!loading_) {
        loading_ = new QFutureWatcher<std::shared_ptr<const records::SearchText>>(this);
        connect(loading_, &QFutureWatcherBase::finished, this, [this] {
            try {
                if (isVisible())
                    text_ = loading_->result();
            } catch (const std::exception &) {
                text_.reset(); // the search scans the tables instead
            }
            loading_->deleteLater();
            loading_ = nullptr;
        });
        // Only the bank's name is copied into the worker, which does not touch dm_.
        const QString bank = dm_.connection.database();
        loading_->setFuture(QtConcurrent::run([bank] { return records::SearchText::load(bank); }));
    }
}

void SearchWindow::hideEvent(QHideEvent *e) {
    QDialog::hideEvent(e);
    // The next show loads the text again.
    text_.reset(); // its memory goes back while the window is closed
}

void SearchWindow::Button1Click() {
    QList<bool> ticked;
    for (QCheckBox *box : families())
        ticked << box->isChecked();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // text_ may still be null here, when the load has not ended or has failed.
    qint64 found = 0;
    const records::SearchOutcome outcome = records::searchQuestions(
        dm_, ui_->Edit1->text(), {ticked[0], ticked[1], ticked[2], ticked[3], ticked[4]}, text_.get(),
        &found);
    QApplication::restoreOverrideCursor();
    switch (outcome) {
    case records::SearchOutcome::NoScope:
        systemMessageBox(QStringLiteral("Quelvo"), QStringLiteral("请选择查询范围！"),
                         SystemIcon::Information);
        break;
    case records::SearchOutcome::TooShort:
        showInfo(QStringLiteral("您输入的查询条件不符合,请重新输入，必须大于2个字！"));
        break;
    case records::SearchOutcome::TooLong:
        showInfo(QStringLiteral("查询内容太长，请输入不超过%1个字！").arg(records::kMaxPhraseLength));
        break;
    case records::SearchOutcome::Failed:
        showInfo(QStringLiteral("您输入的查询条件不符合,请不要输入特殊字符！"));
        break;
    case records::SearchOutcome::Done:
        // The results show once the window is closed; their pages mark the phrase.
        prefs::setSearchFamilies(ticked);
        prefs::setLastSearchPhrase(records::searchPhrase(ui_->Edit1->text()));
        ui_->lblFound->setText(found > 0 ? QStringLiteral("找到 %1 道试题，关闭查找后显示。").arg(found)
                                         : QStringLiteral("没有找到含有这段文字的试题。"));
        break;
    }
}

void SearchWindow::Button3Click() {
    accept();
}

} // namespace quelvo
