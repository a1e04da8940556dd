#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>

#include <optional>

namespace wavelorn::devspeaker {

using Fields = QList<QPair<QString, QString>>;

// One control request: SOAPACTION "urn:schemas-upnp-org:service:{Service}:1#{Action}" and the
// action element's in-arguments, unescaped.
struct SoapRequest
{
    QString service; // "AVTransport"
    QString serviceUrn;
    QString action;
    QHash<QString, QString> args;
};

// What an action answers: out-arguments, or a UPnP fault.
struct SoapOutcome
{
    int faultCode = 0;
    QString faultDescription;
    Fields results;

    static SoapOutcome ok(Fields results = {}) { return {0, {}, std::move(results)}; }
    static SoapOutcome fault(int code, QString description) { return {code, std::move(description), {}}; }
};

// nullopt with the reason when the header or the body is not a SOAP call of one action.
std::optional<SoapRequest> parseSoapRequest(const QByteArray &soapActionHeader, const QByteArray &body,
                                            QString &error);

QString escapeXml(const QString &text);
QByteArray resultEnvelope(const QString &serviceUrn, const QString &action, const Fields &results);
QByteArray faultEnvelope(int errorCode, const QString &description);

} // namespace wavelorn::devspeaker
