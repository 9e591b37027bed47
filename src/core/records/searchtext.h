#pragma once
#include "core/records/search.h"
// The searched text of a bank held in memory: every question's and option's text of the three
// searched families, so that a search scans no table. Its rows are those the search statement
// gives for a pattern every text matches, in the statement's own order, so its hits come in the
// statement's order.
#include <QByteArray>
#include <QString>
#include <array>
#include <memory>
#include <vector>

namespace quelvo::records {

class SearchText {
public:
    // Reads the bank at `bankPath` through a connection of its own, so it may run on a worker
    // thread while the window stays responsive. Throws when the bank cannot be read.
    static std::shared_ptr<const SearchText> load(const QString &bankPath, const QString &key = QString());

    struct Hit {
        qint64 level = 0;
        qint64 tree = 0;
        QString upper; // the case family's UPPER_LEVEL_ID, as the statement reads it
    };
    // The distinct rows the search statement of `family` (0 single … 4 exercise) gives for
    // `phrase`, in its order: the question's text or one of its options' texts contains the
    // phrase, ASCII letters matched without regard to case, as SQL's like matches them.
    std::vector<Hit> hits(int family, const QString &phrase) const;

    // False for a phrase the copy cannot match as like does (one holding a NUL character).
    static bool canMatch(const QString &phrase);
    // The memory the copy holds, in bytes.
    qint64 bytes() const;

private:
    struct Row {
        Hit hit;                  // as the statement gives it, in its order
        std::vector<int> texts;   // its question texts
        std::vector<int> options; // its options' texts
    };
    std::array<std::vector<Row>, kSearchFamilies> rows_;
    std::vector<QByteArray> texts_; // UTF-8, ASCII letters folded to lower case; null: no text
};

} // namespace quelvo::records
