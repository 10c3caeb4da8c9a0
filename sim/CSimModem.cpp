/*
 * Simulates the modem: Start builds the device tree under the base, opens one pty per present
 * interface and runs a Serve thread on each, and can start a control socket whose lines go through
 * Command. Start, Stop, Unplug, Replug and Reset are serialized by m_plugMutex and all stop ports
 * through ClosePorts, which wakes each thread with a byte on its wake pipe and joins it. Serve
 * polls the pty master and the wake pipe and hands input to the diagnostic, AT or voice handler.
 * State, faults and counters are shared with control commands under m_mutex, and I/O happens after
 * that lock is released.
 */
#include "CSimModem.h"

#include "CSimControl.h"
#include "CSimControlSocket.h"
#include "CSimDiagHandler.h"
#include "link/CFrameCheck.h"
#include "link/CHdlcCodec.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace brivex::sim {

namespace {

// One read per poll wakeup; longer input arrives over several reads, so the frame reader and AT
// line buffer must carry partial data between calls.
constexpr std::size_t kReadChunk = 4096;
// Characters past this length are dropped, but the line is still answered when CR or LF arrives.
constexpr std::size_t kMaxAtLine = 512;
constexpr int kWriteTimeoutMs = 3000;

// A frame of the packet: body and check sequence escaped, one closing flag.
// With corrupt set the check sequence is deliberately wrong.
std::vector<std::uint8_t> Frame(const std::vector<std::uint8_t>& packet, bool corrupt)
{
    // The check sequence covers the unescaped packet and is appended low byte first, then both are
    // escaped together.
    std::uint16_t fcs = CFrameCheck::Compute(packet.data(), packet.size());
    // Flipping the low eight bits always changes the value, so the receiver's check fails.
    if (corrupt)
        fcs ^= 0x00FF;
    std::vector<std::uint8_t> raw = packet;
    raw.push_back(static_cast<std::uint8_t>(fcs));
    raw.push_back(static_cast<std::uint8_t>(fcs >> 8));
    std::vector<std::uint8_t> out;
    out.reserve(CHdlcCodec::MaxFrameSize(packet.size()));
    for (std::uint8_t b : raw) {
        // Only flag and escape bytes are escaped: such a byte becomes kEscape followed by the byte
        // XOR kEscapeXor.
        if (b == CHdlcCodec::kFlag || b == CHdlcCodec::kEscape) {
            out.push_back(CHdlcCodec::kEscape);
            out.push_back(static_cast<std::uint8_t>(b ^ CHdlcCodec::kEscapeXor));
        } else {
            out.push_back(b);
        }
    }
    // The frame ends with a flag but starts without one.
    out.push_back(CHdlcCodec::kFlag);
    return out;
}

}  // namespace

// m_tree takes its base and options from the member m_options, since the parameter is already
// moved from.
CSimModem::CSimModem(Options options) : m_options(std::move(options)), m_tree(m_options.base, m_options.tree)
{
    // Each port keeps its interface number, which OpenPorts checks against the tree and Serve uses
    // to pick a handler.
    for (int i = 0; i < CSimDeviceTree::kInterfaces; ++i)
        m_ports[i].iface = i;
}

CSimModem::~CSimModem()
{
    Stop();
}

bool CSimModem::Start(std::string& error)
{
    std::lock_guard plug(m_plugMutex);
    if (m_running)
        return true;
    // The hex log is opened only when a path is given.
    if (!m_options.hexlog.empty() && !m_hexlog.Open(m_options.hexlog)) {
        error = "cannot open the hex log " + m_options.hexlog;
        return false;
    }
    try {
        // An exception from Build becomes the error text; nothing is open yet to undo.
        m_tree.Build();
    } catch (const std::exception& e) {
        error = e.what();
        return false;
    }
    // OpenPorts has already closed whatever it opened; the built tree is left in place.
    if (!OpenPorts(error))
        return false;
    if (m_options.controlSocket) {
        // The socket starts after the ports, so its first command finds them open.
        m_socket = std::make_unique<CSimControlSocket>(SocketPath().string(),
                                                       [this](const std::string& line) { return Command(line); });
        if (!m_socket->Start(error)) {
            m_socket.reset();
            ClosePorts();
            return false;
        }
    }
    // Both flags are set only once every step has succeeded.
    m_running = true;
    m_plugged = true;
    m_hexlog.Note("simulator started under " + m_tree.Base().string());
    return true;
}

