#pragma once

#include <QString>

namespace wavelorn {

// Without a GPU, Qt Quick would draw through a software OpenGL (llvmpipe): several threads, a
// large heap and a second or more of CPU at start. Qt's own software renderer draws this app's
// flat screens for a fraction of that. Decided once, before the first window; the user's own
// QT_QUICK_BACKEND or QSG_RHI_BACKEND wins. Returns what was chosen, for the log ("" = Qt's
// default).
QString chooseSceneGraphBackend();

// The rule itself: software when nothing asks otherwise and no GPU render node exists.
bool wantsSoftwareSceneGraph(bool backendRequested, bool hasRenderNode);

} // namespace wavelorn
