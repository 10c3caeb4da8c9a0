#pragma once

#include "CBrivexProcess.h"
#include "CSimModem.h"
#include "support/TempDir.h"

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace brivex::test {

// One end-to-end scene in a scratch directory: the simulated modem (when
// plugged) with its exchange log, a copy of the build's working directory
// (Brivex, OVL.MDB, images, sounds) and the environment that points the
// program at both, with its debug log in a file and dialogs that close
// themselves with their default answer.
class CE2eWorld {
public:
    static constexpr int kDialogTimeoutMs = 400;
    // Bounds of the waits; generous, since the machine is shared.
    static constexpr int kWaitMs = 30000;

    CE2eWorld();
    ~CE2eWorld();

    // Skips the test when the build holds no Brivex yet.
    bool HaveProgram() const;
    // Starts the simulated modem; false with a reason on failure.
    bool PlugModem(std::string& error);
    sim::CSimModem& Modem() { return *m_modem; }

    // extra: more environment, or other values for the world's own variables.
    bool Start(CBrivexProcess& process, const std::map<std::string, std::string>& extra = {});
    const TempDir& Root() const { return m_root; }
    std::filesystem::path WorkDir() const { return m_root / "work"; }
    std::filesystem::path SysDir() const;

    std::string Log() const;
    std::string HexLog() const;
    // Waits until the text shows in the debug log (or the exchange log).
    bool WaitForLog(const std::string& text, int timeoutMs = kWaitMs) const;
    bool WaitForHex(const std::string& text, int timeoutMs = kWaitMs) const;
    static bool WaitFor(const std::function<bool()>& condition, int timeoutMs = kWaitMs);
    // How often the text occurs in the debug log.
    std::size_t CountInLog(const std::string& text) const;

private:
    void CopyWorkingDirectory() const;

    TempDir m_root;
    std::unique_ptr<sim::CSimModem> m_modem;
};

}  // namespace brivex::test