void CSimModem::Stop()
{
    // The socket first, without the plug lock: a command it is running
    // (unplug, replug) may be waiting for that lock.
    if (m_socket) {
        m_socket->Stop();
        m_socket.reset();
    }
    std::lock_guard plug(m_plugMutex);
    if (!m_running)
        return;
    ClosePorts();
    // Only the /dev links are removed here; the rest of the tree stays.
    for (int i = 0; i < CSimDeviceTree::kInterfaces; ++i) {
        std::error_code ec;
        std::filesystem::remove(m_tree.DevicePath(i), ec);
    }
    m_running = false;
    m_plugged = false;
    m_hexlog.Note("simulator stopped");
}

void CSimModem::Unplug()
{
    std::lock_guard plug(m_plugMutex);
    // Does nothing when not running or already unplugged.
    if (!m_running || !m_plugged)
        return;
    // The tree goes first so the paths disappear before the serving threads are stopped.
    m_tree.Remove();
    ClosePorts();
    m_plugged = false;
    m_hexlog.Note("unplugged");
}

bool CSimModem::Replug(std::string& error, const std::string& driver)
{
    std::lock_guard plug(m_plugMutex);
    if (!m_running) {
        error = "not running";
        return false;
    }
    // Replugging a plugged device counts as success.
    if (m_plugged)
        return true;
    // An empty driver keeps the one used by the previous Build.
    if (!driver.empty())
        m_tree.SetDriver(driver);
    // New ptys get new slave paths, so the /dev links are remade before Build restores the rest of
    // the tree.
    if (!OpenPorts(error))
        return false;
    try {
        m_tree.Build();
    } catch (const std::exception& e) {
        error = e.what();
        // On a failed Build the ports close again so the modem stays unplugged.
        ClosePorts();
        return false;
    }
    m_plugged = true;
    m_hexlog.Note("replugged");
    return true;
}

bool CSimModem::Reset(std::string& error)
{
    std::lock_guard plug(m_plugMutex);
    if (!m_running || !m_plugged) {
        error = "not plugged";
        return false;
    }
    ClosePorts();
    // If new ports cannot be opened the device is shown as unplugged rather than left half open.
    if (!OpenPorts(error)) {
        m_tree.Remove();
        m_plugged = false;
        return false;
    }
    m_hexlog.Note("reset");
    return true;
}

bool CSimModem::OpenPorts(std::string& error)
{
    for (Port& port : m_ports) {
        if (!m_tree.HasInterface(port.iface))
            continue;
        // pty.Open fills error itself; pipe2 does not, which is why an empty error gets a fallback
        // message.
        if (!port.pty.Open(error) || ::pipe2(port.wake, O_CLOEXEC | O_NONBLOCK) != 0) {
            if (error.empty())
                error = "pipe failed";
            // Undoes ports opened earlier in this loop, including threads already running.
            ClosePorts();
            return false;
        }
        // With no driver bound no /dev link is made, though the ptys are still served.
        if (m_tree.GetOptions().driverBound)
            m_tree.LinkDevice(port.iface, port.pty.SlavePath());
        // The thread holds a reference into m_ports, which lives as long as the modem.
        port.thread = std::thread([this, &port] { Serve(port); });
    }
    return true;
}

void CSimModem::ClosePorts()
{
    for (Port& port : m_ports) {
        if (port.wake[1] >= 0) {
            // One byte on the wake pipe makes the thread's poll return; it is never read, so Pause
            // and WriteAll see it too.
            const char stop = 'q';
            [[maybe_unused]] ssize_t n = ::write(port.wake[1], &stop, 1);
        }
        if (port.thread.joinable())
            port.thread.join();
        port.pty.Close();
        for (int& fd : port.wake) {
            if (fd >= 0)
                ::close(fd);
            // Descriptors are reset to -1 so a second ClosePorts skips them.
            fd = -1;
        }
    }
}

std::string CSimModem::PtyPath(int iface) const
{
    // An interface number out of range gives an empty path.
    if (iface < 0 || iface >= CSimDeviceTree::kInterfaces)
        return {};
    return m_ports[iface].pty.SlavePath();
}

std::vector<std::string> CSimModem::ExportLines() const
{
    // Shell lines that point the program at this tree's roots.
    return {"export BRIVEX_SYSFS=" + m_tree.SysfsRoot().string(), "export BRIVEX_DEVDIR=" + m_tree.DevDir().string(),
            "export BRIVEX_SYSDIR=" + m_tree.SysDir().string(), "export BRIVEX_RUNDIR=" + m_tree.RunDir().string()};
}

CSimModem::Counters CSimModem::GetCounters() const
{
    std::lock_guard lock(m_mutex);
    return m_counters;
}

std::string CSimModem::Command(const std::string& line)
{
    return CSimControl::Execute(*this, line);
}

