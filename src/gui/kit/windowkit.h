#pragma once
// The pieces every borderless window of the application is built from: the close image, action
// buttons, centring, maximising; and with them the title bar, the guard that keeps a window alive
// through nested waits, the slot guard and the answer card, each in its own file.
#include "gui/kit/answercardview.h"
#include "gui/kit/keepalive.h"
#include "gui/kit/titlebar.h"
#include <QCloseEvent>
#include <QHash>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QWidget>
#include <deque>
#include <functional>
#include <type_traits>
#include <utility>
#include <vector>

class QButtonGroup;

namespace quelvo {

class PictureButton;

// The close image of a caption band ("imgClose_1.png", lit with "imgClose_2.jpg" under the
// pointer), 30 x 26, named `name`; the caller places it and connects its click.
PictureButton *closeImage(QWidget *band, const QString &name);
// Gives a form's picture button the close image's pictures and hover.
void wireCloseImage(PictureButton *button);

// Loads a picture of the installation folder's images onto `button`; throws (for the general
// error display) when the file is missing, and the button keeps its picture.
void folderPicture(PictureButton *button, const QString &fileName);

// A plain action button of the dialogs ("确定", "取消", "查找试题" …) in the application's colours.
QPushButton *actionButton(QWidget *parent, const char *name, const QString &caption, const QRect &geometry);
// Gives a button of a form the look of the action buttons.
void styleActionButton(QPushButton *button);

// Centres `window` on its screen's available area.
void centreOnScreen(QWidget *window);

// From a window's showEvent: the first time only (`shown` remembers it), centres the window and
// runs `fill` from the event loop once the window is on screen, unless it has gone meanwhile.
// A page load started while a modal window is being shown would cost it its modality, and a
// window on screen before its slow content is built looks quicker. Errors of `fill` reach the
// general error display.
void fillOnFirstShow(QWidget *window, bool &shown, const std::function<void()> &fill);

// Maximises a normal window or restores any other, and shows "max2.png" or "max1.png" from the
// installation folder on `imgMax` (a missing picture is an error after the state has changed).
void toggleMaximised(QWidget *window, PictureButton *imgMax);

// Frees every window made per use (the ones freed on closing) that is still there: at the end of
// the run their browsers must go before the engine.
void closePerUseWindows();

// Minimises every visible window of the application (it goes to the task bar as a whole).
void minimiseAll();

} // namespace quelvo
