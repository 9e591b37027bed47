#pragma once
// The sync password: kept in the system keyring through QtKeychain where one answers, otherwise
// sealed in the user's private settings (core/base/secretbox). It is never logged or shown.
#include <QObject>
#include <QString>
#include <functional>

namespace quelvo {

class PasswordStore : public QObject {
    Q_OBJECT
public:
    explicit PasswordStore(QObject *parent = nullptr);
    // The password kept for `account` (see ServerAccount::place), "" when none is; `done` runs
    // later, from the event loop.
    void read(const QString &account, std::function<void(const QString &)> done);
    // Keeps `password` for `account`; `done` says whether the keyring took it.
    void write(const QString &account, const QString &password, std::function<void(bool keyring)> done);
};

} // namespace quelvo
