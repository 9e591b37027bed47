#pragma once
// Writes the questions of one page: type headings, heads, and the question steps every page
// shares (options -> right letters -> buttons -> answer block). Each page builder chooses the
// head and option templates; the pieces themselves come from pages/markup, so no template is
// written twice.
#include "core/pages/markup.h"
#include "core/pages/pagecommand.h"
#include "core/pages/pagedata.h"

#include <QString>

namespace quelvo::db {
class DataModule;
} // namespace quelvo::db

namespace quelvo::pages {

// One option row as the option templates need it.
struct OptionRow {
    QString id;       // the question's LEVEL_ID
    QString code;     // the question's number (LEVEL_CODE)
    QString optionId; // QUESTION_ID
    QString letter;   // QUESTION_CODE
    QString text;     // QUESTION_VALUE
};
// The form of a question's option inputs; the default form writes no inputs.
class OptionMarkup {
public:
    OptionMarkup() = default;
    explicit operator bool() const { return form_ != Form::None; }
    // Appends the input of option `o` to `out`.
    void append(QString &out, const OptionRow &o) const;

private:
    friend OptionMarkup plainOptions(Input kind);
    friend OptionMarkup practiceOptions(Input kind, bool tightName);
    enum class Form { None, Plain, Practice };
    Form form_ = Form::None;
    Input kind_ = Input::Radio;
    bool tightName_ = false;
};

// The plain option inputs of collection, note and feedback pages: they grade and send nothing.
OptionMarkup plainOptions(Input kind);
// The practice option inputs: they grade, then send "stat" + number + "_" + id.
OptionMarkup practiceOptions(Input kind, bool tightName);

// A question head: `spanOpen` (the span up to "id=problem_"), the id, the number and the text,
// the hidden result element, "</span>".
QString questionHead(const QString &spanOpen, const QString &id, const QString &code, const QString &text);

class QuestionWriter {
public:
    // `captionType` is the type code whose favourites and notes decide the button captions. The
    // command buttons and answer fields the writer places are added to `targets` when given.
    QuestionWriter(db::DataModule &dm, QString captionType, CommandTargets *targets = nullptr);

    // The page's data: the builder loads its rows, options, sub-questions and stems here; the
    // writer reads options, mark counts and headings from it.
    PageData data;
    QString body;

    // A type heading before a row whose configuration differs from the last heading shown. A row
    // without a usable configuration (empty, not a number, or without a title) gets none and
    // leaves the last heading as it was. `large` selects the 18-pixel form.
    void headingIfDue(const QString &configId, bool large);

    // The four buttons of question `id`, captioned from the user's favourites and notes under
    // the caption type.
    QString buttons(const QString &id);

    // The question steps of a choice question after its head: its options (from `data`, in
    // letter order), the buttons, the answer block with the right letters, and "</div>". The
    // answer block is built even without option inputs; a question without a right option gets
    // its own empty one.
    void choiceSteps(const QString &id, const QString &code, const QString &explain,
                     const OptionMarkup &options);

    // A choice question row in its "wk" box: `boxOpen` + head (`spanOpen`) + the question steps.
    void choice(const QuestionRow &row, const QString &boxOpen, const QString &spanOpen,
                const OptionMarkup &options);

    // A free-answer item (subjective chapters and exercise kind 6): head, text area of `cols`
    // columns, buttons and the explanation block.
    void subjectiveItem(const QuestionRow &row, const char *cols);
    // A B-type item: its choice list of `letterList`, text, buttons and answer block. `grades`
    // makes a choice grade the item (B-type pages); exercise items do not grade.
    void bTypeItem(const QuestionRow &row, const QString &letterList, bool grades);

private:
    // The head of question `id` (questionHead), its result field noted as a target.
    QString head(const QString &spanOpen, const QString &id, const QString &code, const QString &text);
    void target(const QString &elementId) {
        if (targets_)
            targets_->add(elementId);
    }
    CommandTargets *targets_;
    QString lastConfig_;
    bool shown_ = false;
};

} // namespace quelvo::pages
