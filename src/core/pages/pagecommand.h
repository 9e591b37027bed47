#pragma once
// The closed vocabulary of page commands: the pseudo-addresses a question page navigates to so
// that its window acts. One parser serves every window; each window says which words it accepts.
#include <QString>
#include <QStringList>
#include <QStringView>
#include <initializer_list>
#include <optional>
#include <tuple>
#include <vector>

namespace quelvo::pages {

enum class CommandWord {
    Collect,  // "ctfk" + id: collect or uncollect the question
    Feedback, // "ctsc" + id: report an error in the question
    Note,     // "note" + id: the question's note
    Stat,     // "stat" + number + "_" + id: a practice answer was graded
    Answer,   // "scbt_" + serial number: an exam answer was given
};

QString wordText(CommandWord w); // "ctfk", "ctsc", "note", "stat", "scbt"

struct PageCommand {
    QString url; // the address as the browser reported it
    CommandWord word;
    // The address after "http://" + word (for "scbt" after "http://scbt_"), without the "/" the
    // browser appends.
    QString argument;
    // True when the argument has the command's form: a question id (digits), "number_id" for
    // "stat", a serial number for "scbt". Arguments go into statements, so nothing else is
    // acted on.
    bool valid = false;
    qint64 id = 0;     // the question id; for "scbt" the serial number
    QString idText;    // the id as the page wrote it
    qint64 number = 0; // "stat" only: the question number

    // The page values the command needs (see `valueIds`), read from the page in one script
    // call when the command was sent, in the order of `valueIds`. `valuesFound` is false when
    // one of the elements was missing (its value is then empty): the page that sent the command
    // had been replaced before it could be read.
    QStringList values;
    bool valuesFound = true;
    QString value(int i) const { return i < values.size() ? values[i] : QString(); }
};

// The ids of the page elements whose values command `cmd` needs, read when it is queued:
//  - "ctfk": the collect button's caption, "scbt_" + id;
//  - "stat": the grading result of its question, "result_" + id, then the letters chosen (the
//    values of its checked option inputs, in page order; for a question answered with a choice
//    list, "problem_" + id, the list's value), "@answer_" + id; whether its answer is shown,
//    "!answer_result_" + id ("1" when shown); and how it is answered, "#answer_" + id ("radio",
//    "checkbox", or "select" for a choice list);
//  - "scbt_" (exam answer): the user's answer "useranswer_" + serial, then its result
//    "result_" + serial;
//  - "ctsc", "note", and any malformed command: none.
// An entry that begins with `kCheckedOptions` names a group of option inputs (their name
// attribute) rather than one element: its value is the values of those checked, joined; it is
// found when the page has any input of that name.
inline constexpr QLatin1Char kCheckedOptions('@');
// An entry that begins with `kShown` names an element whose value is "1" when it is displayed (it
// is always found: a page without the element shows nothing).
inline constexpr QLatin1Char kShown('!');
// An entry that begins with `kInputKind` names a group of option inputs: its value is the type of
// the first ("radio", "checkbox"), or "select" for a question answered with a choice list.
inline constexpr QLatin1Char kInputKind('#');
QStringList valueIds(const PageCommand &cmd);

// The command of a navigation address: the first of `accepted` whose word the address contains
// (anywhere, case-sensitive), in the order given. Other addresses (card jumps, page loads) are
// no command and pass. A command whose argument is malformed comes back with `valid` false: it
// is still a command (its navigation is cancelled) but nothing is done.
std::optional<PageCommand> parsePageCommand(const QString &url, std::initializer_list<CommandWord> accepted);

// The commands a page may send: the ids of the command buttons and answer fields its builder
// placed ("scbt_", "errorProblem_", "notes_", "result_", "useranswer_" + digits), told by the
// builder as it writes them, never read back from the page's text (a question's text may hold
// any id). A command for any other question is not a command of that page.
class CommandTargets {
public:
    // An element the builder placed, by its id; an id of none of the forms above is ignored.
    void add(QStringView elementId);
    // True for a valid command whose element the builder placed: "ctfk" its "scbt_" button,
    // "ctsc" its "errorProblem_" button, "note" its "notes_" button, "stat" its "result_" field,
    // the exam's answer its "useranswer_" field.
    bool allows(const PageCommand &cmd) const;
    bool isEmpty() const { return ids_.empty(); }

private:
    // An id as a prefix (its index among the target prefixes) and a number of at most 18 digits;
    // the number of digits keeps leading zeros apart ("scbt_012" is not "scbt_12"). A long
    // chapter's page holds thousands: kept sorted, 16 bytes each.
    struct Id {
        quint64 value = 0;
        quint8 prefix = 0;
        quint8 digits = 0;
        friend bool operator<(const Id &a, const Id &b) {
            return std::tie(a.prefix, a.digits, a.value) < std::tie(b.prefix, b.digits, b.value);
        }
        friend bool operator==(const Id &a, const Id &b) {
            return a.prefix == b.prefix && a.digits == b.digits && a.value == b.value;
        }
    };
    static std::optional<Id> idOf(QStringView text);
    // Sorted when first asked (a long chapter's builder adds thousands).
    mutable std::vector<Id> ids_;
    mutable bool sorted_ = true;
};

} // namespace quelvo::pages
