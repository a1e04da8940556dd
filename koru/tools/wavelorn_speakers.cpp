// wavelorn-speakers: find Sonos speakers on the local network and drive them from a shell.
#include "speaker_commands.h"

#include "ipv4_networks.h"
#include "koru.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QTimer>

#include <cstdio>

namespace {

// Printed by --help as part of the parser's application description. The commands and argument
// counts repeat the shapes table in parse(), and the exit codes repeat ExitCode, so a change to
// one needs the other.
const char *usage =
    "Commands:\n"
    "  discover                      search the network (SSDP) and list the speakers\n"
    "  scan [--network CIDR]...      probe the private networks of this computer, or the\n"
    "                                networks named, for speakers and list them\n"
    "  groups [IP]                   list the groups (asking IP, or the first speaker found)\n"
    "  info IP                       name, group, transport state and what is playing\n"
    "  play IP URI [--radio] [--title TEXT]\n"
    "  pause IP | stop IP\n"
    "  seek IP H:MM:SS\n"
    "  volume IP 0-100\n"
    "\n"
    "Speakers are listed one per line: address, room, group, role (tab-separated).\n"
    "\n"
    "Exit codes: 0 done, 1 no speaker found, 2 bad arguments, 3 speaker unreachable,\n"
    "4 speaker refused the command (UPnP fault or unexpected answer).\n";

// What parse() hands to main(). The command is filled in as the checks go along, so it may be half
// filled when error is set; main() looks at error first.
struct Parsed
{
    SpeakerCommand command;
    QString error; // empty when the command line is usable
};

// Which positional arguments each command takes, and which options apply.
struct Shape
{
    const char *name;
    // Both limits count what follows the command word: 2 for play means the address and the URI.
    int minArgs;
    int maxArgs;
    // Long names without the dashes, spelled as the parser reports them in optionNames().
    QStringList options;
};

// Checks the command word, then the argument count, then which options apply, and only then the
// values; the first problem ends the parse. The option syntax must have been accepted by the
// parser beforehand.
Parsed parse(const QCommandLineParser &parser)
{
    static const QList<Shape> shapes = {
        {"discover", 0, 0, {QStringLiteral("interface"), QStringLiteral("ssdp-to")}},
        {"scan", 0, 0, {QStringLiteral("network"), QStringLiteral("interface"), QStringLiteral("min-netmask")}},
        {"groups", 0, 1, {QStringLiteral("network"), QStringLiteral("interface"), QStringLiteral("min-netmask"),
                          QStringLiteral("ssdp-to")}},
        {"info", 1, 1, {}},
        {"play", 2, 2, {QStringLiteral("radio"), QStringLiteral("title")}},
        {"pause", 1, 1, {}},
        {"stop", 1, 1, {}},
        {"seek", 2, 2, {}},
        {"volume", 2, 2, {}},
    };
    Parsed p;
    SpeakerCommand &c = p.command;
    QStringList args = parser.positionalArguments();
    if (args.isEmpty()) {
        p.error = QStringLiteral("No command given");
        return p;
    }
    // Once the command word is taken off, args holds only the command's own arguments, which is
    // what the limits in the table count.
    c.name = args.takeFirst();
    const auto shape = std::find_if(shapes.begin(), shapes.end(),
                                    [&](const Shape &s) { return c.name == QLatin1String(s.name); });
    if (shape == shapes.end()) {
        p.error = QStringLiteral("Unknown command: %1").arg(c.name);
        return p;
    }
    if (args.size() < shape->minArgs || args.size() > shape->maxArgs) {
        p.error = QStringLiteral("Wrong number of arguments for %1").arg(c.name);
        return p;
    }
    for (const QString &option : parser.optionNames()) {
        if (option != QLatin1String("verbose") && !shape->options.contains(option)) {
            p.error = QStringLiteral("--%1 does not apply to %2").arg(option, c.name);
            return p;
        }
    }

    // The first argument is the speaker's address for every command that takes arguments. Only
    // groups can get here with or without one, and then ip stays empty.
    if (!args.isEmpty()) {
        c.ip = args.takeFirst();
        if (!koru::isIpv4Address(c.ip)) {
            p.error = QStringLiteral("Not a valid IPv4 address string: %1").arg(c.ip);
            return p;
        }
    }
    if (c.name == QLatin1String("play")) {
        c.uri = args.takeFirst();
        c.radio = parser.isSet(QStringLiteral("radio"));
        c.title = parser.value(QStringLiteral("title"));
    } else if (c.name == QLatin1String("seek")) {
        c.timestamp = args.takeFirst();
        static const QRegularExpression format(QStringLiteral("^[0-9][0-9]?:[0-9][0-9]:[0-9][0-9]$"));
        // In this regular expression "$" also matches just before a final newline, so "0:03:20\n"
        // would pass without the second test. Hours may have one or two digits, minutes and
        // seconds need two: "0:03:20" passes, "0:3:20" does not.
        if (!format.match(c.timestamp).hasMatch() || c.timestamp.endsWith(QLatin1Char('\n'))) {
            p.error = QStringLiteral("invalid timestamp, use HH:MM:SS format");
            return p;
        }
    } else if (c.name == QLatin1String("volume")) {
        bool ok = false;
        c.volume = args.takeFirst().toInt(&ok);
        // toInt() gives 0 on failure, which would be a valid volume, so ok has to be tested too.
        // "30%" and "30.5" both fail there.
        if (!ok || c.volume < 0 || c.volume > 100) {
            p.error = QStringLiteral("The volume is a whole number from 0 to 100");
            return p;
        }
    }

    c.networks = parser.values(QStringLiteral("network"));
    // Only a check: the networks travel on in the command as text. Without the option the list is
    // empty and the loop does nothing.
    for (const QString &network : std::as_const(c.networks)) {
        if (!koru::Ipv4Network::parse(network)) {
            p.error = QStringLiteral("'%1' is not a valid IPv4 network (use a.b.c.d/n)").arg(network);
            return p;
        }
    }
    if (parser.isSet(QStringLiteral("interface"))) {
        // The optional must hold a list before anything is appended through it. It stays unset
        // when the option is absent, which keeps "not given" apart from a list of addresses.
        c.interfaces = QList<QHostAddress>();
        for (const QString &address : parser.values(QStringLiteral("interface"))) {
            if (!koru::isIpv4Address(address)) {
                p.error = QStringLiteral("Not a valid IPv4 address string: %1").arg(address);
                return p;
            }
            c.interfaces->append(QHostAddress(address));
        }
    }
    if (parser.isSet(QStringLiteral("min-netmask"))) {
        bool ok = false;
        c.minNetmask = parser.value(QStringLiteral("min-netmask")).toInt(&ok);
        // Without the option the default of 24 from SpeakerCommand stands. The bounds limit the
        // size of a network: 65536 addresses at 16, 4 at 30.
        if (!ok || c.minNetmask < 16 || c.minNetmask > 30) {
            p.error = QStringLiteral("--min-netmask is a prefix length from 16 to 30");
            return p;
        }
    }
    if (parser.isSet(QStringLiteral("ssdp-to"))) {
        const QString target = parser.value(QStringLiteral("ssdp-to"));
        const QString host = target.section(QLatin1Char(':'), 0, 0);
        bool ok = false;
        const int port = target.section(QLatin1Char(':'), 1).toInt(&ok);
        if (!koru::isIpv4Address(host) || !ok || port < 1 || port > 65535) {
            p.error = QStringLiteral("--ssdp-to takes ADDRESS:PORT");
            return p;
        }
        // The range check above makes the narrowing to quint16 lossless.
        c.ssdpTarget = qMakePair(QHostAddress(host), quint16(port));
    }
    return p;
}

// The command is taken by value so that it lives in the coroutine's frame across suspensions. The
// streams are only pointed to and must outlive the run, which they do as locals of main() while
// exec() is running.
QCoro::Task<> runAndQuit(SpeakerCommand command, QTextStream *out, QTextStream *err)
{
    const int code = co_await runSpeakerCommand(std::move(command), *out, *err);
    QCoreApplication::exit(code);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("wavelorn-speakers"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Finds Sonos speakers on the local network and drives them.\n\n")
                                     + QString::fromUtf8(usage));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("command"), QStringLiteral("What to do (see above)."),
                                 QStringLiteral("command [arguments]"));
    parser.addOptions({
        {QStringLiteral("network"), QStringLiteral("scan: a network to probe, such as 192.168.1.0/24 (repeatable)."),
         QStringLiteral("CIDR")},
        {QStringLiteral("interface"),
         QStringLiteral("discover, scan: search from / probe around this local address instead of all (repeatable)."),
         QStringLiteral("IP")},
        {QStringLiteral("min-netmask"), QStringLiteral("scan: prefix length of the interfaces' networks (24)."),
         QStringLiteral("N")},
        {QStringLiteral("ssdp-to"), QStringLiteral("discover: send the search here instead of the multicast group."),
         QStringLiteral("ADDRESS:PORT")},
        {QStringLiteral("radio"), QStringLiteral("play: have the speaker treat the URI as a radio stream.")},
        {QStringLiteral("title"), QStringLiteral("play: the title the speaker shows."), QStringLiteral("TEXT")},
        {QStringLiteral("verbose"), QStringLiteral("Log what koru does to standard error.")},
    });

