/*
 * Shows the mistake chapters as a two-level tree of sections and chapters. The chapter data stays
 * in chapters_, and each chapter row stores its index into it. Consecutive chapters with the same
 * group share one section node. chosen() walks the tree in display order and gathers the questions
 * of every ticked chapter; updateChosen reruns it on each tree change to refresh the count and
 * enable 开始练习.
 */
#include "gui/practice/mistakepicker.h"

#include "gui/kit/dialogs.h"
#include "gui/kit/windowkit.h"

#include "ui_mistakepicker.h"

namespace quelvo {

namespace {
constexpr int kChapterRole = Qt::UserRole; // index into the chapters
}

MistakePicker::MistakePicker(std::vector<practice::MistakeChapter> chapters, QWidget *parent)
    : QDialog(parent), chapters_(std::move(chapters)), ui_(std::make_unique<Ui::MistakePicker>()) {
    ui_->setupUi(this);
    styleActionButton(ui_->btnStart);
    QTreeWidgetItem *group = nullptr;
    // Sections are made only when the group changes from the previous chapter, so the chapters
    // must arrive grouped. Groups A, B, A would give three sections.
    for (size_t i = 0; i < chapters_.size(); ++i) {
        const practice::MistakeChapter &c = chapters_[i];
        if (!group || group->text(0) != c.group) {
            group = new QTreeWidgetItem(ui_->treeMistakes, {c.group});
            // Auto-tristate makes a section show the state of its chapters, and ticking the
            // section ticks all of them.
            group->setFlags(group->flags() | Qt::ItemIsUserCheckable | Qt::ItemIsAutoTristate);
            group->setExpanded(true);
        }
        auto *item =
            new QTreeWidgetItem(group, {QStringLiteral("%1（%2题）").arg(c.title).arg(c.questions.size())});
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(0, Qt::Checked);
        // The index is stored as qint64 and read back with toLongLong in chosen().
        item->setData(0, kChapterRole, qint64(i));
    }
    // The connections are made only after the tree is filled, so ticking each row while building
    // does not rerun updateChosen once per row.
    connect(ui_->treeMistakes, &QTreeWidget::itemChanged, this, guarded([this] { updateChosen(); }));
    connect(ui_->btnStart, &QPushButton::clicked, this, guarded([this] {
                // Checked again because the button could be pressed in the same moment the last
                // chapter is unticked.
                if (!chosen().empty())
                    accept();
            }));
    connect(ui_->btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // The count and the button state are set once for the initial all-ticked tree.
    updateChosen();
}

MistakePicker::~MistakePicker() = default;

std::vector<records::QuestionKey> MistakePicker::chosen() const {
    std::vector<records::QuestionKey> out;
    for (int g = 0; g < ui_->treeMistakes->topLevelItemCount(); ++g) {
        const QTreeWidgetItem *group = ui_->treeMistakes->topLevelItem(g);
        for (int k = 0; k < group->childCount(); ++k)
            if (group->child(k)->checkState(0) == Qt::Checked) {
                const auto &qs =
                    chapters_[size_t(group->child(k)->data(0, kChapterRole).toLongLong())].questions;
                out.insert(out.end(), qs.begin(), qs.end());
            }
    }
    return out;
}

void MistakePicker::updateChosen() {
    const size_t n = chosen().size();
    ui_->lblChosen->setText(QStringLiteral("已选 %1 题").arg(n));
    ui_->btnStart->setEnabled(n > 0);
}

} // namespace quelvo
