/*
 * Turns caught exceptions into text, taking an AppError's own message where there is one.
 */
#include "core/errors.h"

namespace wavelorn {

QString errorText(const std::exception &error)
{
    if (auto app = dynamic_cast<const AppError *>(&error))
        return app->message();
    return QString::fromUtf8(error.what());
}

QString errorText(const std::exception_ptr &error)
{
    // Rethrowing a null pointer is undefined behaviour, so no error gives an empty text.
    if (!error)
        return {};
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return errorText(e);
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

} // namespace wavelorn
