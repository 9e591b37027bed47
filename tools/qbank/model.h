#pragma once
// In-memory form of a question bank, read from the text source or from a built bank file.
#include <QString>
#include <QStringList>
#include <map>
#include <vector>

namespace qbank {

// Where a record came from: "file:line" for the source, "TABLE id" for a bank file.
struct Place {
    QString where;
    int line = 0;
    QString str() const { return line > 0 ? QStringLiteral("%1:%2").arg(where).arg(line) : where; }
};

struct Option {
    qint64 id = 0;
    QString letter;
    QString html;
    bool right = false;
    Place at;
};

// A row of a level table: a question, a stem or a sub-question.
struct Item {
    qint64 id = 0;
    qint64 treeId = 0;
    qint64 upper = -1; // -1 for stems and questions that stand alone
    qint64 code = 0;   // LEVEL_CODE
    bool codeGiven = false;
    bool stem = false; // a stem in a table that has stems (source); upper == -1 with subs (bank)
    qint64 kind = 0;   // LEVEL_TYPE: 0/1 for case stems, the item's code in the exercise table
    bool hasKind = false;
    QString text;
    QString explain;
    qint64 configId = 0;
    bool hasConfig = false;
    qint64 answerCount = 0; // B-type stems
    QString answer;         // B-type items
    qint64 subjectId = 1;
    std::vector<Option> options;
    Place at;
    // Folder that relative picture addresses in the texts resolve against: the source file's
    // folder, which holds the pictures the build installs. Empty for a bank file (not checked).
    QString pictureFolder;
};

struct Node {
    qint64 id = 0;
    qint64 parent = -1;
    qint64 levelType = 0;
    qint64 order = 0;
    qint64 subjectId = 1;
    QString title;
    Place at;
};

struct Outline {
    qint64 id = 0;
    qint64 parent = -1;
    qint64 subjectId = 1;
    QString title;
    bool hasText = false;
    QString html;
    Place at;
};

struct TypeTitle {
    qint64 id = 0;
    QString title;
    Place at;
};

struct Config {
    qint64 configId = 0;
    qint64 typeId = 0;
    Place at;
};

struct ExamPart {
    qint64 configId = 0;
    qint64 typeId = 0;
    qint64 realType = 0;
    qint64 problemNo = 0;
    QString title;
    Place at;
};

// Table codes: the question-type code of the chapters whose questions a level table holds.
inline const int kTables[] = {1, 2, 3, 4, 6, 8};
QString levelTable(int code);
QString optionTable(int code); // empty for tables without options

struct Bank {
    bool hasKemu = false;
    QString mz;
    QString title;
    Place kemuAt;
    QStringList geshu;
    std::vector<Node> nodes;
    std::vector<Outline> outlines;
    std::vector<TypeTitle> typeTitles;
    std::vector<Config> configs;
    std::vector<ExamPart> parts;
    std::map<int, std::vector<Item>> items; // by table code
    // The content version written into the bank (SQLite's user_version): a newer shipped bank
    // than a user's copy is carried over to it at start. 0: the minutes since 2020-01-01 UTC
    // at the time of writing.
    qint64 contentVersion = 0;
};

struct Problem {
    Place at;
    QString text;
};

// Text echoed in a message, cut to a readable length.
QString excerpt(const QString &text);

// The largest source file and bank file the tool reads; anything larger is not what it is meant
// to be.
inline constexpr qint64 kMaxSourceBytes = qint64(256) * 1024 * 1024;
inline constexpr qint64 kMaxBankBytes = qint64(2048) * 1024 * 1024;
// Throws, naming the file, when `path` is missing, not a regular file (a device, a pipe, a
// folder: reading it may never end) or larger than `maxBytes`.
void checkInput(const QString &path, qint64 maxBytes);
// Throws, naming the file, when `path` exists and is not a regular file, or carries the name of
// a database's journal file: a written file never replaces such a thing.
void checkTarget(const QString &path);

struct SourceOptions {
    // Numbers questions, stems and sub-questions that carry no id=N in file order instead of
    // refusing them. For test fixtures only: the shipped source writes every id, so that a
    // question keeps its id when others are added or removed.
    bool autoIds = false;
};

// Source format (see bank/README.md). Throws std::runtime_error on a syntax error, and on a
// question without an id unless `options.autoIds`.
Bank parseSource(const QStringList &files, const SourceOptions &options = {});
QStringList sourceFiles(const QString &pathOrFolder);

// An id written into a source file by assignIds.
struct WrittenId {
    Place at;
    qint64 id = 0;
};

// Writes id=N as the first attribute of every q, stem and sub line of `files` that has none,
// numbering them in file order above the largest id in use: the ids of the source and, when
// given, those of `previous` (the last shipped bank, which may hold removed questions' ids).
// Every other byte of the files stays as it was; a file without a missing id is not written.
// The rewritten source is read in full before any file is written: a source that cannot be
// read (syntax, an id used twice) is refused with its file and line and nothing changes.
std::vector<WrittenId> assignIds(const QStringList &files, const Bank *previous = nullptr);

// Ids of `bank` against those of `previous`, the bank shipped before it: an id that names a row
// of another level table than before, or whose question has moved to another id while the old
// id now names something else, is reported at the new row. Users' records name questions by id.
std::vector<Problem> checkIdsAgainst(const Bank &previous, const Bank &bank);

// Bank files. readBank checks the file's integrity first and throws, naming the file, when it is
// damaged or a table cannot be read to its end.
void writeBank(const Bank &bank, const QString &path, const QString &key);
Bank readBank(const QString &path, const QString &key);

std::vector<Problem> validate(const Bank &bank);
QString statistics(const Bank &bank);
// A valid, exam-ready bank of about `questions` questions over `chapters` chapters of all six
// types; `firstChapter` > 0 gives the first (single-choice) chapter that many questions, and
// `secondChapter` > 0 the seventh chapter of the same section (also single choice).
Bank synthesize(int questions, int chapters, int firstChapter = 0, int secondChapter = 0);

} // namespace qbank
