// Reader of the bank's text source: one record per line, continuation lines start with '|'.
#include "model.h"

#include "core/database/questiontype.h"

#include "core/base/filecheck.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStringDecoder>
#include <algorithm>
#include <stdexcept>

namespace qbank {

QString levelTable(int code) {
    return quelvo::db::levelTable(code);
}

QString optionTable(int code) {
    return quelvo::db::optionTable(code);
}

QString excerpt(const QString &text) {
    // Texts longer than 80 characters are cut to their first 80 and end in an ellipsis character,
    // so a 100-character text comes back as 81 characters.
    constexpr qsizetype kMax = 80;
    return text.size() <= kMax ? text : text.left(kMax) + QChar(0x2026);
}

// Turns each inputProblem result into a thrown message that names the path. The size is given in
// whole megabytes: kMaxSourceBytes reports 256 MB.
void checkInput(const QString &path, qint64 maxBytes) {
    switch (quelvo::inputProblem(path, maxBytes)) {
    case quelvo::InputProblem::None:
        return;
    case quelvo::InputProblem::Missing:
        throw std::runtime_error(QStringLiteral("%1: no such file").arg(path).toStdString());
    case quelvo::InputProblem::NotARegularFile:
        throw std::runtime_error(
            QStringLiteral("%1: not a regular file (a device, a pipe or a folder)").arg(path).toStdString());
    case quelvo::InputProblem::TooLarge:
        throw std::runtime_error(QStringLiteral("%1: larger than %2 MB, too large for this kind of file")
                                     .arg(path)
                                     .arg(maxBytes / (1024 * 1024))
                                     .toStdString());
    }
}

void checkTarget(const QString &path) {
    switch (quelvo::targetProblem(path)) {
    case quelvo::TargetProblem::None:
        return;
    case quelvo::TargetProblem::NotARegularFile:
        throw std::runtime_error(
            QStringLiteral("%1: exists and is not a regular file; not replaced").arg(path).toStdString());
    case quelvo::TargetProblem::Companion:
        throw std::runtime_error(QStringLiteral("%1: the name of a database's journal file (-journal, -wal, "
                                                "-shm), which SQLite deletes or replays; choose another name")
                                     .arg(path)
                                     .toStdString());
    }
}

// A path that is not a folder is returned as given, even if it does not exist; checkInput in
// fileContents refuses it later. For a folder, only the *.qb files directly inside it are taken,
// sorted by name. Reading order, and with it node order and option ids, follows those names.
QStringList sourceFiles(const QString &pathOrFolder) {
    QFileInfo info(pathOrFolder);
    if (!info.isDir())
        return {pathOrFolder};
    QStringList out;
    const QStringList names = QDir(pathOrFolder).entryList({QStringLiteral("*.qb")}, QDir::Files, QDir::Name);
    for (const QString &n : names)
        out << QDir(pathOrFolder).filePath(n);
    return out;
}

namespace {

// The keyword of a record line and the rest of the line after it; an empty keyword for a blank
// line or a comment. `keywordEnd` receives where the keyword ends in `text`. Continuation lines
// ('|') are not records.
QString keywordOf(const QString &text, QString *rest, qsizetype *keywordEnd = nullptr) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() || trimmed.startsWith('#'))
        return {};
    // For "  q id=5 Hi", the trimmed text is "q id=5 Hi". The first whitespace is at 1, so the
    // keyword is "q" and rest is "id=5 Hi".
    const qsizetype sp = trimmed.indexOf(QRegularExpression(QStringLiteral("\\s")));
    const QString keyword = sp < 0 ? trimmed : trimmed.left(sp);
    *rest = sp < 0 ? QString() : trimmed.mid(sp + 1);
    // keywordEnd is counted in the untrimmed text, as leading whitespace plus the keyword: "  q
    // id=5 Hi" gives 3. assignIds uses it to find where to insert an id.
    if (keywordEnd) {
        qsizetype lead = 0;
        while (lead < text.size() && text[lead].isSpace())
            ++lead;
        *keywordEnd = lead + keyword.size();
    }
    return keyword;
}

