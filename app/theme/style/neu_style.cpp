#include "neu_style.h"

#include <QQuickStyle>

namespace wavelorn {

void selectNeuStyle()
{
    // The style is fixed once the first engine has loaded the Controls; setting it again warns.
    static const bool selected = [] {
        QQuickStyle::setStyle(QStringLiteral("Wavelorn.Neu"));
        return true;
    }();
    Q_UNUSED(selected);
}

} // namespace wavelorn
