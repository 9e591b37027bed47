/*
 * Tests how a navigation URL becomes a page command: which command word it names, whether its
 * argument is accepted, and the id and number taken from it. parsePageCommand takes the URL and
 * the words a window accepts, and gives a false result when none of those words appears. Its
 * result then feeds valueIds, which lists the page element ids a command reads, and
 * CommandTargets::allows, which checks the command against the element ids added to the set.
 */
#include "core/pages/pagecommand.h"
#include "support/testbank.h"

#include <gtest/gtest.h>

using namespace quelvo::pages;

namespace {
// Every command word, in dispatch order.
const std::initializer_list<CommandWord> all{CommandWord::Collect, CommandWord::Feedback, CommandWord::Note,
                                             CommandWord::Stat, CommandWord::Answer};
} // namespace

TEST(PageCommands, ParsingTable) {
    struct Case {
        const char *url;
        CommandWord word;
        bool valid;
        // For stat the digits before the underscore are the number and those after it are the id:
        // stat3_45 gives number 3 and id 45. The other words give number 0.
        qint64 id, number;
        // The raw text after the word's prefix, kept even when refused, such as "1 or 1=1".
        const char *argument;
    } cases[] = {
        {"http://ctfk12/", CommandWord::Collect, true, 12, 0, "12"},
        {"http://ctsc12/", CommandWord::Feedback, true, 12, 0, "12"},
        {"http://note12/", CommandWord::Note, true, 12, 0, "12"},
        {"http://stat3_45/", CommandWord::Stat, true, 45, 3, "3_45"},
        {"http://scbt_31/", CommandWord::Answer, true, 31, 0, "31"},
        {"http://ctfk12", CommandWord::Collect, true, 12, 0, "12"},
        // Recognised, so cancelled, but refused: non-digits, empty, signs, huge numbers.
        {"http://ctfkabc/", CommandWord::Collect, false, 0, 0, "abc"},
        {"http://ctfk1 or 1=1/", CommandWord::Collect, false, 0, 0, "1 or 1=1"},
        {"http://ctfk/", CommandWord::Collect, false, 0, 0, ""},
        {"http://ctsc-1/", CommandWord::Feedback, false, 0, 0, "-1"},
        {"http://note+1/", CommandWord::Note, false, 0, 0, "+1"},
        {"http://ctfk9999999999999999999/", CommandWord::Collect, false, 0, 0, "9999999999999999999"},
        {"http://stat3/", CommandWord::Stat, false, 0, 0, "3"},
        {"http://stat_45/", CommandWord::Stat, false, 0, 0, "_45"},
        {"http://stat3_/", CommandWord::Stat, false, 0, 0, "3_"},
        {"http://stat3_4_5/", CommandWord::Stat, false, 0, 0, "3_4_5"},
        {"http://scbt_x/", CommandWord::Answer, false, 0, 0, "x"},
        {"http://scbt_/", CommandWord::Answer, false, 0, 0, ""},
        // The first word in dispatch order wins wherever it stands, but its argument comes only
        // from its own prefix: no argument here.
        {"http://note5/ctfk", CommandWord::Collect, false, 0, 0, ""},
    };
    for (const Case &c : cases) {
        const auto cmd = parsePageCommand(QString::fromUtf8(c.url), all);
        // Every URL in the table contains an accepted word, so it must parse. Stopping here keeps
        // the dereferences below from touching an empty result.
        ASSERT_TRUE(cmd) << c.url;
        EXPECT_EQ(cmd->word, c.word) << c.url;
        EXPECT_EQ(cmd->valid, c.valid) << c.url;
        EXPECT_EQ(cmd->argument, QString::fromUtf8(c.argument)) << c.url;
        // Id and number are compared only for accepted commands. Refused cases are checked just
        // for word, validity and argument text.
        if (c.valid) {
            EXPECT_EQ(cmd->id, c.id) << c.url;
            EXPECT_EQ(cmd->number, c.number) << c.url;
        }
    }
    // No command word: the navigation passes.
    for (const char *url : {"about:blank", "quelvo://page/1#point_7", "http://example/"})
        EXPECT_FALSE(parsePageCommand(QString::fromUtf8(url), all)) << url;
    // Words a window does not accept pass too.
    EXPECT_FALSE(parsePageCommand(QStringLiteral("http://stat3_45/"), {CommandWord::Collect}));
    // The accepted list filters before parsing: scbt_31 is not recognised when only Stat is
    // accepted.
    EXPECT_FALSE(parsePageCommand(QStringLiteral("http://scbt_31/"), {CommandWord::Stat}));
}

TEST(PageCommands, EachWordStatesThePageValuesItCarries) {
    const struct {
        const char *url;
        QStringList ids;
    } cases[] = {
        {"http://ctfk12/", {"scbt_12"}},
        {"http://stat3_45/", {"result_45", "@answer_45", "!answer_result_45", "#answer_45"}},
        {"http://scbt_31/", {"useranswer_31", "result_31"}},
        {"http://ctsc12/", {}},
        {"http://note12/", {}},
        // A refused argument reads nothing: no element id is made of it.
        {"http://ctfk1 or 1=1/", {}},
        {"http://stat3_/", {}},
    };
    // The unchecked dereference relies on each URL parsing with every word accepted.
    for (const auto &c : cases)
        EXPECT_EQ(valueIds(*parsePageCommand(QString::fromUtf8(c.url), all)), c.ids) << c.url;
}

TEST(PageCommands, APageTakesOnlyCommandsForTheElementsItsBuilderPlaced) {
    // Each command word maps to its own element prefix: ctfk to scbt_, ctsc to errorProblem_, note
    // to notes_, stat to result_ and scbt to useranswer_.
    CommandTargets targets;
    for (const char *id : {"scbt_12", "errorProblem_12", "notes_12", "result_12", "useranswer_7",
                           // Not a target: another prefix, other text after the number, too long.
                           "problem_13", "scbt_6 ", "result_1234567890123456789"})
        targets.add(QString::fromLatin1(id));
    const struct {
        const char *url;
        bool allowed;
    } cases[] = {
        {"http://ctfk12/", true},
        {"http://ctsc12/", true},
        {"http://note12/", true},
        {"http://stat3_12/", true},
        {"http://scbt_7/", true},
        {"http://ctfk99/", false},
        {"http://ctfk13/", false},
        {"http://stat3_7/", false},
        {"http://scbt_12/", false},
        {"http://ctfk6/", false},
        {"http://ctfk012/", false},
        {"http://ctfk1 or 1=1/", false},
        {"http://stat3_1234567890123456789/", false},
    };
    // scbt_12 is refused because only useranswer_7 was added, and stat3_7 because result_7 is
    // absent. ctfk012 is refused even though scbt_12 is a target.
    for (const auto &c : cases)
        EXPECT_EQ(targets.allows(*parsePageCommand(QString::fromUtf8(c.url), all)), c.allowed) << c.url;
    // A set with nothing added reports itself empty.
    EXPECT_TRUE(CommandTargets().isEmpty());
}