// Leading key=value attributes of a record, then its text; the first key the format does not
// know goes to `unknown` and ends the attributes.
std::map<QString, QString> leadingAttributes(const QString &rest, QString *text, QString *unknown) {
    // A key is lowercase letters, and a value is any run of non-space characters that ends at
    // whitespace or at the line's end. So "id=5x" is taken as an attribute here, and number()
    // refuses it later.
    static const QRegularExpression attr(QStringLiteral("^([a-z]+)=(\\S+)(\\s+|$)"));
    std::map<QString, QString> out;
    QString r = rest.trimmed();
    for (;;) {
        const auto m = attr.match(r);
        if (!m.hasMatch())
            break;
        const QString key = m.captured(1);
        // "id=5 code=2 Some text" gives {id: 5, code: 2} with the text "Some text". "id=5 foo=1 T"
        // stops at foo: unknown becomes "foo", and the text keeps "foo=1 T".
        if (key != "kind" && key != "code" && key != "id" && key != "letters" && key != "answer" &&
            key != "config") {
            *unknown = key;
            break;
        }
        out[key] = m.captured(2);
        // The match includes the whitespace after the value, so the next match starts at the next
        // key.
        r = r.mid(m.capturedLength());
    }
    *text = r;
    return out;
}

bool isQuestionRecord(const QString &keyword) {
    return keyword == "q" || keyword == "stem" || keyword == "sub";
}

// One line of a source file: its number, its bytes without the line end, and where it starts.
struct SourceLine {
    int number = 0;
    QByteArrayView bytes;
    // Offset of the line's first byte within the whole file contents. assignIds adds to it to
    // place an inserted id.
    qsizetype start = 0;
};

// Calls `each` for every line of `contents`. Lines end in LF or CR LF; contents ending in LF
// have an empty last line.
template <class F> void forEachLine(const QByteArray &contents, F each) {
    qsizetype start = 0;
    for (int number = 1;; ++number) {
        const qsizetype lf = contents.indexOf('\n', start);
        QByteArrayView bytes =
            QByteArrayView(contents).sliced(start, (lf < 0 ? contents.size() : lf) - start);
        // Only a CR directly before an LF counts as part of the line end. Any other CR stays in
        // the bytes, and lineText refuses it.
        if (lf >= 0 && bytes.endsWith('\r'))
            bytes.chop(1);
        each(SourceLine{number, bytes, start});
        if (lf < 0)
            return;
        start = lf + 1;
    }
}

// Holds the bank under construction and the reading context. The ids, option counter, subject,
// node order and kemu carry across all files. readFile resets the chapter, stem, item and target
// context at the start of each file.
struct Parser {
    SourceOptions options;
    Bank bank;
    // Used only with autoIds; ids already taken by an explicit id=N are skipped.
    qint64 nextLevelId = 1;
    // Option ids are not written in the source. They are numbered 1, 2, 3... across all files in
    // reading order.
    qint64 nextOptionId = 1;
    // Covers every level table and every file, so an id may appear only once in the whole source.
    std::map<qint64, Place> usedLevelIds; // where each id was first used
    qint64 subjectId = 1;
    // Counts node lines across all files, so node order is their position in reading order,
    // starting at 1.
    qint64 orderNumber = 0;

    // Context.
    qint64 chapter = 0;
    int chapterTable = 0;
    qint64 heading = 0;
    bool headingSet = false;
    // Index into the item list of chapterTable. It is -1 when no stem is open, and then a 'sub'
    // line fails.
    int stemIndex = -1; // index of the open stem in bank.items[chapterTable]
    // Says which field a '|' continuation line extends: the last question, its last option, its
    // explanation, the last outline or the last geshu line.
    enum class Target { None, Item, Option, Explain, Outline, Geshu } target = Target::None;
    int itemIndex = -1;
    QString file;
    QString folder; // the source file's folder: relative picture addresses resolve against it
    int line = 0;

    // The message is prefixed with "file:line" from the current reading position, which readFile
    // sets before each line.
    [[noreturn]] void fail(const QString &msg) const {
        throw std::runtime_error(QStringLiteral("%1:%2: %3").arg(file).arg(line).arg(msg).toStdString());
    }

    Place here() const { return Place{file, line}; }

    // toLongLong rejects empty text and anything beyond an optional sign and digits, so "12a"
    // fails with an excerpt of the value.
    qint64 number(const QString &s, const char *what) const {
        bool ok = false;
        const qint64 n = s.toLongLong(&ok);
        if (!ok)
            fail(QStringLiteral("%1 must be a whole number, not '%2'").arg(QLatin1String(what), excerpt(s)));
        return n;
    }

