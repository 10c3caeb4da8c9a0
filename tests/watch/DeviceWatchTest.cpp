#include "CWatchWorld.h"

#include "app/CConfig.h"
#include "dialup/CConnectionQueue.h"
#include "modem/WorkerCommands.h"
#include "watch/CDeviceWatch.h"

#include <gtest/gtest.h>

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace brivex::test {
namespace {

using namespace std::chrono_literals;
using Event = CFakeWindow::Event;
using Events = std::vector<Event>;
using Q = CConnectionQueue;
namespace fs = std::filesystem;

constexpr int kExitButton = 1136;

// Index of the first event of the kind and id (and value), -1 when none.
int EventIndex(const Events& events, const std::string& kind, int id = 0, std::optional<std::int64_t> a = {},
               int from = 0)
{
    for (std::size_t i = static_cast<std::size_t>(std::max(from, 0)); i < events.size(); ++i)
        if (events[i].kind == kind && events[i].id == id && (!a || events[i].a == *a))
            return static_cast<int>(i);
    return -1;
}

// What the display shows with no modem, as the watch sets it.
const std::pair<int, int> kNoModemDisplay[] = {
    {1040, 1},  {1041, 99}, {3, 99},    {1042, 3},  {1044, 1},  {1043, 0},
    {1045, 1},  {1046, 1},  {1117, 128}, {1121, 0}, {1128, 0},  {5, 128}};

struct RemovalCase {
    const char* name;
    bool minimised;
    bool connected;   // a data connection is up when the modem goes
    bool comesBack;   // replugged within the watch cycle
};

// The handling every removal shares: worker gone, display reset, the
// connection thread halted, only Exit enabled.
void ExpectRemovalHandled(CWatchWorld& world, const RemovalCase& c)
{
    CFakeWindow& fake = world.Fake();
    ASSERT_TRUE(world.H().WaitForLog("REG_NOTIFY_ING: 05 "));
    // Exit is enabled just after that line: wait for it before looking.
    world.H().WaitUntil([&] {
        const Events now = fake.Events();
        const int off = EventIndex(now, "disable-all");
        return off >= 0 && EventIndex(now, "enable", kExitButton, 1, off) >= 0;
    });
    const Events events = fake.Events();
    const int disabled = EventIndex(events, "disable-all");
    ASSERT_GE(disabled, 0);
    for (const auto& [id, value] : kNoModemDisplay)
        EXPECT_GE(EventIndex(events, "indicator", id, value, disabled), 0) << "indicator " << id;
    EXPECT_GE(EventIndex(events, "close-view"), 0);
    EXPECT_EQ(EventIndex(events, "timer", CDeviceWatch::kRestoreTimer, 500) >= 0, c.minimised);
    EXPECT_GE(EventIndex(events, "enable", kExitButton, 1, disabled), 0);

    EXPECT_TRUE(world.H().LogContains("DM_DEVICE_NULL: driver remove."));
    EXPECT_TRUE(world.H().LogContains("ras thread closed 1"));
    // Worker and connection thread were both gone before the handling ended.
    EXPECT_LT(CWatchWorld::LogIndex("dm thread close 2"), CWatchWorld::LogIndex("REG_NOTIFY_ING: 05 "));
    EXPECT_LT(CWatchWorld::LogIndex("ras thread closed 1"), CWatchWorld::LogIndex("REG_NOTIFY_ING: 05 "));
    if (c.connected) {
        EXPECT_LT(CWatchWorld::LogIndex("REG_NOTIFY_ING: 04 "), CWatchWorld::LastLogIndex("ras thread closed 1"));
    }
}

void ExpectReturnHandled(CWatchWorld& world, CDeviceWatch& watch)
{
    CFakeWindow& fake = world.Fake();
    ASSERT_TRUE(world.FireLinkRestart());
    const int reload = CWatchWorld::LogIndex("REG_NOTIFY_RELOAD: 01 ");
    ASSERT_GE(reload, 0);
    ASSERT_TRUE(world.H().WaitUntil([] {
        return CWatchWorld::LastLogIndex("UserDmRestart()") > CWatchWorld::LogIndex("REG_NOTIFY_RELOAD: 01 ");
    }));
    ASSERT_TRUE(world.H().WaitForCommand(DM_GET_INFO));
    EXPECT_EQ(watch.State(), CDeviceWatch::kWatching);

    const Events events = fake.Events();
    const int disabled = EventIndex(events, "disable-all");
    for (int id : {1018, 1019, 1000, 1001, 1003})
        EXPECT_GE(EventIndex(events, "enable", id, 1, disabled), 0) << "button " << id;
    const int emptied = EventIndex(events, "send", WM_MODEM_EVENT, 6);
    const int linkTimer = EventIndex(events, "timer", CDeviceWatch::kLinkRestartTimer, 1000);
    ASSERT_GE(emptied, 0);
    EXPECT_GT(linkTimer, emptied);
    EXPECT_EQ(fake.EventsOf("box").size(), 0u);

    // The restarted worker found the phonebook not loaded and read it again.
    ASSERT_TRUE(world.H().WaitUntil([&] { return world.State().phonebookLoaded.load(); }));
    const auto seen = world.LoadedAtPhonebookEvents();
    ASSERT_FALSE(seen.empty());
    EXPECT_FALSE(seen.back());

    ASSERT_TRUE(world.H().WaitUntil([&] { return world.State().connectionState.load() == Q::kWatch; }));
    EXPECT_TRUE(world.Link().ThreadRunning());
}

void ExpectProgramHalted(CWatchWorld& world, CDeviceWatch& watch)
{
    CFakeWindow& fake = world.Fake();
    ASSERT_TRUE(world.H().WaitForEvent("timer", CDeviceWatch::kQuitTimer, 200));
    const auto boxes = fake.EventsOf("box");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Modem device has been removed !!. The Program has been halted. ");
    EXPECT_EQ(boxes[0].id, static_cast<int>(CWindowSeam::Icon::Error));
    EXPECT_LT(EventIndex(fake.Events(), "box", boxes[0].id), EventIndex(fake.Events(), "timer", CDeviceWatch::kQuitTimer));
    ASSERT_TRUE(world.H().WaitUntil([&] { return !watch.Running(); }));
    EXPECT_EQ(watch.State(), CDeviceWatch::kGone);
    EXPECT_EQ(EventIndex(fake.Events(), "send", WM_MODEM_EVENT, 6), -1);
    EXPECT_FALSE(fake.TimerRunning(CDeviceWatch::kLinkRestartTimer));
    EXPECT_EQ(world.State().currentCommand.load(), DM_HALTED);
}

TEST(DeviceWatch, RemovalAndReturn)
{
    const RemovalCase cases[] = {
        {"back in the cycle", false, false, true},
        {"back while a connection was up", false, true, true},
        {"removed while minimised, back", true, false, true},
        {"gone for good", false, false, false},
    };
    for (const RemovalCase& c : cases) {
        SCOPED_TRACE(c.name);
        CWatchWorld world;
        world.StartModem();
        if (c.connected) {
            world.Link().OnConnect();
            ASSERT_TRUE(world.H().WaitUntil([&] { return world.State().connectionState.load() == Q::kMonitor; }));
        }
        world.Fake().SetMinimisedToTray(c.minimised);
        CDeviceWatch watch(world.H().Engine(), &world.Link(), CWatchWorld::Fast());
        ASSERT_TRUE(watch.Start());

        world.H().Control("unplug");
        ASSERT_TRUE(world.H().WaitForEvent("disable-all", 0));
        EXPECT_EQ(watch.State(), CDeviceWatch::kGone);
        if (c.comesBack)
            world.H().Control("replug");
        ExpectRemovalHandled(world, c);
        if (c.comesBack)
            ExpectReturnHandled(world, watch);
        else
            ExpectProgramHalted(world, watch);
        watch.Stop();
    }
}

// A modem that resets re-enumerates within a second: pulled and put back
// between two reads of the watch, Count may never show the gap. The port's
// hang-up wakes the watch and counts as the removal; the return follows.
TEST(DeviceWatch, ShortUnplugIsHandledThroughThePortsHangUp)
{
    using namespace std::chrono_literals;
    const struct {
        const char* name;
        std::vector<std::string> commands;
        bool countShowsGap;  // the device tree is gone for a moment
    } cases[] = {
        {"unplug and replug", {"unplug", "replug"}, true},
        {"reset the device tree never shows", {"reset"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CWatchWorld world;
        world.StartModem();
        CDeviceWatch::Timing timing = CWatchWorld::Fast();
        timing.watching = 600s;  // no read falls inside the gap
        CDeviceWatch watch(world.H().Engine(), &world.Link(), timing);
        ASSERT_TRUE(watch.Start());
        ASSERT_TRUE(world.H().WaitForLog("GetRegName"));

        for (const std::string& command : c.commands)
            world.H().Control(command);
        ASSERT_TRUE(world.H().WaitForEvent("disable-all", 0));
        EXPECT_TRUE(world.H().LogContains("reader: the port hung up (unplugged)"));
        if (!c.countShowsGap) {
            EXPECT_TRUE(world.H().LogContains("device watch: the modem's port hung up, handled as a removal"));
        }
        ExpectRemovalHandled(world, {c.name, false, false, true});
        ExpectReturnHandled(world, watch);
        EXPECT_TRUE(world.H().Engine().DiagPort().IsOpen());
        EXPECT_EQ(world.Fake().EventsOf("box").size(), 0u);
        watch.Stop();
    }
}

// The watch looks for the modem's driver on every pass: a modem that comes
// back bound to the other driver is found there.
TEST(DeviceWatch, ModemBackUnderTheOtherDriverIsFound)
{
    CWatchWorld world;
    world.StartModem();
    CDeviceWatch watch(world.H().Engine(), &world.Link(), CWatchWorld::Fast());
    ASSERT_TRUE(watch.Start());

    world.H().Control("unplug");
    ASSERT_TRUE(world.H().WaitForEvent("disable-all", 0));
    world.H().Control("replug qcserial");
    ExpectRemovalHandled(world, {"other driver", false, false, true});
    ExpectReturnHandled(world, watch);
    watch.Stop();
}

// The removal event is queued ahead of everything waiting in the queue, and
// a worker that never halts only delays the handling: the connection thread
// is still halted and Exit comes back.
TEST(DeviceWatch, WorkerThatNeverHaltsDoesNotStopTheHandling)
{
    CWatchWorld world;
    const CDeviceWatch::Timing timing = CWatchWorld::Fast();
    // No worker thread runs, but the command word says one does.
    world.State().currentCommand = DM_GET_INFO;
    ASSERT_TRUE(world.H().Engine().Worker().PostCommand(DM_SMS_INFO2));
    ASSERT_TRUE(world.Link().Initialise());
    CDeviceWatch watch(world.H().Engine(), &world.Link(), timing);
    ASSERT_TRUE(watch.Start());

    world.H().Control("unplug");
    ASSERT_TRUE(world.H().WaitForLog("REG_NOTIFY_ING: 05 "));
    const auto queue = world.H().Engine().Worker().QueueSnapshot();
    ASSERT_EQ(queue.size(), 2u);
    EXPECT_EQ(queue.front(), DM_DEVICE_NULL);
    EXPECT_EQ(queue.back(), DM_SMS_INFO2);

    const int gaveUp = CWatchWorld::LogIndex("device watch: the worker did not halt, going on");
    ASSERT_GE(gaveUp, 0);
    EXPECT_LT(gaveUp, CWatchWorld::LogIndex("ras thread closed 1"));
    EXPECT_EQ(world.State().connectionState.load(), 0);
    EXPECT_TRUE(CWatchWorld::HasEvent(world.Fake(), "enable", kExitButton, 1));
    watch.Stop();
}

// A settings dialog open when the modem goes is cancelled before the worker
// is waited for; one opened over another hands back the one underneath,
// which is cancelled next.
TEST(DeviceWatch, OpenDialogsAreCancelledFirst)
{
    CWatchWorld world;
    world.StartModem();
    constexpr std::uintptr_t kSettings = 0x5005, kNotice = 0x4004;
    world.OpenDialog(kNotice, kSettings);
    CDeviceWatch watch(world.H().Engine(), &world.Link(), CWatchWorld::Fast());
    ASSERT_TRUE(watch.Start());

    world.H().Control("unplug");
    ASSERT_TRUE(world.H().WaitForLog("REG_NOTIFY_ING: 05 "));
    EXPECT_EQ(world.Cancelled(), (std::vector<std::uintptr_t>{kNotice, kSettings}));
    EXPECT_EQ(world.State().openDialogWindow.load(), 0u);
    const int announced = CWatchWorld::LogIndex("REG_NOTIFY_ING: 02 ");
    ASSERT_GE(announced, 0);
    EXPECT_LT(announced, CWatchWorld::LogIndex("REG_NOTIFY_ING: 03 "));
    EXPECT_LT(CWatchWorld::LastLogIndex("REG_NOTIFY_ING: 03 "), CWatchWorld::LogIndex("REG_NOTIFY_ING: 04 "));
    watch.Stop();
}

// A thread waiting on a message box cannot halt: pulled while the worker or
// the connection thread waits on one, the watch closes the box, both threads
// end before the handling goes on, and the modem's return restarts them.
TEST(DeviceWatch, BoxesThreadsWaitOnAreClosed)
{
    const struct {
        const char* name;
        std::function<void(CWatchWorld&)> openBox;
    } cases[] = {
        {"the worker's PIN outcome at start-up",
         [](CWatchWorld& w) {
             w.H().Control("lock 2");
             w.H().Control("pin 4321");
             w.Fake().SetPinAnswer(true, [](CWindowSeam::PinMode) { CConfig::Write(keys::Chv1, "4321"); });
             w.H().Start();
             ASSERT_TRUE(w.Link().Initialise());
         }},
        {"the connection thread's dial error",
         [](CWatchWorld& w) {
             w.StartModem();
             std::ofstream(w.H().Dir() / "fake-pppd.options") << "fake-fail chat 8\n";
             w.Link().OnConnect();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CWatchWorld world;
        world.Fake().HoldMessageBoxes(true);
        // Steps long enough for a slow (sanitized) run: a box left open
        // holds its thread far longer than all of them.
        CDeviceWatch::Timing timing = CWatchWorld::Fast();
        timing.dialogStep = timing.haltStep = 2s;
        CDeviceWatch watch(world.H().Engine(), &world.Link(), timing);
        ASSERT_TRUE(watch.Start());
        c.openBox(world);
        ASSERT_TRUE(world.H().WaitUntil([&] { return world.Fake().MessageBoxesOpen() == 1; }));
        world.Fake().ClearEvents();

        world.H().Control("unplug");
        ExpectRemovalHandled(world, {c.name, false, false, true});
        EXPECT_EQ(world.Fake().MessageBoxesOpen(), 0);
        EXPECT_FALSE(world.H().LogContains("going on"));
        // The card asks for its PIN again after the return; nobody leaves that box.
        world.Fake().HoldMessageBoxes(false);
        world.H().Control("replug");
        ASSERT_TRUE(world.FireLinkRestart());
        ASSERT_TRUE(world.H().WaitForCommand(DM_GET_INFO));
        ASSERT_TRUE(world.H().WaitUntil([&] { return world.State().connectionState.load() == Q::kWatch; }));
        EXPECT_EQ(watch.State(), CDeviceWatch::kWatching);
        watch.Stop();
    }
}

// Drops the calling thread's right to read any directory whatever its mode;
// false when the system does not let it.
bool DropDirectoryOverride()
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2] = {};
    if (syscall(SYS_capget, &header, data) != 0)
        return false;
    data[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
    return syscall(SYS_capset, &header, data) == 0;
}

// A driver directory the watch cannot read counts as no ports: the modem is
// handled as removed, not as a watch failure, and found again once readable.
TEST(DeviceWatch, UnreadableDriverDirectoryCountsAsRemoved)
{
    CWatchWorld world;
    world.StartModem();
    const fs::path driver = world.H().Sim().Tree().SysfsRoot() / "bus/usb-serial/drivers/option1";
    CDeviceWatch watch(world.H().Engine(), &world.Link(), CWatchWorld::Fast());

    // The watch thread inherits the starting thread's rights: start it from
    // one that cannot override directory modes (the tests may run as root).
    bool started = false, blind = false;
    std::thread([&] {
        if (!DropDirectoryOverride())
            return;
        fs::permissions(driver, fs::perms::none);
        std::error_code ec;
        blind = fs::directory_iterator(driver, ec) == fs::directory_iterator() && ec;
        fs::permissions(driver, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec
                                    | fs::perms::others_read | fs::perms::others_exec);
        if (blind)
            started = watch.Start();
    }).join();
    if (!blind)
        GTEST_SKIP() << "directory modes cannot be enforced here";
    ASSERT_TRUE(started);

    fs::permissions(driver, fs::perms::none);
    ASSERT_TRUE(world.H().WaitForEvent("disable-all", 0));
    fs::permissions(driver, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec
                                | fs::perms::others_read | fs::perms::others_exec);
    ASSERT_TRUE(world.H().WaitForLog("REG_NOTIFY_RELOAD: 01 "));
    EXPECT_FALSE(world.H().LogContains("notifychangeregkey error"));
    ASSERT_TRUE(world.H().WaitForCommand(DM_GET_INFO));
    EXPECT_EQ(watch.State(), CDeviceWatch::kWatching);
    EXPECT_EQ(world.Fake().EventsOf("box").size(), 0u);
    watch.Stop();
}

// A driver key that does not exist, or vanishes, ends the watch quietly.
TEST(DeviceWatch, MissingDriverKeyEndsTheWatch)
{
    const struct {
        const char* name;
        bool beforeStart;
    } cases[] = {{"missing at the start", true}, {"vanishing while watched", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CWatchWorld world;
        const fs::path drivers = world.H().Sim().Tree().SysfsRoot() / "bus/usb-serial/drivers";
        CDeviceWatch watch(world.H().Engine(), nullptr, CWatchWorld::Fast());
        if (c.beforeStart)
            fs::remove_all(drivers);
        ASSERT_TRUE(watch.Start());
        if (!c.beforeStart) {
            ASSERT_TRUE(world.H().WaitForLog("GetRegName"));
            fs::remove_all(drivers);
        }
        ASSERT_TRUE(world.H().WaitUntil([&] { return !watch.Running(); }));
        EXPECT_EQ(watch.State(), CDeviceWatch::kFailed);
        EXPECT_TRUE(world.H().LogContains("notifychangeregkey error"));
        EXPECT_TRUE(world.Fake().EventsOf("box").empty());
        EXPECT_EQ(EventIndex(world.Fake().Events(), "disable-all"), -1);
    }
}

// The exit path ends the watch in whichever wait it is: each case makes one
// wait far longer than the exit path's own wait for the thread, so a wait
// that ignored the stop would leave the thread running.
TEST(DeviceWatch, StopEndsEveryWait)
{
    using Timing = CDeviceWatch::Timing;
    constexpr auto kLong = 600s;
    struct StopCase {
        const char* name;
        std::function<void(Timing&)> lengthen;
        std::function<void(CWatchWorld&)> prepare;
        bool unplug;
        bool replug;
        std::function<bool(CWatchWorld&)> reached;
    };
    const auto logged = [](const char* text) {
        return [text](CWatchWorld& w) { return w.H().WaitForLog(text); };
    };
    const auto none = [](CWatchWorld&) {};
    const StopCase cases[] = {
        {"watching", [&](Timing& t) { t.watching = kLong; }, none, false, false, logged("GetRegName")},
        {"settling", [&](Timing& t) { t.settle = kLong; }, none, true, false,
         [](CWatchWorld& w) { return w.H().WaitForEvent("indicator", 5, 128); }},
        {"dialog", [&](Timing& t) { t.dialogStep = kLong; }, [](CWatchWorld& w) { w.OpenDialog(9, 9); }, true,
         false, logged("REG_NOTIFY_ING: 02 ")},
        {"worker", [&](Timing& t) { t.haltStep = kLong; },
         [](CWatchWorld& w) { w.State().currentCommand = DM_GET_INFO; }, true, false, logged("REG_NOTIFY_ING: 04 ")},
        {"connection thread", [&](Timing& t) { t.haltStep = kLong; },
         [](CWatchWorld& w) { w.State().connectionState = Q::kWatch; }, true, false, logged("REG_NOTIFY_ING: 04 ")},
        {"removed", [&](Timing& t) { t.removed = kLong; }, none, true, false, logged("REG_NOTIFY_ING: 05 ")},
        {"returned", [&](Timing& t) { t.returned = kLong; }, none, true, true,
         [](CWatchWorld& w) { return w.H().WaitForEvent("send", WM_MODEM_EVENT, 6); }},
    };
    for (const StopCase& c : cases) {
        SCOPED_TRACE(c.name);
        CWatchWorld world;
        Timing timing = CWatchWorld::Fast();
        timing.stopWait = 20s;
        c.lengthen(timing);
        c.prepare(world);
        // No connection thread: its state byte alone says whether it runs.
        CDeviceWatch watch(world.H().Engine(), nullptr, timing);
        ASSERT_TRUE(watch.Start());
        if (c.unplug) {
            world.H().Control("unplug");
            ASSERT_TRUE(world.H().WaitForEvent("disable-all", 0));
        }
        if (c.replug)
            world.H().Control("replug");
        ASSERT_TRUE(c.reached(world));
        watch.Stop();
        EXPECT_FALSE(watch.Running());
        EXPECT_TRUE(world.H().LogContains("RegDestroy: 01 "));
        EXPECT_TRUE(world.H().LogContains("REG_NOTIFY_END: 01 "));
        // Nothing is restarted once the exit path has begun.
        EXPECT_FALSE(world.H().LogContains("UserDmRestart()"));
        EXPECT_EQ(EventIndex(world.Fake().Events(), "timer", CDeviceWatch::kLinkRestartTimer), -1);
    }
}

}  // namespace
}  // namespace brivex::test
