/*
 * Builds a practice-set request from the form and draws the set when 开始练习 is pressed. The
 * constructor fills the combo boxes, ticks every kind and builds the chapter tree from the flat
 * rows of practice::questionTree. request() reads the widgets back into a practice::SetRequest.
 * start() checks that request, calls practice::drawSet with a new random seed and accepts only
 * when questions came back, leaving them in drawn_.
 */
#include "gui/practice/practicesetdialog.h"
#include "ui_practicesetdialog.h"

#include "core/practice/chapterlist.h"
#include "gui/kit/windowkit.h"

#include <QHash>
#include <QRandomGenerator>

namespace quelvo {

namespace {
constexpr int kTreeIdRole = Qt::UserRole;
}

PracticeSetDialog::PracticeSetDialog(db::DataModule &dm, QWidget *parent)
    : QDialog(parent), dm_(dm), ui_(std::make_unique<Ui::PracticeSetDialog>()) {
    ui_->setupUi(this);
    styleActionButton(ui_->btnStart);
    for (QCheckBox *c : {ui_->chkSingle, ui_->chkMultiple, ui_->chkCase, ui_->chkBType, ui_->chkExercise})
        c->setChecked(true);
    ui_->cmbSource->addItems({QStringLiteral("全部试题"), QStringLiteral("未做过的"),
                              QStringLiteral("上次答错的"), QStringLiteral("我的收藏"),
                              QStringLiteral("今日待复习"), QStringLiteral("错题重练的错题")});
    ui_->cmbOrder->addItems({QStringLiteral("随机顺序"), QStringLiteral("按章节顺序")});

    // The question tree: every chapter (a node with a question type) can be ticked; a section
    // ticks all of its chapters.
    QHash<qint64, QTreeWidgetItem *> nodes;
    std::vector<std::pair<db::TreeRow, QTreeWidgetItem *>> made;
    // The first pass makes one item per row and indexes the items by key. The tree is linked in a
    // second pass, because a child row may come before its parent.
    for (const db::TreeRow &row : practice::questionTree(dm_)) {
        auto *item = new QTreeWidgetItem({row.caption});
        item->setData(0, kTreeIdRole, row.key);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable | Qt::ItemIsAutoTristate);
        item->setCheckState(0, Qt::Unchecked);
        // With duplicate keys the first item wins as the parent for children; later duplicates are
        // still shown.
        if (!nodes.contains(row.key))
            nodes.insert(row.key, item);
        made.emplace_back(row, item);
    }
    for (auto &[row, item] : made) {
        QTreeWidgetItem *parent = nodes.value(row.parent);
        // A row whose parent key is unknown, or that names itself as its parent, becomes a
        // top-level item.
        if (parent && parent != item)
            parent->addChild(item);
        else
            ui_->treeChapters->addTopLevelItem(item);
    }
    ui_->treeChapters->expandToDepth(1);
    // The tree is usable only while the chapter scope is selected, and the toggled signal keeps
    // the two in step.
    ui_->treeChapters->setEnabled(false);
    connect(ui_->rbChapters, &QRadioButton::toggled, ui_->treeChapters, &QWidget::setEnabled);
    connect(ui_->btnStart, &QPushButton::clicked, this, guarded([this] { start(); }));
    connect(ui_->btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

PracticeSetDialog::~PracticeSetDialog() = default;

practice::SetRequest PracticeSetDialog::request() const {
    practice::SetRequest r;
    // Only ticked leaves are sent. A ticked section adds nothing itself, but its chapters, ticked
    // along with it, each add their id.
    if (ui_->rbChapters->isChecked())
        for (QTreeWidgetItemIterator it(ui_->treeChapters, QTreeWidgetItemIterator::Checked); *it; ++it)
            if ((*it)->childCount() == 0)
                r.chapters.push_back((*it)->data(0, kTreeIdRole).toLongLong());
    // The kinds are cleared first so that only the boxes ticked below are in the request.
    r.kinds.clear();
    // Each box adds its kind number: single 1, multiple 2, case 3, exercise 4, B type 8.
    const std::pair<QCheckBox *, qint64> kinds[] = {{ui_->chkSingle, 1},
                                                    {ui_->chkMultiple, 2},
                                                    {ui_->chkCase, 3},
                                                    {ui_->chkExercise, 4},
                                                    {ui_->chkBType, 8}};
    for (const auto &[box, kind] : kinds)
        if (box->isChecked())
            r.kinds.insert(kind);
    // The source is the combo index cast to the enum, so the order of the items added in the
    // constructor must match SetSource.
    r.source = practice::SetSource(ui_->cmbSource->currentIndex());
    r.count = ui_->spinCount->value();
    r.order =
        ui_->cmbOrder->currentIndex() == 0 ? practice::SetOrder::Random : practice::SetOrder::ChapterOrder;
    r.minutes = ui_->spinMinutes->value();
    return r;
}

void PracticeSetDialog::start() {
    const practice::SetRequest r = request();
    // The hint stays in the dialog, and the dialog stays open, until the request is complete.
    if (ui_->rbChapters->isChecked() && r.chapters.empty()) {
        ui_->lblHint->setText(QStringLiteral("请在左边勾选章节。"));
        return;
    }
    if (r.kinds.empty()) {
        ui_->lblHint->setText(QStringLiteral("请至少选择一种题型。"));
        return;
    }
    // A new seed from the global generator makes each press draw a different random set.
    drawn_ = practice::drawSet(dm_, r, QRandomGenerator::global()->generate());
    // The dialog is accepted only when drawn_ holds questions, so drawn() is never empty after an
    // accept.
    if (drawn_.empty()) {
        ui_->lblHint->setText(QStringLiteral("没有符合条件的试题，请放宽条件。"));
        return;
    }
    accept();
}

} // namespace quelvo