    // Ids are never negative; -1 as "none" is only written for a parent.
    qint64 id(const QString &s, const char *what) const {
        const qint64 n = number(s, what);
        if (n < 0)
            fail(QStringLiteral("%1 must not be negative, not %2").arg(QLatin1String(what)).arg(n));
        return n;
    }

    // Accepts -1 (no parent) or any id from 0 up; -2 fails.
    qint64 parentId(const QString &s) const {
        const qint64 n = number(s, "parent id");
        if (n < -1)
            fail(QStringLiteral("parent id must be -1 (none) or an id, not %1").arg(n));
        return n;
    }

    // Splits "word word rest..." into `count` words and the rest of the line.
    QStringList words(const QString &rest, int count, QString *tail) const {
        // For "3 -1 2 Chapter one" with count 3, this gives ["3", "-1", "2"] and the tail "Chapter
        // one". Fewer words than count fail. Without a tail pointer, any text left over fails.
        QStringList out;
        QString r = rest.trimmed();
        for (int i = 0; i < count; ++i) {
            const int sp = r.indexOf(QRegularExpression(QStringLiteral("\\s")));
            if (sp < 0) {
                if (r.isEmpty())
                    fail(QStringLiteral("expected %1 fields").arg(count));
                out << r;
                r.clear();
            } else {
                out << r.left(sp);
                r = r.mid(sp).trimmed();
            }
        }
        if (tail)
            *tail = r;
        else if (!r.isEmpty())
            fail(QStringLiteral("unexpected text '%1'").arg(excerpt(r)));
        return out;
    }

    // Leading key=value attributes, then the text.
    std::map<QString, QString> attributes(const QString &rest, QString *text) const {
        QString unknown;
        auto out = leadingAttributes(rest, text, &unknown);
        if (!unknown.isEmpty())
            fail(QStringLiteral("unknown attribute '%1'").arg(excerpt(unknown)));
        return out;
    }

    // operator[] creates an empty list the first time a table code is used.
    std::vector<Item> &items() { return bank.items[chapterTable]; }

    // The id check runs before the item is stored, so a duplicate id stops the parse with both
    // places named.
    Item &newItem(const QString &keyword, const std::map<QString, QString> &a, const QString &text) {
        if (chapter == 0)
            fail(QStringLiteral("a question needs a 'chapter' line before it"));
        Item it;
        it.treeId = chapter;
        it.text = text;
        it.at = here();
        it.subjectId = subjectId;
        it.pictureFolder = folder;
        if (a.count("id")) {
            it.id = id(a.at("id"), "id");
            const auto first = usedLevelIds.find(it.id);
            if (first != usedLevelIds.end())
                fail(QStringLiteral("id %1 is used twice (first at %2)").arg(it.id).arg(first->second.str()));
        } else if (!options.autoIds) {
            fail(QStringLiteral("this %1 line has no id=N; every q, stem and sub line carries its own id "
                                "(qbank assign-ids writes the missing ones)")
                     .arg(keyword));
        } else {
            // Skips ids already in use. With {1, 2} taken and nextLevelId at 1, the item gets 3.
            // An explicit id=N read later that matches an auto id fails as used twice.
            while (usedLevelIds.count(nextLevelId))
                ++nextLevelId;
            it.id = nextLevelId++;
        }
        usedLevelIds.emplace(it.id, it.at);
        if (a.count("code")) {
            it.code = number(a.at("code"), "code");
            it.codeGiven = true;
        }
        // The config comes from an explicit config=N first, then from the current heading. For a
        // sub, the stem's config applies only if neither of those gave one.
        if (a.count("config")) {
            it.configId = id(a.at("config"), "config");
            it.hasConfig = true;
        } else if (headingSet) {
            it.configId = heading;
            it.hasConfig = true;
        }
        // The returned reference points into the vector and stays valid only until the next item
        // is added to the same table.
        items().push_back(it);
        itemIndex = int(items().size()) - 1;
        target = Target::Item;
        return items().back();
    }

