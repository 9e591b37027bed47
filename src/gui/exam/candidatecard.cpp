/*
 * Builds the full-screen candidate card dialog. A backdrop label fills the window, and the card
 * picture is centred over it, with its fixed labels in a card typeface. A RadioGroup for the title
 * level sits below the card lines, and two picture buttons close the card. placeControls does the
 * layout and runs on every resize and every show. The checked radio index becomes a title level
 * through titleLevelOfItem.
 */
#include "gui/exam/candidatecard.h"
#include "ui_candidatecard.h"

#include "gui/exam/examloginwindow.h"
#include "gui/kit/dialogs.h"
#include "gui/kit/pictures.h"
#include "gui/kit/windowkit.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QRadioButton>

namespace quelvo {

namespace {

// The card picture: a heading band 0…44 and the photo frame 216…304 × 54…162.
constexpr int kCardWidth = 520, kCardHeight = 580;
// The card lines start at y 170 and are 25 px apart. The radio group is placed below the eleventh
// line, at 170 + 11 × 25 + 8 = 453.
constexpr int kLinesTop = 170, kLinePitch = 25, kLinesLeft = 122;

// The card lines in the imitation-Song face of the printed card, or the nearest installed one.
QFont cardFont() {
    QFont f;
    // The families are tried in order; when one is not installed, the next is used.
    f.setFamilies({QStringLiteral("FangSong"), QStringLiteral("仿宋"), QStringLiteral("FangSong_GB2312"),
                   QStringLiteral("STFangsong"), QStringLiteral("AR PL UKai CN"),
                   QStringLiteral("Noto Serif CJK SC")});
    // A pixel size keeps the text the same height on the card picture whatever the screen's DPI.
    f.setPixelSize(19);
    return f;
}

} // namespace

RadioGroup::RadioGroup(const QString &objectName, const QString &caption, const QStringList &items,
                       QWidget *parent)
    : QGroupBox(caption, parent), group_(new QButtonGroup(this)) {
    setObjectName(objectName);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 4, 16, 4);
    for (int i = 0; i < items.size(); ++i) {
        auto *b = new QRadioButton(items[i], this);
        // Each button is named <group>Item<i>, e.g. RzRadioGroup1Item0, and gets the button id i,
        // so checkedId() returns the item index.
        b->setObjectName(objectName + QStringLiteral("Item") + QString::number(i));
        group_->addButton(b, i);
        row->addWidget(b);
    }
}

int RadioGroup::itemIndex() const {
    // Returns -1 while no button is checked.
    return group_->checkedId();
}

void RadioGroup::setItemIndex(int index) {
    // An index with no button is ignored, and the current choice stays.
    if (QAbstractButton *b = group_->button(index))
        b->setChecked(true);
}

QRadioButton *RadioGroup::item(int index) const {
    // Null for an index with no button.
    return static_cast<QRadioButton *>(group_->button(index));
}

CandidateCard::CandidateCard() : ui_(std::make_unique<Ui::CandidateCard>()) {
    ui_->setupUi(this);
    background_ = fullScreenBackdrop(this, QStringLiteral("ExamLoginBg.jpg"));
    card_ = ui_->pnlCard;
    card_->setPixmap(embeddedPicture(QStringLiteral("ExamCard.png")));
    // The sample candidate's fixed lines ("Label1" … "Label11") in the card's typeface.
    const QFont font = cardFont();
    // findChild returns null for a name the form lacks, so the labels Label1 to Label11 must all
    // exist in the form.
    for (int i = 1; i <= 11; ++i)
        findChild<QLabel *>(QStringLiteral("Label") + QString::number(i))->setFont(font);

    RzRadioGroup1 = new RadioGroup(QStringLiteral("RzRadioGroup1"), QStringLiteral("选择职称"),
                                   {QStringLiteral("正高级职称"), QStringLiteral("副高级职称")}, card_);
    RzRadioGroup1->setGeometry(110, kLinesTop + 11 * kLinePitch + 8, 300, 56);
    RzRadioGroup1->setStyleSheet(
        QStringLiteral("QGroupBox{font-size:15px; color:#0d47a1; border:1px solid #bbd6f0; border-radius:6px;"
                       " margin-top:9px; padding-top:6px;}"
                       " QGroupBox::title{subcontrol-origin:margin; left:12px; padding:0 4px;}"
                       " QRadioButton{font-size:16px; color:#263238;}"));
    // Item 1 is checked at first. Since the card is reused, a later choice stays until the user
    // changes it.
    RzRadioGroup1->setItemIndex(1);

    for (const auto &[b, picture] :
         {std::pair{ui_->SpeedButton1, "ExamRelogin.png"}, std::pair{ui_->SpeedButton2, "ExamStart.png"}}) {
        b->setPicture(embeddedPicture(QLatin1String(picture)));
        b->setPressOffset(true);
    }
    // Both buttons go through guarded, like the other connections in the exam windows.
    connect(ui_->SpeedButton1, &PictureButton::clicked, this, guarded([this] { backClicked(); }));
    connect(ui_->SpeedButton2, &PictureButton::clicked, this, guarded([this] { startClicked(); }));
}

CandidateCard::~CandidateCard() = default;

void CandidateCard::showEvent(QShowEvent *e) {
    QDialog::showEvent(e);
    // This runs on every show event, not only the first, so the card is fitted, placed and raised
    // each time it opens.
    firstShown();
}

void CandidateCard::resizeEvent(QResizeEvent *e) {
    QDialog::resizeEvent(e);
    placeControls();
}

void CandidateCard::firstShown() {
    fitFullScreen(this);
    placeControls();
    // Over the login window, also where no window manager stacks a newly shown window on top.
    raise();
    activateWindow();
}

void CandidateCard::placeControls() {
    background_->setGeometry(rect());
    // The card is centred. At a height of 1080 its top is (1080 − 580) / 2 = 250. A window shorter
    // than 580 clamps the top at 0, so the heading band stays visible; x is not clamped.
    card_->move((width() - kCardWidth) / 2, std::max(0, (height() - kCardHeight) / 2));
}

void CandidateCard::backClicked() {
    close();
}

void CandidateCard::startClicked() {
    // close() hides the dialog, which ends a running exec(), so listeners of startRequested find
    // the card already closed.
    close();
    emit startRequested();
}

exam::TitleLevel CandidateCard::titleLevel() const {
    return exam::titleLevelOfItem(RzRadioGroup1->itemIndex());
}

} // namespace quelvo
