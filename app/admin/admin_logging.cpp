/*
 * Defines the log category under which administration messages can be filtered.
 */
#include "admin/admin_logging.h"

Q_LOGGING_CATEGORY(lcAdmin, "wavelorn.admin")