void CSimModem::RequestQuit()
{
    {
        // Setting the flag under m_quitMutex keeps a waiter from missing the notification between
        // its check and its wait.
        std::lock_guard lock(m_quitMutex);
        m_quit = true;
    }
    m_quitCv.notify_all();
}

bool CSimModem::WaitForQuit(int timeoutMs)
{
    std::unique_lock lock(m_quitMutex);
    // True when quit was requested, false when the timeout ran out first.
    return m_quitCv.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return m_quit.load(); });
}

bool CSimModem::Pause(const Port& port, int ms)
{
    pollfd p{port.wake[0], POLLIN, 0};
    // True only when the full time passed without a stop byte; a stop or poll error returns false.
    return ::poll(&p, 1, ms) == 0;
}

bool CSimModem::WriteAll(const Port& port, const std::uint8_t* data, std::size_t length)
{
    // One deadline for the whole buffer, not per chunk, so a slow reader gets three seconds in
    // total.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWriteTimeoutMs);
    while (length > 0) {
        const ssize_t n = ::write(port.pty.Master(), data, length);
        if (n > 0) {
            data += n;
            length -= static_cast<std::size_t>(n);
            continue;
        }
        // EAGAIN, EINTR and a zero-byte write fall through to waiting for room.
        if (n < 0 && errno != EAGAIN && errno != EINTR)
            return false;
        // The program is not reading: wait for room, for a stop, or give up.
        pollfd p[2] = {{port.pty.Master(), POLLOUT, 0}, {port.wake[0], POLLIN, 0}};
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        // Fails on timeout, poll error or a stop byte.
        if (left.count() <= 0 || ::poll(p, 2, static_cast<int>(left.count())) <= 0 || (p[1].revents & POLLIN))
            return false;
    }
    return true;
}

