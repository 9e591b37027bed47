#pragma once
#include <QString>

namespace quelvo::db {
class DataModule;
}

namespace quelvo::practice {

// Refills the chapter list (tbl_temp_threetree) with the chapters under the section `sectionId`:
// one row per chapter in ORDERNUMBER order, labelled "第1章", "第2章" …, with its question count.
// The rows are written in one transaction; a rebuild that fails part-way is rolled back and
// leaves the list empty. Reopens Qry_Three_Tree on the new rows.
void rebuildChapterList(db::DataModule &dm, qint64 sectionId);

} // namespace quelvo::practice
