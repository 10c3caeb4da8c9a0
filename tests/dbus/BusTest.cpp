// The real program on a private session bus against the simulated modem:
// its properties follow the modem, change signals come with every change,
// Connect and Disconnect act as the buttons, and brivexctl prints and exits
// as its manual page says.
#include "CBusProbe.h"
#include "CE2eWorld.h"

#include "app/CConfig.h"
#include "support/EnvGuard.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QRegularExpression>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStringList>
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>

namespace brivex::test {
namespace {

// One timeout shared with the world, so that every wait in this suite gives up at the same point.
constexpr int kWaitMs = CE2eWorld::kWaitMs;
// The text the program gives when the account details are missing. It is compared letter for
// letter, both in the bus error and on brivexctl's standard error.
constexpr const char* kNeedAccount = "Please input Username,Password & Service number for network connection.";

struct CtlRun {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs brivexctl from the build's bin directory and waits up to 200 s. status stays -1 if it does
// not finish or ends by a signal, which no exit code the tests expect can match.
CtlRun RunCtl(const QStringList& args, const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment())
{
    QProcess ctl;
    ctl.setProcessEnvironment(env);
    ctl.start(QString::fromLocal8Bit(std::getenv("BRIVEX_BUILD_DIR")) + "/bin/brivexctl", args);
    CtlRun run;
    if (!ctl.waitForFinished(200000) || ctl.exitStatus() != QProcess::NormalExit)
        return run;
    run.status = ctl.exitCode();
    run.out = ctl.readAllStandardOutput().toStdString();
    run.err = ctl.readAllStandardError().toStdString();
    return run;
}

class BusTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!m_world.HaveProgram())
            GTEST_SKIP() << "no Brivex in the build";
        // If the name were already owned, another program's properties would answer, so the test
        // needs a session bus of its own.
        ASSERT_FALSE(m_probe.NameOwned()) << "another program owns the name: the test needs a bus of its own";
        std::string error;
        // Every test starts with the simulated modem plugged in. Tests that never start Brivex
        // still need it to pass SetUp.
        ASSERT_TRUE(m_world.PlugModem(error)) << error;
    }

    void TearDown() override
    {
        // Only a program the test started is stopped. It must leave within kWaitMs after SIGTERM,
        // or the test fails even if everything else passed.
        if (m_brivex.Running()) {
            m_brivex.Signal(SIGTERM);
            EXPECT_TRUE(m_brivex.WaitExit(kWaitMs).has_value());
        }
    }

    // Starts Brivex with the pppd stand-in and waits until it is on the bus
    // and its worker has reported the modem's service.
    void StartBrivex(const std::string& pppdOptions = "fake-delay 40\nfake-rate 30000 6000\n",
                     int dialogTimeoutMs = CE2eWorld::kDialogTimeoutMs)
    {
        const auto options = m_world.Root() / "fake-pppd.options";
        std::ofstream(options) << pppdOptions;
        ASSERT_TRUE(m_world.Start(m_brivex, {{"BRIVEX_PPPD", BRIVEX_FAKE_PPPD},
                                             {"BRIVEX_FAKE_PPPD_OPTIONS", options.string()},
                                             {"BRIVEX_DIALOG_TIMEOUT_MS", std::to_string(dialogTimeoutMs)}}));
        // Owning the name shows that Brivex is on the bus, and the Service value shows that its
        // worker has already talked to the modem.
        ASSERT_TRUE(CBusProbe::WaitFor([&] { return m_probe.NameOwned(); }, kWaitMs)) << m_world.Log();
        ASSERT_TRUE(m_probe.WaitForProperty("Service", "1x+EV-DO", kWaitMs)) << m_world.Log();
    }

    void WriteProfile(const ProfileKey& key, const std::string& value)
    {
        // CConfig::Write takes its directory from BRIVEX_SYSDIR, so the value lands in the system
        // directory the started program reads.
        EnvGuard env("BRIVEX_SYSDIR", m_world.SysDir().string());
        CConfig::Write(key, value);
    }

    // Counts every box the program logged. The bus tests expect zero, since a bus call must not
    // open anything on the desktop.
    std::size_t BoxesShown() const { return m_world.CountInLog("MessageBox: "); }

    CE2eWorld m_world;
    CBrivexProcess m_brivex;
    CBusProbe m_probe;
};

