// The kept messages of the store file: newest first, stored once, trimmed
// to the newest 500, searched by the store's "like" rules, and failures
// reported rather than thrown.
#include "StoreFixture.h"

#include "store/CKeptMessages.h"

#include <sqlite3.h>

#include <string>

namespace brivex {
namespace {

using test::StoreFixture;
using Result = CKeptMessages::KeepResult;
using Field = CKeptMessages::Field;

KeptMessage Message(std::uint32_t slot, const std::string& number, const std::string& text, std::uint32_t time = 1000)
{
    KeptMessage m;
    m.slot = slot;
    m.number = number;
    m.text = text;
    m.modemTime = time;
    return m;
}

class KeptMessagesTest : public StoreFixture {
protected:
    KeptMessagesTest() { kept.SetBusyTimeout(kShortBusyMs); }

    std::vector<std::string> Texts(const CKeptMessages::Listing& listing)
    {
        std::vector<std::string> texts;
        for (const KeptMessage& m : listing.rows)
            texts.push_back(m.text);
        return texts;
    }

    CKeptMessages kept{StoreFile()};
};

TEST_F(KeptMessagesTest, ListsNewestFirstWithEveryField)
{
    KeptMessage first = Message(3, "5550100", "first line\nsecond line", 1234567);
    first.storage = 6;
    ASSERT_EQ(kept.Keep(first), Result::Stored);
    ASSERT_EQ(kept.Keep(Message(4, "5550101", "later")), Result::Stored);

    const auto listing = kept.ListNewest();
    ASSERT_TRUE(listing.ok);
    ASSERT_EQ(listing.rows.size(), 2u);
    EXPECT_EQ(listing.rows[0].text, "later");
    const KeptMessage& m = listing.rows[1];
    EXPECT_EQ(m.number, "5550100");
    EXPECT_EQ(m.modemTime, 1234567u);
    EXPECT_EQ(m.text, "first line\nsecond line");
    EXPECT_EQ(m.storage, 6);
    EXPECT_EQ(m.slot, 3u);
    EXPECT_GT(m.storedAt, 1600000000);
    EXPECT_LT(m.id, listing.rows[0].id);
}

// The pop-up shows a message again when its slot was not deleted (a store
// failure, a crash, a restart before OK): it is kept once. A new message
// that lands in the same slot later is another message.
TEST_F(KeptMessagesTest, TheSameMessageIsKeptOnce)
{
    std::int64_t id = 0, again = 0;
    ASSERT_EQ(kept.Keep(Message(7, "5550100", "hello", 50), &id), Result::Stored);
    EXPECT_EQ(kept.Keep(Message(7, "5550100", "hello", 50), &again), Result::AlreadyKept);
    EXPECT_EQ(again, id);
    // A fresh connection, as after a restart.
    CKeptMessages afterRestart(StoreFile());
    EXPECT_EQ(afterRestart.Keep(Message(7, "5550100", "hello", 50)), Result::AlreadyKept);
    EXPECT_EQ(kept.Count(), 1);

    struct Case {
        const char* what;
        KeptMessage message;
    } cases[] = {
        {"another time", Message(7, "5550100", "hello", 51)},
        {"another text", Message(7, "5550100", "hello!", 50)},
        {"another sender", Message(7, "5550199", "hello", 50)},
        {"another slot", Message(8, "5550100", "hello", 50)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(kept.Keep(c.message), Result::Stored) << c.what;
    EXPECT_EQ(kept.Count(), 5);
}

TEST_F(KeptMessagesTest, KeepsTheNewest500)
{
    // 498 older messages already there, then seven arrive.
    Exec(StoreFile(),
         "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 498) "
         "INSERT INTO ferrox_kept_sms (cb_number, time, message, storage, slot, stored_at) "
         "SELECT '555', i, 'message ' || i, 6, i % 40, 0 FROM n");
    for (std::uint32_t i = 499; i <= CKeptMessages::kKept + 5; ++i)
        ASSERT_EQ(kept.Keep(Message(i % 40, "555", "message " + std::to_string(i), i)), Result::Stored);
    const auto listing = kept.ListNewest();
    ASSERT_EQ(listing.rows.size(), CKeptMessages::kKept);
    EXPECT_EQ(listing.rows.front().text, "message 505");
    EXPECT_EQ(listing.rows.back().text, "message 6");
    EXPECT_EQ(CountRows(StoreFile(), "ferrox_kept_sms"), 500);
}

TEST_F(KeptMessagesTest, SearchesByTheLikeRules)
{
    kept.Keep(Message(1, "5550100", "meet at [a]b* today"));
    kept.Keep(Message(2, "5550199", "call 5550100 back"));
    kept.Keep(Message(3, "+4412", "nothing here"));

    struct Case {
        Field field;
        const char* text;
        std::vector<std::string> found;
    } cases[] = {
        {Field::All, "5550100", {"call 5550100 back", "meet at [a]b* today"}},
        {Field::Number, "5550100", {"meet at [a]b* today"}},
        {Field::Text, "5550100", {"call 5550100 back"}},
        {Field::Text, "[a]b*", {"meet at [a]b* today"}},  // brackets and star match themselves
        {Field::Text, "ab", {}},
        {Field::Text, "MEET", {"meet at [a]b* today"}},    // letters without regard to case
        {Field::Number, "+44", {"nothing here"}},
        {Field::All, "", {"nothing here", "call 5550100 back", "meet at [a]b* today"}},
    };
    for (const Case& c : cases) {
        const auto listing = kept.Search(c.field, c.text);
        EXPECT_TRUE(listing.ok) << c.text;
        EXPECT_EQ(Texts(listing), c.found) << c.text;
    }
}

TEST_F(KeptMessagesTest, DeletesAndFindsById)
{
    std::int64_t a = 0, b = 0;
    kept.Keep(Message(1, "1", "a"), &a);
    kept.Keep(Message(2, "2", "b"), &b);
    EXPECT_TRUE(kept.Delete(a));
    EXPECT_TRUE(kept.Delete(a));  // already gone: nothing to do
    EXPECT_TRUE(kept.Find(a).rows.empty());
    ASSERT_EQ(kept.Find(b).rows.size(), 1u);
    EXPECT_EQ(kept.Find(b).rows[0].text, "b");
}

// What the modem sends is cut and cleaned before it reaches the table.
TEST_F(KeptMessagesTest, CleansWhatTheModemSent)
{
    EXPECT_EQ(CKeptMessages::CleanNumber(std::string("555\x01" "01\0" "99", 9)), "55501");
    EXPECT_EQ(CKeptMessages::CleanNumber(std::string(100, '7')).size(), CKeptMessages::kNumberBytes);
    // A long text is cut on a character boundary (2-byte characters here).
    std::string longText;
    for (int i = 0; i < 600; ++i)
        longText += "\xC3\xA9";
    ASSERT_EQ(kept.Keep(Message(1, "1", "x" + longText)), Result::Stored);
    const std::string stored = kept.ListNewest().rows.at(0).text;
    EXPECT_EQ(stored.size(), CKeptMessages::kTextBytes - 1);
    EXPECT_EQ(stored.substr(1, 4), "\xC3\xA9\xC3\xA9");
}

// A store file from before the table existed gets it at the first use.
TEST_F(KeptMessagesTest, AnOlderStoreFileGetsTheTable)
{
    Exec(StoreFile(), "DROP TABLE ferrox_kept_sms");
    EXPECT_EQ(kept.ListNewest().rows.size(), 0u);
    EXPECT_EQ(kept.Keep(Message(1, "1", "a")), Result::Stored);
    EXPECT_EQ(CountRows(StoreFile(), "ferrox_vcall"), 0);
}

TEST_F(KeptMessagesTest, FailuresAreReportedNotThrown)
{
    CKeptMessages missing(dir / "nothing.MDB");
    EXPECT_EQ(missing.Keep(Message(1, "1", "a")), Result::Failed);
    EXPECT_FALSE(missing.ListNewest().ok);
    EXPECT_FALSE(missing.Search(Field::All, "a").ok);
    EXPECT_FALSE(missing.Delete(1));
    EXPECT_EQ(missing.Count(), -1);
    EXPECT_FALSE(std::filesystem::exists(dir / "nothing.MDB"));

    // Another writer holds the file past the busy time-out.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open_v2(StoreFile().c_str(), &other, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    EXPECT_EQ(kept.Keep(Message(1, "1", "a")), Result::Failed);
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    EXPECT_EQ(kept.Keep(Message(1, "1", "a")), Result::Stored);
}

}  // namespace
}  // namespace brivex
