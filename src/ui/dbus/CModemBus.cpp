/*
 * Publishes the dialog's modem state on the session bus and carries out the Connect, Disconnect
 * and Messages calls that arrive from it. A 500 ms timer runs Sample, and it starts only after
 * Publish has claimed the object path and the name. Sample reads a CModemSnapshot, adds the month
 * totals from the traffic files, and emits PropertiesChanged with just the properties whose bus
 * values differ from the previous snapshot. Connect leaves its call unanswered until the
 * connection thread reports the attempt's end through m_calls; AnswerAttempt then replies. The
 * methods sample before they decide, so their checks and the properties a caller reads next agree.
 */
#include "ui/dbus/CModemBus.h"

#include "app/CDebugViews.h"
#include "dialup/CConnectionThread.h"
#include "dialup/CTrafficFiles.h"
#include "modem/CEngine.h"
#include "modem/CModemTime.h"
#include "store/CKeptMessages.h"
#include "ui/controls/CHoverButton.h"
#include "ui/dbus/CModemBusAdaptor.h"
#include "ui/main/CDialdeckDlg.h"
#include "ui/main/CMainControls.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMetaType>
#include <QFileInfo>

namespace brivex {

namespace {

constexpr const char* kPropertiesInterface = "org.freedesktop.DBus.Properties";
constexpr const char* kClosing = "Brivex is closing.";

QDBusConnection Bus() { return QDBusConnection::sessionBus(); }

// Whether this session has a bus to join. Without an address or the user
// bus socket, the bus library would start a daemon of its own on the X
// display, which outlives the program and that no other program joins.
bool SessionHasBus()
{
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        return true;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return !runtime.isEmpty() && QFileInfo(runtime + "/bus").exists();
}

}  // namespace

CModemBus::CModemBus(CDialdeckDlg& dlg, QObject* parent) : QObject(parent), m_dlg(dlg)
{
    // Messages() answers with an array of dictionaries; the bus learns the type before the adaptor exists.
    qDBusRegisterMetaType<QList<QVariantMap>>();
    new CModemBusAdaptor(*this);
    m_timer.setInterval(kSampleMs);
    connect(&m_timer, &QTimer::timeout, this, &CModemBus::Sample);
}

CModemBus::~CModemBus()
{
    // The connection thread's observer captures this, so it is dropped first and no outcome is
    // posted for a destroyed object.
    if (CConnectionThread* connection = m_dlg.Connection())
        connection->ForgetAttemptObserver();
    // A caller still waiting on Connect gets an error rather than no answer at all.
    if (m_pendingConnect)
        Reply(*m_pendingConnect, kFailed, kClosing);
    // Only what Publish registered is unregistered.
    if (m_published) {
        Bus().unregisterService(kName);
        Bus().unregisterObject(kPath);
    }
}

bool CModemBus::Publish()
{
    if (!SessionHasBus()) {
        BX_LOG(LEVEL_ST, "bus: this session has no session bus; Brivex is not published");
        return false;
    }
    QDBusConnection bus = Bus();
    if (!bus.isConnected()) {
        BX_LOG(LEVEL_ST, "bus: no session bus (%s)", bus.lastError().message().toUtf8().constData());
        return false;
    }
    if (!bus.registerObject(kPath, this)) {
        BX_LOG(LEVEL_ST, "bus: cannot register %s", kPath);
        return false;
    }
    if (!bus.registerService(kName)) {
        BX_LOG(LEVEL_ST, "bus: the name %s is taken (%s)", kName, bus.lastError().message().toUtf8().constData());
        // The object is withdrawn again, so a failed Publish leaves nothing registered.
        bus.unregisterObject(kPath);
        return false;
    }
    m_published = true;
    BX_LOG(LEVEL_ST, "bus: %s published on the session bus", kName);
    // The first sample is taken before the timer runs, so the properties are current as soon as
    // the name is visible; compared with the default snapshot, it signals every property that
    // differs from it.
    Sample();
    m_timer.start();
    return true;
}

QVariantMap CModemBus::Properties(const CModemSnapshot& s)
{
    return {
        {"Signal1x", QVariant::fromValue<int>(s.signal1x)},
        {"SignalEvdo", QVariant::fromValue<int>(s.signalEvdo)},
        {"Service", QString::fromStdString(s.service)},
        {"Roaming", s.roaming},
        {"BatteryLevel", QVariant::fromValue<int>(s.batteryLevel)},
        {"Charging", s.charging},
        {"ConnectionState", QString::fromStdString(s.connectionState)},
        {"SessionBytesReceived", QVariant::fromValue<qulonglong>(s.sessionBytesReceived)},
        {"SessionBytesSent", QVariant::fromValue<qulonglong>(s.sessionBytesSent)},
        {"SessionSeconds", QVariant::fromValue<uint>(s.sessionSeconds)},
        {"MonthBytesReceived", QVariant::fromValue<qulonglong>(s.monthBytesReceived)},
        {"MonthBytesSent", QVariant::fromValue<qulonglong>(s.monthBytesSent)},
        {"OwnNumber", QString::fromStdString(s.ownNumber)},
        {"UnreadMessages", QVariant::fromValue<uint>(s.unreadMessages)},
    };
}

// --- sampling --------------------------------------------------------------------

void CModemBus::Sample()
{
    CConnectionThread* connection = m_dlg.Connection();
    // Without a connection thread, the queue and counters are passed as null: the session counters
    // stay at zero and the state is judged from the state byte alone.
    CModemSnapshot next = CModemSnapshot::Read(m_dlg.Engine().State(), connection ? &connection->Queue() : nullptr,
                                               connection ? &connection->Counters() : nullptr);
    const std::time_t now = std::time(nullptr);
    // A session record is written on the way to "disconnected"; the files are
    // also read again now and then, for the sessions of other users.
    const bool sessionEnded = next.connectionState == "disconnected" && m_snapshot.connectionState != next.connectionState;
    // The month sums are read again on the first sample, when a session has just ended, when the
    // month changes, when 60 seconds have passed or when the clock has gone back. For example,
    // after a read at 1000, a sample at 1059 reuses the sums and one at 1060 reads them again.
    if (m_monthRead == 0 || sessionEnded || CTrafficFiles::MonthStart(now) != m_monthStart ||
        now - m_monthRead >= kMonthRereadSeconds || now < m_monthRead)
        ReadMonth(now);
    next.monthBytesReceived = m_monthReceived;
    next.monthBytesSent = m_monthSent;
    if (next == m_snapshot)
        return;
    const QVariantMap before = Properties(m_snapshot);
    const QVariantMap after = Properties(next);
    m_snapshot = std::move(next);
    QVariantMap changed;
    // Comparing the bus forms rather than the snapshot fields decides which names go into the
    // signal.
    for (auto it = after.cbegin(); it != after.cend(); ++it) {
        if (before.value(it.key()) != it.value())
            changed.insert(it.key(), it.value());
    }
    // The snapshot is kept even when nothing is published, so Snapshot() stays current.
    if (changed.isEmpty() || !m_published)
        return;
    QDBusMessage signal = QDBusMessage::createSignal(kPath, kPropertiesInterface, "PropertiesChanged");
    // The arguments follow PropertiesChanged of the Properties interface: the interface name, the
    // changed values, and an empty list of invalidated names.
    signal << QString(kInterface) << changed << QStringList();
    Bus().send(signal);
}

void CModemBus::ReadMonth(std::time_t now)
{
    // Both the month start and the read time are stored, so Sample can tell when a new month has
    // begun and when a read has gone stale.
    m_monthStart = CTrafficFiles::MonthStart(now);
    m_monthRead = now;
    const std::string file = CTrafficFiles::MonthFile();
    m_monthReceived = CTrafficFiles::SumSince(file, m_monthStart, CTrafficFiles::Field::Received);
    m_monthSent = CTrafficFiles::SumSince(file, m_monthStart, CTrafficFiles::Field::Sent);
}

// --- methods ---------------------------------------------------------------------

std::string CModemBus::Unavailable(int buttonId, const char* what) const
{
    // The checks run in order: the program ending, another modal window being open, then the
    // matching button being hidden or disabled. The first one that holds gives the text.
    if (m_dlg.Ended())
        return kClosing;
    // Under a modal dialog the window's buttons cannot be pressed either.
    QWidget* modal = QApplication::activeModalWidget();
    if (modal != nullptr && modal != &m_dlg)
        return std::string(what) + " is not available while a dialog of Brivex is open.";
    const CHoverButton* button = m_dlg.Controls().Button(buttonId);
    if (button == nullptr || button->isHidden() || !button->isEnabled())
        return std::string(what) + " is not available now: the connection is " + m_snapshot.connectionState + ".";
    return {};
}

void CModemBus::Reply(const QDBusMessage& call, const char* error, const std::string& text)
{
    // A null error means success and sends an empty reply; otherwise the call is logged and
    // answered with the named error and the text.
    if (error == nullptr) {
        Bus().send(call.createReply());
        return;
    }
    BX_LOG(LEVEL_RAS, "bus: %s: %s", call.member().toUtf8().constData(), text.c_str());
    Bus().send(call.createErrorReply(error, QString::fromStdString(text)));
}

void CModemBus::Connect(const QDBusMessage& call)
{
    // Sampling first makes sure the connection state checked below is the current one.
    Sample();
    std::string unavailable = Unavailable(CMainControls::kConnect, "Connect");
    // A Connect already waiting, or any state other than disconnected, refuses a second Connect.
    if (unavailable.empty() && (m_pendingConnect || m_snapshot.connectionState != "disconnected"))
        unavailable = "Connect is not available now: the connection is " + m_snapshot.connectionState + ".";
    CConnectionThread* connection = m_dlg.Connection();
    if (unavailable.empty() && connection == nullptr)
        unavailable = CConnectionThread::kNoClient;
    if (!unavailable.empty()) {
        Reply(call, kNotAvailable, unavailable);
        return;
    }
    BX_LOG(LEVEL_RAS, "bus: Connect");
    // The reply waits for the attempt's end; the observer runs on the connection thread.
    const std::string refusal = connection->ConnectQuietly([this](bool connected, const std::string& failure) {
        // The outcome crosses to the UI thread under the queue's own lock.
        m_calls.Post([this, connected, failure] { AnswerAttempt(connected, QString::fromStdString(failure)); });
    });
    if (!refusal.empty()) {
        Reply(call, kRefused, refusal);
        return;
    }
    // The call is kept and answered later by AnswerAttempt; Qt sends nothing when this method
    // returns.
    call.setDelayedReply(true);
    m_pendingConnect = call;
    // The state change of the started attempt is published at once rather than on the next tick.
    Sample();
}

void CModemBus::AnswerAttempt(bool connected, const QString& failure)
{
    // With no waiting call, the outcome is dropped.
    if (!m_pendingConnect)
        return;
    const QDBusMessage call = *m_pendingConnect;
    // The slot is cleared before replying, so a new Connect can be accepted straight away.
    m_pendingConnect.reset();
    // The caller reads the properties right after the reply: they must already say so.
    Sample();
    if (connected)
        Reply(call, nullptr, {});
    else
        Reply(call, kFailed, failure.toStdString());
}

void CModemBus::Disconnect(const QDBusMessage& call)
{
    Sample();
    const std::string unavailable = Unavailable(CMainControls::kDisconnect, "Disconnect");
    CConnectionThread* connection = m_dlg.Connection();
    // If the button is free but no connection thread exists, the answer is the no-client text.
    if (!unavailable.empty() || connection == nullptr) {
        Reply(call, kNotAvailable, unavailable.empty() ? CConnectionThread::kNoClient : unavailable);
        return;
    }
    BX_LOG(LEVEL_RAS, "bus: Disconnect");
    connection->OnDisconnect();
    // Sampling again makes the reply follow the published state change.
    Sample();
    Reply(call, nullptr, {});
}

}  // namespace brivex