void CSimModem::Serve(Port& port)
{
    // Reader and line buffer live for the thread, so frames and lines split across reads are
    // reassembled.
    CFrameReader reader;
    std::string atLine;
    std::uint8_t buffer[kReadChunk];
    for (;;) {
        pollfd p[2] = {{port.pty.Master(), POLLIN, 0}, {port.wake[0], POLLIN, 0}};
        const bool voice = port.iface == kVoiceInterface;
        // Only the voice port has a schedule; the others block until input or a stop.
        const int timeout = voice ? m_voice.TimeoutMs(CSimVoice::Clock::now(), VoiceActive()) : -1;
        // While inactive the voice port still checks every frame period whether it became active.
        if (::poll(p, 2, voice && timeout < 0 ? CSimVoice::kFrameMs : timeout) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        // A stop is checked before input so shutdown wins over pending data.
        if (p[1].revents & POLLIN)
            return;
        // Voice frames are sent on every wakeup, with or without input.
        if (voice)
            ServeVoice(port);
        // Hangup and error also lead to a read so the condition is seen.
        if (!(p[0].revents & (POLLIN | POLLHUP | POLLERR)))
            continue;
        const ssize_t n = ::read(port.pty.Master(), buffer, sizeof buffer);
        if (n <= 0) {
            if (n < 0 && (errno == EAGAIN || errno == EINTR))
                continue;
            // No slave side open (cannot happen while our own stays open): do not spin.
            if (!Pause(port, 50))
                return;
            continue;
        }
        const auto length = static_cast<std::size_t>(n);
        if (port.iface == kDiagInterface)
            ServeDiag(port, buffer, length, reader);
        else if (port.iface == kAtInterface)
            ServeAt(port, buffer, length, atLine);
        else
            m_voice.Received(buffer, length);
    }
}

bool CSimModem::VoiceActive() const
{
    std::lock_guard lock(m_mutex);
    // Voice is active only while PC voice is on and the call is in conversation.
    return m_state.pcVoice && m_state.status.callState == CSimModemState::kCallConversation;
}

void CSimModem::ServeVoice(Port& port)
{
    const bool active = VoiceActive();
    while (auto frame = m_voice.Due(CSimVoice::Clock::now(), active)) {
        // One write per frame, never waiting: a PC that does not read loses
        // frames, as with the modem, instead of holding up the schedule.
        const ssize_t n = ::write(port.pty.Master(), frame->data(), frame->size());
        // A failed write is reported as zero bytes written.
        m_voice.Written(n > 0 ? static_cast<std::size_t>(n) : 0, frame->size());
    }
}

void CSimModem::ServeDiag(Port& port, const std::uint8_t* data, std::size_t length, CFrameReader& reader)
{
    reader.Feed(data, length, [&](const CFrameReader::Frame& frame) {
        if (!frame.good) {
            {
                std::lock_guard lock(m_mutex);
                ++m_counters.badFrames;
            }
            m_hexlog.Line("diag", "rx", frame.payload.data(), frame.payload.size(), "bad check sequence, no answer");
            return;
        }
        AnswerDiag(port, frame.payload);
    });
}

void CSimModem::AnswerDiag(Port& port, const std::vector<std::uint8_t>& request)
{
    std::string note;
    std::optional<std::vector<std::uint8_t>> answer;
    bool drop = false;
    bool corrupt = false;
    int delayMs = 0;
    std::vector<std::uint8_t> before;
    {
        // The whole decision is made in one hold of m_mutex so a control command cannot change the
        // faults halfway; I/O follows after release.
        std::lock_guard lock(m_mutex);
        ++m_counters.requests;
        answer = CSimDiagHandler::Handle(request.data(), request.size(), m_state, note);
        if (!answer) {
            ++m_counters.unanswered;
        } else if (m_faults.drop > 0) {
            --m_faults.drop;
            drop = true;
        } else if (m_faults.dropMatching > 0 && !m_faults.dropPrefix.empty() &&
                   request.size() >= m_faults.dropPrefix.size() &&
                   std::equal(m_faults.dropPrefix.begin(), m_faults.dropPrefix.end(), request.begin())) {
            --m_faults.dropMatching;
            drop = true;
        } else {
            // Each corrupt count spoils one answer.
            corrupt = m_faults.corrupt > 0;
            if (corrupt)
                --m_faults.corrupt;
            delayMs = m_faults.delayMs;
            // The card-status request: 0xD2 with sub-command 0.
            if (request.size() >= 3 && request[0] == 0xD2 && request[1] == 0 && request[2] == 0)
                delayMs = std::max(delayMs, m_faults.cardStatusDelayMs);
            // Garbage is consumed by the swap and any unsolicited packet is framed after it; both
            // are sent once, ahead of this answer.
            before.swap(m_faults.garbage);
            if (!m_faults.unsolicited.empty()) {
                const auto extra = Frame(m_faults.unsolicited, false);
                before.insert(before.end(), extra.begin(), extra.end());
                m_faults.unsolicited.clear();
            }
        }
    }
    m_hexlog.Line("diag", "rx", request.data(), request.size(), answer ? "" : "no answer: " + note);
    if (!answer)
        return;
    if (drop) {
        m_hexlog.Line("diag", "tx", answer->data(), answer->size(), "dropped");
        return;
    }
    // A stop during the delay abandons the answer.
    if (delayMs > 0 && !Pause(port, delayMs))
        return;
    std::vector<std::uint8_t> wire = before;
    const auto frame = Frame(*answer, corrupt);
    wire.insert(wire.end(), frame.begin(), frame.end());
    if (!before.empty())
        m_hexlog.Line("diag", "tx", before.data(), before.size(), "inserted before the answer (raw)");
    m_hexlog.Line("diag", "tx", answer->data(), answer->size(), corrupt ? "check sequence corrupted" : "");
    // Answers are counted only when fully written.
    if (WriteAll(port, wire.data(), wire.size())) {
        std::lock_guard lock(m_mutex);
        ++m_counters.answers;
    }
}

void CSimModem::ServeAt(Port& port, const std::uint8_t* data, std::size_t length, std::string& line)
{
    for (std::size_t i = 0; i < length; ++i) {
        const char c = static_cast<char>(data[i]);
        // CR and LF each end a line, so CRLF yields an empty line that is skipped.
        if (c != '\r' && c != '\n') {
            if (line.size() < kMaxAtLine)
                line.push_back(c);
            continue;
        }
        if (line.empty())
            continue;
        std::string upper;
        for (char ch : line)
            upper.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(ch))));
        // The log keeps the original case; matching uses the uppercase copy.
        m_hexlog.Line("at", "rx", reinterpret_cast<const std::uint8_t*>(line.data()), line.size(), line);
        line.clear();
        const char* reply = nullptr;
        // ATD is checked before AT because ATD also starts with AT; lines not starting with AT get
        // no reply and are not counted.
        if (upper.rfind("ATD", 0) == 0) {
            std::lock_guard lock(m_mutex);
            reply = m_faults.noCarrier ? "NO CARRIER\r\n" : "CONNECT\r\n";
        }
        else if (upper.rfind("AT", 0) == 0)
            reply = "OK\r\n";
        if (!reply)
            continue;
        {
            std::lock_guard lock(m_mutex);
            ++m_counters.atCommands;
        }
        const std::string text(reply);
        m_hexlog.Line("at", "tx", reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
        WriteAll(port, reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    }
}

}  // namespace brivex::sim
