#pragma once
// Rows read by a statement, held in memory as values: read by field name (without regard to case)
// or by column number, in the order the statement gave them. A result is no cursor and writes
// nothing back; changes are statements of their own.
#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <vector>

namespace quelvo::db {

// Conversions of a stored value, shared by every reader. NULL reads as "", 0 or an invalid time;
// text that is no number or time throws DbError naming `what` (the field).
QString toText(const QVariant &v);
qint64 toInteger(const QVariant &v, const QString &what);
double toFloat(const QVariant &v, const QString &what);
QDateTime toDateTime(const QVariant &v, const QString &what);

class Result {
public:
    class Row {
    public:
        QVariant value(const QString &name) const;
        QVariant value(int column) const;
        bool isNull(const QString &name) const;
        QString asString(const QString &name) const { return toText(value(name)); }
        qint64 asInteger(const QString &name) const { return toInteger(value(name), name); }
        double asFloat(const QString &name) const { return toFloat(value(name), name); }
        QDateTime asDateTime(const QString &name) const { return toDateTime(value(name), name); }

    private:
        friend class Result;
        Row(const Result *result, const std::vector<QVariant> *values) : result_(result), values_(values) {}
        const Result *result_;
        const std::vector<QVariant> *values_;
    };

    class Iterator {
    public:
        Row operator*() const { return result_->at(index_); }
        Iterator &operator++() {
            ++index_;
            return *this;
        }
        bool operator!=(const Iterator &o) const { return index_ != o.index_; }

    private:
        friend class Result;
        Iterator(const Result *r, int i) : result_(r), index_(i) {}
        const Result *result_;
        int index_;
    };

    Result() = default;
    Result(QStringList fields, std::vector<std::vector<QVariant>> rows);

    int size() const { return int(rows_.size()); }
    bool empty() const { return rows_.empty(); }
    Row at(int row) const { return Row(this, &rows_.at(size_t(row))); }
    Row front() const { return at(0); }
    Iterator begin() const { return Iterator(this, 0); }
    Iterator end() const { return Iterator(this, size()); }
    const QStringList &fields() const { return fields_; }
    // The column of field `name` (the first of equal names), or -1 when the result lacks it.
    int columnIndex(const QString &name) const { return index_.value(name.toLower(), -1); }
    bool hasField(const QString &name) const { return columnIndex(name) >= 0; }

private:
    QStringList fields_;
    QHash<QString, int> index_;
    std::vector<std::vector<QVariant>> rows_;
};

} // namespace quelvo::db
