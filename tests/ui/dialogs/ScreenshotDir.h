#pragma once

#include <QDir>
#include <QString>

namespace brivex::test {

// The screenshot directory ($BRIVEX_SCREENSHOT_DIR, else the build's
// screenshots folder), created when missing.
inline QString ScreenshotDir() {
    QString dir = qEnvironmentVariable("BRIVEX_SCREENSHOT_DIR");
#ifdef BRIVEX_DEFAULT_SCREENSHOT_DIR
    if (dir.isEmpty()) {
        dir = QStringLiteral(BRIVEX_DEFAULT_SCREENSHOT_DIR);
    }
#endif
    if (!dir.isEmpty()) {
        QDir().mkpath(dir);
    }
    return dir;
}

}  // namespace brivex::test