    QTextStream out(stdout);
    QTextStream err(stderr);
    // parse() is used instead of process(), which would end the program by itself with code 1 on a
    // bad option; here 1 means that no speaker was found.
    if (!parser.parse(QCoreApplication::arguments())) {
        err << "wavelorn-speakers: " << parser.errorText() << "\nTry 'wavelorn-speakers --help'.\n";
        return BadArguments;
    }
    // parse() does not act on --help by itself. Handling it before the command is checked lets
    // --help work with no command given.
    if (parser.isSet(QStringLiteral("help"))) {
        out << parser.helpText();
        return Success;
    }
    if (!parser.isSet(QStringLiteral("verbose")))
        QLoggingCategory::setFilterRules(QStringLiteral("koru.debug=false\nkoru.warning=false"));

    Parsed parsed = parse(parser);
    if (!parsed.error.isEmpty()) {
        err << "wavelorn-speakers: " << parsed.error << "\nTry 'wavelorn-speakers --help'.\n";
        return BadArguments;
    }
    // exit() has no effect before the event loop runs, so the command starts from a zero timer,
    // once exec() is under way. The captured references stay valid because exec() returns before
    // main()'s locals go.
    QTimer::singleShot(0, &app, [&]() { runAndQuit(std::move(parsed.command), &out, &err); });
    return QCoreApplication::exec();
}
