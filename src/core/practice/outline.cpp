#include "core/practice/outline.h"

#include "core/database/datamodule.h"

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
    return r.empty() ? QString() : r.front().asString(QStringLiteral("OUTLINE_VALUE_STR"));
}

} // namespace quelvo::practice
