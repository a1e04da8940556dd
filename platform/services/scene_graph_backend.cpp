/*
 * Picks Qt Quick's software renderer on Linux machines without a GPU, unless the environment
 * already asks for something.
 */
#include "services/scene_graph_backend.h"

#include <QDir>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QtGlobal>

namespace wavelorn {

bool wantsSoftwareSceneGraph(bool backendRequested, bool hasRenderNode)
{
    return !backendRequested && !hasRenderNode;
}

QString chooseSceneGraphBackend()
{
#if defined(Q_OS_LINUX)
    // Being set is enough: a variable with an empty value still counts as a request.
    const bool requested = qEnvironmentVariableIsSet("QT_QUICK_BACKEND") || qEnvironmentVariableIsSet("QSG_RHI_BACKEND")
                           || qEnvironmentVariableIsSet("QSG_INFO");
    // A GPU shows as a render node; without one only software rendering is left.
    const bool renderNode = !QDir(QStringLiteral("/dev/dri")).entryList({QStringLiteral("renderD*")}, QDir::System).isEmpty();
    // The listing needs QDir::System, since device nodes are otherwise left out.
    if (wantsSoftwareSceneGraph(requested, renderNode)) {
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
        return QStringLiteral("software");
    }
#endif
    // Systems other than Linux always end here.
    return QString();
}

} // namespace wavelorn
