#pragma once

#include "app/CDebugViews.h"
#include "support/EnvGuard.h"

#include <string>

namespace brivex::test {

// Turns the debug log on with every level for the object's lifetime, so a
// test can look for the records the sound classes make.
class CapturedLog {
public:
    CapturedLog()
    {
        CDebugViews& log = CDebugViews::Instance();
        log.ReloadEnvironment();
        log.Clear();
        log.SetVisible(true);
        log.SetDisabled(false);
        log.SetMask(CDebugViews::kAllView);
    }
    ~CapturedLog()
    {
        CDebugViews::Instance().Destroy();
        CDebugViews::Instance().Clear();
    }
    CapturedLog(const CapturedLog&) = delete;
    CapturedLog& operator=(const CapturedLog&) = delete;

    bool Contains(const std::string& text) const
    {
        for (const std::string& line : CDebugViews::Instance().Lines())
            if (line.find(text) != std::string::npos)
                return true;
        return false;
    }

private:
    EnvGuard m_noFile{"BRIVEX_LOG", std::nullopt};
};

}  // namespace brivex::test
