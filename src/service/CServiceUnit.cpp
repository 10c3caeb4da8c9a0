/*
 * Installs and removes a systemd unit that runs the given executable as a simple service. Install
 * writes the text to a per-process temporary file beside the unit, sets mode 0644 and renames it
 * into place. Only when systemd is running and the unit directory is the system one does it then
 * reload and enable the unit, taking the file back out if enabling fails. Uninstall stops and
 * disables before deleting, then reloads. Message maps each Result to its user text.
 */
#include "service/CServiceUnit.h"

#include "platform/CChildProcess.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace brivex {

CServiceUnit::CServiceUnit(std::string unitDirectory) : m_unitDirectory(std::move(unitDirectory)) {}

std::string CServiceUnit::UnitPath() const { return m_unitDirectory + "/" + UnitName; }

bool CServiceUnit::IsInstalled() const
{
    std::error_code ec;
    // symlink_status does not follow links, so a dangling link at the unit path still counts as
    // installed; an error yields a non-existing status.
    return fs::exists(fs::symlink_status(UnitPath(), ec));
}

std::string CServiceUnit::UnitText(const std::string& executablePath)
{
    // Only absolute paths are accepted; a control character, quote or backslash gives an empty
    // text, which Install reports as CreateFailed.
    if (executablePath.empty() || executablePath[0] != '/')
        return {};
    std::string quoted;
    for (unsigned char c : executablePath) {
        if (c < 0x20 || c == 0x7f || c == '"' || c == '\\')
            return {};
        // systemd expands % specifiers in ExecStart, so each '%' is doubled: /opt/a%b becomes
        // /opt/a%%b.
        if (c == '%')
            quoted += '%';
        quoted += static_cast<char>(c);
    }
    return "[Unit]\n"
           "Description=MODEVORTEX\n"
           "\n"
           "[Service]\n"
           "Type=simple\n"
           "ExecStart=\"" + quoted + "\"\n"
           "\n"
           "[Install]\n"
           "WantedBy=multi-user.target\n";
}

bool CServiceUnit::ManagedBySystemd() const
{
    std::error_code ec;
    // Both must hold: systemd booted the system, and the directory is the system unit directory,
    // even when reached by another path; any error gives false.
    return fs::is_directory("/run/systemd/system", ec) && fs::equivalent(m_unitDirectory, SystemUnitDirectory, ec);
}

bool CServiceUnit::Systemctl(const char* verb)
{
    CChildProcess::SOptions options;
    options.searchPath = true;
    std::vector<std::string> argv{"systemctl", verb};
    // daemon-reload takes no unit name; every other verb acts on UnitName. False when the process
    // did not finish or exited nonzero.
    if (std::string(verb) != "daemon-reload")
        argv.emplace_back(UnitName);
    const auto status = CChildProcess::Run(argv, options, std::chrono::seconds(90));
    return status && *status == 0;
}

CServiceUnit::Result CServiceUnit::Install(const std::string& executablePath) const
{
    std::error_code ec;
    if (!fs::is_directory(m_unitDirectory, ec))
        return Result::NoServiceManager;
    // An existing unit is left unchanged, even when it runs another executable.
    if (IsInstalled())
        return Result::Ok;
    const std::string text = UnitText(executablePath);
    if (text.empty())
        return Result::CreateFailed;
    // The pid in the name keeps two installers from writing the same temporary file.
    const std::string temp = UnitPath() + ".tmp." + std::to_string(::getpid());
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out << text;
        out.flush();
        if (!out) {
            std::remove(temp.c_str());
            return Result::CreateFailed;
        }
    }
    // The stream creates the file with the umask applied, so the mode is set afterwards; a failure
    // here is ignored.
    fs::permissions(temp, fs::perms(0644), ec);
    if (std::rename(temp.c_str(), UnitPath().c_str()) != 0) {
        std::remove(temp.c_str());
        return Result::CreateFailed;
    }
    if (ManagedBySystemd()) {
        // The reload's result is ignored. If enable fails, the file is removed and the manager
        // reloaded again, so no half-installed unit stays known.
        Systemctl("daemon-reload");
        if (!Systemctl("enable")) {
            std::remove(UnitPath().c_str());
            Systemctl("daemon-reload");
            return Result::CreateFailed;
        }
    }
    return Result::Ok;
}

CServiceUnit::Result CServiceUnit::Uninstall() const
{
    // No unit (even no unit directory) is what removal wants: no error.
    std::error_code ec;
    if (!IsInstalled())
        return Result::Ok;
    // A directory or link to a non-file at the unit path is not removed.
    if (!fs::is_regular_file(UnitPath(), ec))
        return Result::OpenFailed;
    const bool managed = ManagedBySystemd();
    if (managed) {
        // Stop's result is ignored; a failed disable returns before the file is touched.
        Systemctl("stop");
        if (!Systemctl("disable"))
            return Result::DeleteFailed;
    }
    if (!fs::remove(UnitPath(), ec))
        return Result::DeleteFailed;
    if (managed)
        Systemctl("daemon-reload");
    return Result::Ok;
}

std::string CServiceUnit::Message(Result result)
{
    switch (result) {
    case Result::Ok: return {};
    case Result::NoServiceManager: return "Couldn't open service manager";
    case Result::CreateFailed: return "Couldn't create service";
    case Result::OpenFailed: return "Couldn't open service";
    case Result::DeleteFailed: return "Service could not be deleted";
    }
    return {};
}

}  // namespace brivex