namespace brivex {

QString CModemBus::MessageTime(std::uint32_t modemTime)
{
    const CalendarTime t = CModemTime::ToCalendar(modemTime);
    // The year is zero-padded to four digits and every other field to two.
    return QString::asprintf("%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute, t.second);
}

QList<QVariantMap> CModemBus::Messages(const QDBusMessage& call)
{
    const CKeptMessages* kept = m_dlg.Engine().KeptMessages();
    // A missing store counts as a failed read.
    const CKeptMessages::Listing listing = kept != nullptr ? kept->ListNewest() : CKeptMessages::Listing{{}, false};
    if (!listing.ok) {
        // Marking the reply as delayed makes Qt drop the empty list returned below, so the error
        // is the only answer.
        call.setDelayedReply(true);
        Reply(call, kFailed, "The kept messages could not be read.");
        return {};
    }
    QList<QVariantMap> rows;
    rows.reserve(static_cast<qsizetype>(listing.rows.size()));
    for (const KeptMessage& m : listing.rows) {
        rows.push_back({
            {"Id", QVariant::fromValue<qlonglong>(m.id)},
            {"Number", QString::fromStdString(m.number)},
            {"Time", MessageTime(m.modemTime)},
            {"Text", QString::fromStdString(m.text)},
            {"StoredAt", QVariant::fromValue<qlonglong>(m.storedAt)},
        });
    }
    return rows;
}

}  // namespace brivex
