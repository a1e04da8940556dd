/*
 * Defines the category that alarm messages are logged and filtered under.
 */
#include "alarms/alarms_logging.h"

Q_LOGGING_CATEGORY(lcAlarms, "wavelorn.alarms")
