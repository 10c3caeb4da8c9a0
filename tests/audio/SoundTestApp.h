#pragma once

#include <QCoreApplication>

namespace brivex::test {

// The sound classes need a Qt application object; the suite makes one the
// first time a test asks and keeps it for the rest of the run (another test
// of the suite may already have made it).
inline QCoreApplication& SoundTestApp()
{
    if (QCoreApplication* app = QCoreApplication::instance())
        return *app;
    static int argc = 1;
    static char name[] = "test_audio";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

}  // namespace brivex::test
