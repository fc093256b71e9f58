/*
 * Defines the lcApp logging category that app_log.h declares, under the name qor.app.
 */
#include "app/app_log.h"

Q_LOGGING_CATEGORY(lcApp, "qor.app")
