#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace wavelorn::devservice {

// The hand-written files of devservice/data: read from the source folder when it is there (so
// edits count without a rebuild), else from the copy built into the binary.
class DataFiles
{
public:
    static std::optional<QByteArray> read(const QString &name);
    // A path a person can edit: the source file, or empty when only the built-in copy exists.
    static QString editablePath(const QString &name);
};

} // namespace wavelorn::devservice
