// The collection panel in the real engine, on a copy of the shipped bank.
#include "core/database/datamodule.h"
#include "core/records/marks.h"
#include "gui/browser/pagebrowser.h"
#include "gui/kit/pictures.h"
#include "gui/kit/windowkit.h"
#include "gui/practice/practicewindow.h"
#include "gui/practice/questionbankpanel.h"
#include "gui/records/collectionpanel.h"
#include "gui/shell/mainwindow.h"
#include "support/apprun.h"
#include "support/guihelpers.h"

#include <QApplication>
#include <QFile>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace quelvo;
using testsupport::click;
using testsupport::find;
using testsupport::waitFor;

namespace {

class Collections : public testsupport::AppTest {
protected:
    void SetUp() override { startApp(); }
    CollectionPanel *panel() { return Frm_Main->collectionPanel(); }
    QTreeWidget *tree() { return Frm_Main->findChild<QTreeWidget *>("dxDBTreeView3"); }
    pages::PageBrowser *page() { return find<pages::PageBrowser>(Frm_Main, "wb2"); }
    // Presses the main window's picture `name`.
    void press(const char *name) { click(find<PictureButton>(Frm_Main, name)); }
    QString body() { return page()->evaluate("document.body ? document.body.innerHTML : ''").toString(); }
    bool loaded() { return page()->ReadyState() == 4; }
    QTreeWidgetItem *node(qint64 treeId) {
        for (QTreeWidgetItemIterator it(tree()); *it; ++it)
            if ((*it)->data(0, Qt::UserRole).toLongLong() == treeId)
                return *it;
        return nullptr;
    }
    void clickNode(QTreeWidgetItem *n) {
        tree()->setCurrentItem(n);
        panel()->collectionNodeClicked();
    }
    void mark(int kind, qint64 id, int type, qint64 tree) {
        run->dm().connection.execute(
            QStringLiteral(
                "insert into tbl_collect (LEVEL_ID, LEVEL_TYPE, TREE_ID, FUNCTION_TYPE) values (%1, %2, "
                "%3, %4)")
                .arg(id)
                .arg(type)
                .arg(tree)
                .arg(kind));
    }
};

} // namespace

TEST_F(Collections, EntriesAndNodeClicks) {
    // No favourites: disabled empty tree, the message, a blank page.
    press("Img_MySC");
    EXPECT_EQ(Frm_Main->view(), MainView::Favourites);
    EXPECT_TRUE(find<QWidget>(Frm_Main, "rzpnlCommon")->isVisible());
    EXPECT_EQ(tree()->topLevelItemCount(), 0);
    EXPECT_FALSE(tree()->isEnabled());
    EXPECT_EQ(hooks->dialogs, QStringList{"0:当前还没有收藏记录！"});
    ASSERT_TRUE(waitFor([&] { return loaded(); }));
    EXPECT_EQ(body().trimmed(), QString());

    // Favourites of two chapters of the first section (single choice 1010, multiple 1060).
    qint64 single = 0, multiple = 0;
    {
        single = run->dm().connection.scalar(
            "select LEVEL_ID from ICOM_RADIO_LEVEL_TABLE where TREE_ID=1010 order by LEVEL_CODE limit 1");
        const db::Result first = run->dm().connection.read(
            "select TREE_ID, LEVEL_ID from ICOM_CHECK_LEVEL_TABLE order by TREE_ID, LEVEL_CODE limit 1");
        multiple = first.front().asInteger("LEVEL_ID");
        const qint64 multipleTree = first.front().asInteger("TREE_ID");
        mark(1, single, 1, 1010);
        mark(1, multiple, 2, multipleTree);
        for (qint64 chapter : {qint64(1010), multipleTree})
            records::addTreeNodes(run->dm(), records::MarkKind::Favourite, chapter);
    }
    hooks->dialogs.clear();
    press("Img_MySC");
    EXPECT_TRUE(tree()->isEnabled());
    EXPECT_TRUE(hooks->dialogs.isEmpty());
    ASSERT_TRUE(node(1010));
    // A subject or section click changes nothing.
    for (qint64 id : {qint64(1), qint64(10)}) {
        ASSERT_TRUE(node(id)) << id;
        clickNode(node(id));
        EXPECT_FALSE(panel()->nodeOnView()) << id;
    }
    clickNode(node(1010));
    ASSERT_TRUE(waitFor([&] { return loaded() && body().contains(QStringLiteral("scbt_%1").arg(single)); }));
    EXPECT_EQ(panel()->nodeOnView()->treeId, 1010);
    // A chapter click always rebuilds, also when its page is on view.
    page()->execScript("document.body.innerHTML = 'changed';");
    ASSERT_TRUE(waitFor([&] { return body() == "changed"; }));
    clickNode(node(1010));
    ASSERT_TRUE(waitFor([&] { return loaded() && body().contains(QStringLiteral("scbt_%1").arg(single)); }));

    // The notes entry keeps the page on view; without notes its message shows.
    press("img_study_notes");
    EXPECT_EQ(Frm_Main->view(), MainView::Notes);
    EXPECT_EQ(hooks->dialogs, QStringList{"0:当前还没有学习笔记！"});
    QCoreApplication::processEvents();
    EXPECT_TRUE(body().contains(QStringLiteral("scbt_%1").arg(single)));

    // The wrong-question view without marks: empty, disabled, no message, blank page.
    hooks->dialogs.clear();
    press("Img_ErrorProblem");
    EXPECT_EQ(Frm_Main->view(), MainView::ExamMistakes);
    EXPECT_FALSE(tree()->isEnabled());
    EXPECT_TRUE(hooks->dialogs.isEmpty());
    ASSERT_TRUE(waitFor([&] { return loaded() && body().trimmed().isEmpty(); }));

    // A node that cannot be built: the plain "无收藏！" box, no page.
    tree()->setCurrentItem(nullptr);
    panel()->collectionNodeClicked();
    EXPECT_EQ(hooks->systemBoxes, QStringList{"Quelvo|无收藏！"});
}

