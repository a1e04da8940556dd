/*
 * Keeps header fields in one ordered list searched linearly without regard to case, and builds the
 * translated texts for requests that fail without an answer.
 */
#include "api/http_types.h"

#include <QCoreApplication>

namespace wavelorn {

namespace {
bool sameName(const QByteArray &a, const QByteArray &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}
} // namespace

void HttpHeaders::set(const QByteArray &name, const QByteArray &value)
{
    // The first match keeps its place and the spelling of its name and takes the new value; later
    // duplicates are erased. With A: 1, B: 2, a: 3, setting "a" to 9 leaves A: 9, B: 2.
    for (auto it = m_fields.begin(); it != m_fields.end(); ++it) {
        if (sameName(it->first, name)) {
            it->second = value;
            m_fields.erase(std::remove_if(it + 1, m_fields.end(), [&](const auto &f) { return sameName(f.first, name); }),
                           m_fields.end());
            return;
        }
    }
    m_fields.append({name, value});
}

void HttpHeaders::remove(const QByteArray &name)
{
    m_fields.removeIf([&](const auto &f) { return sameName(f.first, name); });
}

bool HttpHeaders::contains(const QByteArray &name) const
{
    // A field with an empty value still counts as present.
    return value(name).has_value();
}

std::optional<QByteArray> HttpHeaders::value(const QByteArray &name) const
{
    for (const auto &[n, v] : m_fields)
        if (sameName(n, name))
            return v;
    return std::nullopt;
}

void HttpHeaders::merge(const HttpHeaders &other)
{
    // Going through set keeps this object's order for names it already has; new names go to the
    // end in other's order.
    for (const auto &[name, value] : other.m_fields)
        set(name, value);
}

QString requestFailure::timedOut(const QString &host)
{
    return QCoreApplication::translate("RequestFailure", "The request to %1 timed out").arg(host);
}

QString requestFailure::cancelled(const QString &host)
{
    return QCoreApplication::translate("RequestFailure", "The request to %1 was cancelled").arg(host);
}

QString requestFailure::noResponse(const QString &host)
{
    return QCoreApplication::translate("RequestFailure", "No response from %1").arg(host);
}

} // namespace wavelorn
