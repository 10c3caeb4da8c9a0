// The road of a new message into the kept messages: stored before its slot
// is deleted, stored once when it shows again, and kept on the modem when
// the store fails, until a later pop-up stores it.
#include "app/CDebugViews.h"
#include "modem/CWindowHandlers.h"
#include "modem/DiagCommands.h"
#include "modem/WorkerCommands.h"
#include "support/CEngineHarness.h"

#include <gtest/gtest.h>

namespace brivex::test {
namespace {

using Events = CEngineHarness::Events;
using Outcome = CWindowHandlers::PopupOutcome;

class KeptPopupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        h.Start();
        ASSERT_TRUE(h.WaitForCommand(DM_GET_INFO, 40000));
    }
    // Waits until the pop-up of the slot has been posted and handled.
    bool PopupHandled(std::uint32_t slot)
    {
        return h.WaitForEvent("handled", WM_SMS_POPUP, slot);
    }
    bool OnModem(std::uint32_t slot)
    {
        return h.Sim().WithState([&](auto& s) { return s.FindSms(SMS_STORAGE_MEMORY, slot) != nullptr; });
    }
    std::vector<KeptMessage> Kept() { return h.Kept().ListNewest().rows; }
    static long LineOf(const std::string& text)
    {
        const auto lines = CDebugViews::Instance().Lines();
        for (std::size_t i = 0; i < lines.size(); ++i)
            if (lines[i].find(text) != std::string::npos)
                return static_cast<long>(i);
        return -1;
    }

    CEngineHarness h;
};

TEST_F(KeptPopupTest, AMessageIsKeptBeforeItsSlotIsDeleted)
{
    h.Control("sms 4 from=5550123 Hello there");
    ASSERT_TRUE(PopupHandled(4));
    ASSERT_TRUE(h.WaitUntil([&] { return !OnModem(4); }));
    const auto kept = Kept();
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].number, "5550123");
    EXPECT_EQ(kept[0].text, "Hello there");
    EXPECT_EQ(kept[0].slot, 4u);
    EXPECT_EQ(kept[0].storage, SMS_STORAGE_MEMORY);
    EXPECT_GT(kept[0].modemTime, 1000000000u);  // the simulator stamps the present
    // Stored before the delete went to the modem.
    const long keptAt = LineOf("message of slot 4 kept");
    ASSERT_GE(keptAt, 0);
    EXPECT_LT(keptAt, LineOf("pop-up slot 4 deleted"));
}

// After a restart the modem may show a message again (its slot was never
// deleted): it is not kept twice, and its slot goes this time.
TEST_F(KeptPopupTest, AMessageShownAgainIsKeptOnce)
{
    sim::CSimModemState::SmsMessage m;
    m.slot = 6;
    m.timeStamp = 1400000000;
    m.address = "5550100";
    m.text = {'a', 'g', 'a', 'i', 'n'};
    KeptMessage before;
    before.slot = 6;
    before.modemTime = m.timeStamp;
    before.number = m.address;
    before.text = "again";
    ASSERT_EQ(h.Kept().Keep(before), CKeptMessages::KeepResult::Stored);

    h.Sim().WithState([&](auto& s) { s.StoreSms(SMS_STORAGE_MEMORY, m); });
    ASSERT_TRUE(PopupHandled(6));
    ASSERT_TRUE(h.WaitUntil([&] { return !OnModem(6); }));
    EXPECT_EQ(Kept().size(), 1u);
    EXPECT_TRUE(h.LogContains("message of slot 6 kept already"));
}

// A store that fails never stops the pop-up nor loses the modem's copy; the
// next pop-up of the run stores the waiting message and deletes its slot.
TEST_F(KeptPopupTest, AStoreFailureKeepsTheModemsCopy)
{
    const auto file = h.Kept().DatabasePath();
    h.Kept().SetDatabasePath(h.Dir() / "unwritable" / "OVL.MDB");
    h.Control("sms 4 from=5550123 first");
    ASSERT_TRUE(PopupHandled(4));
    EXPECT_TRUE(h.LogContains("pop-up slot 4: the message was not kept, it stays on the modem"));
    EXPECT_TRUE(OnModem(4));
    EXPECT_FALSE(h.LogContains("pop-up slot 4 deleted"));
    EXPECT_FALSE(h.State().popupRaised.load());  // the next message can still pop up

    h.Kept().SetDatabasePath(file);
    h.Control("sms 5 second");
    ASSERT_TRUE(PopupHandled(5));
    ASSERT_TRUE(h.WaitUntil([&] { return !OnModem(4) && !OnModem(5); }));
    const auto kept = Kept();
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[0].text, "second");
    EXPECT_EQ(kept[1].text, "first");
    EXPECT_EQ(kept[1].number, "5550123");
}

// The handler itself: the pop-up shows whatever the store does, and a second
// 1537 while it is open is ignored.
TEST_F(KeptPopupTest, ThePopupShowsWhateverTheStoreDoes)
{
    CWindowHandlers& handlers = h.Engine().Handlers();
    {
        std::lock_guard lock(h.State().mutex);
        h.State().popupText = "text";
        h.State().popupNumber = "1";
    }
    h.Kept().SetDatabasePath(h.Dir() / "missing.MDB");
    int shown = 0;
    Outcome nested = Outcome::Kept;
    Outcome outcome = Outcome::Ignored;
    h.Fake().RunOnUiThread([&] {
        outcome = handlers.OnSmsPopup(9, [&] {
            ++shown;
            nested = handlers.OnSmsPopup(9, [&] { ++shown; });
        });
    });
    EXPECT_EQ(outcome, Outcome::Unkept);
    EXPECT_EQ(nested, Outcome::Ignored);
    EXPECT_EQ(shown, 1);
}

}  // namespace
}  // namespace brivex::test