    void parseLine(const QString &text) {
        // The '|' and one following space are dropped; any further indentation is kept as part of
        // the text.
        if (text.startsWith('|')) {
            QString cont = text.mid(1);
            if (cont.startsWith(' '))
                cont = cont.mid(1);
            appendContinuation(cont);
            return;
        }
        QString rest;
        const QString keyword = keywordOf(text, &rest);
        if (keyword.isEmpty())
            return;

        // bank.hasKemu is never reset between files, so one kemu line is allowed in the whole
        // source.
        if (keyword == "kemu") {
            if (bank.hasKemu)
                fail(QStringLiteral("a second subject line; the subject is given at %1")
                         .arg(bank.kemuAt.str()));
            QString title;
            const QStringList w = words(rest, 1, &title);
            bank.hasKemu = true;
            bank.mz = w[0];
            bank.title = title;
            bank.kemuAt = here();
            target = Target::None;
        } else if (keyword == "geshu") {
            bank.geshu << rest;
            target = Target::Geshu;
        } else if (keyword == "subject") {
            // The subject applies to every node, outline and question after it, including those in
            // later files, until the next subject line.
            subjectId = id(words(rest, 1, nullptr)[0], "subject");
        } else if (keyword == "typetitle") {
            QString title;
            const QStringList w = words(rest, 1, &title);
            bank.typeTitles.push_back({id(w[0], "type id"), title, here()});
            target = Target::None;
        } else if (keyword == "config") {
            const QStringList w = words(rest, 2, nullptr);
            bank.configs.push_back({id(w[0], "config id"), id(w[1], "type id"), here()});
        } else if (keyword == "exampart") {
            QString title;
            const QStringList w = words(rest, 4, &title);
            bank.parts.push_back({id(w[0], "config id"), id(w[1], "type"), number(w[2], "real type"),
                                  number(w[3], "count"), title, here()});
        } else if (keyword == "node") {
            QString title;
            const QStringList w = words(rest, 3, &title);
            Node n;
            n.id = id(w[0], "node id");
            n.parent = parentId(w[1]);
            n.levelType = number(w[2], "level type");
            n.order = ++orderNumber;
            n.subjectId = subjectId;
            n.title = title;
            n.at = here();
            bank.nodes.push_back(n);
            target = Target::None;
        } else if (keyword == "outline") {
            QString title;
            const QStringList w = words(rest, 2, &title);
            Outline o;
            o.id = id(w[0], "outline id");
            o.parent = parentId(w[1]);
            o.subjectId = subjectId;
            o.title = title;
            o.at = here();
            bank.outlines.push_back(o);
            target = Target::Outline;
        } else if (keyword == "chapter") {
            // The node must appear earlier in reading order. Its levelType selects the level table
            // that the chapter's questions go to.
            chapter = id(words(rest, 1, nullptr)[0], "chapter id");
            const auto it = std::find_if(bank.nodes.begin(), bank.nodes.end(),
                                         [&](const Node &n) { return n.id == chapter; });
            if (it == bank.nodes.end())
                fail(QStringLiteral("chapter %1 is not a node declared before it").arg(chapter));
            chapterTable = int(it->levelType);
            if (levelTable(chapterTable).isEmpty())
                fail(QStringLiteral("chapter %1 has question type %2, which holds no questions")
                         .arg(chapter)
                         .arg(chapterTable));
            // A new chapter drops the heading and the open stem. Setting target to None keeps an
            // option or continuation line from reaching itemIndex, which may point into another
            // table's list.
            headingSet = false;
            stemIndex = -1;
            target = Target::None;
        } else if (keyword == "heading") {
            heading = id(words(rest, 1, nullptr)[0], "heading config id");
            headingSet = true;
        } else if (keyword == "q") {
            QString body;
            const auto a = attributes(rest, &body);
            if (chapterTable == 3 || chapterTable == 6 || chapterTable == 8)
                fail(QStringLiteral("chapters of type %1 hold stems with sub-questions: use 'stem' and 'sub'")
                         .arg(chapterTable));
            Item &it = newItem(keyword, a, body);
            // Exercise tables (code 4) hold questions and stems together. A standalone question
            // there must be of kind 1 or 2.
            if (chapterTable == 4) {
                if (!a.count("kind"))
                    fail(QStringLiteral("an exercise question needs kind=1 or kind=2"));
                it.kind = number(a.at("kind"), "kind");
                it.hasKind = true;
                if (it.kind != 1 && it.kind != 2)
                    fail(QStringLiteral("an exercise question is of kind 1 or 2; stems use 'stem'"));
            }
            // A standalone question closes the open stem, so a 'sub' right after it fails.
            stemIndex = -1;
        } else if (keyword == "stem") {
            QString body;
            const auto a = attributes(rest, &body);
            // Table code 0 is the value before any chapter line; newItem would refuse such a stem
            // anyway.
            if (chapterTable == 1 || chapterTable == 2 || chapterTable == 0)
                fail(QStringLiteral("chapters of type %1 have no stems").arg(chapterTable));
            Item &it = newItem(keyword, a, body);
            it.stem = true;
            if (chapterTable == 3 || chapterTable == 4) {
                if (!a.count("kind"))
                    fail(chapterTable == 3
                             ? QStringLiteral("a case stem needs kind=0 (one answer) or kind=1 (several)")
                             : QStringLiteral("an exercise stem needs kind=3, 6, 7 or 8"));
                it.kind = number(a.at("kind"), "kind");
                it.hasKind = true;
            }
            if (a.count("letters"))
                it.answerCount = number(a.at("letters"), "letters");
            // itemIndex points to the stem that newItem has just stored, so the following sub
            // lines attach to it.
            stemIndex = itemIndex;
        } else if (keyword == "sub") {
            QString body;
            const auto a = attributes(rest, &body);
            if (stemIndex < 0)
                fail(QStringLiteral("'sub' needs a 'stem' before it"));
            // The stem's fields are copied before newItem. Its push_back may move the list's
            // elements and make a reference to the stem dangle.
            const qint64 upper = items()[size_t(stemIndex)].id;
            const qint64 kind = items()[size_t(stemIndex)].kind;
            // Only exercise sub-questions carry a kind, and they take the stem's kind.
            const bool hasKind = chapterTable == 4;
            const qint64 stemConfig = items()[size_t(stemIndex)].configId;
            const bool stemHasConfig = items()[size_t(stemIndex)].hasConfig;
            Item &it = newItem(keyword, a, body);
            it.upper = upper;
            it.kind = kind;
            it.hasKind = hasKind;
            if (!it.hasConfig && stemHasConfig) {
                it.configId = stemConfig;
                it.hasConfig = true;
            }
            if (a.count("answer"))
                it.answer = a.at("answer");
        } else if (keyword == "+" || keyword == "-") {
            // Options attach to the last question, even after an earlier option or explanation.
            // Target None, as right after a chapter line, blocks them.
            if (itemIndex < 0 || target == Target::None || target == Target::Outline)
                fail(QStringLiteral("an option needs a question before it"));
            QString body;
            const QStringList w = words(rest, 1, &body);
            Option o;
            o.letter = w[0];
            o.html = body;
            o.right = keyword == "+";
            o.at = here();
            o.id = nextOptionId++;
            items()[size_t(itemIndex)].options.push_back(o);
            target = Target::Option;
        } else if (keyword == "x") {
            if (itemIndex < 0 || target == Target::None || target == Target::Outline)
                fail(QStringLiteral("an explanation needs a question before it"));
            items()[size_t(itemIndex)].explain = rest;
            target = Target::Explain;
        } else {
            fail(QStringLiteral("unknown record '%1'").arg(excerpt(keyword)));
        }
    }

