#pragma once
// Values the windows share for the whole run. The application object owns the one instance and
// hands it to the windows that read or set them.
#include <QString>

namespace quelvo {

struct RunValues {
    QString kemu;       // subject title (read from table kemu when the main window first shows)
    QString sChkURL;    // address of the update description
    QString first_Row1; // title of the chapter last opened for practice
};

} // namespace quelvo
