/*
 * Defines the logging categories, whose dotted names let rules filter by subsystem.
 */
#include "core/logging.h"

Q_LOGGING_CATEGORY(lcCore, "wavelorn.core")
Q_LOGGING_CATEGORY(lcApi, "wavelorn.api")
Q_LOGGING_CATEGORY(lcPlayback, "wavelorn.playback")
Q_LOGGING_CATEGORY(lcShell, "wavelorn.shell")
Q_LOGGING_CATEGORY(lcPlatform, "wavelorn.platform")
