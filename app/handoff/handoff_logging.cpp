/*
 * Defines the logging category that handoff messages are written under.
 */
#include "handoff/handoff_logging.h"

Q_LOGGING_CATEGORY(lcHandoff, "wavelorn.handoff")
