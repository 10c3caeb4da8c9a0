/*
 * Tests CConfig against ini files in a fresh temporary directory, which the fixture's EnvGuard
 * names in BRIVEX_SYSDIR for each test. The cases cover defaults when no file exists, writes
 * landing in fer_dialer.ini while a key is read from sysqor.ini, the five-digit history counter,
 * how the Top and DTMF-length keys are read, the traffic directory used as a bare prefix, and a
 * write into a missing directory.
 */
#include "app/CConfig.h"

#include "support/EnvGuard.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace brivex {
namespace {

using test::EnvGuard;
using test::TempDir;

class ConfigTest : public ::testing::Test {
protected:
    // dir is declared before sysdir, so the directory exists before the variable names it. Members
    // are destroyed in reverse, so the variable is restored before the directory goes.
    TempDir dir;
    EnvGuard sysdir{"BRIVEX_SYSDIR", dir.str()};
};

TEST_F(ConfigTest, AFirstStartReadsTheDefaults)
{
    EXPECT_EQ(CConfig::Text(keys::PhoneNumber), "#777");
    EXPECT_EQ(CConfig::Text(keys::UserName), kDefaultUserName);
    EXPECT_EQ(CConfig::Text(keys::Password), "KWD");
    EXPECT_EQ(CConfig::Number(keys::BaudRate), 115200);
    EXPECT_EQ(CConfig::Int(keys::PrefMode), -1);
    EXPECT_EQ(CConfig::Text(keys::Chv1), "5960");
    EXPECT_EQ(CConfig::Number(keys::RssiEvdo), 21);
    EXPECT_EQ(CConfig::Int(keys::SysinfSleep), 5);
    EXPECT_EQ(CConfig::Text(keys::ModemSwVer), " ");
}

TEST_F(ConfigTest, WritesLandInTheirOwnFile)
{
    CConfig::WriteInt(keys::ComPort, 3);
    // Writing sysqor.ini after WriteInt shows the port went to its own file: had it gone to
    // sysqor.ini, this write would have erased it.
    dir.write("sysqor.ini", "[sysinf]\nslps=9\n");
    EXPECT_EQ(CConfig::Int(keys::ComPort), 3);
    EXPECT_EQ(CConfig::Int(keys::SysinfSleep), 9);
    EXPECT_NE(dir.read("fer_dialer.ini").find("[comport]"), std::string::npos);
}

TEST_F(ConfigTest, TheHistoryCounterReadsAtMostFiveDigits)
{
    CConfig::Write(keys::HistoryNum, "123456");
    // The first five digits are kept, so 123456 reads as 12345 rather than being capped at a
    // maximum.
    EXPECT_EQ(CConfig::Number(keys::HistoryNum), 12345);
}

TEST_F(ConfigTest, OnlyTheValueOneKeepsTheWindowOnTop)
{
    const struct {
        const char* value;
        bool onTop;
    } cases[] = {{"1", true}, {"2", false}, {"0", false}};
    for (const auto& c : cases) {
        CConfig::Write(keys::Top, c.value);
        // Only exactly 1 counts, so "2" is not on even though it is non-zero.
        EXPECT_EQ(CConfig::Int(keys::Top) == 1, c.onTop) << c.value;
    }
}

// One reading of the tone-length choice for the main window and the settings
// view: only the number 0 asks for continuous tones.
TEST_F(ConfigTest, OnlyTheNumberZeroAsksForContinuousTones)
{
    EXPECT_EQ(CConfig::DtmfMode(), 0) << "no key: the default \"-1\"";
    // A leading space in " 0" still reads as 0. An empty value and "abc" give the same result as
    // the default. num=0 under [top] is ignored because only [dtmf_len] is read.
    const struct {
        const char* file;
        int mode;
    } cases[] = {{"[dtmf_len]\nnum=0\n", 1},  {"[dtmf_len]\nnum=-1\n", 0}, {"[dtmf_len]\nnum=1\n", 0},
                 {"[dtmf_len]\nnum=\n", 0},   {"[dtmf_len]\nnum=abc\n", 0}, {"[dtmf_len]\nnum= 0\n", 1},
                 {"[top]\nnum=0\n", 0}};
    for (const auto& c : cases) {
        // Each write replaces the whole file, so no case inherits a key from the one before.
        dir.write("fer_dialer.ini", c.file);
        EXPECT_EQ(CConfig::DtmfMode(), c.mode) << c.file;
    }
}

TEST_F(ConfigTest, TheTrafficDirectoryIsAPlainPrefix)
{
    CConfig::Write(keys::CurDir, "/data/traffic");
    // No separator is added: the stored directory is joined straight onto the file name.
    EXPECT_EQ(CConfig::Text(keys::CurDir) + "PktFF.dat", "/data/trafficPktFF.dat");
}

TEST_F(ConfigTest, AFailedWriteIsReported)
{
    // The nested guard names a subdirectory that was never created, so the write fails, Top keeps
    // reading 0, and the outer value returns at scope end.
    EnvGuard gone("BRIVEX_SYSDIR", (dir / "missing").string());
    EXPECT_FALSE(CConfig::Write(keys::Top, "1"));
    EXPECT_EQ(CConfig::Int(keys::Top), 0);
}

}  // namespace
}  // namespace brivex
