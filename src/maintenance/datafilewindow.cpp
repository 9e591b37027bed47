/*
 * Builds, in code, the fixed-size frame shared by the backup and restore windows: a background
 * picture stretched over the window, a path box, a browse button and two action buttons at fixed
 * positions over it. Browse and confirm clicks go through guarded to the subclass's
 * SpeedButton1Click and SpeedButton2Click, while cancel rejects the dialog. startPath gives the
 * subclasses the place where their file dialogs open.
 */
#include "maintenance/datafilewindow.h"

#include "ui/pictures.h"
#include "ui/windowkit.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

namespace quelvo {

QString TDataFileWindow::fileFilter() {
    // The dialogs show the name and list by the pattern in the last parentheses.
    return QStringLiteral("All files (*.db3) (*)");
}

TDataFileWindow::TDataFileWindow(const QString &objectName, const QString &caption, const QString &background,
                                 QWidget *parent)
    : QDialog(parent) {
    setObjectName(objectName);
    setWindowTitle(caption);
    // CustomizeWindowHint turns off the default decorations, so only the title, system menu and
    // close button are shown, with no minimise or maximise button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    // Every widget below is placed at fixed pixel coordinates on this 400×200 area and its
    // picture, so changing the size means moving each of them.
    setFixedSize(400, 200);
    auto *bg = new QLabel(this);
    bg->setGeometry(0, 0, 400, 200);
    bg->setScaledContents(true);
    bg->setPixmap(embeddedPicture(background));

    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setGeometry(20, 48, 318, 30);
    Edit1->setStyleSheet(
        QStringLiteral("QLineEdit{font-size:13px; border:1px solid #90b4d8; border-radius:3px;"
                       " padding:0 6px; background:white;}"
                       "QLineEdit:read-only{background:#f7fafd;}"));

    SpeedButton1 = new QToolButton(this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setGeometry(344, 48, 36, 30);
    SpeedButton1->setAutoRaise(true);
    SpeedButton1->setCursor(Qt::PointingHandCursor);
    SpeedButton1->setToolTip(QStringLiteral("浏览"));
    SpeedButton1->setStyleSheet(QStringLiteral("QToolButton{background:transparent; border:none;}"
                                               "QToolButton:hover{background:rgba(33,175,243,40);"
                                               " border-radius:4px;}"));

    // Makes the confirm and cancel buttons alike: 86×30 at y 154, with a given left edge and fill
    // colour. Hovering keeps the fill and adds a border, and pressing shifts the text by 2 pixels.
    auto button = [this](const char *name, const char *text, int left, const char *colour) {
        auto *b = new QToolButton(this);
        b->setObjectName(QLatin1String(name));
        b->setText(QString::fromUtf8(text));
        b->setGeometry(left, 154, 86, 30);
        b->setAutoRaise(true);
        b->setCursor(Qt::PointingHandCursor);
        b->setStyleSheet(
            QStringLiteral("QToolButton{color:white; font-size:14px; font-weight:bold; border:none;"
                           " border-radius:4px; background:%1;}"
                           "QToolButton:hover{background:%1; border:1px solid #0d47a1;}"
                           "QToolButton:pressed{padding-left:2px; padding-top:2px;}")
                .arg(QLatin1String(colour)));
        return b;
    };
    SpeedButton2 = button("SpeedButton2", "确定", 196, "#1e88e5");
    SpeedButton3 = button("SpeedButton3", "取消", 294, "#78909c");
    connect(SpeedButton1, &QToolButton::clicked, this, guarded([this] { SpeedButton1Click(); }));
    connect(SpeedButton2, &QToolButton::clicked, this, guarded([this] { SpeedButton2Click(); }));
    // Cancel only calls reject, so it is connected directly rather than through guarded.
    connect(SpeedButton3, &QToolButton::clicked, this, [this] { SpeedButton3Click(); });
}

void TDataFileWindow::showEvent(QShowEvent *e) {
    QDialog::showEvent(e);
    // The window is centred after the base show event has run.
    centreOnScreen(this);
}

// For example, last "/home/a/b.db3" with fileName "x" gives "/home/a/x", and an empty last gives
// the home folder plus "/x". An empty fileName returns last unchanged, or the home folder when
// last is empty too.
QString TDataFileWindow::startPath(const QString &last, const QString &fileName) {
    if (fileName.isEmpty())
        return last.isEmpty() ? QDir::homePath() : last;
    return (last.isEmpty() ? QDir::homePath() : QFileInfo(last).absolutePath()) + '/' + fileName;
}

} // namespace quelvo
