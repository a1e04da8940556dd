/*
 * Looks for a named data file in the source folder first and falls back to the Qt resource of the
 * same name.
 */
#include "core/data_files.h"

#include <QFile>
#include <QFileInfo>

namespace wavelorn::devservice {

QString DataFiles::editablePath(const QString &name)
{
    const QString path = QStringLiteral(WAVELORN_DEVSERVICE_DATA_DIR "/") + name;
    return QFileInfo::exists(path) ? path : QString();
}

std::optional<QByteArray> DataFiles::read(const QString &name)
{
    QString path = editablePath(name);
    if (path.isEmpty())
        path = QStringLiteral(":/devservice/data/") + name;
    // A source file that exists but cannot be opened gives nullopt; the resource is not tried
    // then.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

} // namespace wavelorn::devservice
