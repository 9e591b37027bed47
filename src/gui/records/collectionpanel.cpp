/*
 * Builds a panel that shows one mark kind's tree next to a browser page of the chosen chapter's
 * marked questions. It can also export or print that kind's questions from a second, hidden page.
 * reloadTree sets the kind and fills the tree. A click on a leaf runs buildPage, which records the
 * chapter on view in onView_, and later page commands act on that recorded chapter. exportPdf and
 * printBook share loadBook, which calls its continuation once the paper page has finished loading.
 */
#include "gui/records/collectionpanel.h"
#include "core/records/paperbook.h"
#include <QDir>
#include <QPrintDialog>
#include <QPrinter>

#include "core/base/preferences.h"

#include "core/database/datamodule.h"
#include "core/records/collection_builders.h"
#include "gui/browser/loader.h"
#include "gui/browser/pagebrowser.h"
#include "gui/kit/dialogs.h"
#include "gui/kit/treeview.h"
#include "gui/records/openers.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHash>
#include <QPushButton>
#include <QSplitter>
#include <QTreeWidget>

namespace quelvo {

CollectionPanel::CollectionPanel(db::DataModule &dm, const RunValues &run, QWidget *parent)
    : QWidget(parent), dm_(dm), run_(run) {
    const TreeAndPage parts = buildTreeAndPage(this, QStringLiteral("rzpnlCommon"),
                                               QStringLiteral("dxDBTreeView3"), QStringLiteral("wb2"), 300);
    splitter = parts.splitter;
    collectionTree = parts.tree;
    browser = parts.browser;
    connect(collectionTree, &QTreeWidget::itemClicked, this, guarded([this] { collectionNodeClicked(); }));
    // The item becoming current and the one it replaces both get their picture set again. Either
    // may be null, for example at the first selection.
    connect(collectionTree, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem *now, QTreeWidgetItem *was) {
                for (QTreeWidgetItem *n : {now, was})
                    if (n)
                        refreshCollectionNode(n);
            });

    browser->setCommandParser([](const QString &url) {
        return pages::parsePageCommand(
            url, {pages::CommandWord::Collect, pages::CommandWord::Feedback, pages::CommandWord::Note});
    });
    connect(browser, &pages::PageBrowser::commandArrived, this, &CollectionPanel::pageCommand);

    // The mark commands act on this panel's browser page, and their hooks open the note and
    // error-report windows over this panel's window.
    commands_ = std::make_unique<records::MarkCommands>(dm_, *browser, records::panelRemoveWalk(),
                                                        markHooks(dm_, run, this));

    btnMistakes_ = new QPushButton(QStringLiteral("错题重练"), this);
    btnMistakes_->setObjectName(QStringLiteral("btnPanelMistakes"));
    btnMistakes_->setToolTip(QStringLiteral("重练答错、且尚未在两天里各答对一次的题目"));
    styleActionButton(btnMistakes_);
    btnMistakes_->setCursor(Qt::PointingHandCursor);
    // This button stays hidden until reloadTree switches to the WrongInExam kind, and its click is
    // forwarded as the mistakePracticeRequested signal.
    btnMistakes_->hide();
    connect(btnMistakes_, &QPushButton::clicked, this, &CollectionPanel::mistakePracticeRequested);

    // On paper: the view's questions (the open mistakes, in the error book's view) of the chapter
    // chosen, or of the whole subject.
    const auto bookButton = [this](const char *name, const QString &text) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        b->setCursor(Qt::PointingHandCursor);
        b->setStyleSheet(QStringLiteral("QPushButton{background:white; color:#1565c0; font-size:14px;"
                                        " border:1px solid #21aff3; border-radius:4px;}"
                                        " QPushButton:hover{background:#e3f2fd;}"));
        b->hide();
        return b;
    };
    btnExportPdf_ = bookButton("btnExportPdf", QStringLiteral("导出PDF"));
    btnPrint_ = bookButton("btnPrint", QStringLiteral("打印"));
    connect(btnExportPdf_, &QPushButton::clicked, this, guarded([this] { exportPdf(); }));
    connect(btnPrint_, &QPushButton::clicked, this, guarded([this] { printBook(); }));
    paper_ = new pages::PageBrowser(this);
    paper_->setObjectName(QStringLiteral("wbPaper"));
    paper_->hide();
}