TEST_F(BusTest, PropertiesFollowTheModemAndSignalEachChange)
{
    StartBrivex();
    // What the simulated modem reports at start.
    EXPECT_TRUE(m_probe.WaitForProperty("Signal1x", 25, kWaitMs));
    EXPECT_TRUE(m_probe.WaitForProperty("OwnNumber", "5551234567", kWaitMs));
    EXPECT_TRUE(m_probe.WaitForProperty("BatteryLevel", 4, kWaitMs));  // 3900 mV, above every threshold
    QVariantMap all = m_probe.All();
    // Fourteen properties, the same number brivexctl prints as lines and as JSON keys.
    EXPECT_EQ(all.size(), 14);
    EXPECT_EQ(all.value("SignalEvdo"), 30);
    EXPECT_EQ(all.value("Roaming"), false);
    EXPECT_EQ(all.value("Charging"), false);
    EXPECT_EQ(all.value("ConnectionState"), "disconnected");
    EXPECT_EQ(all.value("UnreadMessages"), 0u);
    // The metatype is checked as well as the value, since the D-Bus signature follows it: the byte
    // counters as 64-bit and the seconds as 32-bit unsigned.
    EXPECT_EQ(all.value("SessionBytesReceived").metaType().id(), QMetaType::ULongLong);
    EXPECT_EQ(all.value("SessionSeconds").metaType().id(), QMetaType::UInt);

    // The modem changes underneath; each change reaches the bus as a signal.
    m_world.Modem().Command("signal 12 40");
    m_world.Modem().Command("roaming 1");
    m_world.Modem().Command("battery 3600");
    EXPECT_TRUE(m_probe.WaitForProperty("Signal1x", 12, kWaitMs));
    EXPECT_TRUE(m_probe.WaitForProperty("SignalEvdo", -1, kWaitMs));  // 40 is off the 0..31 scale
    EXPECT_TRUE(m_probe.WaitForProperty("Roaming", true, kWaitMs));
    // The battery command sets 3600 mV, which the program reports as level 1.
    EXPECT_TRUE(m_probe.WaitForProperty("BatteryLevel", 1, kWaitMs));
    m_world.Modem().Command("charge 2");
    EXPECT_TRUE(m_probe.WaitForProperty("Charging", true, kWaitMs));
    EXPECT_TRUE(m_probe.WaitForProperty("BatteryLevel", -1, kWaitMs));  // the charge mark takes its place
    m_world.Modem().Command("sysmode 4");
    EXPECT_TRUE(m_probe.WaitForProperty("Service", "EV-DO", kWaitMs)) << m_world.Log();

    // WaitForProperty can succeed by reading values, so the test waits here for the Charging
    // signal itself before it checks every change list.
    ASSERT_TRUE(CBusProbe::WaitFor([&] { return !m_probe.Changes("Charging").empty(); }, kWaitMs));
    for (const char* name : {"Signal1x", "SignalEvdo", "Roaming", "BatteryLevel", "Charging", "Service"})
        EXPECT_FALSE(m_probe.Changes(name).empty()) << name << " changed without a signal";
    const auto signal = m_probe.Changes("Signal1x");
    EXPECT_EQ(signal.back(), 12);
    // A signal carries only what changed, and never the same value twice in a row.
    for (const char* name : {"Signal1x", "Service", "Charging"}) {
        const auto values = m_probe.Changes(name);
        for (std::size_t i = 1; i < values.size(); ++i)
            EXPECT_NE(values[i], values[i - 1]) << name;
    }
    // Counts change signals the probe could not match to a property. A stray or malformed signal
    // fails the test.
    EXPECT_EQ(m_probe.OddSignals(), 0);

    // Read-only: the bus refuses a write.
    QDBusMessage set = QDBusMessage::createMethodCall("org.brivex.Brivex", "/org/brivex/Brivex",
                                                      "org.freedesktop.DBus.Properties", "Set");
    // The value is wrapped in QDBusVariant so that the call matches the Properties.Set signature,
    // and the refusal therefore comes from the property being read-only.
    set << QString("org.brivex.Brivex.Modem") << QString("Signal1x") << QVariant::fromValue(QDBusVariant(3));
    EXPECT_EQ(QDBusConnection::sessionBus().call(set).type(), QDBusMessage::ErrorMessage);
}

