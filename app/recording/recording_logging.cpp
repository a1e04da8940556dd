/*
 * Defines the logging category under which the recording code writes its warnings.
 */
#include "recording/recording_logging.h"

Q_LOGGING_CATEGORY(lcRecording, "wavelorn.recording")