    void appendContinuation(const QString &cont) {
        // The first continuation of an empty field becomes its text without a leading newline;
        // each later continuation is joined with '\n'.
        auto add = [&](QString &s) { s = s.isEmpty() ? cont : s + '\n' + cont; };
        switch (target) {
        case Target::Item:
            add(items()[size_t(itemIndex)].text);
            break;
        case Target::Option:
            add(items()[size_t(itemIndex)].options.back().html);
            break;
        case Target::Explain:
            add(items()[size_t(itemIndex)].explain);
            break;
        case Target::Outline:
            // Only continuation lines give an outline its text, so hasText marks outlines that
            // have a body, even an empty one.
            bank.outlines.back().hasText = true;
            add(bank.outlines.back().html);
            break;
        case Target::Geshu:
            add(bank.geshu.last());
            break;
        case Target::None:
            fail(QStringLiteral("a continuation line '|' needs a record before it"));
        }
    }

    // Numbers the answerable questions of every chapter 1..N in page order; a stem takes the
    // number of its first sub-question. Numbers written in the source are kept as written.
    void number() {
        // Runs once after every file is read, so a chapter whose questions are spread over several
        // files is numbered as one.
        for (auto &[table, list] : bank.items) {
            std::map<qint64, std::vector<size_t>> tops; // chapter -> top-level rows in file order
            std::map<qint64, std::vector<size_t>> subs; // stem id -> sub rows
            for (size_t i = 0; i < list.size(); ++i) {
                if (list[i].upper == -1)
                    tops[list[i].treeId].push_back(i);
                else
                    subs[list[i].upper].push_back(i);
            }
            const int t = table;
            // Exercise tables order a chapter's rows by kind; the other tables order them by
            // config id. stable_sort keeps file order within equal keys.
            auto key = [&](const Item &it) { return t == 4 ? it.kind : it.configId; };
            for (auto &[chapterId, rows] : tops) {
                std::stable_sort(rows.begin(), rows.end(),
                                 [&](size_t a, size_t b) { return key(list[a]) < key(list[b]); });
                qint64 counter = 0;
                for (size_t r : rows) {
                    Item &it = list[r];
                    if (!it.stem) {
                        ++counter;
                        if (!it.codeGiven)
                            it.code = counter;
                        continue;
                    }
                    auto &children = subs[it.id];
                    std::stable_sort(children.begin(), children.end(),
                                     [&](size_t a, size_t b) { return list[a].configId < list[b].configId; });
                    // For a chapter holding a stem (config 1) with two subs, a question with
                    // config 1 and another with config 2: the stem gets 1, its subs 1 and 2, then
                    // the questions 3 and 4. A stem without subs gets the last number used, 0 if
                    // it comes first.
                    if (!it.codeGiven)
                        it.code = children.empty() ? counter : counter + 1;
                    for (size_t c : children) {
                        ++counter;
                        // A code written in the source is kept but still counts as a number taken,
                        // so later rows continue from the counter.
                        if (!list[c].codeGiven)
                            list[c].code = counter;
                    }
                }
            }
        }
    }
};

