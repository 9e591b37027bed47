// The exam outline panel in the real engine, on a small bank whose outline the tests set.
#include "core/database/datamodule.h"
#include "gui/browser/pagebrowser.h"
#include "gui/kit/pictures.h"
#include "gui/kit/windowkit.h"
#include "gui/practice/outlinepanel.h"
#include "gui/practice/practicewindow.h"
#include "gui/shell/mainwindow.h"
#include "support/apprun.h"
#include "support/guihelpers.h"

#include <QPointer>
#include <QPushButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace quelvo;
using testsupport::waitFor;

namespace {

class Outline : public testsupport::AppTest {
protected:
    using Rows = std::vector<std::tuple<int, int, const char *, const char *>>;
    Rows outline;

    // Replaces the outline: (id, parent, title, text or nullptr for a node without a text row).
    // Before the start, the bank the run is started on gets it.
    void setOutline(Rows rows) {
        outline = std::move(rows);
        if (run)
            writeOutline(run->install.bankFile(), outline);
    }
    static void writeOutline(const QString &bankFile, const Rows &rows) {
        db::Connection c(QStringLiteral("setup"));
        db::openBank(c, bankFile, testsupport::kKey);
        c.execute(QStringLiteral("delete from ICOM_OUTLINE_TABLE; delete from ICOM_OUTLINE_VALUE_TABLE;"));
        for (const auto &[id, parent, title, text] : rows) {
            c.execute(QStringLiteral("insert into ICOM_OUTLINE_TABLE values (?, ?, 1, ?)"),
                      {id, parent, QString::fromUtf8(title)});
            if (text)
                c.execute(QStringLiteral("insert into ICOM_OUTLINE_VALUE_TABLE values (?, ?)"),
                          {id, QString::fromUtf8(text)});
        }
    }
    void start() {
        testsupport::RunOptions options;
        options.prepare = [this](const testsupport::Install &install) {
            writeOutline(install.bankFile(), outline);
        };
        startApp(options);
    }

    OutlinePanel *panel() { return Frm_Main->outlinePanel(); }
    QTreeWidget *tree() { return Frm_Main->findChild<QTreeWidget *>(QStringLiteral("dxDBTreeView1")); }
    pages::PageBrowser *browser() { return panel()->browser; }
    QString body() {
        return browser()->evaluate(QStringLiteral("document.body ? document.body.innerHTML : ''")).toString();
    }
    // Waits for the page's body to hold `text` (empty: a loaded page shell with an empty body).
    bool shows(const QString &text) {
        return waitFor([&] {
            if (browser()->ReadyState() != 4 || browser()->LocationURL() == QStringLiteral("about:blank"))
                return false;
            const QString b = body().trimmed();
            return text.isEmpty() ? b.isEmpty() : b.contains(text);
        });
    }
    QTreeWidgetItem *node(qint64 id) {
        for (QTreeWidgetItemIterator it(tree()); *it; ++it)
            if ((*it)->data(0, Qt::UserRole).toLongLong() == id)
                return *it;
        return nullptr;
    }
    void clickNode(qint64 id) {
        tree()->setCurrentItem(node(id));
        panel()->outlineEntryClicked();
    }
};

} // namespace

