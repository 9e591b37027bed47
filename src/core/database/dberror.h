#pragma once
#include <QString>
#include <stdexcept>

namespace quelvo::db {

// Every failure of the data layer. The message is meant for the user (it reaches the
// general error display); `kind` lets callers and tests tell the bad-file cases apart.
class DbError : public std::runtime_error {
public:
    enum Kind { Statement, FileMissing, NotADatabase, WrongKey, NotEditable, Usage };
    explicit DbError(const QString &message, Kind kind = Statement)
        : std::runtime_error(message.toStdString()), kind_(kind), message_(message) {}
    Kind kind() const { return kind_; }
    QString message() const { return message_; }

private:
    Kind kind_;
    QString message_;
};

} // namespace quelvo::db
