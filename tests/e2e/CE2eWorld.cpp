/*
 * Prepares an isolated root for running the real program. The constructor creates run, home and a
 * nosys tree, and copies the build's program directory into the working directory when
 * BRIVEX_BUILD_DIR names a build that holds the program. PlugModem starts a simulated modem; after
 * that SysDir and Start use the modem's tree instead of nosys. Start hands the program environment
 * variables pointing into these directories, then applies the caller's overrides. The log readers
 * reread their files on every call, so the WaitFor polls see new output.
 */
#include "CE2eWorld.h"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

namespace brivex::test {

namespace {

std::filesystem::path BuildDir()
{
    const char* dir = std::getenv("BRIVEX_BUILD_DIR");
    return dir != nullptr ? std::filesystem::path(dir) : std::filesystem::path();
}

std::string ReadAll(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

CE2eWorld::CE2eWorld()
{
    // These directories exist even when no modem is plugged in, for the fallback paths used by
    // SysDir and Start.
    for (const char* dir : {"run", "home", "nosys/sys", "nosys/dev", "nosys/var/lib/brivex", "nosys/run"})
        std::filesystem::create_directories(m_root / dir);
    if (HaveProgram())
        CopyWorkingDirectory();
}

CE2eWorld::~CE2eWorld()
{
    // The modem is stopped before the members are destroyed.
    if (m_modem)
        m_modem->Stop();
}

bool CE2eWorld::HaveProgram() const
{
    return !BuildDir().empty() && std::filesystem::exists(BuildDir() / "bin/OVL/Brivex");
}

void CE2eWorld::CopyWorkingDirectory() const
{
    // Everything the build lays out next to the program, but no working copy
    // of an earlier run. The program itself is copied (not linked) because it
    // finds its files next to its own real path.
    const auto from = BuildDir() / "bin/OVL";
    std::filesystem::create_directories(WorkDir());
    for (const auto& entry : std::filesystem::directory_iterator(from)) {
        const std::string name = entry.path().filename().string();
        // Entries whose names start with "@OVL.MDB" are skipped.
        if (name.rfind("@OVL.MDB", 0) == 0)
            continue;
        // Recursive and overwriting, so directories are copied whole and a second copy replaces
        // the first.
        std::filesystem::copy(entry.path(), WorkDir() / name,
                              std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    }
}

bool CE2eWorld::PlugModem(std::string& error)
{
    sim::CSimModem::Options options;
    options.base = m_root / "sim";
    options.hexlog = (m_root / "exchange.log").string();
    m_modem = std::make_unique<sim::CSimModem>(options);
    return m_modem->Start(error);
}

std::filesystem::path CE2eWorld::SysDir() const
{
    // Without a modem the system directory is the one created under nosys.
    return m_modem ? m_modem->Tree().SysDir() : m_root / "nosys/var/lib/brivex";
}

bool CE2eWorld::Start(CBrivexProcess& process, const std::map<std::string, std::string>& extra)
{
    const auto base = m_modem ? m_modem->Tree().Base() : m_root / "nosys";
    std::map<std::string, std::string> env = {
        {"BRIVEX_SYSFS", (base / "sys").string()},
        {"BRIVEX_DEVDIR", (base / "dev").string()},
        {"BRIVEX_SYSDIR", SysDir().string()},
        {"BRIVEX_RUNDIR", (base / "run").string()},
        {"BRIVEX_PPPD", (m_root / "no-pppd").string()},
        {"BRIVEX_LOG", (m_root / "brivex.log").string()},
        {"BRIVEX_DIALOG_TIMEOUT_MS", std::to_string(kDialogTimeoutMs)},
        {"QT_QPA_PLATFORM", "offscreen"},
        {"XDG_RUNTIME_DIR", (m_root / "run").string()},
        {"HOME", (m_root / "home").string()},
        {"XDG_CONFIG_HOME", (m_root / "home/.config").string()},
    };
    for (const auto& [name, value] : extra)
        env[name] = value;
    return process.Start(WorkDir() / "Brivex", WorkDir(), env, m_root / "output.txt");
}

std::string CE2eWorld::Log() const
{
    return ReadAll(m_root / "brivex.log");
}

std::string CE2eWorld::HexLog() const
{
    return ReadAll(m_root / "exchange.log");
}

bool CE2eWorld::WaitFor(const std::function<bool()>& condition, int timeoutMs)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        // f is checked once more after the sleep that crosses the deadline.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

bool CE2eWorld::WaitForLog(const std::string& text, int timeoutMs) const
{
    return WaitFor([&] { return Log().find(text) != std::string::npos; }, timeoutMs);
}

bool CE2eWorld::WaitForHex(const std::string& text, int timeoutMs) const
{
    return WaitFor([&] { return HexLog().find(text) != std::string::npos; }, timeoutMs);
}

std::size_t CE2eWorld::CountInLog(const std::string& text) const
{
    const std::string log = Log();
    std::size_t count = 0;
    // The search resumes after each match, so only non-overlapping occurrences are counted.
    for (auto at = log.find(text); at != std::string::npos; at = log.find(text, at + text.size()))
        ++count;
    return count;
}

}  // namespace brivex::test
