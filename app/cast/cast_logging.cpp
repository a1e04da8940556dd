/*
 * Defines the logging category that cast code writes to.
 */
#include "cast/cast_logging.h"

Q_LOGGING_CATEGORY(lcCast, "wavelorn.cast")
