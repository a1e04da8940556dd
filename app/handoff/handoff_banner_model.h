#pragma once

#include "core/qml_registry.h"
#include "handoff/handoff_candidate.h"

#include <QQmlEngine>

#include <optional>

namespace wavelorn {

// The home screen's offer to continue what another device played. Dismissed lasts as long as
// the screen that holds it.
class HandoffBannerModel : public RegistryBound
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool shown READ shown NOTIFY changed)
    Q_PROPERTY(QString text READ text NOTIFY changed)
public:
    using RegistryBound::RegistryBound;

    bool shown() const { return m_candidate && !m_dismissed; }
    QString text() const;

    Q_INVOKABLE void dismiss();
    // Plays it here, without waiting for the start.
    Q_INVOKABLE void continuePlaying();

Q_SIGNALS:
    void changed();

protected:
    void bind(Registry &registry) override;

private:
    std::optional<HandoffCandidate> m_candidate;
    bool m_dismissed = false;
    Subscription m_subscription;
};

} // namespace wavelorn
