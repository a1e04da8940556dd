/*
 * Turns the command line into a checked Options value, or into an error message and nullopt. A
 * table maps each option that takes a value to a closure that checks the text and writes it
 * straight into its field, so the loop only splits arguments and looks them up. The address, the
 * uid and the length of the name are checked after the loop, because options may come in any order
 * and the default uid is made from the address.
 */
#include "options.h"

#include <QHostAddress>
#include <QRegularExpression>
#include <QStringList>

#include <functional>
#include <map>

namespace wavelorn::devspeaker {

QString usage()
{
    // The defaults are typed out here and not read from Options, so a default changed there has to
    // be changed in this text too.
    return QStringLiteral(
        "Usage: wavelorn-devspeaker --address 127.0.0.x [options]\n"
        "A network speaker on this machine: answers SSDP searches and the UPnP control that koru\n"
        "speaks on port 1400 of the address, and plays what it is told with GStreamer.\n\n"
        "  --address IP          the IPv4 address to serve on (required; 127.0.0.x keeps it on this machine)\n"
        "  --name TEXT           the room name (default \"Dev Speaker\")\n"
        "  --uid RINCON_...      the speaker's UUID (default made from the address)\n"
        "  --sink DESC           the GStreamer audio sink (default \"fakesink sync=true\"; autoaudiosink to hear it)\n"
        "  --log FILE            also append the log to FILE\n"
        "  --port N              the UPnP port (default 1400; koru's network scan only probes 1400)\n"
        "  --ssdp-port N         the port for unicast SSDP searches (default 1900)\n"
        "  --volume N            the volume at start, 0-100 (default 20)\n"
        "  --report-interval S   seconds between progress lines while audio plays (default 5)\n"
        "  --no-multicast        answer unicast searches only (keeps tests apart from one another)\n"
        "  --help                show this text\n\n"
        "POST /dev/stop on the UPnP port stops playback as the speaker's own stop button would;\n"
        "GET /dev/status shows what it plays. SIGTERM or SIGINT end it.\n");
}

QString uidForAddress(const QString &address)
{
    const quint32 ip = QHostAddress(address).toIPv4Address();
    return QStringLiteral("RINCON_00DE") + QStringLiteral("%1").arg(ip, 8, 16, QLatin1Char('0')).toUpper()
        + QStringLiteral("01400");
}

std::optional<Options> parseOptions(const QStringList &arguments, QString &error)
{
    Options o;
    // Returns a checker bound to one field and its range, both ends included. The checker holds a
    // reference into o, so it must not outlive this call. On bad input the field keeps its old
    // value and error names the option.
    auto number = [&error](int &target, int min, int max, const char *option) {
        return [&target, &error, min, max, option](const QString &v) {
            bool ok = false;
            const int value = v.toInt(&ok);
            if (!ok || value < min || value > max) {
                error = QStringLiteral("%1 takes a whole number from %2 to %3").arg(QLatin1String(option)).arg(min).arg(max);
                return false;
            }
            target = value;
            return true;
        };
    };
    // An empty value is refused even when written as "--uid=". So an address or uid that is empty
    // after the loop means the option was not given, and the checks below rely on that.
    auto text = [&error](QString &target, const char *option) {
        return [&target, &error, option](const QString &v) {
            if (v.isEmpty()) {
                error = QStringLiteral("%1 needs a value").arg(QLatin1String(option));
                return false;
            }
            target = v;
            return true;
        };
    };
    const std::map<QString, std::function<bool(const QString &)>> withValue{
        {QStringLiteral("--address"), text(o.address, "--address")},
        {QStringLiteral("--name"), text(o.name, "--name")},
        {QStringLiteral("--uid"), text(o.uid, "--uid")},
        {QStringLiteral("--sink"), text(o.sink, "--sink")},
        {QStringLiteral("--log"), text(o.logFile, "--log")},
        {QStringLiteral("--port"), number(o.port, 1, 65535, "--port")},
        {QStringLiteral("--ssdp-port"), number(o.ssdpPort, 1, 65535, "--ssdp-port")},
        {QStringLiteral("--volume"), number(o.volume, 0, 100, "--volume")},
        {QStringLiteral("--report-interval"), number(o.reportInterval, 1, 3600, "--report-interval")},
    };
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        QString arg = arguments[i];
        // Returns before the address check, so --help works without --address. A wrong argument
        // placed before it still fails first.
        if (arg == QLatin1String("--help") || arg == QLatin1String("-h")) {
            o.help = true;
            return o;
        }
        if (arg == QLatin1String("--no-multicast")) {
            o.multicast = false;
            continue;
        }
        QString value;
        bool inlineValue = false;
        // Splits at the first equals sign only, so "--sink=fakesink sync=true" gives the option
        // --sink and the value "fakesink sync=true".
        if (const qsizetype eq = arg.indexOf(QLatin1Char('=')); arg.startsWith(QLatin1String("--")) && eq > 0) {
            value = arg.mid(eq + 1);
            arg = arg.left(eq);
            inlineValue = true;
        }
        const auto it = withValue.find(arg);
        if (it == withValue.end()) {
            error = QStringLiteral("unknown option %1").arg(arg);
            return std::nullopt;
        }
        if (!inlineValue) {
            if (i + 1 >= arguments.size()) {
                error = QStringLiteral("%1 needs a value").arg(arg);
                return std::nullopt;
            }
            // Advancing i steps over the value, so that the loop does not read it as an option.
            // When an option is given twice, the later value wins.
            value = arguments[++i];
        }
        // The checker has already filled in error.
        if (!it->second(value))
            return std::nullopt;
    }
    QHostAddress address;
    if (o.address.isEmpty()) {
        error = QStringLiteral("--address is required");
        return std::nullopt;
    }
    // Comparing with toString() refuses other spellings that QHostAddress can read, such as a
    // shortened 127.1. The text is used as it stands for the identity and the listening address,
    // so it has to be the plain dotted form.
    if (!address.setAddress(o.address) || address.protocol() != QAbstractSocket::IPv4Protocol
        || address.toString() != o.address) {
        error = QStringLiteral("--address takes a dotted IPv4 address such as 127.0.0.2");
        return std::nullopt;
    }
    // Runs only once the address has passed its check. The result has 17 characters after RINCON_,
    // so it fits the pattern below.
    if (o.uid.isEmpty())
        o.uid = uidForAddress(o.address);
    static const QRegularExpression uidPattern(QStringLiteral("^RINCON_[0-9A-Za-z]{1,64}$"));
    if (!uidPattern.match(o.uid).hasMatch()) {
        error = QStringLiteral("--uid takes RINCON_ followed by letters and digits");
        return std::nullopt;
    }
    // size() counts UTF-16 units, so a character outside the basic plane, such as most emoji,
    // counts as two.
    if (o.name.size() > 100) {
        error = QStringLiteral("--name is at most 100 characters");
        return std::nullopt;
    }
    return o;
}

} // namespace wavelorn::devspeaker
