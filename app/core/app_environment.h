#pragma once

#include <QString>

namespace wavelorn {

// Process-wide start-up settings the host reads from the command line before the entry runs.
struct AppEnvironment
{
    QString serviceBaseUrl;

    static AppEnvironment &current();
    static QString defaultServiceBaseUrl();
};

} // namespace wavelorn