TEST_F(BusTest, ConnectAndDisconnectActAsTheButtons)
{
    StartBrivex();
    // Disconnect cannot be pressed while nothing is connected.
    QDBusMessage early = m_probe.Call("Disconnect");
    // With nothing connected, Disconnect is not available, just as the button is hidden.
    EXPECT_EQ(early.errorName(), "org.brivex.Brivex.Error.NotAvailable");

    // Connect answers once the link is up.
    const QDBusMessage connected = m_probe.Call("Connect", 120000);
    // The call waits up to 120 s because Connect replies only once the link is up.
    ASSERT_EQ(connected.type(), QDBusMessage::ReplyMessage) << connected.errorMessage().toStdString() << m_world.Log();
    EXPECT_EQ(m_probe.Property("ConnectionState"), "connected");
    EXPECT_TRUE(CBusProbe::WaitFor([&] { return m_probe.Property("SessionBytesReceived").toULongLong() > 0; }, kWaitMs));
    EXPECT_TRUE(CBusProbe::WaitFor([&] { return m_probe.Property("SessionSeconds").toUInt() >= 1; }, kWaitMs));
    // The button is hidden now, and so is the method.
    EXPECT_EQ(m_probe.Call("Connect").errorName(), "org.brivex.Brivex.Error.NotAvailable");

    const CtlRun off = RunCtl({"disconnect"});
    EXPECT_EQ(off.status, 0) << off.err;
    // Read right after brivexctl exits, so the disconnect must already be complete when its
    // command returns.
    EXPECT_EQ(m_probe.Property("ConnectionState"), "disconnected");
    // The session's record counts for the month.
    EXPECT_TRUE(CBusProbe::WaitFor([&] { return m_probe.Property("MonthBytesReceived").toULongLong() > 0; }, kWaitMs));
    // A finished session's counters return to zero once its bytes are added to the month.
    EXPECT_EQ(m_probe.Property("SessionBytesReceived"), 0ull);

    // At least three changes are needed: connecting, connected and disconnected. Other states may
    // come between them.
    ASSERT_TRUE(CBusProbe::WaitFor([&] { return m_probe.Changes("ConnectionState").size() >= 3; }, kWaitMs));
    std::vector<QString> states;
    for (const QVariant& v : m_probe.Changes("ConnectionState"))
        states.push_back(v.toString());
    EXPECT_EQ(states.front(), "connecting");
    EXPECT_NE(std::find(states.begin(), states.end(), "connected"), states.end());
    EXPECT_EQ(states.back(), "disconnected");
    EXPECT_EQ(BoxesShown(), 0u) << m_world.Log();

    // brivexctl connect the same way, and the window's button follows.
    const CtlRun on = RunCtl({"connect"});
    EXPECT_EQ(on.status, 0) << on.err;
    EXPECT_EQ(m_probe.Property("ConnectionState"), "connected");
}

TEST_F(BusTest, ARefusalComesBackAsTheProgramsTextAndNoBoxOpens)
{
    // An empty phone number makes Connect refuse before any dialling starts.
    WriteProfile(keys::PhoneNumber, "");
    StartBrivex();
    const QDBusMessage refused = m_probe.Call("Connect");
    EXPECT_EQ(refused.errorName(), "org.brivex.Brivex.Error.Refused");
    EXPECT_EQ(refused.errorMessage().toStdString(), kNeedAccount);

    const CtlRun ctl = RunCtl({"connect"});
    EXPECT_EQ(ctl.status, 1);
    // A refusal gives brivexctl exit status 1 and writes the program's text to standard error,
    // followed by a newline.
    EXPECT_EQ(ctl.err, std::string(kNeedAccount) + "\n");
    EXPECT_EQ(m_probe.Property("ConnectionState"), "disconnected");
    EXPECT_EQ(BoxesShown(), 0u) << m_world.Log();
}

