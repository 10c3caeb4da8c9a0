/*
 * Keeps received messages in ferrox_kept_sms, using a short-lived CDaoDatabase connection per
 * call. Connect opens the file and creates the table and index when absent. Keep cleans the number
 * and cuts the text, then looks for an identical row. If none exists, it inserts the message and
 * trims the table to the kKept highest ids, all in one transaction. The read methods share
 * kColumns and RowOf, with Select adding a WHERE clause and descending-id order. CDaoException
 * failures are caught, logged and turned into the returned results.
 */
#include "store/CKeptMessages.h"

#include "app/CDebugViews.h"
#include "store/CDaoDatabase.h"
#include "store/CDaoException.h"
#include "store/CJetPattern.h"

#include <ctime>
#include <string>

namespace brivex {
namespace {

// The table as the build's store file has it; a store file made before the
// table existed gets it at the first use.
constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS ferrox_kept_sms ("
    " id INTEGER PRIMARY KEY AUTOINCREMENT,"
    " cb_number TEXT NOT NULL CHECK (length(CAST(cb_number AS BLOB)) <= 64),"
    " time INTEGER NOT NULL,"
    " message TEXT NOT NULL CHECK (length(CAST(message AS BLOB)) <= 1024),"
    " storage INTEGER NOT NULL,"
    " slot INTEGER NOT NULL,"
    " stored_at INTEGER NOT NULL)";
// Covers the storage, slot, time and cb_number conditions of Keep's duplicate check.
constexpr const char* kCreateIndex =
    "CREATE INDEX IF NOT EXISTS ferrox_kept_sms_same ON ferrox_kept_sms (storage, slot, time, cb_number)";

// The trailing space lets a WHERE clause be appended directly. RowOf reads the columns by these
// positions, 0 to 6.
constexpr const char* kColumns = "SELECT id, cb_number, time, message, storage, slot, stored_at FROM ferrox_kept_sms ";

// Cut to at most `limit` bytes without splitting a UTF-8 sequence.
std::string CutUtf8(std::string_view text, std::size_t limit)
{
    if (text.size() <= limit)
        return std::string(text);
    // Steps back over continuation bytes (10xxxxxx) until the cut lands on a lead byte, which is
    // then left out. For example, with limit 1024 and a three-byte character starting at 1022, end
    // becomes 1022 and 1022 bytes are kept.
    std::size_t end = limit;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    return std::string(text.substr(0, end));
}

std::string TextOf(const CDaoValue& value)
{
    // A column holding any non-text value, NULL included, reads as an empty string.
    if (const auto* text = std::get_if<std::string>(&value))
        return *text;
    return {};
}

KeptMessage RowOf(const CDaoStatement& row)
{
    KeptMessage m;
    m.id = row.ColumnInt64(0);
    m.number = TextOf(row.Column(1));
    m.modemTime = static_cast<std::uint32_t>(row.ColumnInt64(2));
    m.text = TextOf(row.Column(3));
    m.storage = static_cast<std::uint16_t>(row.ColumnInt64(4));
    m.slot = static_cast<std::uint32_t>(row.ColumnInt64(5));
    m.storedAt = row.ColumnInt64(6);
    return m;
}

}  // namespace

std::string CKeptMessages::CleanNumber(std::string_view number)
{
    std::string clean;
    for (const char c : number) {
        // Stops at the first zero byte. Control bytes and bytes of 0x80 and above are dropped and
        // not counted, the latter because they are negative as char. For example, "+1 23\t4"
        // becomes "+1 234".
        if (c == '\0')
            break;
        if (c >= 0x20 && c <= 0x7E)
            clean.push_back(c);
        // Checked after each append, so the result holds at most kNumberBytes bytes.
        if (clean.size() == kNumberBytes)
            break;
    }
    return clean;
}

std::unique_ptr<CDaoDatabase> CKeptMessages::Connect() const
{
    auto db = std::make_unique<CDaoDatabase>(m_path, m_busyTimeoutMs, CDaoDatabase::Sync::Full);
    // Both statements use IF NOT EXISTS, so repeating them on every connection changes nothing
    // once the table exists.
    db->Execute(kCreateTable);
    db->Execute(kCreateIndex);
    return db;
}

CKeptMessages::KeepResult CKeptMessages::Keep(const KeptMessage& message, std::int64_t* id)
{
    const std::string number = CleanNumber(message.number);
    const std::string text = CutUtf8(message.text, kTextBytes);
    try {
        const auto db = Connect();
        // The duplicate check and the insert share this transaction, so a row written between them
        // on another connection cannot slip in.
        db->BeginTrans();
        try {
            // The check compares the cleaned number and cut text, the same values the insert
            // writes, so a message stored once matches on its next arrival.
            CDaoStatement same = db->Prepare(
                "SELECT id FROM ferrox_kept_sms WHERE storage = ?1 AND slot = ?2 AND time = ?3 AND cb_number = ?4 "
                "AND message = ?5 LIMIT 1");
            same.BindAll({std::int64_t{message.storage}, std::int64_t{message.slot}, std::int64_t{message.modemTime},
                          number, text});
            if (same.Step()) {
                if (id != nullptr)
                    *id = same.ColumnInt64(0);
                // The read statement is reset before the rollback ends the transaction.
                same.Reset();
                db->Rollback();
                BX_LOG(LEVEL_SMS, "message of slot %u kept already", static_cast<unsigned>(message.slot));
                // On a duplicate, *id receives the id of the row already kept.
                return KeepResult::AlreadyKept;
            }
            CDaoStatement insert = db->Prepare(
                "INSERT INTO ferrox_kept_sms (cb_number, time, message, storage, slot, stored_at) "
                "VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
            insert.BindAll({number, std::int64_t{message.modemTime}, text, std::int64_t{message.storage},
                            std::int64_t{message.slot}, static_cast<std::int64_t>(std::time(nullptr))});
            insert.Run();
            // Read right after the insert, before the trim statement runs on the same connection.
            const std::int64_t newId = db->LastInsertRowId();
            CDaoStatement trim = db->Prepare(
                "DELETE FROM ferrox_kept_sms WHERE id NOT IN (SELECT id FROM ferrox_kept_sms ORDER BY id DESC LIMIT ?1)");
            trim.Bind(1, static_cast<std::int64_t>(kKept));
            trim.Run();
            db->CommitTrans();
            // *id is written only once the commit has succeeded.
            if (id != nullptr)
                *id = newId;
        } catch (...) {
            // Rolls back only when the transaction is still open, for example when the failure
            // came before the commit.
            if (db->InTransaction())
                db->Rollback();
            // A CDaoException reaches the outer catch, which logs it and returns Failed.
            throw;
        }
    } catch (const CDaoException& e) {
        BX_LOG(LEVEL_ERR, "message of slot %u not kept: %s", static_cast<unsigned>(message.slot),
               e.Description().c_str());
        return KeepResult::Failed;
    }
    BX_LOG(LEVEL_SMS, "message of slot %u kept", static_cast<unsigned>(message.slot));
    return KeepResult::Stored;
}

CKeptMessages::Listing CKeptMessages::Select(std::string_view where, const std::string& pattern) const
{
    Listing listing;
    try {
        const auto db = Connect();
        // ListNewest passes an empty where, giving the bare column list ordered by descending id.
        CDaoStatement query = db->Prepare(std::string(kColumns) + std::string(where) + " ORDER BY id DESC");
        // Only a non-empty pattern is bound; ListNewest passes none and its query has no
        // parameter.
        if (!pattern.empty())
            query.Bind(1, pattern);
        while (query.Step())
            listing.rows.push_back(RowOf(query));
    } catch (const CDaoException& e) {
        BX_LOG(LEVEL_DB, "kept messages not read: %s", e.Description().c_str());
        // Rows read before the error are dropped, so a failed read returns no partial list.
        listing.rows.clear();
        listing.ok = false;
    }
    return listing;
}

CKeptMessages::Listing CKeptMessages::ListNewest() const
{
    return Select("", {});
}

CKeptMessages::Listing CKeptMessages::Search(Field field, std::string_view text) const
{
    const std::string pattern = CJetPattern::Contains(text);
    // Field::All, like any value outside the enum, falls through to the combined search after the
    // switch.
    switch (field) {
    case Field::Text:
        return Select("WHERE jet_like(?1, message)", pattern);
    case Field::Number:
        return Select("WHERE jet_like(?1, cb_number)", pattern);
    case Field::All:
        break;
    }
    return Select("WHERE (jet_like(?1, cb_number) OR jet_like(?1, message))", pattern);
}

CKeptMessages::Listing CKeptMessages::Find(std::int64_t id) const
{
    Listing listing;
    try {
        const auto db = Connect();
        // id is the primary key, so at most one row comes back and no ORDER BY is needed.
        CDaoStatement query = db->Prepare(std::string(kColumns) + "WHERE id = ?1");
        query.Bind(1, id);
        while (query.Step())
            listing.rows.push_back(RowOf(query));
    } catch (const CDaoException& e) {
        BX_LOG(LEVEL_DB, "kept message %lld not read: %s", static_cast<long long>(id), e.Description().c_str());
        listing.ok = false;
    }
    return listing;
}

bool CKeptMessages::Delete(std::int64_t id)
{
    try {
        const auto db = Connect();
        CDaoStatement erase = db->Prepare("DELETE FROM ferrox_kept_sms WHERE id = ?1");
        erase.Bind(1, id);
        // A missing id deletes zero rows and still counts as success.
        erase.Run();
    } catch (const CDaoException& e) {
        BX_LOG(LEVEL_DB, "kept message %lld not deleted: %s", static_cast<long long>(id), e.Description().c_str());
        return false;
    }
    return true;
}

long CKeptMessages::Count() const
{
    try {
        const auto db = Connect();
        CDaoStatement query = db->Prepare("SELECT count(*) FROM ferrox_kept_sms");
        // count(*) always yields one row; the 0 is only a fallback.
        return query.Step() ? static_cast<long>(query.ColumnInt64(0)) : 0;
    } catch (const CDaoException& e) {
        BX_LOG(LEVEL_DB, "kept messages not counted: %s", e.Description().c_str());
        // -1 tells a failed count apart from an empty table.
        return -1;
    }
}

}  // namespace brivex
