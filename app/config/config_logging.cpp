/*
 * Defines the logging category that the configuration messages are written to.
 */
#include "config/config_logging.h"

Q_LOGGING_CATEGORY(lcConfig, "wavelorn.config")