TEST_F(Outline, OpensOnTheFirstChildAndShowsTheTextsOfLeavesOnly) {
    setOutline({{1, -1, "内科学", nullptr},
                {2, 1, "高血压", "<p>掌握高血压的诊断标准。</p>"},
                {3, 1, "冠心病", nullptr},
                {4, -1, "外科学", nullptr},
                {5, 4, "创伤", nullptr},
                {8, 5, "骨折", "<p>骨折的急救原则。</p>"},
                {6, 77, "无上级的条目", "<p>上级不存在时为顶层。</p>"}});
    start();
    // From the home panel and from the question bank: the view stays as it was.
    const struct {
        MainView view;
        const char *from;
    } entries[] = {{MainView::Home, "Img_HomePage"}, {MainView::QuestionBank, "Img_KaoSTK"}};
    for (const auto &[view, from] : entries) {
        testsupport::click(testsupport::find<PictureButton>(Frm_Main, from));
        ASSERT_EQ(Frm_Main->view(), view);
        testsupport::click(testsupport::find<PictureButton>(Frm_Main, "Img_KaoSTG"));
        EXPECT_EQ(Frm_Main->view(), view);
        EXPECT_TRUE(testsupport::find<QWidget>(Frm_Main, "rzpnlKaoSDG")->isVisible());
        for (const char *other : {"rzpnlMain_Home", "rzpnlKaoSProblem", "rzpnlCommon"})
            EXPECT_FALSE(testsupport::find<QWidget>(Frm_Main, other)->isVisible()) << other;
        // The first child of the first top-level node is selected, shown and clicked.
        ASSERT_EQ(tree()->topLevelItemCount(), 3);
        EXPECT_EQ(tree()->topLevelItem(2)->text(0), QStringLiteral("无上级的条目"));
        EXPECT_EQ(tree()->currentItem(), node(2));
        EXPECT_TRUE(node(1)->isExpanded());
        EXPECT_EQ(node(8)->parent(), node(5));
        EXPECT_EQ(node(8)->toolTip(0), QStringLiteral("骨折"));
        EXPECT_TRUE(shows(QStringLiteral("掌握高血压的诊断标准。")));
    }

    // Nodes with children change nothing.
    for (qint64 parent : {1, 4, 5}) {
        clickNode(parent);
        QCoreApplication::processEvents();
        EXPECT_TRUE(shows(QStringLiteral("掌握高血压的诊断标准。"))) << parent;
    }
    // Leaves at every depth show their text; a leaf without a text row shows an empty shell.
    clickNode(8);
    EXPECT_TRUE(shows(QStringLiteral("骨折的急救原则。")));
    clickNode(6);
    EXPECT_TRUE(shows(QStringLiteral("上级不存在时为顶层。")));
    clickNode(3);
    EXPECT_TRUE(shows(QString()));
    EXPECT_TRUE(browser()->evaluate(QStringLiteral("document.scripts.length > 0")).toBool());
    EXPECT_TRUE(hooks->dialogs.isEmpty());
}

TEST_F(Outline, AnEmptyOutlineGivesAnEmptyTreeAndABlankPage) {
    setOutline({{1, -1, "内科学", nullptr}, {2, 1, "高血压", "<p>高血压大纲</p>"}});
    start();
    testsupport::click(testsupport::find<PictureButton>(Frm_Main, "Img_KaoSTG"));
    ASSERT_TRUE(shows(QStringLiteral("高血压大纲")));

    // The outline emptied (a restore replaces the bank): opening again shows nothing of it.
    setOutline({});
    testsupport::click(testsupport::find<PictureButton>(Frm_Main, "Img_KaoSTG"));
    EXPECT_EQ(tree()->topLevelItemCount(), 0);
    EXPECT_TRUE(shows(QString()));
    EXPECT_EQ(Frm_Main->view(), MainView::Home);
    EXPECT_TRUE(hooks->dialogs.isEmpty());
    EXPECT_TRUE(hooks->systemBoxes.isEmpty());
}

// 练习本节: an entry tied to the bank by its path of titles offers a set of its section's chapters;
// an entry of a subject the bank does not hold offers nothing.
TEST_F(Outline, AnEntryTiedToTheBankOffersASetOfItsSectionsChapters) {
    setOutline({{1, -1, "内科学", nullptr},
                {2, 1, "心血管", nullptr},
                {5, 2, "高血压的诊断", "<p>诊断标准。</p>"},
                {7, -1, "外科学", nullptr},
                {8, 7, "创伤", "<p>创伤急救。</p>"}});
    start();
    testsupport::click(testsupport::find<PictureButton>(Frm_Main, "Img_KaoSTG"));
    QPushButton *practise = testsupport::find<QPushButton>(Frm_Main, "btnOutlinePractice");
    ASSERT_TRUE(practise);
    clickNode(8);
    EXPECT_FALSE(practise->isVisible());
    clickNode(5);
    ASSERT_TRUE(practise->isVisible());
    EXPECT_EQ(practise->text(), QStringLiteral("练习本节（3 章）"));
    PracticeWindow *w = testsupport::openedBy<PracticeWindow>([&] { testsupport::click(practise); });
    ASSERT_TRUE(w);
    EXPECT_EQ(w->objectName(), QStringLiteral("Frm_Set"));
    EXPECT_TRUE(w->windowTitle().startsWith(QStringLiteral("练习本节：心血管（"))) << w->windowTitle();
    ASSERT_FALSE(w->setQuestions().empty());
    for (const auto &q : w->setQuestions())
        EXPECT_TRUE(q.treeId == 101 || q.treeId == 102 || q.treeId == 103) << q.treeId;
    QPointer<PracticeWindow> gone(w);
    w->close();
    EXPECT_TRUE(waitFor([&] { return gone.isNull(); }));
}
