/*
 * Turns a household's zone group XML into lists of groups and speakers, and answers the Koru
 * questions about visibility, grouping and name from them. Those questions first await poll(),
 * which asks the speaker unless the cache is fresh. processPayload() then normalises the answer,
 * stops at a duplicate, and otherwise has updateKoruInstances() rebuild the lists and write the
 * attributes into the Koru objects. Speakers with the same household id share one state, so an
 * answer from one of them serves the others too.
 */
#include "zone_group_state.h"

#include "exceptions.h"
#include "koru.h"
#include "koru_logging.h"
#include "timers.h"
#include "xml.h"

#include <QHash>
#include <QXmlStreamWriter>

#include <algorithm>
#include <memory>

namespace koru {

struct ZoneGroupStateRegistry
{
    static ZoneGroupState &get(const QString &householdId)
    {
        // Holding the states by pointer keeps their addresses fixed when the hash grows, so
        // references handed out earlier stay valid. Entries are not removed.
        static QHash<QString, std::shared_ptr<ZoneGroupState>> states;
        auto &slot = states[householdId];
        // operator[] has just inserted a null pointer if the id is new. A plain new is used
        // because make_shared could not reach the private constructor.
        if (!slot)
            slot.reset(new ZoneGroupState);
        return *slot;
    }
};

ZoneGroupState &ZoneGroupState::forHousehold(const QString &householdId)
{
    return ZoneGroupStateRegistry::get(householdId);
}

namespace {

// Groups sort by Coordinator, members and satellites by UUID. Elements with neither get an empty
// key and come first.
QString sortKey(const XmlElement &element)
{
    if (auto coordinator = element.attribute(u"Coordinator"))
        return *coordinator;
    return element.attribute(u"UUID").value_or(QString());
}

void sortChildren(XmlElement &element)
{
    for (XmlElement &child : element.children)
        sortChildren(child);
    // A stable sort leaves elements with equal keys in document order, so the result depends only
    // on the input.
    std::stable_sort(element.children.begin(), element.children.end(),
                     [](const XmlElement &a, const XmlElement &b) { return sortKey(a) < sortKey(b); });
    // Each text piece is numbered by the children before it, which means nothing once they are
    // reordered.
    element.texts.clear();
}

// Namespaces are written by URI (the writer picks the prefixes), so the text reads back the same.
void write(QXmlStreamWriter &writer, const XmlElement &element)
{
    writer.writeStartElement(element.namespaceUri, element.localName);
    // Attributes keep the order they arrived in, so payloads that differ in that order do not
    // compare as equal.
    for (const QXmlStreamAttribute &attribute : element.attributes)
        writer.writeAttribute(attribute.namespaceUri().toString(), attribute.name().toString(),
                              attribute.value().toString());
    for (const XmlElement &child : element.children)
        write(writer, child);
    writer.writeEndElement();
}

QString serialize(const XmlElement &root)
{
    QString out;
    QXmlStreamWriter writer(&out);
    writer.setAutoFormatting(false);
    write(writer, root);
    return out;
}

bool attributeIs(const XmlElement &element, QStringView name, QStringView value)
{
    const auto found = element.attribute(name);
    return found && *found == value;
}

void appendOnce(QList<Koru *> &list, Koru *speaker)
{
    if (!list.contains(speaker))
        list.append(speaker);
}

} // namespace

std::optional<QString> ZoneGroupState::normalizePayload(const QString &payload)
{
    XmlParseResult parsed = parseXml(payload);
    if (!parsed.root)
        return std::nullopt;
    sortChildren(*parsed.root);
    return serialize(*parsed.root);
}

QCoro::Task<> ZoneGroupState::poll(Koru &speaker)
{
    // The expiry counts from the processed answer: one handled at 1000 ms keeps the cache fresh
    // until 6000 ms, and a poll at 6000 asks again.
    if (m_cacheExpiryMs > timers().nowMs()) {
        // Cache hits count as processed too, so this number can grow without a new payload.
        ++m_processedCount;
        qCDebug(lcKoru) << "Zone group state is fresh; not asking" << speaker.ipAddress();
        co_return;
    }
    const QString action = QStringLiteral("GetZoneGroupState");
    Results results;
    try {
        results = co_await speaker.zoneGroupTopology().sendCommand(action);
    } catch (const KoruUPnPException &error) {
        qCWarning(lcKoru).noquote() << "UPnP error asking" << speaker.ipAddress()
                                    << "for its zone group state:" << error.message();
        // The expiry has not moved, so the next poll asks again. Exceptions of other types leave
        // the same way, just without this log line.
        throw;
    }
    const auto payload = results.constFind(QStringLiteral("ZoneGroupState"));
    if (payload != results.constEnd()) {
        processPayload(*payload, speaker.ipAddress());
        // Set after a duplicate or unreadable payload as well, so a speaker sending bad XML is not
        // asked again at once. Payloads handed straight to processPayload() do not extend the
        // cache.
        m_cacheExpiryMs = timers().nowMs() + cacheMs;
    }
}

void ZoneGroupState::processPayload(const QString &payload, const QString &sourceIp)
{
    ++m_processedCount;
    XmlParseResult parsed = parseXml(payload);
    QString normalized;
    if (parsed.root) {
        sortChildren(*parsed.root);
        normalized = serialize(*parsed.root);
    } else {
        qCWarning(lcKoru).noquote() << "Zone group state from" << sourceIp
                                    << "could not be normalised:" << parsed.error;
        // The raw text stands in for the normal form, so the same broken payload is recognised as
        // a duplicate next time.
        normalized = payload;
    }
    if (normalized == m_lastPayload) {
        qCDebug(lcKoru).noquote() << "Duplicate zone group state from" << sourceIp << "(processed"
                                  << m_processedCount << "updated" << m_updateCount << ")";
        return;
    }
    ++m_updateCount;
    // Stored before the XML check on purpose of the duplicate test above: a broken payload is
    // remembered too, and the next good one differs from it and is applied.
    m_lastPayload = normalized;
    if (!parsed.root) {
        qCWarning(lcKoru).noquote() << "Zone group state from" << sourceIp << "skipped: not XML";
        return;
    }
    qCDebug(lcKoru).noquote() << "Updating zone groups from" << sourceIp << "(update" << m_updateCount << ")";
    // The tree was sorted above, so groups, members and satellites are read in key order.
    updateKoruInstances(*parsed.root);
}

void ZoneGroupState::clearZoneGroups()
{
    m_groups.clear();
    m_allZones.clear();
    m_visibleZones.clear();
    // Without this the next identical payload would count as a duplicate and the lists would stay
    // empty.
    m_lastPayload.clear();
    m_cacheExpiryMs = -1200 * 1000;
}

// Rebuilds the lists from nothing, without suspending midway. Speakers that have dropped out of
// the payload leave the lists, but their Koru objects keep the attributes they had.
void ZoneGroupState::updateKoruInstances(const XmlElement &root)
{
    m_groups.clear();
    m_allZones.clear();
    m_visibleZones.clear();

    // The groups may sit inside a ZoneGroups element or directly under the root.
    const XmlElement *zoneGroups = root.child(u"ZoneGroups");
    if (!zoneGroups)
        zoneGroups = &root;
    for (const XmlElement &groupElement : zoneGroups->children) {
        if (groupElement.localName != QLatin1String("ZoneGroup"))
            continue;
        const auto coordinatorUid = groupElement.attribute(u"Coordinator");
        const auto groupId = groupElement.attribute(u"ID");
        if (!coordinatorUid || !groupId) {
            qCWarning(lcKoru) << "Zone group without Coordinator or ID skipped";
            continue;
        }
        Koru *coordinator = nullptr;
        QList<Koru *> members;
        for (const XmlElement &memberElement : groupElement.children) {
            if (memberElement.localName != QLatin1String("ZoneGroupMember"))
                continue;
            // This also stores the member's uid, so it has to run before the comparison with the
            // coordinator's uid below.
            Koru *member = parseZoneGroupMember(memberElement);
            if (!member)
                continue;
            // Flags are written for both outcomes, so a speaker that was a satellite in an earlier
            // payload does not stay one.
            member->setIsSatellite(false);
            member->setSatelliteParent(nullptr);
            const bool leads = member->uid() == *coordinatorUid;
            member->setIsCoordinator(leads);
            if (leads)
                coordinator = member;
            member->setIsBridge(attributeIs(memberElement, u"IsZoneBridge", u"1"));
            appendOnce(members, member);
            bool hasSatellites = false;
            for (const XmlElement &satelliteElement : memberElement.children) {
                if (satelliteElement.localName != QLatin1String("Satellite"))
                    continue;
                // Set before the satellite is parsed, so one with an unusable Location still
                // counts.
                hasSatellites = true;
                Koru *satellite = parseZoneGroupMember(satelliteElement);
                if (!satellite)
                    continue;
                satellite->setIsSatellite(true);
                satellite->setSatelliteParent(member);
                appendOnce(members, satellite);
            }
            member->setHasSatellites(hasSatellites);
        }
        // A listed group therefore has a non-null coordinator, which callers dereference. The
        // members of a group dropped here are still in the zone lists, as parseZoneGroupMember()
        // added them.
        if (!coordinator) {
            qCDebug(lcKoru).noquote() << "Zone group" << *groupId << "has no coordinator; not listed";
            continue;
        }
        m_groups.append(ZoneGroup(*groupId, coordinator, members));
    }
}

Koru *ZoneGroupState::parseZoneGroupMember(const XmlElement &member)
{
    const QString location = member.attribute(u"Location").value_or(QString());
    const qsizetype slashes = location.indexOf(QLatin1String("//"));
    if (slashes < 0) {
        qCWarning(lcKoru).noquote() << "Zone group member without a usable Location skipped:" << location.left(200);
        return nullptr;
    }
    const QString ip = location.mid(slashes + 2).section(QLatin1Char(':'), 0, 0);
    Koru *speaker = nullptr;
    try {
        speaker = &Koru::forAddress(ip);
    } catch (const KoruException &error) {
        qCWarning(lcKoru).noquote() << "Zone group member skipped:" << error.message().left(200);
        return nullptr;
    }

    // An absent attribute leaves the speaker's earlier value in place.
    auto copy = [&](QStringView name, void (Koru::*set)(const QString &)) {
        if (const auto value = member.attribute(name))
            (speaker->*set)(*value);
    };
    copy(u"BootSeq", &Koru::setBootSeqnum);
    copy(u"ChannelMapSet", &Koru::setChannelMap);
    copy(u"HTSatChanMapSet", &Koru::setHtSatChanMap);
    copy(u"MicEnabled", &Koru::setMicEnabled);
    copy(u"UUID", &Koru::setUid);
    copy(u"VoiceConfigState", &Koru::setVoiceConfigState);
    copy(u"ZoneName", &Koru::setPlayerNameAttribute);

    // "RINCON_A:LF,LF;RINCON_B:RF,RF": this speaker's part names its channel.
    for (const QString &map : {speaker->channelMap(), speaker->htSatChanMap()}) {
        if (map.isEmpty())
            continue;
        for (const QString &part : map.split(QLatin1Char(';'))) {
            // For uid RINCON_B in the example above, the second part matches and the text after
            // its last colon gives "RF,RF". The uid must be up to date by now, hence the copying
            // first. The HTSatChanMapSet map is read second, so its channel wins if both name one.
            if (part.startsWith(speaker->uid()))
                speaker->setChannel(part.section(QLatin1Char(':'), -1));
        }
    }

    if (!attributeIs(member, u"Invisible", u"1"))
        appendOnce(m_visibleZones, speaker);
    appendOnce(m_allZones, speaker);
    return speaker;
}

namespace {

// The questions are free coroutines that the members hand out: as member coroutines of Koru
// (g++ 12) they gave empty results when they ended without suspending, on a fresh cache.
QCoro::Task<QList<Koru *>> visibleZonesOf(Koru &speaker)
{
    ZoneGroupState &state = speaker.zoneGroupState();
    co_await state.poll(speaker);
    // Returns a copy, so a later payload that rebuilds the lists does not change what the caller
    // holds.
    co_return state.visibleZones();
}

QCoro::Task<bool> isVisibleOf(Koru &speaker)
{
    const QList<Koru *> zones = co_await visibleZonesOf(speaker);
    co_return zones.contains(&speaker);
}

QCoro::Task<QList<ZoneGroup>> allGroupsOf(Koru &speaker)
{
    ZoneGroupState &state = speaker.zoneGroupState();
    co_await state.poll(speaker);
    co_return state.groups();
}

QCoro::Task<std::optional<ZoneGroup>> groupOf(Koru &speaker)
{
    const QList<ZoneGroup> groups = co_await allGroupsOf(speaker);
    for (const ZoneGroup &candidate : groups) {
        if (candidate.contains(&speaker))
            co_return candidate;
    }
    // Reached when no listed group holds the speaker, for instance because its group had no
    // coordinator.
    co_return std::nullopt;
}

QCoro::Task<QString> playerNameOf(Koru &speaker)
{
    ZoneGroupState &state = speaker.zoneGroupState();
    co_await state.poll(speaker);
    // The poll stores ZoneName in the speaker as a side effect; with a fresh cache this is the
    // name from an earlier payload.
    co_return speaker.playerNameAttribute();
}

} // namespace

ZoneGroupState &Koru::zoneGroupState() const
{
    return ZoneGroupState::forHousehold(householdId());
}

// Like the members below, it passes *this by reference into a coroutine, so the Koru object must
// live until the task ends.
QCoro::Task<QList<Koru *>> Koru::visibleZones()
{
    return visibleZonesOf(*this);
}

QCoro::Task<bool> Koru::isVisible()
{
    return isVisibleOf(*this);
}

QCoro::Task<QList<ZoneGroup>> Koru::allGroups()
{
    return allGroupsOf(*this);
}

QCoro::Task<std::optional<ZoneGroup>> Koru::group()
{
    return groupOf(*this);
}

QCoro::Task<QString> Koru::playerName()
{
    return playerNameOf(*this);
}

} // namespace koru
