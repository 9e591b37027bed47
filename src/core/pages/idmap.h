#pragma once
// Values by question id, for the lookups of a page's data. The ids of every bank table are whole
// numbers, and hashing a number costs a fraction of hashing its text, so an id written as a
// number's plain decimal form is kept by its number; any other text (a leading zero, a blank) is
// kept apart by its text, so no two ids that differ as text ever meet.
#include <QHash>
#include <QString>
#include <optional>
#include <unordered_map>

namespace quelvo::pages {

// The number whose plain decimal form (QString::number) `id` is, if any.
inline std::optional<qint64> plainNumber(QStringView id) {
    qsizetype i = 0;
    const bool negative = !id.isEmpty() && id[0] == u'-';
    if (negative)
        ++i;
    const qsizetype digits = id.size() - i;
    if (digits < 1 || digits > 18 || (id[i] == u'0' && (digits > 1 || negative)))
        return std::nullopt;
    qint64 n = 0;
    for (; i < id.size(); ++i) {
        const char16_t c = id[i].unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        n = n * 10 + (c - u'0');
    }
    return negative ? -n : n;
}

template <typename T> class IdMap {
public:
    // The value of `id`, made empty if it has none.
    T &operator[](const QString &id) {
        if (const std::optional<qint64> n = plainNumber(id))
            return numbers_[*n];
        return others_[id];
    }
    // The value of `id`, or null.
    const T *find(const QString &id) const {
        if (const std::optional<qint64> n = plainNumber(id)) {
            const auto it = numbers_.find(*n);
            return it == numbers_.end() ? nullptr : &it->second;
        }
        const auto it = others_.constFind(id);
        return it == others_.constEnd() ? nullptr : &*it;
    }
    bool contains(const QString &id) const { return find(id) != nullptr; }

private:
    std::unordered_map<qint64, T> numbers_;
    QHash<QString, T> others_;
};

} // namespace quelvo::pages
