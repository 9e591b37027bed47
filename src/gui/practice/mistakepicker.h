#pragma once
// Chooses the chapters of 错题重练: the open mistakes by section and chapter, each with its number of
// questions, all chosen at first. Its widgets are those of its form (mistakepicker.ui):
// "treeMistakes" (a checkable row per chapter under its section), "lblChosen", "btnStart" 开始练习 and
// "btnCancel" 取消.
#include "core/practice/mistakes.h"

#include <QDialog>
#include <memory>

namespace Ui {
class MistakePicker;
}

namespace quelvo {

class MistakePicker : public QDialog {
    Q_OBJECT
public:
    MistakePicker(std::vector<practice::MistakeChapter> chapters, QWidget *parent = nullptr);
    ~MistakePicker() override;
    // The questions of the chapters chosen, in the order shown.
    std::vector<records::QuestionKey> chosen() const;

private:
    void updateChosen();
    std::vector<practice::MistakeChapter> chapters_;
    std::unique_ptr<Ui::MistakePicker> ui_;
};

} // namespace quelvo