// The text of a source line as the parser reads it; refuses, at the line, bytes it must not
// guess at: a CR alone (a file with CR-only line ends would read as one line) and text that is
// not UTF-8 (GBK from an old editor would build a bank of garbled text).
QString lineText(const Parser &p, QByteArrayView bytes) {
    // A CR still present here is one that forEachLine did not strip: it does not stand before an
    // LF.
    if (bytes.contains('\r'))
        p.fail(QStringLiteral("a line ends in CR alone; save the file with LF or CR LF line ends"));
    // A new stateless decoder for each line means an error on one line cannot carry into the next.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(bytes);
    if (utf8.hasError())
        p.fail(QStringLiteral("the text is not UTF-8 (GBK or another legacy encoding?); save the "
                              "file as UTF-8"));
    return text;
}

// The per-file context is reset so that a file cannot add options or continuations to a question
// from the previous file, and each file must open its own chapter.
void readFile(Parser &p, const QString &path, const QByteArray &contents) {
    p.file = path;
    p.folder = QFileInfo(path).absolutePath();
    p.line = 0;
    p.chapter = 0;
    p.chapterTable = 0;
    p.stemIndex = -1;
    p.itemIndex = -1;
    p.target = Parser::Target::None;
    forEachLine(contents, [&](const SourceLine &l) {
        p.line = l.number;
        p.parseLine(lineText(p, l.bytes));
    });
}

// checkInput runs first, so a missing path, a folder or an oversized file never gets opened for
// reading.
QByteArray fileContents(const QString &path) {
    checkInput(path, kMaxSourceBytes);
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error(
            QStringLiteral("%1: cannot read (%2)").arg(path, f.errorString()).toStdString());
    QByteArray contents = f.readAll();
    // readAll can return partial data on a read error; the error state is checked so that a
    // truncated file is refused.
    if (f.error() != QFileDevice::NoError)
        throw std::runtime_error(
            QStringLiteral("%1: cannot read (%2)").arg(path, f.errorString()).toStdString());
    return contents;
}

// Shared by parseSource and assignIds, so ids written by assignIds are checked by the same reading
// that builds the bank.
Bank parseContents(const QStringList &files, const std::vector<QByteArray> &contents,
                   const SourceOptions &options) {
    Parser p;
    p.options = options;
    for (size_t i = 0; i < contents.size(); ++i)
        readFile(p, files[qsizetype(i)], contents[i]);
    p.number();
    return std::move(p.bank);
}

} // namespace

