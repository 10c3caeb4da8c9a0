#pragma once

#include "store/CDaoPbookDb.h"
#include "store/CDaoSmsDb.h"
#include "store/CDaoVcallDb.h"
#include "store/CWorkingCopyLock.h"
#include "ui/app/CSingleInstance.h"
#include "ui/app/IAppWindow.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace brivex {

// The application object: the start-up checks in order, the run of the main
// window, and the release of what start-up opened. It owns the three
// recordsets every view reaches the store through.
class CDialdeckApp {
public:
    // How the run ended.
    enum class Outcome { NotStarted, NoModem, NoDbFile, DbError, SecondStart, InUse, Ran };

    // Shown when another user's Brivex holds the machine-wide working copy;
    // "%s" is that user's name.
    static constexpr const char* kInUse = "The modem is in use by another user (%s). This Program cannot be executed";

    // Makes the main window over the recordsets (called once, after the checks).
    using WindowFactory = std::function<std::unique_ptr<IAppWindow>(CDaoSmsDb&, CDaoPbookDb&, CDaoVcallDb&)>;
    // Shows a start-up failure (no owner window, error icon, caption "Brivex").
    using ErrorSink = std::function<void(const std::string&)>;

    // `exeDir` holds "OVL.MDB" and gets "@OVL.MDB". Without a sink the texts
    // go to message boxes.
    CDialdeckApp(std::filesystem::path exeDir, WindowFactory makeWindow, ErrorSink showError = {},
                 QString instanceDir = CSingleInstance::DefaultDirectory());
    ~CDialdeckApp();
    CDialdeckApp(const CDialdeckApp&) = delete;
    CDialdeckApp& operator=(const CDialdeckApp&) = delete;

    // The instance-initialisation step: runs everything and returns false in
    // every case, meaning no message loop follows and the process ends.
    bool InitInstance();

    Outcome GetOutcome() const { return m_outcome; }
    // 0 after the window ran or a running instance was asked to the front,
    // 1 when a start-up check stopped the program.
    int ExitCode() const;
    // Match kind of the port search, kept as the modem type.
    int ModemType() const { return m_modemType; }

    // The directory of the running executable (/proc/self/exe).
    static std::filesystem::path ExecutableDirectory();

    // For the main window and the views: the recordsets of the run.
    CDaoSmsDb& SmsDb() { return m_sms; }
    CDaoPbookDb& PbookDb() { return m_pbook; }
    CDaoVcallDb& VcallDb() { return m_vcall; }

private:
    static void CreateLogWindow();
    bool FindModem();
    bool OnlyInstance();
    bool GuardWorkingCopy();
    bool OpenStore();
    void RunWindow();
    void ExitInstance();
    bool Stop(Outcome outcome, const std::string& text);

    std::filesystem::path m_exeDir;
    WindowFactory m_makeWindow;
    ErrorSink m_showError;
    CSingleInstance m_instance;
    CWorkingCopyLock m_copyLock;
    CDaoSmsDb m_sms;
    CDaoPbookDb m_pbook;
    CDaoVcallDb m_vcall;
    Outcome m_outcome = Outcome::NotStarted;
    int m_modemType = 0;
};

}  // namespace brivex
