/*
 * Defines the logging category that the podcast code writes to.
 */
#include "podcast/podcast_logging.h"

Q_LOGGING_CATEGORY(lcPodcast, "wavelorn.podcast")
