// A large, valid, exam-ready bank for benchmarks: all six chapter types, numbered as pages expect.
#include "model.h"

namespace qbank {

// Builds an in-memory bank of `questions` answerable questions spread over `chapters` chapters,
// cycling through the six question tables, so that it passes validate(). `firstChapter` and
// `secondChapter`, when positive, fix the sizes of two single-choice chapters, and the other
// chapters share what is left.
Bank synthesize(int questions, int chapters, int firstChapter, int secondChapter) {
    Bank b;
    b.hasKemu = true;
    b.mz = QStringLiteral("synth");
    b.title = QStringLiteral("合成题库（%1题）").arg(questions);
    b.geshu << QStringLiteral("synthetic");
    const char *titles[] = {"A1型题", "X型题", "共用题干单选题", "案例分析题", "简答题", "B型题"};
    for (int t = 0; t < 6; ++t) {
        // Config n points at type title n. The question tables 6 and 8 reach configs 5 and 6
        // through the mapping below.
        b.typeTitles.push_back({t + 1, QString::fromUtf8(titles[t]), {}});
        b.configs.push_back({t + 1, t + 1, {}});
    }
    // These four parts, once sorted by their first field, match the (type, Real_Type_id,
    // PROBLEM_NO) triples that validate() expects for exam parts.
    b.parts = {{1, 1, 1, 20, QStringLiteral("单选题"), {}},
               {2, 2, 2, 10, QStringLiteral("多选题"), {}},
               {3, 3, 99, 0, QStringLiteral("共用题干单选题"), {}},
               {4, 7, 88, 0, QStringLiteral("案例分析题"), {}}};
    b.outlines.push_back({1, -1, 1, QStringLiteral("大纲"), false, {}, {}});
    b.outlines.push_back({2, 1, 1, QStringLiteral("第一单元"), false, {}, {}});
    // Only entry 3 is a leaf, because 1 and 2 are named as parents. That makes it the only entry
    // that needs text.
    b.outlines.push_back({3, 2, 1, QStringLiteral("要点"), true, QStringLiteral("<p>掌握要点。</p>"), {}});

    b.nodes.push_back({1, -1, 0, 1, 1, b.title, {}});
    // Adds one section for every 50 chapters, with at least one. For example, 120 chapters give 2
    // sections and 30 chapters give 1.
    const int sections = std::max(1, chapters / 50);
    for (int s = 0; s < sections; ++s)
        b.nodes.push_back({100 + s, 1, 0, 2 + s, 1, QStringLiteral("第%1部分").arg(s + 1), {}});
    const int types[] = {1, 2, 3, 4, 6, 8};
    // levelId runs across all tables, so no LEVEL_ID repeats between tables. Chapter order values
    // start above 1000, which is past the section values 2 and up.
    qint64 levelId = 1, optionId = 1, order = 1000;
    // An optional first chapter of a given size (single choice); the rest share the others.
    // An optional second one, also single choice and in the first chapter's section.
    const int secondAt = 6 * sections;
    // Chapter 6*sections has type types[0] = 1 and section 100 + 0, the same as chapter 0. It must
    // stay before the last chapter, which takes the remainder.
    const bool second = secondChapter > 0 && secondAt < chapters - 1;
    const int sized = (firstChapter > 0 && chapters > 1 ? 1 : 0) + (second ? 1 : 0);
    // With 1000 questions, 10 chapters, firstChapter 200 and no second chapter, sized is 1 and
    // each other chapter gets (1000-200)/9 = 88.
    const int perChapter =
        sized > 0 ? std::max(1, (questions - std::max(firstChapter, 0) - (second ? secondChapter : 0)) /
                                    (chapters - sized))
                  : std::max(1, questions / std::max(1, chapters));
    // Counts the answerable questions made so far. In the example above, chapters 0 to 8 make 200
    // + 8*88 = 904, so the last chapter gets max(88, 96) = 96.
    int made = 0;
    auto options = [&](Item &it, int n, QString right) {
        for (int k = 0; k < n; ++k) {
            const QString letter(QChar('A' + k));
            // An option is right when its letter appears in `right`. For example, "ACD" marks A, C
            // and D as right out of five options.
            it.options.push_back({optionId++,
                                  letter,
                                  QStringLiteral("选项%1：关于第%2题的一个说法").arg(letter).arg(it.code),
                                  right.contains(letter),
                                  {}});
        }
    };
    for (int c = 0; c < chapters; ++c) {
        const int type = types[c % 6];
        const qint64 tree = 10000 + c;
        b.nodes.push_back(
            {tree, 100 + (c % sections), type, ++order, 1, QStringLiteral("第%1章").arg(c + 1), {}});
        const int want = c == 0 && firstChapter > 0 ? firstChapter
                         : c == secondAt && second  ? secondChapter
                         : c == chapters - 1        ? std::max(perChapter, questions - made)
                                                    : perChapter;
        auto &list = b.items[type];
        // Types 6 and 8 use configs 5 and 6, because only six configs exist.
        const qint64 config = type == 8 ? 6 : type == 6 ? 5 : type;
        auto item = [&](qint64 code, qint64 upper, bool stem, qint64 kind) {
            Item it;
            it.id = levelId++;
            it.treeId = tree;
            it.upper = upper;
            it.code = code;
            it.codeGiven = true;
            it.stem = stem;
            it.kind = kind;
            it.hasKind = true;
            it.configId = config > 4 ? config : std::min<qint64>(config, 4);
            it.hasConfig = true;
            it.text = QStringLiteral("第%1章第%2题：下列关于本章内容的叙述，正确的是").arg(c + 1).arg(code);
            it.explain = code % 5 == 0 ? QStringLiteral("略") : QStringLiteral("本题考查本章的基本概念。");
            return it;
        };
        // `code` numbers answerable questions 1..want. Each stem takes the number of its first
        // sub, so no stem goes above the chapter's count.
        int code = 0;
        while (code < want) {
            if (type == 1 || type == 2) {
                Item it = item(++code, -1, false, 0);
                // Single choice gets the one right answer B. Multiple choice gets three right
                // answers.
                options(it, 5, type == 1 ? "B" : "ACD");
                list.push_back(it);
            } else if (type == 4) {
                // Exercise: kind 1 and 2 questions first, then a kind 3 stem with two subs.
                const qint64 kind = code < want / 3 ? 1 : code < 2 * want / 3 ? 2 : 3;
                if (kind < 3) {
                    Item it = item(++code, -1, false, kind);
                    options(it, 5, kind == 1 ? "C" : "AB");
                    list.push_back(it);
                } else {
                    // A stem is only made while code < want, so it always gets at least one sub.
                    // It carries no options, which validate() forbids on non-choice stems.
                    Item stem = item(code + 1, -1, true, 3);
                    list.push_back(stem);
                    for (int k = 0; k < 2 && code < want; ++k) {
                        Item sub = item(++code, stem.id, false, 3);
                        // Kind-3 subs are single-answer in validate(), so they get only one right
                        // option.
                        options(sub, 5, "D");
                        list.push_back(sub);
                    }
                }
            } else {
                // Stems with sub-questions: case (alternating shared-stem and case), subjective, B-type.
                const qint64 stemKind = type == 3 ? (code / 4) % 2 : 0;
                Item stem = item(code + 1, -1, true, stemKind);
                if (type == 8)
                    stem.answerCount = 5;
                list.push_back(stem);
                for (int k = 0; k < 4 && code < want; ++k) {
                    Item sub = item(++code, stem.id, false, stemKind);
                    if (type == 3)
                        options(sub, stemKind == 0 ? 5 : 8, stemKind == 0 ? "A" : "BE");
                    if (type == 8)
                        sub.answer = QString(QChar('A' + k));
                    list.push_back(sub);
                }
            }
        }
        // `code` always ends equal to `want`, because every loop step checks code < want before
        // adding a question.
        made += code;
    }
    return b;
}

} // namespace qbank