TEST_F(BusTest, WhileADialogIsOpenTheMethodsCannotPressTheButtonsEither)
{
    // Every dial fails at once (and quietly), so the calls below never leave a connection up.
    // The pop-up of a new message stays six seconds, as if nobody were at the desk.
    StartBrivex("fake-delay 40\nfake-fail chat 8\n", 6000);
    m_world.Modem().Command("sms 4 from=5550123 Anyone there?");
    const auto callUntil = [&](const std::function<bool(const QDBusMessage&)>& done) {
        // Each try is a full Connect call, repeated until done accepts the reply or kWaitMs runs
        // out.
        return CBusProbe::WaitFor([&] { return done(m_probe.Call("Connect", 120000)); }, kWaitMs);
    };
    EXPECT_TRUE(callUntil([](const QDBusMessage& m) {
        // NotAvailable comes back because the pop-up is open, and its message says so, which tells
        // it apart from the state where nothing can be connected.
        return m.errorName() == "org.brivex.Brivex.Error.NotAvailable" && m.errorMessage().contains("dialog");
    })) << m_world.Log();
    // Once it has closed, the method reaches the dialling again.
    ASSERT_TRUE(m_world.WaitForLog("pop-up slot 4 deleted")) << m_world.Log();
    // Once the pop-up is gone, Connect reaches the dial, and the failing chat script answers with
    // Failed.
    EXPECT_TRUE(callUntil([](const QDBusMessage& m) { return m.errorName() == "org.brivex.Brivex.Error.Failed"; }));
    EXPECT_EQ(BoxesShown(), 0u) << m_world.Log();
}

TEST_F(BusTest, ADialErrorGoesToTheCallerNotToTheDesktop)
{
    // pppd ends in the chat script: the modem did not answer the dial.
    StartBrivex("fake-delay 40\nfake-fail chat 8\n");
    const QDBusMessage failed = m_probe.Call("Connect", 120000);
    EXPECT_EQ(failed.errorName(), "org.brivex.Brivex.Error.Failed");
    // The text the window would have shown in its box: the dial error's.
    const std::string text = failed.errorMessage().toStdString();
    std::istringstream log(m_world.Log());
    bool logged = false;
    for (std::string line; std::getline(log, line);)
        logged = logged || (line.find("dial error ") != std::string::npos && line.ends_with(": " + text));
    EXPECT_TRUE(logged) << text << "\n" << m_world.Log();
    EXPECT_TRUE(m_probe.WaitForProperty("ConnectionState", "disconnected", kWaitMs));
    EXPECT_EQ(BoxesShown(), 0u) << m_world.Log();
}

TEST_F(BusTest, BrivexctlStatusAsTextAndAsJson)
{
    StartBrivex();
    ASSERT_TRUE(m_probe.WaitForProperty("OwnNumber", "5551234567", kWaitMs));
    const CtlRun text = RunCtl({"status"});
    ASSERT_EQ(text.status, 0) << text.err;
    EXPECT_TRUE(text.err.empty());
    // One aligned line a property: every value starts in the same column.
    const QStringList lines = QString::fromStdString(text.out).split('\n', Qt::SkipEmptyParts);
    // One line per property, the same fourteen that the Properties interface lists.
    ASSERT_EQ(lines.size(), 14) << text.out;
    EXPECT_TRUE(lines[0].startsWith("Signal1x "));
    EXPECT_TRUE(lines.contains("OwnNumber             5551234567")) << text.out;
    EXPECT_TRUE(lines.contains("ConnectionState       disconnected")) << text.out;
    for (const QString& line : lines)
        EXPECT_EQ(line.indexOf(QRegularExpression("  \\S")), 20) << line.toStdString();

    const CtlRun json = RunCtl({"status", "--json"});
    ASSERT_EQ(json.status, 0) << json.err;
    QJsonParseError error;
    const QJsonObject object = QJsonDocument::fromJson(QByteArray::fromStdString(json.out), &error).object();
    ASSERT_EQ(error.error, QJsonParseError::NoError) << json.out;
    const QStringList keys = {"signal_1x", "signal_evdo", "service", "roaming", "battery_level", "charging",
                              "connection_state", "session_bytes_received", "session_bytes_sent",
                              "session_seconds", "month_bytes_received", "month_bytes_sent", "own_number",
                              "unread_messages"};
    // The JSON keys are the property names in lower case with underscores, and there is neither a
    // missing nor an extra one.
    EXPECT_EQ(object.keys().size(), keys.size());
    for (const QString& key : keys)
        EXPECT_TRUE(object.contains(key)) << key.toStdString();
    EXPECT_EQ(object.value("own_number").toString(), "5551234567");
    EXPECT_EQ(object.value("service").toString(), "1x+EV-DO");
    EXPECT_TRUE(object.value("roaming").isBool());
    EXPECT_TRUE(object.value("signal_1x").isDouble());

    // A wrong command line is not the program's fault.
    const CtlRun wrong = RunCtl({"status", "--xml"});
    // Exit status 2 means a usage error, and nothing is written to standard output.
    EXPECT_EQ(wrong.status, 2);
    EXPECT_TRUE(wrong.out.empty());
}

