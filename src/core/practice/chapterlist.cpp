#include "core/practice/chapterlist.h"

#include "core/database/counts.h"
#include "core/database/datamodule.h"

namespace quelvo::practice {

void rebuildChapterList(db::DataModule &dm, qint64 sectionId) {
    db::Connection &c = dm.connection;
    // Emptied first, on its own: the list never shows another section's chapters.
    dm.Qry_Three_Tree.close();
    c.execute(QStringLiteral("delete from tbl_temp_threetree"));
    {
        db::Transaction t(c);
        db::Query &chapters = dm.Qry_Three_Level;
        chapters.reopen(QStringLiteral("select ORDERNUMBER,tree_id,tree_title,level_type from "
                                       "ICOM_QUESTION_TREE_TABLE a where a.ico_tree_id=") +
                        QString::number(sectionId) + QStringLiteral(" order by ORDERNUMBER"));
        db::Query &list = dm.Qry_Temp;
        list.reopen(QStringLiteral("select * from tbl_temp_threetree"));
        int n = 1;
        for (chapters.first(); !chapters.eof(); chapters.next(), ++n) {
            const qint64 type = chapters.asInteger(QStringLiteral("level_type"));
            const QString tree = chapters.asString(QStringLiteral("tree_id"));
            // A type without a count statement counts 0.
            const qint64 count = db::chapterQuestionCount(dm.Qry_Temp_Detail, type, tree);
            list.insert();
            list.setValue(QStringLiteral("TREE_ID"), chapters.value(QStringLiteral("tree_id")));
            list.setValue(QStringLiteral("tree_title"), chapters.value(QStringLiteral("tree_title")));
            list.setValue(QStringLiteral("level_type"), chapters.value(QStringLiteral("level_type")));
            list.setValue(QStringLiteral("problem_count"), count);
            list.setValue(QStringLiteral("chapters"),
                          QStringLiteral("第") + QString::number(n) + QStringLiteral("章"));
            list.setValue(QStringLiteral("ORDERNUMBER"), chapters.value(QStringLiteral("ORDERNUMBER")));
            list.post();
        }
        list.close();
        t.commit();
    }
    dm.Qry_Three_Tree.close();
    dm.Qry_Three_Tree.open();
}

} // namespace quelvo::practice
