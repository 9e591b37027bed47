#pragma once
// The error book and notes on paper: the open mistakes, the favourites or the notes of the subject
// or of one chapter, each question with its options, the candidate's last answer, the right answer
// and the explanation (and the note), as a page body for printing.
#include <QString>

namespace quelvo::db {
class DataModule;
}

namespace quelvo::records {

enum class BookKind {
    OpenMistakes, // 错题: answered wrong and not yet answered right on two days
    Favourites,   // 我的收藏
    Notes,        // 学习笔记
};

struct PaperBook {
    QString body; // the page body: a title, then the questions chapter by chapter
    int questions = 0;
};

// The book of `kind`, of chapter `treeId` or of the whole subject (`treeId` 0), titled with
// `subject`. Texts the candidate wrote (notes, answers) are escaped; the bank's own texts are the
// page text they are on the question pages.
PaperBook paperBook(db::DataModule &dm, BookKind kind, qint64 treeId, const QString &subject);

// "错题本", "我的收藏", "学习笔记".
QString bookTitle(BookKind kind);

} // namespace quelvo::records
