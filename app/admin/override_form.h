#pragma once

#include <QJsonObject>
#include <QMap>
#include <QStringList>

namespace wavelorn {

// The station editor's override form: what the administrator replaces, adds or removes on one
// station. Saving sends all of it; the service keeps nothing of an earlier override.
struct OverrideForm
{
    QMap<QString, QString> texts; // the twelve text fields by their keys
    QString latitude;
    QString longitude;
    QString mergedInto;
    QString notes;
    QStringList tagsAdd;
    QStringList tagsRemove;
    bool hidden = false;

    static const QStringList &textKeys();
    static QString label(const QString &key);
    static OverrideForm fromOverride(const QJsonObject &override);
    // The body of the save; raises FormatError for a position that is not a number.
    QJsonObject toJson() const;

    // upstream: the station's own tags. A tag typed with spaces and capitals is added trimmed and
    // lower-cased, not when the station already has it.
    bool addTag(const QString &text, const QStringList &upstream);
    // Switches an upstream tag off (into the removed tags) or on again.
    void toggleUpstreamTag(const QString &tag);
    void removeAddedTag(const QString &tag);
    QStringList effectiveTags(const QStringList &upstream) const;

    friend bool operator==(const OverrideForm &, const OverrideForm &) = default;
};

// "a, b" -> ["a", "b"]; a JSON list is taken as it is.
QStringList tagListOf(const QJsonValue &value);

// One row of "Raw vs effective".
struct CompareRow
{
    QString field;
    QString raw;
    QString effective;
    bool differs = false;
};
QList<CompareRow> compareRows(const QJsonObject &raw, const QJsonObject &effective);

} // namespace wavelorn
