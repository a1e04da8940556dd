#pragma once

#include <QByteArray>

namespace wavelorn::testing {

// JSON written with single quotes for double ones, so that a test reads like its data (and moc,
// which knows no raw strings, reads the test).
inline QByteArray sq(const char *text)
{
    QByteArray json(text);
    json.replace('\'', '"');
    return json;
}

} // namespace wavelorn::testing
