#pragma once
// Values the windows share for the whole run.
#include <QString>

namespace quelvo {

extern QString sExePath;   // installation folder
extern QString sChkURL;    // address of the update description
extern QString kemu;       // subject title
extern QString first_Row1; // title of the chapter last opened for practice

} // namespace quelvo
