/*
 * Turns the process's arguments into a CommandLine without printing or exiting itself.
 * parseCommandLine() declares the options, parses them and then goes through stages: parse error,
 * help, version, the two URLs, the alarm id. A stage that ends the run early fills output and
 * returns, leaving the base URLs empty, so a caller has to look at output before it uses the other
 * fields.
 */
#include "shell/command_line.h"

#include "core/app_environment.h"
#include "core/build_info.h"

#include <QCommandLineParser>
#include <QUrl>

namespace wavelorn {

QString versionLine()
{
    return QStringLiteral("Wavelorn %1 (build %2 \u00b7 %3)")
        .arg(QString::fromLatin1(buildinfo::version()), QString::fromLatin1(buildinfo::commit()),
             QString::fromLatin1(buildinfo::date()));
}

CommandLine parseCommandLine(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Wavelorn, an audio player for internet radio."));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Show this help."));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Show the version and build."));
    const QCommandLineOption service(QStringLiteral("service"),
                                     QStringLiteral("Base URL of the Wavelorn service (default %1).")
                                         .arg(defaultServiceBaseUrl()),
                                     QStringLiteral("url"), defaultServiceBaseUrl());
    const QCommandLineOption identity(QStringLiteral("identity"),
                                      QStringLiteral("Base URL of the sign-in provider (default %1).")
                                          .arg(defaultIdentityBaseUrl()),
                                      QStringLiteral("url"), defaultIdentityBaseUrl());
    const QCommandLineOption alarmFired(QStringLiteral("alarm-fired"),
                                        QStringLiteral("Ring the alarm with this id (used by the desktop's timers)."),
                                        QStringLiteral("id"));
    const QCommandLineOption speakers(
        QStringLiteral("speakers"),
        QStringLiteral("Also look for speakers in these networks, comma-separated (as 127.0.0.0/30)."),
        QStringLiteral("networks"));
    parser.addOptions({help, version, service, identity, alarmFired, speakers});

    CommandLine result;
    // Qt's own options (-platform, -style...) pass through to the application object.
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsPositionalArguments);
    // parse() reports failure through its return value, where process() would print and exit. An
    // unknown option or a missing option value ends here with code 2.
    if (!parser.parse(arguments)) {
        result.output = parser.errorText() + QStringLiteral("\n\n") + parser.helpText();
        result.exitCode = 2;
        return result;
    }
    // Answered before the values are checked, so --help next to a bad --service still prints the
    // help, with exit code 0.
    if (parser.isSet(help)) {
        result.output = parser.helpText();
        return result;
    }
    if (parser.isSet(version)) {
        result.output = versionLine() + QLatin1Char('\n');
        return result;
    }
    // value() yields the default when the option is absent, so the defaults pass through the same
    // check. "example.com" parses as a URL but has no scheme, and "https:" has no host; both are
    // refused.
    for (const QCommandLineOption *option : {&service, &identity}) {
        const QString value = parser.value(*option);
        const QUrl url(value, QUrl::StrictMode);
        if (!url.isValid() || (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https"))
            || url.host().isEmpty()) {
            result.output = QStringLiteral("wavelorn: --%1 needs an http or https URL, got \"%2\"\n")
                                .arg(option->names().constFirst(), value);
            result.exitCode = 2;
            return result;
        }
    }
    if (parser.isSet(alarmFired)) {
        bool ok = false;
        // toInt() clears ok for text such as "12abc" and for numbers too large for an int; 0 and
        // negative ids need the second test.
        const int id = parser.value(alarmFired).toInt(&ok);
        if (!ok || id <= 0) {
            result.output = QStringLiteral("wavelorn: --alarm-fired needs an alarm id, got \"%1\"\n")
                                .arg(parser.value(alarmFired));
            result.exitCode = 2;
            return result;
        }
        result.alarmFired = id;
    }
    // Without the option the value is empty and nothing is added. "a, b,,c" gives a, b and c: the
    // empty piece is skipped, the blank before b trimmed.
    for (const QString &network : parser.value(speakers).split(QLatin1Char(','), Qt::SkipEmptyParts))
        result.speakerNetworks << network.trimmed();
    // Kept as typed, not in the form QUrl parsed.
    result.serviceBaseUrl = parser.value(service);
    result.identityBaseUrl = parser.value(identity);
    return result;
}

} // namespace wavelorn
