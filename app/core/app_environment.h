#pragma once

#include <QString>

namespace wavelorn {

// The service the app talks to when the command line names none (a build setting).
QString defaultServiceBaseUrl();

} // namespace wavelorn
