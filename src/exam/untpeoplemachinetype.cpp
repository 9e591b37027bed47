/*
 * Shows the candidate card over a full-screen backdrop before an exam starts. The card is centred
 * and carries eleven fixed candidate lines, a two-item title-level choice (the second item
 * preselected) and two picture buttons. Each show fits the dialog to the screen, re-centres the
 * card and raises it; each resize re-centres it. Re-login only closes the dialog; start closes it
 * and then emits startRequested, after which titleLevel() turns the checked item into the exam's
 * level.
 */
#include "exam/untpeoplemachinetype.h"

#include "exam/untpeoplemachinelogin.h"
#include "ui/pictures.h"
#include "ui/publicunit.h"
#include "ui/windowkit.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QRadioButton>

namespace quelvo {

namespace {

// The card picture: a heading band 0…44 and the photo frame 216…304 × 54…162.
constexpr int kCardWidth = 520, kCardHeight = 580;
// The lines start just below the photo frame's bottom at 162. Eleven rows of 25 px run from 170 to
// 445, and the choice box below is placed from these same numbers.
constexpr int kLinesTop = 170, kLinePitch = 25, kLinesLeft = 122;

// The card lines in the imitation-Song face of the printed card, or the nearest installed one.
QFont cardFont() {
    QFont f;
    // Qt tries these families in order and uses the first one installed, so the card still renders
    // where the imitation-Song faces are absent.
    f.setFamilies({QStringLiteral("FangSong"), QStringLiteral("仿宋"), QStringLiteral("FangSong_GB2312"),
                   QStringLiteral("STFangsong"), QStringLiteral("AR PL UKai CN"),
                   QStringLiteral("Noto Serif CJK SC")});
    // A pixel size rather than a point size keeps each line inside its 25 px row at any screen
    // DPI.
    f.setPixelSize(19);
    return f;
}

} // namespace

// Each button's id in the group is its item index, so checkedId() and button() translate directly
// to and from positions in `items`.
TRadioGroup::TRadioGroup(const QString &objectName, const QString &caption, const QStringList &items,
                         QWidget *parent)
    : QGroupBox(caption, parent), group_(new QButtonGroup(this)) {
    setObjectName(objectName);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 4, 16, 4);
    for (int i = 0; i < items.size(); ++i) {
        auto *b = new QRadioButton(items[i], this);
        b->setObjectName(objectName + QStringLiteral("Item") + QString::number(i));
        group_->addButton(b, i);
        row->addWidget(b);
    }
}

int TRadioGroup::itemIndex() const {
    // This is -1 while no item is checked.
    return group_->checkedId();
}

void TRadioGroup::setItemIndex(int index) {
    // An index with no button gives null and leaves the choice as it is. The exclusive group
    // unchecks the previous item.
    if (QAbstractButton *b = group_->button(index))
        b->setChecked(true);
}

QRadioButton *TRadioGroup::item(int index) const {
    // This is null for an index outside the items.
    return static_cast<QRadioButton *>(group_->button(index));
}