// Favourite and Note map to their own books, and every other kind maps to OpenMistakes.
records::BookKind CollectionPanel::bookKind() const {
    return kind_ == records::MarkKind::Favourite ? records::BookKind::Favourites
           : kind_ == records::MarkKind::Note    ? records::BookKind::Notes
                                                 : records::BookKind::OpenMistakes;
}

void CollectionPanel::loadBook(const std::function<void(int questions)> &ready) {
    // The chapter chosen, or the whole subject when none (or a section) is.
    const QTreeWidgetItem *node = collectionTree->currentItem();
    // Only a leaf gives its key: with no current item, or with a node that has children, 0 is
    // passed as the chapter. A selected section with three chapters gives 0, and one of those
    // chapters gives its own key.
    const qint64 chapter = node && node->childCount() == 0 ? node->data(0, kTreeKeyRole).toLongLong() : 0;
    const records::PaperBook book = records::paperBook(dm_, bookKind(), chapter, run_.kemu);
    // An empty book stops here, before any page is loaded, so `ready` is not called.
    if (book.questions == 0) {
        showInfo(QStringLiteral("没有可以打印的试题。"));
        return;
    }
    // A fresh context object is made for each call, and deleting it after the first
    // DocumentComplete drops this connection. That way a later load of the paper page does not run
    // this call's `ready` again.
    auto *once = new QObject(this);
    connect(paper_, &pages::PageBrowser::DocumentComplete, once, [this, once, ready, n = book.questions] {
        once->deleteLater();
        runGuarded([&] { ready(n); });
    });
    pages::loadQuestionPage(paper_, book.body);
}

void CollectionPanel::exportPdf() {
    const QString title = records::bookTitle(bookKind());
    const QString path = chooseFile(FileDialogKind::Save, QStringLiteral("导出PDF"),
                                    QDir::homePath() + QLatin1Char('/') + title + QStringLiteral(".pdf"),
                                    QStringLiteral("PDF 文件 (*.pdf)"));
    if (path.isEmpty())
        return;
    loadBook([this, path](int questions) {
        // The PDF is written asynchronously, and its callback reports the number of questions and
        // the native path, or the failure.
        paper_->printToPdf(path, [path, questions](bool ok) {
            showInfo(
                ok ? QStringLiteral("已导出 %1 道试题：%2").arg(questions).arg(QDir::toNativeSeparators(path))
                   : QStringLiteral("导出失败：无法写入 %1").arg(QDir::toNativeSeparators(path)));
        });
    });
}

void CollectionPanel::printBook() {
    loadBook([this](int) {
        // The printer is on the heap because the dialog and the asynchronous print outlive this
        // callback. It is deleted when the dialog is not accepted, or in the print callback.
        auto *printer = new QPrinter(QPrinter::HighResolution);
        printer->setPageSize(QPageSize(QPageSize::A4));
        auto *dialog = new QPrintDialog(printer, this);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        connect(dialog, &QDialog::finished, this, [this, printer](int result) {
            if (result != QDialog::Accepted) {
                delete printer;
                return;
            }
            paper_->print(printer, [printer](bool ok) {
                delete printer;
                if (!ok)
                    showInfo(QStringLiteral("打印失败。"));
            });
        });
        dialog->open();
    });
}

void CollectionPanel::resizeEvent(QResizeEvent *e) {
    QWidget::resizeEvent(e);
    // All three buttons share one row 44 pixels above the bottom edge and 32 pixels high, spanning
    // 12–132, 140–220 and 226–290 across; raise keeps them above their sibling widgets.
    btnMistakes_->setGeometry(12, height() - 44, 120, 32);
    btnMistakes_->raise();
    btnExportPdf_->setGeometry(140, height() - 44, 80, 32);
    btnPrint_->setGeometry(226, height() - 44, 64, 32);
    btnExportPdf_->raise();
    btnPrint_->raise();
}

