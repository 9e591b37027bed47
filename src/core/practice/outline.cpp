/*
 * Reads the exam outline and matches its entries to the question bank. Its two queries are kept in
 * one store per data module. outlineTie builds a title-path index over the question tree. It then
 * walks up from the given outline entry until an entry's trimmed title path names a question-tree
 * node. It returns that node's descendants whose kind is a set kind.
 */
#include "core/practice/outline.h"

#include "core/database/datamodule.h"
#include "core/practice/chapterlist.h"
#include "core/practice/practiceset.h"

#include <QStringList>
#include <algorithm>
#include <map>
#include <set>

namespace quelvo::practice {

namespace {
class OutlineStore : public db::Store {
public:
    explicit OutlineStore(db::DataModule &dm)
        : tree(dm.connection,
               QStringLiteral("select OUTLINE_ID, ICO_OUTLINE_ID, OUTLINE_TITLE from ICOM_OUTLINE_TABLE")),
          text(dm.connection, QStringLiteral("select OUTLINE_VALUE_STR from ICOM_OUTLINE_VALUE_TABLE where "
                                             "OUTLINE_ID=? limit 1")) {}
    db::Statement tree, text;
};
} // namespace

std::vector<db::TreeRow> outlineTree(db::DataModule &dm) {
    std::vector<db::TreeRow> rows;
    for (const db::Result::Row r : dm.store<OutlineStore>().tree.rows())
        rows.push_back(
            {r.asInteger(QStringLiteral("OUTLINE_ID")),
             r.isNull(QStringLiteral("ICO_OUTLINE_ID")) ? -1 : r.asInteger(QStringLiteral("ICO_OUTLINE_ID")),
             r.asString(QStringLiteral("OUTLINE_TITLE")), QVariant()});
    return rows;
}

QString outlineText(db::DataModule &dm, qint64 outlineId) {
    const db::Result r = dm.store<OutlineStore>().text.rows({outlineId});
    // With no row the text is empty. Otherwise it is the first row's value.
    return r.empty() ? QString() : r.front().asString(QStringLiteral("OUTLINE_VALUE_STR"));
}

std::optional<OutlineTie> outlineTie(db::DataModule &dm, qint64 outlineId) {
    // Each tree's nodes by id, and the question tree's nodes by their path of titles.
    const auto byId = [](const std::vector<db::TreeRow> &rows) {
        // emplace keeps the first row of a duplicated key. The pointers point into `rows`, so each
        // index is used only while its vector is alive.
        std::map<qint64, const db::TreeRow *> index;
        for (const db::TreeRow &r : rows)
            index.emplace(r.key, &r);
        return index;
    };
    const auto pathOf = [](const std::map<qint64, const db::TreeRow *> &index, qint64 id) {
        QStringList path;
        std::set<qint64> seen; // a cycle in the rows ends the walk
        for (auto it = index.find(id); it != index.end() && seen.insert(id).second; it = index.find(id)) {
            path.prepend(it->second->caption.trimmed());
            id = it->second->parent;
        }
        // Titles are joined by the 0x1F control character. Two paths then compare equal only when
        // their title lists match, as long as no title contains that character.
        return path.join(QChar(0x1f));
    };
    const std::vector<db::TreeRow> outline = outlineTree(dm), questions = questionTree(dm);
    const auto outlineIndex = byId(outline), questionIndex = byId(questions);
    std::map<QString, qint64> nodeOfPath;
    for (const db::TreeRow &r : questions)
        nodeOfPath.emplace(pathOf(questionIndex, r.key), r.key);
    std::set<qint64> seen;
    // Starts at the entry itself and moves to its parent each round. It ends at an id the outline
    // lacks, such as the -1 above a top entry, or at a repeated id.
    for (qint64 id = outlineId; outlineIndex.count(id) && seen.insert(id).second;
         id = outlineIndex.at(id)->parent) {
        const auto node = nodeOfPath.find(pathOf(outlineIndex, id));
        if (node == nodeOfPath.end())
            continue;
        // The node and everything below it: the chapters a set can draw from.
        OutlineTie tie{questionIndex.at(node->second)->caption, {}};
        std::set<qint64> below{node->second};
        // Passes over all rows until none is added, so children listed before their parents are
        // still found. A tree of depth d takes about d+1 passes.
        for (bool grew = true; grew;) {
            grew = false;
            for (const db::TreeRow &r : questions)
                if (below.count(r.parent) && below.insert(r.key).second)
                    grew = true;
        }
        for (const db::TreeRow &r : questions) {
            const qint64 kind = db::toInteger(r.kind, QString());
            if (below.count(r.key) && std::find(kSetKinds.begin(), kSetKinds.end(), kind) != kSetKinds.end())
                tie.chapters.push_back(r.key);
        }
        // A matched node with no set-kind chapters gives none. The walk does not go on to a higher
        // ancestor.
        if (tie.chapters.empty())
            return std::nullopt;
        return tie;
    }
    return std::nullopt;
}

} // namespace quelvo::practice
