// Question ids across bank versions: users' records (marks, notes, answers, exam results) name
// questions by LEVEL_ID, so an id must keep naming the same question from one shipped bank to
// the next.
#include "model.h"

#include <algorithm>
#include <set>

namespace qbank {

namespace {

struct Row {
    int table = 0;
    const Item *item = nullptr;
};

std::map<qint64, Row> rowsById(const Bank &bank) {
    std::map<qint64, Row> out;
    for (const auto &[table, list] : bank.items)
        for (const Item &it : list)
            if (it.upper != -2) // not a bank file's placeholder for options without a question
                out.emplace(it.id, Row{table, &it});
    return out;
}

QString normalised(const QString &text) {
    return text.normalized(QString::NormalizationForm_KC).simplified();
}

// What makes a question the same question: its text and its options (letter, right or wrong,
// text), compared after NFKC and with runs of white space as one blank, so that a re-saved or
// re-wrapped source does not count as a change. The explanation is not part of it.
QString content(const Item &it) {
    std::vector<const Option *> options;
    for (const Option &o : it.options)
        options.push_back(&o);
    std::stable_sort(options.begin(), options.end(),
                     [](const Option *a, const Option *b) { return a->letter < b->letter; });
    QString key = normalised(it.text);
    for (const Option *o : options)
        key += QChar(0x1F) + normalised(o->letter) + QChar(o->right ? '+' : '-') + normalised(o->html);
    return key;
}

QString quoted(const Item &it) {
    return QStringLiteral("“%1”").arg(excerpt(it.text.simplified()));
}

} // namespace

std::vector<Problem> checkIdsAgainst(const Bank &previous, const Bank &bank) {
    const std::map<qint64, Row> before = rowsById(previous), now = rowsById(bank);
    std::vector<Problem> out;
    std::set<qint64> reported;
    for (const auto &[id, row] : now) {
        const auto old = before.find(id);
        if (old == before.end() || old->second.table == row.table)
            continue;
        out.push_back(
            {row.item->at,
             QStringLiteral("id %1 named %2 in %3 of the previous bank and now names %4 in %5; an id "
                            "is never given to another question: give this one a new id")
                 .arg(id)
                 .arg(quoted(*old->second.item), levelTable(old->second.table), quoted(*row.item),
                      levelTable(row.table))});
        reported.insert(id);
    }

    // An id whose previous question now stands under another id, while the id itself names
    // something else: the id was handed on (a removed question renumbering those after it, two
    // ids swapped). A question edited under its own id (a typo fixed) is no such case, nor is
    // text that two questions shared before and still share.
    std::map<QString, std::vector<qint64>> idsByContent; // in the new bank
    for (const auto &[id, row] : now)
        idsByContent[content(*row.item)].push_back(id);
    for (const auto &[id, old] : before) {
        const auto cur = now.find(id);
        if (cur == now.end() || reported.count(id))
            continue;
        const QString was = content(*old.item);
        if (content(*cur->second.item) == was)
            continue;
        const auto moved = idsByContent.find(was);
        if (moved == idsByContent.end())
            continue;
        for (const qint64 other : moved->second) {
            const auto otherBefore = before.find(other);
            if (otherBefore != before.end() && content(*otherBefore->second.item) == was)
                continue; // that id held the same text before
            const Item &reused = *cur->second.item;
            out.push_back({reused.at,
                           QStringLiteral("id %1 named %2 in the previous bank, which is now id %3 (%4), and "
                                          "now names %5; an id is never given to another question: give "
                                          "this one a new id")
                               .arg(id)
                               .arg(quoted(*old.item), QString::number(other), now.at(other).item->at.str(),
                                    quoted(reused))});
            break;
        }
    }
    return out;
}

} // namespace qbank
