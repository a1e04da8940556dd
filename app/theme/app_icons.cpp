/*
 * Maps icon names to the URLs of SVG drawings in the module's resources. names() is the list
 * source() checks against before it builds a URL, so a mistyped name gives a warning and an empty
 * URL instead of a path to a missing file. The list is not compared with the resources: a new icon
 * needs both its drawing and its entry here.
 */
#include "theme/app_icons.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcThemeIcons, "wavelorn.theme")

namespace wavelorn {

// Where app/CMakeLists.txt puts the drawings in the QML module's resources.
static QString iconFolder()
{
    // The closing slash matters, as names are appended directly.
    return QStringLiteral("qrc:/Wavelorn/App/icons/");
}

const QStringList &AppIcons::names()
{
    // Each entry is the file name without ".svg". The order and the groups have no effect on the
    // lookup, which is case-sensitive: "Play" is not found.
    static const QStringList all{
        // Transport
        QStringLiteral("play"), QStringLiteral("pause"), QStringLiteral("stop"), QStringLiteral("previous"),
        QStringLiteral("next"), QStringLiteral("record"), QStringLiteral("replay-30"), QStringLiteral("forward-30"),
        QStringLiteral("replay"), QStringLiteral("forward"), QStringLiteral("speed"), QStringLiteral("mic"),
        QStringLiteral("volume-off"), QStringLiteral("volume-down"), QStringLiteral("volume-up"),
        QStringLiteral("play-circle"),
        // Navigation
        QStringLiteral("menu"), QStringLiteral("back"), QStringLiteral("search"), QStringLiteral("close"),
        QStringLiteral("more"), QStringLiteral("chevron-down"), QStringLiteral("chevron-right"),
        QStringLiteral("chevron-left"), QStringLiteral("open-external"), QStringLiteral("refresh"),
        QStringLiteral("home"), QStringLiteral("sort"),
        // Actions and states
        QStringLiteral("star"), QStringLiteral("star-filled"), QStringLiteral("edit"), QStringLiteral("delete"),
        QStringLiteral("add"), QStringLiteral("check"), QStringLiteral("warning"), QStringLiteral("info"),
        QStringLiteral("send"), QStringLiteral("mail"), QStringLiteral("settings"), QStringLiteral("lock"),
        QStringLiteral("login"), QStringLiteral("logout"), QStringLiteral("shield"), QStringLiteral("tag"),
        QStringLiteral("add-circle"), QStringLiteral("copy"),
        // Things
        QStringLiteral("radio"), QStringLiteral("podcast"), QStringLiteral("music-note"), QStringLiteral("person"),
        QStringLiteral("speaker"), QStringLiteral("this-device"), QStringLiteral("timer"), QStringLiteral("alarm"),
        QStringLiteral("folder"), QStringLiteral("folder-new"), QStringLiteral("file"), QStringLiteral("radar"),
        QStringLiteral("equaliser"), QStringLiteral("article"),
        // Appearance
        QStringLiteral("theme-system"), QStringLiteral("theme-light"), QStringLiteral("theme-dark"),
    };
    return all;
}

QUrl AppIcons::source(const QString &name)
{
    // Tested first so that a control without an icon causes no warning.
    if (name.isEmpty())
        return {};
    if (!names().contains(name)) {
        qCWarning(lcThemeIcons) << "no icon named" << name;
        return {};
    }
    // "play" becomes qrc:/Wavelorn/App/icons/play.svg.
    return QUrl(iconFolder() + name + QStringLiteral(".svg"));
}

QUrl AppIcons::appMark()
{
    // The mark lies in a subfolder and is not in names(), so source() does not find it.
    return QUrl(iconFolder() + QStringLiteral("app/wavelorn.svg"));
}

} // namespace wavelorn
