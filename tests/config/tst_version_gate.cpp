/*
 * Checks how a version gate is read from JSON, how two version texts compare, and which update
 * severity follows from a gate and an app version. The parsing tests build JSON text with j() or
 * quoted() and pass it through gateFrom() to VersionGate::fromJson(). The severity tests skip JSON
 * and set the optional fields directly. Each _data() slot fills the rows for the slot of the same
 * name, which Qt Test runs once per row.
 */
#include "config/version_gate.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

using namespace wavelorn;

namespace {

// JSON written with single quotes, so that fixtures read easily in C++ strings.
QByteArray j(const char *text)
{
    QByteArray json(text);
    return json.replace('\'', '"');
}

// A JSON text literal of the given characters (escapes are left to the caller).
QByteArray quoted(const char *text)
{
    return '"' + QByteArray(text) + '"';
}

// The gate decoded from any JSON value.
VersionGate gateFrom(const QByteArray &json)
{
    // The value is wrapped in an array and taken out again, because the top level of a JSON
    // document is classically an object or an array. This way a bare string or number reaches
    // fromJson() too.
    return VersionGate::fromJson(QJsonDocument::fromJson("[" + json + "]").array().at(0));
}

} // namespace

class TestVersionGate : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void versionGateTakesOnlyVersionTexts_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QString>("minimum");
        QTest::newRow("three groups") << quoted("1.2.3") << "1.2.3";
        QTest::newRow("one group") << quoted("7") << "7";
        QTest::newRow("four groups") << quoted("1.2.3.4") << "1.2.3.4";
        QTest::newRow("five groups") << quoted("1.2.3.4.5") << "";
        QTest::newRow("prefix") << quoted("v1.2") << "";
        QTest::newRow("suffix") << quoted("1.2-beta") << "";
        QTest::newRow("empty group") << quoted("1..2") << "";
        QTest::newRow("trailing point") << quoted("1.2.") << "";
        // The doubled backslash leaves a JSON escape, which the parser turns into a real newline.
        // A regular expression ending in $ would let that newline through.
        QTest::newRow("trailing newline") << quoted("1.2\\n") << "";
        QTest::newRow("leading space") << quoted(" 1.2") << "";
        QTest::newRow("other digits") << quoted("١.٢") << "";
        QTest::newRow("empty") << quoted("") << "";
        // Unquoted: the same digits as a JSON number are refused, not converted to text.
        QTest::newRow("number") << QByteArray("1.2") << "";
    }
    void versionGateTakesOnlyVersionTexts()
    {
        QFETCH(QByteArray, value);
        QFETCH(QString, minimum);
        const VersionGate gate = gateFrom("{\"minimum\":" + value + ",\"recommended\":" + value + "}");
        // value_or() folds an unset field into the empty string that the rows use for a refused
        // text.
        QCOMPARE(gate.minimum.value_or(QString()), minimum);
        QCOMPARE(gate.recommended.value_or(QString()), minimum);
    }

    void versionGateFields()
    {
        // The linux entry has the wrong type and is dropped alone, which leaves two store entries.
        // The numeric minimum is ignored without spoiling the message.
        const VersionGate gate = gateFrom(j("{'message':'Please update','storeUrl':{"
                                            "'macos':'https://example.test/mac','linux':5,'ios':'https://example.test/ios'},"
                                            "'minimum':2}"));
        QCOMPARE(gate.message, std::optional<QString>(QStringLiteral("Please update")));
        QVERIFY(!gate.minimum);
        QCOMPARE(gate.storeUrl.size(), 2);
        QCOMPARE(gate.storeUrlFor(QStringLiteral("macos")), std::optional<QString>(QStringLiteral("https://example.test/mac")));
        // With its own entry dropped, linux falls back to the built-in address, whereas web has
        // neither and yields nothing.
        QCOMPARE(gate.storeUrlFor(QStringLiteral("linux")), VersionGate::builtInStoreUrl(QStringLiteral("linux")));
        QVERIFY(VersionGate::builtInStoreUrl(QStringLiteral("linux")).has_value());
        QVERIFY(!gate.storeUrlFor(QStringLiteral("web")));

        QVERIFY(gateFrom(quoted("2.0")).isEmpty());
        QVERIFY(gateFrom("[]").isEmpty());
        QVERIFY(gateFrom(j("{'message':3,'storeUrl':['x']}")).isEmpty());
    }

    void versionsCompareGroupByGroup_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("order");
        QTest::newRow("missing group is 0") << "1.2" << "1.2.0" << 0;
        QTest::newRow("numeric, not textual") << "1.10" << "1.9" << 1;
        QTest::newRow("first difference decides") << "2.0" << "1.9.9" << 1;
        QTest::newRow("lower") << "1.9.9" << "2" << -1;
        QTest::newRow("leading zeros") << "01.002" << "1.2" << 0;
        QTest::newRow("not a number reads 0") << "1.x" << "1.0" << 0;
        // Both second groups exceed 2^64 - 1 and differ in the last digit, so neither a 64-bit
        // integer nor a double could tell them apart.
        QTest::newRow("longer than 64 bits") << "1.99999999999999999999" << "1.99999999999999999998" << 1;
        QTest::newRow("long against short") << "100000000000000000000" << "9" << 1;
        QTest::newRow("four groups") << "1.2.3.4" << "1.2.3.5" << -1;
        QTest::newRow("empty") << "" << "0.0" << 0;
    }
    void versionsCompareGroupByGroup()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, order);
        QCOMPARE(compareVersions(a, b), order);
        // Swapping the arguments must flip the sign, so each row covers both directions.
        QCOMPARE(compareVersions(b, a), -order);
    }

    void updateSeverityFollowsTheGate_data()
    {
        QTest::addColumn<QString>("minimum");
        QTest::addColumn<QString>("recommended");
        QTest::addColumn<QString>("app");
        QTest::addColumn<UpdateSeverity>("severity");
        QTest::newRow("below minimum") << "2.0" << "" << "1.9.9" << UpdateSeverity::Required;
        QTest::newRow("below recommended 1.10") << "" << "1.10" << "1.9" << UpdateSeverity::Recommended;
        QTest::newRow("minimum wins") << "2.0" << "3.0" << "1.0" << UpdateSeverity::Required;
        QTest::newRow("between") << "1.0" << "2.0" << "1.5" << UpdateSeverity::Recommended;
        QTest::newRow("equal to minimum") << "1.9.0" << "" << "1.9" << UpdateSeverity::None;
        QTest::newRow("equal to recommended") << "" << "1.3" << "1.3.0.0" << UpdateSeverity::None;
        QTest::newRow("above both") << "1.0" << "1.1" << "1.2" << UpdateSeverity::None;
        QTest::newRow("no gate") << "" << "" << "0.0.1" << UpdateSeverity::None;
        // Read as 0, the way compareVersions() treats the x in 1.x, dev-build would lie below 99
        // and demand an update. A text that is no version gives None instead.
        QTest::newRow("app version not a version") << "99" << "99" << "dev-build" << UpdateSeverity::None;
        QTest::newRow("app version empty") << "99" << "" << "" << UpdateSeverity::None;
    }
    void updateSeverityFollowsTheGate()
    {
        QFETCH(QString, minimum);
        QFETCH(QString, recommended);
        QFETCH(QString, app);
        QFETCH(UpdateSeverity, severity);
        VersionGate gate;
        // An empty column leaves the field unset, rather than set to an empty text.
        if (!minimum.isEmpty())
            gate.minimum = minimum;
        if (!recommended.isEmpty())
            gate.recommended = recommended;
        QCOMPARE(updateSeverity(gate, app), severity);
    }
};

QTEST_GUILESS_MAIN(TestVersionGate)
#include "tst_version_gate.moc"
