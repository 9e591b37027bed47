/*
 * Converts loosely typed SQLite values to text, integers, floats and times, and lets a Result hand
 * out its rows by field name or column. A Result keeps its values in one flat vector, row after
 * row. Row is a pointer into that vector plus a back-pointer to its Result, and ResultFields,
 * shared by statement and result, maps lower-cased names to column numbers. A Row or Iterator is
 * only valid while its Result lives.
 */
#include "core/database/result.h"

#include "core/database/dberror.h"

#include <cmath>

namespace quelvo::db {

QString toText(const QVariant &v) {
    if (!v.isValid() || v.isNull())
        return QString();
    // Whole doubles print without a fraction: 3.0 gives "3", but 2.5 gives "2.5" with up to 15
    // significant digits. The 1e15 bound keeps the cast to qint64 exact.
    if (v.typeId() == QMetaType::Double) {
        const double d = v.toDouble();
        if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 1e15)
            return QString::number(qint64(d));
        return QString::number(d, 'g', 15);
    }
    return v.toString();
}

qint64 toInteger(const QVariant &v, const QString &what) {
    if (!v.isValid() || v.isNull())
        return 0;
    // Only LongLong and Double are read directly; any other type, Int and Bool included, goes
    // through its text.
    switch (v.typeId()) {
    case QMetaType::LongLong:
        return v.toLongLong();
    case QMetaType::Double:
        // llround rounds halves away from zero, so 2.5 gives 3 and -2.5 gives -3.
        return qint64(std::llround(v.toDouble()));
    default: {
        // Surrounding blanks are ignored. " 42 " gives 42, "3.6" fails as an integer but gives 4
        // through the double parse, and "abc" throws.
        const QString t = v.toString().trimmed();
        if (t.isEmpty())
            return 0;
        bool ok = false;
        const qint64 n = t.toLongLong(&ok);
        if (ok)
            return n;
        const double d = t.toDouble(&ok);
        if (ok)
            return qint64(std::llround(d));
        throw DbError(QStringLiteral("'%1' is not a valid integer value for field '%2'").arg(t, what));
    }
    }
}

double toFloat(const QVariant &v, const QString &what) {
    if (!v.isValid() || v.isNull())
        return 0.0;
    // Integers and doubles convert directly; everything else must parse as text, and blank text
    // reads as 0.0.
    if (v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Double)
        return v.toDouble();
    const QString t = v.toString().trimmed();
    if (t.isEmpty())
        return 0.0;
    bool ok = false;
    const double d = t.toDouble(&ok);
    if (!ok)
        throw DbError(QStringLiteral("'%1' is not a valid floating point value for field '%2'").arg(t, what));
    return d;
}

QDateTime toDateTime(const QVariant &v, const QString &what) {
    if (!v.isValid() || v.isNull())
        return QDateTime();
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::LongLong) {
        // A number is a Julian day, as SQLite's date functions use.
        const double jd = v.toDouble();
        // A Julian day begins at noon, so adding 0.5 moves the day boundary to midnight. For
        // 2460000.75, floor(2460001.25) gives day 2460001 and a fraction of 0.25, which is 06:00.
        const qint64 day = qint64(std::floor(jd + 0.5));
        const double frac = jd + 0.5 - double(day);
        return QDateTime(QDate::fromJulianDay(day),
                         QTime(0, 0).addMSecs(int(std::llround(frac * 86400000.0))));
    }
    const QString t = v.toString().trimmed();
    // The formats are tried in order and the first match wins; after them comes ISO. Text that
    // matches none, empty text included, throws.
    for (const char *fmt : {"yyyy-MM-dd hh:mm:ss", "yyyy-MM-dd hh:mm:ss.zzz", "yyyy-MM-dd hh:mm",
                            "yyyy-MM-dd", "yyyy/M/d H:mm:ss", "yyyy/M/d"}) {
        const QDateTime dt = QDateTime::fromString(t, QLatin1String(fmt));
        if (dt.isValid())
            return dt;
    }
    const QDateTime iso = QDateTime::fromString(t, Qt::ISODate);
    if (iso.isValid())
        return iso;
    throw DbError(QStringLiteral("'%1' is not a valid date and time for field '%2'").arg(t, what));
}

ResultFields::ResultFields(QStringList fieldNames) : names(std::move(fieldNames)) {
    // Names are indexed lower-cased and the first one of equal names keeps its slot: for ["ID",
    // "id"], "id" maps to 0.
    for (int i = 0; i < names.size(); ++i)
        if (!index.contains(names[i].toLower()))
            index.insert(names[i].toLower(), i);
}

Result::Result(std::shared_ptr<const ResultFields> fields, int columns, std::vector<QVariant> values)
    : fields_(std::move(fields)), columns_(columns), values_(std::move(values)) {}

const QStringList &Result::fields() const {
    // A default-constructed Result has no fields object; this static empty list lets the method
    // still return a reference.
    static const QStringList none;
    return fields_ ? fields_->names : none;
}

int Result::columnIndex(const QString &name) const {
    return fields_ ? fields_->index.value(name.toLower(), -1) : -1;
}

QVariant Result::Row::value(const QString &name) const {
    const int column = result_->columnIndex(name);
    // A missing name throws a Usage error, whereas a column number out of range reads as an
    // invalid QVariant.
    if (column < 0)
        throw DbError(QStringLiteral("Field '%1' not found").arg(name), DbError::Usage);
    return value(column);
}

QVariant Result::Row::value(int column) const {
    return column >= 0 && column < result_->columns_ ? values_[column] : QVariant();
}

bool Result::Row::isNull(const QString &name) const {
    // Throws the same way as value(name) when the field is absent; it does not return true for it.
    const QVariant v = value(name);
    return !v.isValid() || v.isNull();
}

} // namespace quelvo::db
