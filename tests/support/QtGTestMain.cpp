// GoogleTest entry for the UI suites: one QApplication on the offscreen
// platform for the whole run, so widgets can be created, shown, clicked
// (QTest) and grabbed into screenshots without a display.
#include <QApplication>
#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
    // Set here rather than by ctest, so a suite started by hand behaves the same.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("BRIVEX_BUILD_DIR", BRIVEX_TEST_BUILD_DIR, 0);
    setenv("BRIVEX_SCREENSHOT_DIR", BRIVEX_TEST_BUILD_DIR "/screenshots", 0);
    QApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
