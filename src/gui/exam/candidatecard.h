#pragma once
#include "core/exam/paper.h"

#include <QDialog>
#include <QGroupBox>
#include <QStringList>
#include <memory>

namespace Ui {
class CandidateCard;
}

class QButtonGroup;
class QLabel;
class QRadioButton;

namespace quelvo {

class PictureButton;

// A captioned row of radio buttons whose choice is an item index.
class RadioGroup : public QGroupBox {
    Q_OBJECT
public:
    RadioGroup(const QString &objectName, const QString &caption, const QStringList &items, QWidget *parent);
    int itemIndex() const;
    void setItemIndex(int index);
    QRadioButton *item(int index) const;

private:
    QButtonGroup *group_;
};

// The candidate card: a sample admission card with fixed texts, the choice of the title level
// (which selects the paper type) and the buttons "重新登录" and "开始考试". Full screen, shown
// modally from the login window; made once and kept for the whole run, so the choice stays
// between exams.
class CandidateCard : public QDialog {
    Q_OBJECT
public:
    CandidateCard();
    ~CandidateCard() override;

    // The title level chosen on the card ("RzRadioGroup1"; 副高级职称 at first).
    exam::TitleLevel titleLevel() const;

signals:
    // 开始考试: the card has closed; the exam is to start at the chosen level.
    void startRequested();

protected:
    void showEvent(QShowEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;

private:
    // Back to the login window.
    void backClicked();
    // 开始考试: closes the card and asks for the exam to start (`startRequested`).
    void startClicked();
    void firstShown();
    void placeControls();
    std::unique_ptr<Ui::CandidateCard> ui_;
    RadioGroup *RzRadioGroup1;
    QLabel *background_, *card_;
};

} // namespace quelvo