TEST_F(Collections, CollectInPracticeThenUncollectInThePanel) {
    // Collect question 1 of the first single-choice and of the first multiple-choice chapter.
    press("Img_KaoSTK");
    const testsupport::Grid grid = testsupport::gridOf(Frm_Main, "CRDBGrid1");
    ASSERT_GE(grid->rowCount(), 3);
    QStringList ids;
    for (int row : {0, 2}) {
        grid->setCurrentCell(row, 1);
        PracticeWindow *w = testsupport::openedBy<PracticeWindow>(
            [&] { Frm_Main->questionBankPanel()->openCurrentChapter(); });
        ASSERT_TRUE(w);
        pages::PageBrowser *practicePage = find<pages::PageBrowser>(w, "wb1");
        ASSERT_TRUE(waitFor([practicePage] {
            return practicePage->ReadyState() == 4 &&
                   practicePage->evaluate("document.getElementById('point_1') != null").toBool();
        }));
        const QString id =
            practicePage->evaluate("document.getElementById('point_1').querySelector('span').id.substring(8)")
                .toString();
        ids << id;
        const qsizetype before = hooks->systemBoxes.size();
        ASSERT_TRUE(testsupport::clickInPageId(practicePage, "scbt_" + id));
        ASSERT_TRUE(waitFor([&] { return hooks->systemBoxes.size() == before + 1; }));
        w->close();
    }
    ASSERT_EQ(count("select count(*) from tbl_collect where FUNCTION_TYPE=1"), 2);
    const qint64 nodesBefore = count("select count(*) from COLLECT_TREE where FUNCTION_TYPE=1");

    press("Img_MySC");
    ASSERT_TRUE(tree()->isEnabled());
    QTreeWidgetItem *chapter = node(1010);
    ASSERT_TRUE(chapter);
    clickNode(chapter);
    ASSERT_TRUE(waitFor([&] { return loaded() && body().contains("scbt_" + ids[0]); }));
    EXPECT_EQ(page()->getValue("scbt_" + ids[0]), QString("取消收藏"));
    const qsizetype before = hooks->systemBoxes.size();
    ASSERT_TRUE(testsupport::clickInPageId(page(), "scbt_" + ids[0]));
    ASSERT_TRUE(waitFor([&] { return hooks->systemBoxes.size() == before + 1; }));
    EXPECT_EQ(hooks->systemBoxes.last(), QString("Quelvo|取消收藏成功！"));
    EXPECT_EQ(page()->getValue("scbt_" + ids[0]), QString("收藏本题"));
    EXPECT_EQ(count("select count(*) from tbl_collect where FUNCTION_TYPE=1"), 1);
    // The chapter's node went; its section and subject hold the other chapter and stay.
    EXPECT_EQ(count("select count(*) from COLLECT_TREE where FUNCTION_TYPE=1 and TREE_ID=1010"), 0);
    EXPECT_EQ(count("select count(*) from COLLECT_TREE where FUNCTION_TYPE=1"), nodesBefore - 1);
    // The page stays, the tree changes the next time the view is entered.
    EXPECT_TRUE(node(1010));
    press("Img_MySC");
    EXPECT_FALSE(node(1010));
    EXPECT_TRUE(tree()->isEnabled());
}

// 导出PDF in the favourites view: the book of the chapter chosen (or of the subject), printed by
// the engine into the file named, and a message saying how many questions it holds.
TEST_F(Collections, TheFavouritesGoToAPdfFile) {
    const qint64 id =
        run->dm().connection.scalar("select LEVEL_ID from ICOM_RADIO_LEVEL_TABLE where TREE_ID=1010 limit 1");
    mark(1, id, 1, 1010);
    records::addTreeNodes(run->dm(), records::MarkKind::Favourite, 1010);
    press("Img_MySC");
    QPushButton *exportPdf = find<QPushButton>(Frm_Main, "btnExportPdf");
    ASSERT_TRUE(exportPdf && exportPdf->isVisible());
    QTemporaryDir out;
    const QString path = out.filePath("收藏.pdf");
    hooks->fileAnswers << path;
    hooks->dialogs.clear();
    click(exportPdf);
    ASSERT_TRUE(waitFor([&] { return hooks->dialogs.size() >= 2; }));
    EXPECT_TRUE(hooks->dialogs[0].startsWith("file:save:导出PDF:")) << hooks->dialogs[0];
    EXPECT_EQ(hooks->dialogs[1], QString("0:已导出 1 道试题：%1").arg(path));
    QFile pdf(path);
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    EXPECT_TRUE(pdf.read(5) == "%PDF-");
    EXPECT_GT(pdf.size(), 2000);
    // A chosen file that cannot be written says so.
    hooks->fileAnswers << out.filePath("no such folder/收藏.pdf");
    hooks->dialogs.clear();
    click(exportPdf);
    ASSERT_TRUE(waitFor([&] { return hooks->dialogs.size() >= 2; }));
    EXPECT_TRUE(hooks->dialogs[1].startsWith("0:导出失败：无法写入 ")) << hooks->dialogs[1];
}
