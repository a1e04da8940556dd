/*
 * Defines the logging category that account code writes its warnings to.
 */
#include "account/account_logging.h"

Q_LOGGING_CATEGORY(lcAccount, "wavelorn.account")
