/*
 * Reads and edits a JSON document by paths of keys, and converts between its values and the text
 * of form fields. The converters return nullopt for blank input, and setDocPath takes nullopt as a
 * removal, so an emptied field deletes its entry. valueAt and fieldText go the other way, from
 * document to text. parseRaw and prettyText convert the whole document at once.
 */
#include "admin/config_doc.h"

#include "admin/admin_text.h"
#include "core/errors.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace wavelorn::configdoc {

namespace {

// QJsonObject is a value, so child is a copy: the recursion edits the copy, and each level has to
// insert it back into its parent. Removing version.minimum from {"version": {"minimum": "1.3.50"}}
// empties child, so "version" goes too and {} is left.
void setIn(QJsonObject &object, const QStringList &path, qsizetype at, const std::optional<QJsonValue> &value)
{
    const QString &key = path[at];
    if (at == path.size() - 1) {
        if (value)
            object.insert(key, *value);
        else
            object.remove(key);
        return;
    }
    QJsonObject child = object.value(key).toObject();
    // Removing below a missing key or a non-object leaves the document as it is; a write there
    // goes on and replaces a scalar with an object.
    if (!value && !object.value(key).isObject())
        return;
    setIn(child, path, at + 1, value);
    if (child.isEmpty() && !value)
        object.remove(key);
    else
        object.insert(key, child);
}

} // namespace

void setDocPath(QJsonObject &doc, const QStringList &path, const std::optional<QJsonValue> &value)
{
    if (!path.isEmpty())
        setIn(doc, path, 0, value);
}

QJsonValue valueAt(const QJsonObject &doc, const QStringList &path)
{
    QJsonValue current = doc;
    for (const QString &key : path) {
        if (!current.isObject())
            return QJsonValue(QJsonValue::Undefined);
        current = current.toObject().value(key);
    }
    return current;
}

std::optional<QJsonValue> textValue(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return QJsonValue(trimmed);
}

std::optional<QJsonValue> numberValue(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    bool ok = false;
    const double number = trimmed.toDouble(&ok);
    if (ok && std::isfinite(number))
        return QJsonValue(number);
    return QJsonValue(trimmed);
}

std::optional<QJsonValue> idListValue(const QString &text)
{
    QJsonArray ids;
    for (const QString &part : text.split(QLatin1Char(','))) {
        const QString id = part.trimmed();
        if (!id.isEmpty())
            ids.append(id);
    }
    if (ids.isEmpty())
        return std::nullopt;
    return QJsonValue(ids);
}

QString fieldText(const QJsonValue &value)
{
    if (value.isString())
        return value.toString();
    if (value.isDouble())
        return admintext::number(value.toDouble());
    if (value.isBool())
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    if (value.isArray()) {
        QStringList parts;
        for (const QJsonValue &item : value.toArray())
            parts << fieldText(item);
        return parts.join(QStringLiteral(", "));
    }
    return QString();
}

QJsonObject parseRaw(const QString &text)
{
    QJsonParseError error{};
    // The text is parsed as UTF-8, so the offset in the error counts bytes, not characters.
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError)
        throw FormatError(QStringLiteral("%1 at offset %2").arg(error.errorString()).arg(error.offset));
    if (!document.isObject())
        throw FormatError(QStringLiteral("top level must be an object"));
    return document.object();
}

QString prettyText(const QJsonObject &doc)
{
    // Qt indents by four; the editor shows two.
    const QString four = QString::fromUtf8(QJsonDocument(doc).toJson(QJsonDocument::Indented));
    QStringList lines = four.split(QLatin1Char('\n'));
    // Line breaks inside JSON strings are escaped, so leading spaces are always indentation; eight
    // become four.
    for (QString &line : lines) {
        qsizetype spaces = 0;
        while (spaces < line.size() && line[spaces] == QLatin1Char(' '))
            ++spaces;
        line = QString(spaces / 2, QLatin1Char(' ')) + line.mid(spaces);
    }
    return lines.join(QLatin1Char('\n')).trimmed();
}

} // namespace wavelorn::configdoc
