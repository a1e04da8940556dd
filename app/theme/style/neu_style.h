#pragma once

namespace wavelorn {

// Makes Wavelorn.Neu the Controls style of this process. Call before any engine loads QML that
// imports QtQuick.Controls; it wins over QT_QUICK_CONTROLS_STYLE.
void selectNeuStyle();

} // namespace wavelorn
