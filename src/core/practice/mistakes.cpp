/*
 * Groups the open mistakes by chapter in the order the question tree is stored. It reads the whole
 * tree once into a hash that gives each node its parent, its title and its place in storage order.
 * It then puts each mistake into an ordered map keyed by (place, chapter id), which lines the
 * chapters up in tree order. A chapter the tree lacks is given a place after every node.
 */
#include "core/practice/mistakes.h"

#include "core/database/datamodule.h"

#include <QHash>
#include <map>

namespace quelvo::practice {

std::vector<MistakeChapter> mistakeChapters(db::DataModule &dm) {
    struct Node {
        qint64 parent;
        QString title;
        qint64 order; // place in the tree as written
    };
    QHash<qint64, Node> tree;
    {
        db::Statement s(dm.connection, QStringLiteral("select TREE_ID, ICO_TREE_ID, TREE_TITLE from "
                                                      "ICOM_QUESTION_TREE_TABLE order by rowid"));
        qint64 order = 0;
        // Only the first row of a TREE_ID is kept, so a duplicated id takes the title, parent and
        // place of its first appearance.
        for (bool row = s.query(); row; row = s.next())
            if (!tree.contains(s.integer(0)))
                tree.insert(s.integer(0), {s.integer(1), s.text(2), order++});
    }
    std::map<std::pair<qint64, qint64>, MistakeChapter> byPlace; // (tree order, chapter) → chapter
    for (const records::Mistake &m : records::openMistakes(dm)) {
        const auto node = tree.constFind(m.treeId);
        // Places run from 0 to size-1, so a missing chapter gets size and sorts after all known
        // ones. With a 5-node tree it gets place 5.
        const qint64 order = node == tree.constEnd() ? tree.size() : node->order;
        MistakeChapter &c = byPlace[{order, m.treeId}];
        // An empty list means operator[] has just created this entry, so its fields are filled
        // once, on the chapter's first mistake.
        if (c.questions.empty()) {
            c.treeId = m.treeId;
            if (node == tree.constEnd()) {
                c.group = QStringLiteral("其他");
                c.title = QStringLiteral("其他");
            } else {
                c.title = node->title;
                QStringList path;
                // Walks up at most two ancestors, nearest first, prepending each, so the group
                // reads top-down. For root > 内科学 > 心血管 > chapter the group is "内科学 / 心血管" and the
                // root is left out. The walk also stops at a parent the tree lacks.
                for (qint64 up = node->parent; tree.contains(up) && path.size() < 2;
                     up = tree.value(up).parent)
                    path.prepend(tree.value(up).title);
                c.group = path.join(QStringLiteral(" / "));
            }
        }
        c.questions.push_back(m.question);
    }
    std::vector<MistakeChapter> out;
    for (auto &[place, c] : byPlace)
        out.push_back(std::move(c));
    return out;
}

} // namespace quelvo::practice
