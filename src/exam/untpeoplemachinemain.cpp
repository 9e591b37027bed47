/*
 * Runs the full-screen exam window. A title band carries a close image that changes on hover. The
 * title level and its parts sit on the left, and the question rows are listed on the right with a
 * "/N" count below. On the first show only, FormShow builds the paper for the chosen level, lists
 * its parts and reads the rows from ICOM_Person_Machine. Any exception is kept in openError_ for
 * the opener to act on. The window frees itself when closed, and the global pointer is cleared on
 * destruction only if it still names this window.
 */
#include "exam/untpeoplemachinemain.h"

#include "database/dm_sqlite.h"
#include "exam/untpeoplemachinelogin.h"
#include "exam/untpeoplemachinetype.h"
#include "ui/pictures.h"
#include "ui/windowkit.h"

#include <QLabel>
#include <QListWidget>

namespace quelvo {

// Global pointer to the exam window, null when none; the destructor resets it when this window
// goes.
TFrm_PeopleMachineMain *Frm_PeopleMachineMain = nullptr;

namespace {
constexpr int kBandHeight = 34;
}

TFrm_PeopleMachineMain::TFrm_PeopleMachineMain() {
    setObjectName(QStringLiteral("Frm_PeopleMachineMain"));
    // Because of this, the close() in img2Click also frees the window.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("人机对话"));
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setWindowState(Qt::WindowFullScreen);
    setStyleSheet(QStringLiteral("TFrm_PeopleMachineMain{background:#eef5fc;}"));
    setAttribute(Qt::WA_StyledBackground);

    band_ = new QLabel(this);
    band_->setObjectName(QStringLiteral("rzpnlTop"));
    band_->setPixmap(embeddedPicture(QStringLiteral("TitleBar.jpg")));
    band_->setScaledContents(true);
    lblCaption = new QLabel(QStringLiteral("人机对话"), band_);
    lblCaption->setObjectName(QStringLiteral("lblCaption"));
    lblCaption->setGeometry(14, 0, 300, kBandHeight);
    lblCaption->setStyleSheet(QStringLiteral("color:white; font-weight:bold; font-size:15px;"));
    img2 = new TPictureButton(QStringLiteral("img2"), band_);
    img2->setPicture(embeddedPicture(QStringLiteral("imgClose_1.png")));
    img2->resize(30, 26);
    img2->setCursor(Qt::PointingHandCursor);
    // Swaps the close image on hover and back on leave; the lambdas are owned by img2, so they go
    // with it.
    connect(img2, &TPictureButton::entered, img2,
            [this] { img2->setPicture(embeddedPicture(QStringLiteral("imgClose_2.jpg"))); });
    connect(img2, &TPictureButton::left, img2,
            [this] { img2->setPicture(embeddedPicture(QStringLiteral("imgClose_1.png"))); });
    connect(img2, &TPictureButton::clicked, this, guarded([this] { img2Click(); }));

    lblLevel = new QLabel(this);
    lblLevel->setObjectName(QStringLiteral("lblLevel"));
    lblLevel->setStyleSheet(QStringLiteral("color:#0d47a1; font-size:20px; font-weight:bold;"));
    lblParts = new QLabel(this);
    lblParts->setObjectName(QStringLiteral("lblParts"));
    lblParts->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblParts->setStyleSheet(QStringLiteral("color:#263238; font-size:16px;"));
    Lbl_Total = new QLabel(QStringLiteral("/0"), this);
    Lbl_Total->setObjectName(QStringLiteral("Lbl_Total"));
    Lbl_Total->setStyleSheet(QStringLiteral("color:#263238; font-size:16px;"));
    lstPaper = new QListWidget(this);
    lstPaper->setObjectName(QStringLiteral("lstPaper"));
    lstPaper->setStyleSheet(QStringLiteral("font-size:15px;"));
    layoutFrame();
}

TFrm_PeopleMachineMain::~TFrm_PeopleMachineMain() {
    // Checked so that destroying a window other than the registered one leaves the pointer alone.
    if (Frm_PeopleMachineMain == this)
        Frm_PeopleMachineMain = nullptr;
}

void TFrm_PeopleMachineMain::layoutFrame() {
    const int w = width(), h = height();
    band_->setGeometry(0, 0, w, kBandHeight);
    img2->move(w - 34, 4);
    lblLevel->setGeometry(24, kBandHeight + 14, w - 48, 30);
    // The left column is 420 wide. It and the list both take the height less the band and 80
    // pixels (h - 114), with a floor of 0.
    lblParts->setGeometry(24, kBandHeight + 54, 420, std::max(0, h - kBandHeight - 80));
    Lbl_Total->setGeometry(24, h - 40, 200, 26);
    // The list starts at x 460 and runs to 24 pixels from the right edge, but is never narrower
    // than 200: at 1920 wide it gets 1436.
    lstPaper->setGeometry(460, kBandHeight + 54, std::max(200, w - 484), std::max(0, h - kBandHeight - 80));
}

void TFrm_PeopleMachineMain::resizeEvent(QResizeEvent *e) {
    QWidget::resizeEvent(e);
    layoutFrame();
}

void TFrm_PeopleMachineMain::showEvent(QShowEvent *e) {
    QWidget::showEvent(e);
    // When shown again after being hidden or restored, the window keeps the paper it has instead
    // of building a new one.
    if (shown_)
        return;
    shown_ = true;
    fitFullScreen(this);
    raise();
    activateWindow();
    // The opener looks at openError() and closes the window: it must not stay on a paper that
    // is missing or half built.
    try {
        FormShow();
    } catch (...) {
        // The exception is stored, not rethrown, because it cannot leave an event handler; by then
        // the labels and list may be only partly filled.
        openError_ = std::current_exception();
    }
}

void TFrm_PeopleMachineMain::FormShow() {
    db::TDm_Sqlite &dm = *db::Dm_Sqlite;
    const exam::TitleLevel level = chosenTitleLevel();
    // paper_ keeps the built paper for the life of the window.
    paper_ = exam::buildPaper(dm, level);

    lblLevel->setText(exam::titleLevelName(level));
    QStringList parts;
    for (const exam::PaperPart &p : exam::paperParts(dm, level))
        parts << QStringLiteral("%1　第 %2–%3 题（%4 题）")
                     .arg(p.title)
                     .arg(p.first)
                     .arg(p.last)
                     .arg(p.questions);
    lblParts->setText(parts.join(QChar(u'\n')));

    // The question rows in serial order: lsid, label, kind.
    db::Query q(dm.UniConnection_Vx, QStringLiteral("ExamWindowRows"));
    // Rows of level_type 3 and 7 are left out, and the rest come in lsid order, each shown as
    // "lsid  serino  level_type".
    q.reopen(
        QStringLiteral("select lsid, serino, level_type from ICOM_Person_Machine where level_type not in "
                       "(3,7) order by lsid"));
    lstPaper->clear();
    for (q.first(); !q.eof(); q.next())
        lstPaper->addItem(QStringLiteral("%1  %2  %3")
                              .arg(q.asString(QStringLiteral("lsid")), q.asString(QStringLiteral("serino")),
                                   q.asString(QStringLiteral("level_type"))));
    q.close();
    // Counts only the listed rows, e.g. 100 rows give "/100"; before the first show the label
    // reads "/0".
    Lbl_Total->setText(QStringLiteral("/") + QString::number(lstPaper->count()));

    // Question 1 on screen.
    NowPageCount = 1;
    // Selects the first listed row to match NowPageCount 1.
    lstPaper->setCurrentRow(0);
}

// With WA_DeleteOnClose set, this close also frees the window, and the destructor then clears
// Frm_PeopleMachineMain.
void TFrm_PeopleMachineMain::img2Click() {
    // Closes at once: no question, no hand-in; the paper stays in the scratch tables.
    close();
}

} // namespace quelvo
