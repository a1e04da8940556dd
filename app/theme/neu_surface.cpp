/*
 * Works out for each attached object whether its item stands on an accent surface: its own
 * explicit value wins, then that of the nearest ancestor with one, otherwise false. Setting or
 * clearing a value emits one shared signal, on which every attached object resolves again; a new
 * parent of the item does the same for that object alone.
 */
#include "theme/neu_surface.h"

#include <QQuickItem>

namespace wavelorn {

namespace {

// Tells every attached object to look again when one of them is set explicitly: an ancestor
// may have changed. Few of them exist and the walk is short.
class SurfaceChanges : public QObject
{
    Q_OBJECT
public:
    static SurfaceChanges &instance()
    {
        static SurfaceChanges changes;
        return changes;
    }
Q_SIGNALS:
    void changed();
};

QQuickItem *visualParent(QObject *object)
{
    if (auto *item = qobject_cast<QQuickItem *>(object))
        return item->parentItem();
    return nullptr;
}

} // namespace

NeuSurface::NeuSurface(QObject *owner) : QObject(owner), m_item(qobject_cast<QQuickItem *>(owner))
{
    if (m_item)
        connect(m_item, &QQuickItem::parentChanged, this, &NeuSurface::resolve);
    connect(&SurfaceChanges::instance(), &SurfaceChanges::changed, this, &NeuSurface::resolve);
    resolve();
}

NeuSurface *NeuSurface::qmlAttachedProperties(QObject *owner)
{
    return new NeuSurface(owner);
}

void NeuSurface::setOnAccent(bool onAccent)
{
    // Unset and false differ: an explicit false on an unset object is a change, and it shields the
    // content from an ancestor's true.
    if (m_explicit == onAccent)
        return;
    m_explicit = onAccent;
    // This object listens to the shared signal as well, so it needs no resolve() call of its own.
    Q_EMIT SurfaceChanges::instance().changed();
}

void NeuSurface::resetOnAccent()
{
    if (!m_explicit)
        return;
    m_explicit.reset();
    Q_EMIT SurfaceChanges::instance().changed();
}

void NeuSurface::resolve()
{
    bool value = false;
    if (m_explicit) {
        value = *m_explicit;
    } else {
        for (QQuickItem *it = visualParent(parent()); it; it = it->parentItem()) {
            // The false argument asks only for an existing attached object, so the walk creates
            // none on the ancestors.
            auto *attached = qobject_cast<NeuSurface *>(qmlAttachedPropertiesObject<NeuSurface>(it, false));
            if (attached && attached->explicitValue()) {
                value = *attached->explicitValue();
                break;
            }
        }
    }
    // The shared signal reaches objects it does not affect; stopping here spares their bindings.
    if (value == m_resolved)
        return;
    m_resolved = value;
    Q_EMIT onAccentChanged();
}

} // namespace wavelorn

#include "neu_surface.moc"
