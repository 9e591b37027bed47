#pragma once
#include <QString>

namespace quelvo {

// Name of the environment variable that points the application at another installation
// folder (tests run on copies of the installation, never on the shipped bank).
inline constexpr const char *kHomeEnv = "QUELVO_HOME";

// The installation folder with a trailing '/': $QUELVO_HOME when set, otherwise the folder
// of the running executable.
QString AppPath();

// Overrides AppPath() for this process (tests); an empty value restores the default.
void setAppPathOverride(const QString &folder);

// Resolves a path relative to `base` (AppPath() when empty). Both '\' and '/' separate
// components and every component is matched without regard to letter case, so
// "Images\Splash.jpg", "/images/splash.jpg" and "Images/Splash.jpg" find the same file.
// Components that do not exist are kept as written, so the result can name a file to create.
QString resolvePath(const QString &relative, const QString &base = QString());

// The shipped bank of the installation (data/Vx_Data.db3).
QString shippedBankFile();
// The bank file in use: the shipped bank itself when $QUELVO_HOME is set or the installation's
// data folder can be written (the user's records live in it, as they always have); otherwise the
// user's own copy in the user's data folder (the shipped bank stays untouched), made from the
// shipped bank by `prepareUserBank` on the first start.
QString bankFile();
// True when the bank in use is the user's copy rather than the installation's file.
bool usesUserBank();
// Makes the user's copy of the shipped bank when it is in use and missing (written beside it and
// renamed, so a failed copy leaves none); false, with `error` set, when it cannot be made.
bool prepareUserBank(QString *error);
// The folder of the daily log: the installation's log/ when it can be written, else log/ in the
// user's cache folder (with a trailing '/').
QString logFolder();

} // namespace quelvo