// Every file is read into memory before parsing starts, so an unreadable file fails before any
// record is parsed.
Bank parseSource(const QStringList &files, const SourceOptions &options) {
    std::vector<QByteArray> contents;
    for (const QString &path : files)
        contents.push_back(fileContents(path));
    return parseContents(files, contents, options);
}

std::vector<WrittenId> assignIds(const QStringList &files, const Bank *previous) {
    // Where an id is missing: the file, the line, and the byte offset right after the keyword.
    struct Missing {
        size_t file;
        int line;
        qsizetype at;
    };
    std::vector<QByteArray> contents;
    std::vector<Missing> missing;
    // Ids from the previous bank count as taken, so a new question never reuses the id of a
    // removed one that users' records may still name.
    qint64 top = 0; // the largest id in use
    if (previous)
        for (const auto &[table, list] : previous->items)
            for (const Item &it : list)
                top = std::max(top, it.id);
    for (const QString &path : files) {
        contents.push_back(fileContents(path));
        const size_t file = contents.size() - 1;
        forEachLine(contents.back(), [&](const SourceLine &l) {
            // These lines are skipped here. The final parseContents call refuses a CR alone or bad
            // UTF-8 with its file and line.
            if (l.bytes.startsWith('|') || l.bytes.contains('\r'))
                return; // a continuation, or a line the reading below refuses
            QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
            const QString text = utf8.decode(l.bytes);
            QString rest, body, unknown;
            qsizetype keywordEnd = 0;
            if (utf8.hasError() || !isQuestionRecord(keywordOf(text, &rest, &keywordEnd)))
                return;
            const auto attributes = leadingAttributes(rest, &body, &unknown);
            const auto id = attributes.find(QStringLiteral("id"));
            if (id != attributes.end()) {
                // A value that is not a number reads as 0 and leaves top unchanged; the final
                // parse refuses it.
                top = std::max(top, id->second.toLongLong());
                return;
            }
            // The keyword is ASCII and the rest of the line encodes back to the bytes it came
            // from: the keyword ends where those bytes begin.
            const qsizetype after = text.sliced(keywordEnd).toUtf8().size();
            missing.push_back({file, l.number, l.start + l.bytes.size() - after});
        });
    }

    // " id=N" right after the keyword: the id becomes the first attribute and the rest of the
    // line, its line end included, stays as it was.
    std::vector<WrittenId> written;
    // Files with no missing id keep their original contents, so the comparison below leaves them
    // unwritten.
    std::vector<QByteArray> rewritten = contents;
    for (size_t f = 0; f < contents.size(); ++f) {
        QByteArray out;
        qsizetype from = 0;
        for (const Missing &m : missing) {
            if (m.file != f)
                continue;
            // All ids in use were collected before this loop, so new ids start above the largest
            // one in any file. They are handed out in file and line order.
            const qint64 id = ++top;
            out += QByteArrayView(contents[f]).sliced(from, m.at - from);
            out += " id=" + QByteArray::number(id);
            from = m.at;
            written.push_back({Place{files[qsizetype(f)], m.line}, id});
        }
        // from is nonzero only if an id was inserted, because every insertion point lies after a
        // keyword at least one byte long.
        if (from > 0)
            rewritten[f] = out + contents[f].sliced(from);
    }
    // The result must read as a source whose every question carries an id before it is written.
    parseContents(files, rewritten, SourceOptions{});
    for (size_t f = 0; f < contents.size(); ++f) {
        if (rewritten[f] == contents[f])
            continue;
        const QString &path = files[qsizetype(f)];
        // QSaveFile writes to a temporary file, and commit puts it in place of the original, so an
        // interrupted write does not leave a half-written source file.
        QSaveFile out(path);
        if (!out.open(QIODevice::WriteOnly) || out.write(rewritten[f]) != rewritten[f].size() ||
            !out.commit())
            throw std::runtime_error(
                QStringLiteral("%1: cannot write (%2)").arg(path, out.errorString()).toStdString());
    }
    // One entry for each inserted id, with its file, line and number, in the order they were
    // assigned.
    return written;
}

} // namespace qbank
