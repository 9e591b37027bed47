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

} // namespace quelvo
