/*
 * Turns page navigation addresses into commands, finds the element each command targets, and lists
 * the page values to read with it. A page builder registers its element ids in CommandTargets. An
 * address then goes through parsePageCommand; allows checks that its target was registered, and
 * valueIds names what to read. Only arguments made of digits make a command valid.
 */
#include "core/pages/pagecommand.h"

#include "core/pages/markup.h"

#include <QRegularExpression>
#include <algorithm>
#include <cstring>
#include <iterator>

namespace quelvo::pages {

namespace {

// A number that fits a 64-bit id: at most 18 digits, no sign.
std::optional<qint64> digits(const QString &text) {
    // Leading zeros pass ("007" gives 7), and 18 digits always fit a qint64.
    static const QRegularExpression re(QStringLiteral("^[0-9]{1,18}$"));
    if (!re.match(text).hasMatch())
        return std::nullopt;
    return text.toLongLong();
}

QString prefix(CommandWord w) {
    return w == CommandWord::Answer ? QStringLiteral("http://scbt_")
                                    : QStringLiteral("http://") + wordText(w);
}

} // namespace

QString wordText(CommandWord w) {
    switch (w) {
    case CommandWord::Collect:
        return QStringLiteral("ctfk");
    case CommandWord::Feedback:
        return QStringLiteral("ctsc");
    case CommandWord::Note:
        return QStringLiteral("note");
    case CommandWord::Stat:
        return QStringLiteral("stat");
    case CommandWord::Answer:
        return QStringLiteral("scbt");
    }
    return QString();
}

namespace {
// The target is built from idText, so "stat3_042" targets "result_042", not "result_42".
QString targetOf(const PageCommand &cmd) {
    switch (cmd.word) {
    case CommandWord::Collect:
        return collectButtonId(cmd.idText);
    case CommandWord::Feedback:
        return feedbackButtonId(cmd.idText);
    case CommandWord::Note:
        return notesButtonId(cmd.idText);
    case CommandWord::Stat:
        return resultId(cmd.idText);
    case CommandWord::Answer:
        return userAnswerId(cmd.idText);
    }
    return QString();
}
} // namespace

std::optional<CommandTargets::Id> CommandTargets::idOf(QStringView text) {
    // The first prefix that matches decides, and a bad number fails without trying other prefixes.
    // For example, "notes_042" gives prefix 2, 3 digits and value 42.
    for (quint8 i = 0; i < std::size(kCommandTargetPrefixes); ++i) {
        const QLatin1StringView p(kCommandTargetPrefixes[i]);
        if (!text.startsWith(p))
            continue;
        const QStringView number = text.mid(p.size());
        if (number.isEmpty() || number.size() > 18)
            return std::nullopt;
        Id id{0, i, quint8(number.size())};
        for (const QChar c : number) {
            if (c.unicode() < '0' || c.unicode() > '9')
                return std::nullopt;
            id.value = id.value * 10 + quint64(c.unicode() - '0');
        }
        return id;
    }
    return std::nullopt;
}

void CommandTargets::add(QStringView elementId) {
    if (const std::optional<Id> id = idOf(elementId)) {
        ids_.push_back(*id);
        // Sorting and removing duplicates are left to allows.
        sorted_ = false;
    }
}

bool CommandTargets::allows(const PageCommand &cmd) const {
    if (!cmd.valid)
        return false;
    // Sorting happens lazily on the first query after an add, which is why these members are
    // mutable.
    if (!sorted_) {
        std::sort(ids_.begin(), ids_.end());
        ids_.erase(std::unique(ids_.begin(), ids_.end()), ids_.end());
        sorted_ = true;
    }
    // The target is parsed back from text, so it compares exactly like the registered ids.
    const std::optional<Id> id = idOf(targetOf(cmd));
    return id && std::binary_search(ids_.begin(), ids_.end(), *id);
}

QStringList valueIds(const PageCommand &cmd) {
    if (!cmd.valid)
        return {};
    // Each list follows the order of PageCommand::values, which is read by index.
    switch (cmd.word) {
    case CommandWord::Collect:
        return {collectButtonId(cmd.idText)};
    case CommandWord::Stat:
        return {resultId(cmd.idText), kCheckedOptions + optionsName(cmd.idText),
                kShown + QStringLiteral("answer_result_") + cmd.idText, kInputKind + optionsName(cmd.idText)};
    case CommandWord::Answer:
        return {userAnswerId(cmd.idText), resultId(cmd.idText)};
    case CommandWord::Feedback:
    case CommandWord::Note:
        break;
    }
    return {};
}

std::optional<PageCommand> parsePageCommand(const QString &url, std::initializer_list<CommandWord> accepted) {
    // The first accepted word found anywhere in the address wins.
    for (CommandWord w : accepted) {
        if (!url.contains(wordText(w)))
            continue;
        PageCommand cmd;
        cmd.url = url;
        cmd.word = w;
        const QString head = prefix(w);
        if (!url.startsWith(head))
            return cmd; // the word elsewhere in the address: a command without an argument
        cmd.argument = url.mid(head.size());
        // Only one trailing "/" is removed.
        if (cmd.argument.endsWith(QLatin1Char('/')))
            cmd.argument.chop(1);
        if (w == CommandWord::Stat) {
            // For example, "3_42" gives number 3, id 42 and idText "42"; a missing "_" or a part
            // that is not digits leaves the command invalid.
            const int cut = cmd.argument.indexOf(QLatin1Char('_'));
            const auto number = cut < 0 ? std::nullopt : digits(cmd.argument.left(cut));
            const auto id = cut < 0 ? std::nullopt : digits(cmd.argument.mid(cut + 1));
            if (number && id) {
                cmd.valid = true;
                cmd.number = *number;
                cmd.id = *id;
                cmd.idText = cmd.argument.mid(cut + 1);
            }
        } else if (const auto id = digits(cmd.argument)) {
            cmd.valid = true;
            cmd.id = *id;
            cmd.idText = cmd.argument;
        }
        return cmd;
    }
    return std::nullopt;
}

} // namespace quelvo::pages
