#pragma once

#include "identity.h"
#include "player.h"
#include "soap.h"

#include <mutex>

namespace wavelorn::devspeaker {

// The speaker's transport, rendering and grouping, driven by control requests from the HTTP
// threads and by the pipeline's reports from the main thread; one lock for all of it.
class Speaker
{
public:
    explicit Speaker(Identity identity);

    bool init(const QString &sinkDescription, int volume, QString &error);
    const Identity &identity() const { return m_identity; }

    // One control request, by the service its SOAPACTION names.
    SoapOutcome handle(const SoapRequest &request);
    // The speaker's own stop button.
    void stopFromOutside();
    // A few lines for people: state, URI, position, title, volume.
    QString statusText();

    // Main thread: the pipeline's news, and the periodic line while audio plays.
    void pollPipeline();
    void reportProgress();
    // Before exit.
    void shutDown();

private:
    SoapOutcome avTransport(const SoapRequest &request);
    SoapOutcome renderingControl(const SoapRequest &request);
    SoapOutcome zoneGroupTopology(const SoapRequest &request);
    SoapOutcome setUri(const SoapRequest &request);
    SoapOutcome seek(const SoapRequest &request);
    QString transportState() const;
    QString trackMetadata() const;
    Fields positionInfo() const;

    Identity m_identity;
    std::mutex m_mutex;
    Player m_player;
    QString m_uri; // as the controller sent it
    QString m_metadata; // the DIDL-Lite sent with it
    bool m_radio = false;
    QString m_status = QStringLiteral("OK");
    int m_volume = 20;
    bool m_mute = false;
};

} // namespace wavelorn::devspeaker
