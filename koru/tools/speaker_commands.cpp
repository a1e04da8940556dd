/*
 * Carries out one speaker command and reports it as text and an exit code. runSpeakerCommand()
 * awaits run(), which handles discover, scan and groups itself and hands other names to control();
 * exceptions travel back up and become messages and codes there. Results go to out and failures to
 * err. Both streams are held by reference across suspensions and must outlive the task, while the
 * command is passed by value so that each coroutine owns its copy.
 */
#include "speaker_commands.h"

#include "discovery.h"
#include "exceptions.h"
#include "koru.h"
#include "network_scan.h"
#include "zone_group_state.h"

#include <algorithm>

using namespace koru;

namespace {

QString role(const Koru &speaker)
{
    // Tested first, so a satellite is shown as one whatever its coordinator flag says.
    if (speaker.isSatellite())
        return QStringLiteral("satellite");
    return speaker.isCoordinator() ? QStringLiteral("coordinator") : QStringLiteral("member");
}

QList<Koru *> byAddress(QList<Koru *> speakers)
{
    // Compares addresses as numbers, since as text a last part of 10 would sort before 9. The list
    // is a copy, so the caller's order is kept.
    std::sort(speakers.begin(), speakers.end(), [](const Koru *a, const Koru *b) {
        return QHostAddress(a->ipAddress()).toIPv4Address() < QHostAddress(b->ipAddress()).toIPv4Address();
    });
    return speakers;
}

// One line per speaker: address, room, group, role. The zone-group state was just polled, so
// this asks nothing more of the network.
void printSpeakers(const QList<Koru *> &speakers, QTextStream &out)
{
    for (Koru *speaker : byAddress(speakers)) {
        // Stays empty, and prints as an empty column, when no listed group contains the speaker.
        QString groupId;
        for (const ZoneGroup &group : speaker->zoneGroupState().groups()) {
            if (group.contains(speaker))
                groupId = group.uid();
        }
        out << speaker->ipAddress() << '\t' << speaker->playerNameAttribute() << '\t' << groupId << '\t'
            << role(*speaker) << '\n';
    }
}

void printGroups(const QList<ZoneGroup> &groups, QTextStream &out)
{
    for (const ZoneGroup &group : groups) {
        // The coordinator is dereferenced without a check because updateKoruInstances() lists no
        // group without one. It appears again among the indented members, with its role.
        out << group.uid() << '\t' << group.coordinator()->ipAddress() << '\t'
            << group.coordinator()->playerNameAttribute() << '\n';
        for (const Koru *member : group)
            out << '\t' << member->ipAddress() << '\t' << member->playerNameAttribute() << '\t' << role(*member) << '\n';
    }
}

ScanOptions scanOptions(const SpeakerCommand &command)
{
    ScanOptions options;
    options.networksToScan = command.networks;
    options.interfaces = command.interfaces;
    options.minNetmask = command.minNetmask;
    return options;
}

DiscoverOptions discoverOptions(const SpeakerCommand &command)
{
    DiscoverOptions options;
    options.interfaces = command.interfaces;
    // Without a target the destination and port keep the defaults of DiscoverOptions.
    if (command.ssdpTarget) {
        options.destination = command.ssdpTarget->first;
        options.destinationPort = command.ssdpTarget->second;
    }
    return options;
}

// The search first, the probe when nothing answers: how the app finds speakers too.
QCoro::Task<std::optional<QList<Koru *>>> findSpeakers(SpeakerCommand command)
{
    std::optional<QList<Koru *>> zones;
    // Networks named in the command go straight to the probe, as only the scan options carry them.
    // zones is then still unset, which makes the next condition true.
    if (command.networks.isEmpty())
        zones = co_await discover(discoverOptions(command));
    if (!zones || zones->isEmpty())
        zones = co_await scanNetwork(64, 1.0, scanOptions(command));
    co_return zones;
}

QString field(const Results &results, const char *name)
{
    // A missing key gives an empty string, so its line is still printed, with nothing after the
    // label.
    return results.value(QLatin1String(name));
}

QCoro::Task<int> info(Koru &speaker, QTextStream &out)
{
    // All four answers are awaited before the first line is written, so a failing request leaves
    // no partial report. The poll behind playerName() normally leaves a fresh cache that group()
    // can use without asking again.
    const QString name = co_await speaker.playerName();
    const std::optional<ZoneGroup> group = co_await speaker.group();
    const Results transport = co_await speaker.getCurrentTransportInfo();
    const Results track = co_await speaker.getCurrentTrackInfo();
    out << "name: " << name << '\n';
    if (group) {
        out << "group: " << group->uid() << " (coordinator " << group->coordinator()->ipAddress() << ' '
            << group->coordinator()->playerNameAttribute() << ", " << group->members().size() << " members)\n";
    } else {
        out << "group: none\n";
    }
    out << "transport state: " << field(transport, "current_transport_state") << '\n'
        << "transport status: " << field(transport, "current_transport_status") << '\n'
        << "speed: " << field(transport, "current_transport_speed") << '\n'
        << "title: " << field(track, "title") << '\n'
        << "artist: " << field(track, "artist") << '\n'
        << "album: " << field(track, "album") << '\n'
        << "position: " << field(track, "position") << '\n'
        << "duration: " << field(track, "duration") << '\n'
        << "playlist position: " << field(track, "playlist_position") << '\n'
        << "uri: " << field(track, "uri") << '\n'
        << "album art: " << field(track, "album_art") << '\n';
    co_return Success;
}

// Needs command.ip to be set. Each call is awaited here, so an error from the speaker reaches the
// handlers in runSpeakerCommand().
QCoro::Task<int> control(SpeakerCommand command, QTextStream &out)
{
    Koru &speaker = Koru::forAddress(command.ip);
    if (command.name == QLatin1String("info")) {
        const int code = co_await info(speaker, out);
        co_return code;
    }
    if (command.name == QLatin1String("play"))
        co_await speaker.playUri(command.uri, command.radio, command.title);
    else if (command.name == QLatin1String("pause"))
        co_await speaker.pause();
    else if (command.name == QLatin1String("stop"))
        co_await speaker.stop();
    else if (command.name == QLatin1String("seek"))
        co_await speaker.seek(command.timestamp);
    else if (command.name == QLatin1String("volume"))
        co_await speaker.setVolume(command.volume);
    co_return Success;
}

QCoro::Task<int> run(SpeakerCommand command, QTextStream &out, QTextStream &err)
{
    if (command.name == QLatin1String("discover")) {
        // Unlike findSpeakers(), this does not fall back to a probe when the search finds nothing.
        const auto zones = co_await discover(discoverOptions(command));
        if (!zones || zones->isEmpty()) {
            err << "No speaker answered the search\n";
            co_return NothingFound;
        }
        printSpeakers(*zones, out);
        co_return Success;
    }
    if (command.name == QLatin1String("scan")) {
        const auto zones = co_await scanNetwork(64, 1.0, scanOptions(command));
        if (!zones || zones->isEmpty()) {
            err << "No speakers found\n";
            co_return NothingFound;
        }
        printSpeakers(*zones, out);
        co_return Success;
    }
    if (command.name == QLatin1String("groups")) {
        // A given address skips the search, and that speaker is asked directly.
        Koru *speaker = command.ip.isEmpty() ? nullptr : &Koru::forAddress(command.ip);
        if (!speaker) {
            const auto zones = co_await findSpeakers(command);
            if (!zones || zones->isEmpty()) {
                err << "No speakers found\n";
                co_return NothingFound;
            }
            // One speaker reports the grouping of its whole household, so the first is enough.
            // Groups of another household on the same network are not printed.
            speaker = zones->first();
        }
        const QList<ZoneGroup> groups = co_await speaker->allGroups();
        printGroups(groups, out);
        co_return Success;
    }
    const int code = co_await control(command, out);
    co_return code;
}

} // namespace

QCoro::Task<int> runSpeakerCommand(SpeakerCommand command, QTextStream &out, QTextStream &err)
{
    // Built before the command is moved into run(), because the handlers below still need the
    // address.
    const QString speaker = command.ip.isEmpty() ? QStringLiteral("The speaker") : QStringLiteral("Speaker ") + command.ip;
    int code = Success;
    try {
        code = co_await run(std::move(command), out, err);
    } catch (const TimeoutError &error) {
        err << speaker << " is unreachable: " << error.message() << '\n';
        code = Unreachable;
    } catch (const NetworkError &error) {
        err << speaker << " is unreachable: " << error.message() << '\n';
        code = Unreachable;
    } catch (const KoruUPnPException &error) {
        err << speaker << " refused the command: UPnP error " << error.errorCode() << ": " << error.message() << '\n';
        code = Refused;
    } catch (const Error &error) {
        // The message is cut to 500 characters so that a long one does not flood the terminal.
        err << speaker << " gave an unexpected answer: " << error.message().left(500) << '\n';
        code = Refused;
    }
    // Reached after a handled failure as well, so whatever was printed before the error still
    // comes out, ahead of the message.
    out.flush();
    err.flush();
    co_return code;
}
