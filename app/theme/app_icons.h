#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QUrl>

namespace wavelorn {

// The app's own icons: one-colour 24 px drawings in the module's resources, tinted where they
// are drawn, so that no control depends on an icon theme or a font having a glyph.
class AppIcons : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;

    // The drawing of that name; empty for no name, and with a warning for a name the app does
    // not have.
    Q_INVOKABLE static QUrl source(const QString &name);
    // Every icon the app has.
    static const QStringList &names();
    // The application's own full-colour mark.
    Q_INVOKABLE static QUrl appMark();
};

} // namespace wavelorn
