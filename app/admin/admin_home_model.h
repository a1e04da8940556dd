#pragma once

#include "core/qml_registry.h"

#include <QQmlEngine>
#include <QVariantList>

namespace wavelorn {

// The admin home: the overview's cards while they are in, or the loading state or its failure.
class AdminHomeModel : public RegistryBound
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    // Each {title, route, lines: [{label, value, detail, route, indented}]}
    Q_PROPERTY(QVariantList cards READ cards NOTIFY changed)
    Q_PROPERTY(QString snapshot READ snapshot NOTIFY changed)
public:
    using RegistryBound::RegistryBound;

    bool loading() const { return m_loading; }
    QString errorText() const { return m_error; }
    QVariantList cards() const { return m_cards; }
    QString snapshot() const { return m_snapshot; }

    Q_INVOKABLE void refresh();

Q_SIGNALS:
    void changed();

protected:
    void bind(Registry &registry) override;

private:
    bool m_loading = true;
    QString m_error;
    QVariantList m_cards;
    QString m_snapshot;
    Subscription m_subscription;
};

} // namespace wavelorn
