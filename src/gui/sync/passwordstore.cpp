#include "gui/sync/passwordstore.h"

#include "core/base/preferences.h"
#include "core/base/secretbox.h"

#include <qt6keychain/keychain.h>

namespace quelvo {

namespace {
const QString kService = QStringLiteral("Quelvo sync");

// The sealed password is kept with the place it is for (account, server, database): a password
// for one server is never handed to another.
QString sealedPassword(const QString &account) {
    const QString opened = openSecret(prefs::sealedSyncPassword()).value_or(QString());
    const qsizetype cut = opened.indexOf(QLatin1Char('\n'));
    return cut >= 0 && opened.left(cut) == account ? opened.mid(cut + 1) : QString();
}
} // namespace

PasswordStore::PasswordStore(QObject *parent) : QObject(parent) {}

void PasswordStore::read(const QString &account, std::function<void(const QString &)> done) {
    auto *job = new QKeychain::ReadPasswordJob(kService, this);
    job->setKey(account);
    job->setAutoDelete(true);
    connect(job, &QKeychain::Job::finished, this, [job, account, done = std::move(done)] {
        done(job->error() == QKeychain::NoError ? job->textData() : sealedPassword(account));
    });
    job->start();
}

void PasswordStore::write(const QString &account, const QString &password, std::function<void(bool)> done) {
    auto *job = new QKeychain::WritePasswordJob(kService, this);
    job->setKey(account);
    job->setTextData(password);
    job->setAutoDelete(true);
    connect(job, &QKeychain::Job::finished, this, [job, account, password, done = std::move(done)] {
        const bool keyring = job->error() == QKeychain::NoError;
        // Kept in one place only: a password the keyring took leaves the settings.
        prefs::setSealedSyncPassword(keyring ? QString()
                                             : sealSecret(account + QLatin1Char('\n') + password));
        done(keyring);
    });
    job->start();
}

} // namespace quelvo
