#pragma once

#include <QList>
#include <QString>

namespace wavelorn::listFilter {

// Short lists that arrive whole offer a filter field from this many items on.
constexpr int defaultThreshold = 40;

inline bool showsField(qsizetype itemCount, int threshold = defaultThreshold)
{
    return itemCount >= threshold;
}

// The filter a field's text stands for: trimmed and lower-cased; "" lets everything through.
inline QString normalize(const QString &fieldText)
{
    return fieldText.trimmed().toLower();
}

inline bool matches(const QString &label, const QString &normalizedFilter)
{
    return normalizedFilter.isEmpty() || label.toLower().contains(normalizedFilter);
}

// The items whose label contains the field's text, ignoring case, in the order given.
template<typename T, typename Label>
QList<T> apply(const QList<T> &items, Label label, const QString &fieldText)
{
    const QString filter = normalize(fieldText);
    if (filter.isEmpty())
        return items;
    QList<T> kept;
    for (const T &item : items)
        if (matches(label(item), filter))
            kept.append(item);
    return kept;
}

} // namespace wavelorn::listFilter
