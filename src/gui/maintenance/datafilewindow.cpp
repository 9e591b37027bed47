/*
 * Shared frame of the data-file windows. The constructor builds the form, sets the window flags
 * and the background picture, and routes the three buttons to the subclass's browse and ok steps,
 * both under the error guard, and to reject. Subclasses use pathBox, setButtonsEnabled and
 * startPath while they work.
 */
#include "gui/maintenance/datafilewindow.h"
#include "ui_datafilewindow.h"

#include "gui/kit/pictures.h"
#include "gui/kit/windowkit.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

namespace quelvo {

QString DataFileWindow::fileFilter() {
    // The dialogs show the name and list by the pattern in the last parentheses.
    return QStringLiteral("All files (*.db3) (*)");
}

DataFileWindow::DataFileWindow(const QString &objectName, const QString &caption, const QString &background,
                               QWidget *parent)
    : QDialog(parent), ui_(std::make_unique<Ui::DataFileWindow>()) {
    ui_->setupUi(this);
    setObjectName(objectName);
    setWindowTitle(caption);
    // These flags give a title, a system menu and a close button, but no minimise or maximise
    // button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    ui_->background->setPixmap(embeddedPicture(background));
    connect(ui_->SpeedButton1, &QToolButton::clicked, this, guarded([this] { browseClicked(); }));
    connect(ui_->SpeedButton2, &QToolButton::clicked, this, guarded([this] { okClicked(); }));
    // Cancel is not guarded. It only calls the virtual reject, which a subclass may override to
    // refuse closing.
    connect(ui_->SpeedButton3, &QToolButton::clicked, this, [this] { cancelClicked(); });
}

DataFileWindow::~DataFileWindow() = default;

QLineEdit *DataFileWindow::pathBox() const {
    return ui_->Edit1;
}

void DataFileWindow::setButtonsEnabled(bool on) {
    for (QToolButton *b : {ui_->SpeedButton1, ui_->SpeedButton2, ui_->SpeedButton3})
        b->setEnabled(on);
}

void DataFileWindow::showEvent(QShowEvent *e) {
    QDialog::showEvent(e);
    centreOnScreen(this);
}

QString DataFileWindow::startPath(const QString &last, const QString &fileName) {
    if (fileName.isEmpty())
        return last.isEmpty() ? QDir::homePath() : last;
    // Example: a last choice of "D:/bak/a.db3" with the name "b" gives "D:/bak/b"; with no last
    // choice it gives the home folder plus "/b".
    return (last.isEmpty() ? QDir::homePath() : QFileInfo(last).absolutePath()) + '/' + fileName;
}

} // namespace quelvo
