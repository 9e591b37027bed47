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

// The fields of a result: their names, and each name's column (without regard to case). A
// statement keeps its own, made once.
struct ResultFields {
    explicit ResultFields(QStringList names);
    QStringList names;
    QHash<QString, int> index;
};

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
        Row(const Result *result, const QVariant *values) : result_(result), values_(values) {}
        const Result *result_;
        const QVariant *values_; // the row's `result_->columns_` values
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
    // `values`: the rows one after the other, `columns` values each.
    Result(std::shared_ptr<const ResultFields> fields, int columns, std::vector<QVariant> values);

    int size() const { return columns_ > 0 ? int(values_.size()) / columns_ : 0; }
    bool empty() const { return size() == 0; }
    Row at(int row) const { return Row(this, values_.data() + size_t(row) * size_t(columns_)); }
    Row front() const { return at(0); }
    Iterator begin() const { return Iterator(this, 0); }
    Iterator end() const { return Iterator(this, size()); }
    const QStringList &fields() const;
    // The column of field `name` (the first of equal names), or -1 when the result lacks it.
    int columnIndex(const QString &name) const;
    bool hasField(const QString &name) const { return columnIndex(name) >= 0; }

private:
    std::shared_ptr<const ResultFields> fields_;
    int columns_ = 0;
    std::vector<QVariant> values_;
};

} // namespace quelvo::db
