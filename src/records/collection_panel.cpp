/*
 * A panel with a tree of collection nodes and a browser page beside it. reloadTree runs the given
 * SQL on a shared query, fills the tree and stores each node's LEVEL_TYPE under kTreeKeyRole + 1.
 * Clicking a leaf turns that type and the node's key into a MarkContext, builds the page with
 * collectionPageBody and remembers the context in onView_. Page links that parse as collect,
 * feedback or note commands are cancelled and run by commands_ against that remembered context.
 * The notes and feedback windows are reached only through the openNotes and openFeedback
 * callbacks.
 */
#include "records/collection_panel.h"

#include "database/dm_sqlite.h"
#include "pages/browser.h"
#include "pages/loader.h"
#include "records/collection_builders.h"
#include "ui/publicunit.h"
#include "ui/treeview.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QSplitter>
#include <QTreeWidget>

namespace quelvo {

TCollectionPanel::TCollectionPanel(QWidget *parent) : QWidget(parent) {
    const TreeAndPage parts = buildTreeAndPage(this, QStringLiteral("rzpnlCommon"),
                                               QStringLiteral("dxDBTreeView3"), QStringLiteral("wb2"), 300);
    splitter = parts.splitter;
    dxDBTreeView3 = parts.tree;
    wb2 = parts.browser;
    connect(dxDBTreeView3, &QTreeWidget::itemClicked, this, guarded([this] { dxDBTreeView3Click(); }));
    // Both the item becoming current and the one losing that place get their picture redrawn;
    // either pointer can be null, for example on the first selection, when there is no previous
    // item.
    connect(dxDBTreeView3, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem *now, QTreeWidgetItem *was) {
                for (QTreeWidgetItem *n : {now, was})
                    if (n)
                        dxDBTreeView3RefreshNode(n);
            });

    connect(wb2, &pages::TWebBrowser::BeforeNavigate2, this, &TCollectionPanel::wb2BeforeNavigate2);

    // The hooks test openFeedback and openNotes when a command runs, not here, so those callbacks
    // may be assigned after the panel is built; an unset one makes that command do nothing.
    commands_ = std::make_unique<records::MarkCommands>(
        *db::Dm_Sqlite, *wb2, records::panelRemoveWalk(),
        records::MarkHooks{[](const QString &text) {
                               SystemMessageBox(QStringLiteral("Quelvo"), text, SystemIcon::Information);
                           },
                           [this](qint64 id, const records::MarkContext &c) {
                               if (openFeedback)
                                   openFeedback(id, c);
                           },
                           [this](qint64 id, const records::MarkContext &c) {
                               if (openNotes)
                                   openNotes(id, c);
                           }});
}

void TCollectionPanel::clearPage() {
    pages::WBLoadHTML(wb2, QString());
}

void TCollectionPanel::reloadTree(records::MarkKind kind, const QString &sql, const QString &emptyMessage) {
    kind_ = kind;
    // The query object belongs to the data module and is shared, so it is closed before new SQL is
    // set, and it must not be reopened elsewhere while the loop below still locates rows in it.
    db::Query &q = db::Dm_Sqlite->Qry_Tree_KsProblem;
    q.close();
    q.setSql(sql);
    q.open();
    fillTree(dxDBTreeView3, q,
             {QStringLiteral("TREE_ID"), QStringLiteral("ICO_TREE_ID"), QStringLiteral("TREE_TITLE")});
    // Each node is looked up by its key among the query's rows so that the LEVEL_TYPE of that row
    // can be copied onto it, and its picture is set from its depth.
    for (QTreeWidgetItemIterator it(dxDBTreeView3); *it; ++it) {
        // The node's question-type code travels with it: the page is built from it.
        q.locate(QStringLiteral("TREE_ID"), (*it)->data(0, kTreeKeyRole));
        (*it)->setData(0, kTreeKeyRole + 1, q.value(QStringLiteral("LEVEL_TYPE")));
        dxDBTreeView3RefreshNode(*it);
    }
    dxDBTreeView3->expandAll();
    // An empty result disables the tree; the message appears only when the caller passed a
    // non-empty one, so callers that pass an empty string reload silently.
    const bool any = q.recordCount() > 0;
    dxDBTreeView3->setEnabled(any);
    if (!any && !emptyMessage.isEmpty())
        InfoDlg(emptyMessage);
}

void TCollectionPanel::dxDBTreeView3RefreshNode(QTreeWidgetItem *node) {
    int depth = 0;
    for (QTreeWidgetItem *p = node->parent(); p; p = p->parent())
        ++depth;
    setCollectionNodePicture(node, depth);
}

void TCollectionPanel::dxDBTreeView3Click() {
    // The tree shows its new selection before the page is built.
    QApplication::processEvents();
    try {
        buildPage();
    } catch (const std::exception &) {
        SystemMessageBox(QStringLiteral("Quelvo"), QStringLiteral("无收藏！"), SystemIcon::Information);
    }
}

// Throws when nothing is selected or the node's stored type is not a number (for example an empty
// value); dxDBTreeView3Click turns either throw into the 无收藏 message. A stored "3" gives type 3.
void TCollectionPanel::buildPage() {
    QTreeWidgetItem *node = dxDBTreeView3->currentItem();
    if (!node)
        throw std::runtime_error("no node selected");
    if (node->childCount() > 0)
        return; // a subject or section: nothing changes
    bool numeric = false;
    const qint64 type = node->data(0, kTreeKeyRole + 1).toString().toLongLong(&numeric);
    if (!numeric)
        throw std::runtime_error("the node has no question type");
    const records::MarkContext context{type, node->data(0, kTreeKeyRole).toLongLong()};
    const auto body = records::collectionPageBody(*db::Dm_Sqlite, context.levelType, context.treeId, kind_);
    // Without a page body the view and onView_ both stay as they were, so later page commands
    // still act on the last page shown.
    if (!body)
        return;
    onView_ = context;
    keepAlive_.run([this, b = *body] { pages::WBLoadHTML(wb2, b); });
}

void TCollectionPanel::wb2BeforeNavigate2(const QString &url, bool &cancel) {
    const auto cmd = pages::parsePageCommand(
        url, {pages::CommandWord::Collect, pages::CommandWord::Feedback, pages::CommandWord::Note});
    if (!cmd)
        return; // the loader's own navigations and anything else pass untouched
    // Any recognised command is cancelled here, even when no page of a node is on view, so such a
    // link never navigates.
    cancel = true;
    if (!onView_)
        return; // no page of a node: nothing to act on
    // Command and context are copied into the task, so a later change of onView_ does not alter
    // what this command acts on.
    const pages::PageCommand command = *cmd;
    const records::MarkContext context = *onView_;
    keepAlive_.run([this, command, context] { commands_->run(command, context); });
}

} // namespace quelvo
