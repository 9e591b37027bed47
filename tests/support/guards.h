#pragma once
// Scope guards of the tests: whatever assertion fails, the installation-folder override and the
// application's global windows are undone when the scope ends.
#include "core/base/apppath.h"

#include <QString>

namespace testsupport {

// Points the application at another installation folder for the scope.
struct AppPathGuard {
    explicit AppPathGuard(const QString &root) { quelvo::setAppPathOverride(root); }
    ~AppPathGuard() { quelvo::setAppPathOverride(QString()); }
    AppPathGuard(const AppPathGuard &) = delete;
    AppPathGuard &operator=(const AppPathGuard &) = delete;
};

// Owns what a global pointer of the application (Frm_Main, Dm_Sqlite …) points to for the
// scope: deleted and reset at its end.
template <class T> struct GlobalGuard {
    T *&slot;
    GlobalGuard(T *&s, T *object) : slot(s) { slot = object; }
    ~GlobalGuard() {
        delete slot;
        slot = nullptr;
    }
    GlobalGuard(const GlobalGuard &) = delete;
    GlobalGuard &operator=(const GlobalGuard &) = delete;
};

} // namespace testsupport
