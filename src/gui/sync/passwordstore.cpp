#include "gui/sync/passwordstore.h"

#include "core/base/preferences.h"
#include "core/base/secretbox.h"

#include <qt6keychain/keychain.h>

namespace quelvo {

namespace {
const QString kService = QStringLiteral("Quelvo sync");

QString sealedPassword() {
    return openSecret(prefs::sealedSyncPassword()).value_or(QString());
}
} // namespace

PasswordStore::PasswordStore(QObject *parent) : QObject(parent) {}

void PasswordStore::read(const QString &account, std::function<void(const QString &)> done) {
    auto *job = new QKeychain::ReadPasswordJob(kService, this);
    job->setKey(account);
    job->setAutoDelete(true);
    connect(job, &QKeychain::Job::finished, this, [job, done = std::move(done)] {
        done(job->error() == QKeychain::NoError ? job->textData() : sealedPassword());
    });
    job->start();
}

void PasswordStore::write(const QString &account, const QString &password, std::function<void(bool)> done) {
    auto *job = new QKeychain::WritePasswordJob(kService, this);
    job->setKey(account);
    job->setTextData(password);
    job->setAutoDelete(true);
    connect(job, &QKeychain::Job::finished, this, [job, password, done = std::move(done)] {
        const bool keyring = job->error() == QKeychain::NoError;
        // Kept in one place only: a password the keyring took leaves the settings.
        prefs::setSealedSyncPassword(keyring ? QString() : sealSecret(password));
        done(keyring);
    });
    job->start();
}

} // namespace quelvo