TFrm_PeopleMachineType::TFrm_PeopleMachineType() {
    setObjectName(QStringLiteral("Frm_PeopleMachineType"));
    setWindowTitle(QStringLiteral("人机对话"));
    background_ = fullScreenBackdrop(this, QStringLiteral("ExamLoginBg.jpg"));

    card_ = new QLabel(this);
    card_->setObjectName(QStringLiteral("pnlCard"));
    card_->setPixmap(embeddedPicture(QStringLiteral("ExamCard.png")));
    card_->setScaledContents(true);
    // The picture is stretched to exactly 520×580, the size all positions below are measured in.
    card_->resize(kCardWidth, kCardHeight);

    lblHeading = new QLabel(QStringLiteral("卫生专业技术资格考试"), card_);
    lblHeading->setObjectName(QStringLiteral("lblHeading"));
    lblHeading->setGeometry(0, 0, kCardWidth, 44);
    lblHeading->setAlignment(Qt::AlignCenter);
    lblHeading->setStyleSheet(QStringLiteral("color:white; font-size:22px; font-weight:bold;"));

    // The sample candidate: fixed texts, read from nowhere. The blanks before 姓名 and 性别 line
    // their colons up with the four-character captions below.
    const QString lines[11] = {QStringLiteral("      姓名：测试考生"),
                               QStringLiteral("      性别：男"),
                               QStringLiteral("准考证号：00000001"),
                               QStringLiteral("报考专业：测试专业"),
                               QStringLiteral("报考级别：测试级别"),
                               QStringLiteral("证件类型：身份证"),
                               QStringLiteral("证件编号：123456199001010018"),
                               QStringLiteral("所在考场：XX大学考场"),
                               QStringLiteral("当前场次：测试场次"),
                               QStringLiteral("所在教室：01教室"),
                               QStringLiteral("所在单位：测试单位")};
    const QFont font = cardFont();
    for (int i = 0; i < 11; ++i) {
        // Each line is 378 px wide (520 − 122 − 20) and sits at 170 + 25·i; for example, the last
        // line (i = 10) is at 420.
        QLabel *l = cardLines[i] = new QLabel(lines[i], card_);
        l->setObjectName(QStringLiteral("Label") + QString::number(i + 1));
        l->setFont(font);
        l->setStyleSheet(QStringLiteral("color:#263238;"));
        l->setGeometry(kLinesLeft, kLinesTop + i * kLinePitch, kCardWidth - kLinesLeft - 20, kLinePitch);
    }

    RzRadioGroup1 = new TRadioGroup(QStringLiteral("RzRadioGroup1"), QStringLiteral("选择职称"),
                                    {QStringLiteral("正高级职称"), QStringLiteral("副高级职称")}, card_);
    // The top is 170 + 11·25 + 8 = 453, just under the last line's bottom at 445.
    RzRadioGroup1->setGeometry(110, kLinesTop + 11 * kLinePitch + 8, 300, 56);
    RzRadioGroup1->setStyleSheet(
        QStringLiteral("QGroupBox{font-size:15px; color:#0d47a1; border:1px solid #bbd6f0; border-radius:6px;"
                       " margin-top:9px; padding-top:6px;}"
                       " QGroupBox::title{subcontrol-origin:margin; left:12px; padding:0 4px;}"
                       " QRadioButton{font-size:16px; color:#263238;}"));
    // This preselects the second item, 副高级职称.
    RzRadioGroup1->setItemIndex(1);

    auto button = [this](const char *name, const char *picture, const char *caption, int left) {
        auto *b = new TPictureButton(QLatin1String(name), card_);
        b->setPicture(embeddedPicture(QLatin1String(picture)));
        // Both buttons sit from 520 to 560, 20 px above the card's bottom edge. The start button's
        // left edge is 520 − 90 − 140 = 290, which mirrors the 90 px margin of the re-login
        // button.
        b->setGeometry(left, kCardHeight - 60, 140, 40);
        b->setCursor(Qt::PointingHandCursor);
        b->setPressOffset(true);
        b->setToolTip(QString::fromUtf8(caption));
        return b;
    };
    SpeedButton1 = button("SpeedButton1", "ExamRelogin.png", "重新登录", 90);
    SpeedButton2 = button("SpeedButton2", "ExamStart.png", "开始考试", kCardWidth - 90 - 140);
    connect(SpeedButton1, &TPictureButton::clicked, this, guarded([this] { SpeedButton1Click(); }));
    connect(SpeedButton2, &TPictureButton::clicked, this, guarded([this] { SpeedButton2Click(); }));
}

void TFrm_PeopleMachineType::showEvent(QShowEvent *e) {
    QDialog::showEvent(e);
    FormShow();
}

void TFrm_PeopleMachineType::resizeEvent(QResizeEvent *e) {
    QDialog::resizeEvent(e);
    placeControls();
}

void TFrm_PeopleMachineType::FormShow() {
    fitFullScreen(this);
    placeControls();
    // Over the login window, also where no window manager stacks a newly shown window on top.
    raise();
    activateWindow();
}

void TFrm_PeopleMachineType::placeControls() {
    background_->setGeometry(rect());
    // The card is centred; for example, on 1920×1080 it goes to (700, 250). Only the vertical
    // offset is clamped to 0, so on a screen shorter than 580 px the heading band stays visible.
    card_->move((width() - kCardWidth) / 2, std::max(0, (height() - kCardHeight) / 2));
}

void TFrm_PeopleMachineType::SpeedButton1Click() {
    close();
}

void TFrm_PeopleMachineType::SpeedButton2Click() {
    // The dialog is closed before startRequested is emitted, so whatever the signal opens is not
    // covered by this card.
    close();
    emit startRequested();
}

exam::TitleLevel TFrm_PeopleMachineType::titleLevel() const {
    // The checked index is passed on unchanged; it is -1 if the user has cleared the choice.
    return exam::titleLevelOfItem(RzRadioGroup1->itemIndex());
}

} // namespace quelvo
