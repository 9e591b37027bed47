#pragma once
// Fixture banks: real encrypted files built from small sources in temporary folders.
#include "model.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <ostream>

// Lets test messages and failures print Qt strings.
inline std::ostream &operator<<(std::ostream &os, const QString &s) {
    return os << s.toStdString();
}

namespace testsupport {

inline const QString kKey = QStringLiteral("pavonemKELT@8361^RbQ");

// A small bank covering every chapter type (not large enough for an exam paper).
QString tinySource();

// Parses `text` as one source file (named `name` in problem places); questions without id=N are
// numbered in file order.
qbank::Bank parse(const QString &text, const QString &name = QStringLiteral("t.qb"));

// A temporary installation folder: data/, log/, Images/.
struct Install {
    QTemporaryDir dir;
    Install();
    QString root() const { return dir.path() + '/'; }
    QString bankFile() const { return root() + QStringLiteral("data/Vx_Data.db3"); }
    // Builds `source` into data/Vx_Data.db3 under `key`.
    void buildBank(const QString &source, const QString &key = kKey) const;
    // Copies the built application's pictures into Images/.
    void copyPictures() const;
};

QByteArray fileBytes(const QString &path);

// Processes events until `pred` holds; false after `ms` milliseconds.
bool waitFor(const std::function<bool()> &pred, int ms = 15000);

} // namespace testsupport

namespace quelvo::db {
class Connection;
class DataModule;
} // namespace quelvo::db

namespace testsupport {
// A data module on `install`'s bank (opened under kKey) for the scope of the object, with the
// installation folder pointed at `install`; the module and its connection are closed and
// deleted at the end.
struct DataModule {
    explicit DataModule(const Install &install);
    ~DataModule();
    quelvo::db::DataModule &dm;
    void exec(const QString &sql);
    qint64 count(const QString &sql);
    // The first field of every row of `sql`, as text.
    QStringList column(const QString &sql);
};
// Every row of `sql` on `c`, its fields as text joined by "|".
QStringList rowsAsText(quelvo::db::Connection &c, const QString &sql);
} // namespace testsupport
