#pragma once

#include <QObject>
#include <optional>
#include <QPointer>
#include <QQmlEngine>

class QQuickItem;

namespace wavelorn {

// Which surface an item stands on, inherited down the item tree: OnAccentTheme sets
// NeuSurface.onAccent on its content and every control inside draws with the on-accent theme.
// Qt 6.4 has no public propagating attached type, so the lookup walks the parents itself.
class NeuSurface : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("NeuSurface is an attached property")
    QML_ATTACHED(NeuSurface)
    Q_PROPERTY(bool onAccent READ onAccent WRITE setOnAccent RESET resetOnAccent NOTIFY onAccentChanged)

public:
    explicit NeuSurface(QObject *owner);
    static NeuSurface *qmlAttachedProperties(QObject *owner);

    bool onAccent() const { return m_resolved; }
    void setOnAccent(bool onAccent);
    void resetOnAccent();

Q_SIGNALS:
    void onAccentChanged();

private:
    void resolve();
    std::optional<bool> explicitValue() const { return m_explicit; }

    QPointer<QQuickItem> m_item;
    std::optional<bool> m_explicit;
    bool m_resolved = false;
};

} // namespace wavelorn
