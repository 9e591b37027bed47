#pragma once
// The collection panel of the main window: the tree of one mark kind on the left, the page of
// the chosen chapter's marked questions on the right, whose buttons collect and uncollect in
// place.
#include "core/base/runvalues.h"
#include "core/records/markcommands.h"
#include "core/records/paperbook.h"
#include "gui/kit/windowkit.h"

#include <QWidget>
#include <memory>
#include <optional>

class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class QSplitter;

namespace quelvo {

namespace pages {
class PageBrowser;
}

class CollectionPanel : public QWidget {
    Q_OBJECT
public:
    CollectionPanel(db::DataModule &dm, const RunValues &run, QWidget *parent = nullptr);

    // Reloads the tree with the nodes of `kind`: enabled when there are nodes, else disabled with
    // `emptyMessage` (if any) shown.
    void reloadTree(records::MarkKind kind, const QString &emptyMessage);
    // Loads an empty page.
    void clearPage();

    void collectionNodeClicked();
    void refreshCollectionNode(QTreeWidgetItem *node);
    void pageCommand(const pages::PageCommand &cmd);

    // The question whose note or error report was last asked for from this panel's page.
    const QString &reportedQuestion() const { return commands_->reportedQuestion; }
    // The chapter whose page is on view (its type code and id), if any.
    std::optional<records::MarkContext> nodeOnView() const { return onView_; }
    records::MarkKind kind() const { return kind_; }

    QTreeWidget *collectionTree;
    QSplitter *splitter;
    pages::PageBrowser *browser;

signals:
    // 错题重练 was pressed (in the 错题题库 view).
    void mistakePracticeRequested();

protected:
    void resizeEvent(QResizeEvent *e) override;

private:
    void buildPage();
    // 导出PDF and 打印: the view's book (open mistakes, favourites or notes) of the chapter chosen or
    // of the subject, loaded into a page of its own; `ready` once it is there.
    records::BookKind bookKind() const;
    void loadBook(const std::function<void(int questions)> &ready);
    void exportPdf();
    void printBook();

    db::DataModule &dm_;
    const RunValues &run_;
    records::MarkKind kind_ = records::MarkKind::Favourite;
    std::optional<records::MarkContext> onView_;
    std::unique_ptr<records::MarkCommands> commands_;
    KeepAlive keepAlive_{this};
    QPushButton *btnMistakes_; // 错题重练, under the tree of the 错题题库 view
    QPushButton *btnExportPdf_, *btnPrint_;
    pages::PageBrowser *paper_; // never shown: the page the books are printed from
};

} // namespace quelvo