void CollectionPanel::clearPage() {
    pages::loadQuestionPage(browser, QString());
}

void CollectionPanel::reloadTree(records::MarkKind kind, const QString &emptyMessage) {
    kind_ = kind;
    btnMistakes_->setVisible(kind == records::MarkKind::WrongInExam);
    btnMistakes_->raise();
    for (QPushButton *b : {btnExportPdf_, btnPrint_}) {
        b->setVisible(kind != records::MarkKind::SearchResult);
        b->raise();
    }
    const std::vector<db::TreeRow> nodes = records::collectionTree(dm_, kind);
    fillTree(collectionTree, nodes);
    // The node's question-type code travels with it: the page is built from it (the first row of
    // a node's id gives it).
    QHash<qint64, QVariant> kinds;
    // Only the first row for each key sets its type. For example, rows with key 7 and kinds 3 and
    // then 5 give the items of key 7 the kind 3.
    for (const db::TreeRow &n : nodes)
        if (!kinds.contains(n.key))
            kinds.insert(n.key, n.kind);
    for (QTreeWidgetItemIterator it(collectionTree); *it; ++it) {
        (*it)->setData(0, kTreeKeyRole + 1, kinds.value((*it)->data(0, kTreeKeyRole).toLongLong()));
        refreshCollectionNode(*it);
    }
    collectionTree->expandAll();
    const bool any = !nodes.empty();
    collectionTree->setEnabled(any);
    if (!any && !emptyMessage.isEmpty())
        showInfo(emptyMessage);
}

void CollectionPanel::refreshCollectionNode(QTreeWidgetItem *node) {
    // The depth is the number of ancestors: a top-level item has depth 0, and its children have
    // depth 1.
    int depth = 0;
    for (QTreeWidgetItem *p = node->parent(); p; p = p->parent())
        ++depth;
    setCollectionNodePicture(node, depth);
}

void CollectionPanel::collectionNodeClicked() {
    // The tree shows its new selection before the page is built.
    QApplication::processEvents();
    try {
        buildPage();
    } catch (const std::exception &) {
        systemMessageBox(QStringLiteral("Quelvo"), QStringLiteral("无收藏！"), SystemIcon::Information);
    }
}

void CollectionPanel::buildPage() {
    QTreeWidgetItem *node = collectionTree->currentItem();
    if (!node)
        throw std::runtime_error("no node selected");
    if (node->childCount() > 0)
        return; // a subject or section: nothing changes
    bool numeric = false;
    // The type is read through its text, so "3" gives 3, while an empty or non-numeric value
    // throws to collectionNodeClicked.
    const qint64 type = node->data(0, kTreeKeyRole + 1).toString().toLongLong(&numeric);
    if (!numeric)
        throw std::runtime_error("the node has no question type");
    const records::MarkContext context{type, node->data(0, kTreeKeyRole).toLongLong()};
    pages::CommandTargets targets;
    const auto body = records::collectionPageBody(dm_, context.levelType, context.treeId, kind_, &targets);
    if (!body)
        return;
    // onView_ changes only once a body exists, so page commands act on the chapter whose page was
    // loaded.
    onView_ = context;
    pages::loadQuestionPage(browser, *body, targets);
    // Search results show what was found: the phrase marked on the page (its bytes unchanged).
    if (kind_ == records::MarkKind::SearchResult)
        browser->callWhenLoaded(QStringLiteral("highlight"), {prefs::lastSearchPhrase()});
}

void CollectionPanel::pageCommand(const pages::PageCommand &cmd) {
    if (!onView_)
        return; // no page of a node: nothing to act on
    // The context is copied into the lambda, so the command does not read onView_ again while it
    // runs.
    const records::MarkContext context = *onView_;
    // Its message box or window is modal: the panel stays whole until it is closed.
    keepAlive_.run([this, cmd, context] { commands_->run(cmd, context); });
}

} // namespace quelvo