TEST_F(BusTest, KeptMessagesNewestFirst)
{
    StartBrivex();
    const QDBusMessage none = m_probe.Call("Messages");
    ASSERT_EQ(none.type(), QDBusMessage::ReplyMessage) << none.errorMessage().toStdString();
    // With no messages kept, the text form prints nothing, while JSON still prints an empty array.
    EXPECT_EQ(RunCtl({"messages"}).out, "");
    EXPECT_EQ(RunCtl({"messages", "--json"}).out, "[]\n");

    // Two messages arrive; each pops up (closing itself) and is kept.
    m_world.Modem().Command("sms 4 from=5550123 First one");
    // Waits on brivexctl output, not on a signal, so the message must already be kept when the
    // program is asked.
    ASSERT_TRUE(CBusProbe::WaitFor([&] { return RunCtl({"messages"}).out.find("First one") != std::string::npos; },
                                   kWaitMs)) << m_world.Log();
    m_world.Modem().Command("sms 5 from=5550199 Second \"quoted\"");
    ASSERT_TRUE(CBusProbe::WaitFor([&] { return RunCtl({"messages"}).out.find("Second") != std::string::npos; },
                                   kWaitMs)) << m_world.Log();
    EXPECT_FALSE(m_probe.Changes("UnreadMessages").empty());

    const CtlRun text = RunCtl({"messages"});
    ASSERT_EQ(text.status, 0) << text.err;
    const QStringList lines = QString::fromStdString(text.out).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2) << text.out;
    // Newest first: the second message comes before the first, and its quotes are printed
    // unchanged.
    EXPECT_TRUE(lines[0].contains("  5550199  Second \"quoted\"")) << text.out;
    EXPECT_TRUE(lines[1].contains("  5550123  First one")) << text.out;

    const CtlRun json = RunCtl({"messages", "--json"});
    ASSERT_EQ(json.status, 0) << json.err;
    QJsonParseError error;
    const QJsonArray array = QJsonDocument::fromJson(QByteArray::fromStdString(json.out), &error).array();
    ASSERT_EQ(error.error, QJsonParseError::NoError) << json.out;
    ASSERT_EQ(array.size(), 2);
    EXPECT_EQ(array[0].toObject().value("text").toString(), "Second \"quoted\"");
    EXPECT_EQ(array[1].toObject().value("number").toString(), "5550123");
    // The newer message has the larger id, so ids grow in the order messages arrive.
    EXPECT_GT(array[0].toObject().value("id").toInteger(), array[1].toObject().value("id").toInteger());
    // Time is local date and time down to the second, with no zone and no fraction.
    EXPECT_TRUE(QRegularExpression("^\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}$")
                    .match(array[0].toObject().value("time").toString())
                    .hasMatch());
}

TEST_F(BusTest, BrivexctlWithoutTheProgram)
{
    // No Brivex on this bus, and then no bus at all: both are "not running".
    QProcessEnvironment noBus = QProcessEnvironment::systemEnvironment();
    // Points the bus address at a socket path that does not exist, so brivexctl cannot reach any
    // bus.
    noBus.insert("DBUS_SESSION_BUS_ADDRESS", QString::fromStdString("unix:path=" + (m_world.Root() / "no-bus").string()));
    // This test never starts Brivex. The first environment reaches a bus where nobody owns the
    // name (SetUp checked this), and the second reaches no bus at all.
    for (const QProcessEnvironment& env : {QProcessEnvironment::systemEnvironment(), noBus}) {
        for (const QStringList& args : {QStringList{"status"}, QStringList{"status", "--json"}, QStringList{"connect"},
                                        QStringList{"disconnect"}, QStringList{"messages"}}) {
            const CtlRun run = RunCtl(args, env);
            // Exit status 3 means not running. Every command gives it, and both "no program" and
            // "no bus" produce the same text.
            EXPECT_EQ(run.status, 3) << args.join(' ').toStdString();
            EXPECT_EQ(run.err, "Brivex is not running\n");
            EXPECT_TRUE(run.out.empty());
        }
    }
}

}  // namespace
}  // namespace brivex::test
