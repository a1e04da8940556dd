/*
 * Defines the logging category "koru" that the debug and warning lines are written under.
 */
#include "koru_logging.h"

Q_LOGGING_CATEGORY(lcKoru, "koru")
