/*
 * Keeps the call history and numbers each record through CHistoryCounter. SeedCounter sets the
 * counter from the highest stored index. AddCall takes the next index for a new record. Walk lists
 * the kListed newest rows, deletes older ones and, when needed, calls Renumber, which rewrites the
 * indexes as 1 to n oldest first and resets the counter. Each public operation opens and closes
 * the recordset itself. SeedCounter and AddCall fall back to a separate recordset on the same file
 * when this one is open; Walk and DeleteAllCalls refuse instead.
 */
#include "store/CDaoVcallDb.h"

#include "app/CDebugViews.h"
#include "store/CDaoException.h"
#include "store/CHistoryCounter.h"
#include "store/CJetPattern.h"

#include <algorithm>

namespace brivex {

CDaoVcallDb::CDaoVcallDb() : CDaoRecordset("ferrox_vcall", CDaoDatabase::Sync::Full) {}

void CDaoVcallDb::DoFieldExchange(CDaoFieldExchange& fx)
{
    fx.Long("storage_type", m_storage_type);
    fx.Long("index", m_index);
    fx.Text("name", m_name);
    fx.Text("phone_number", m_phone_number);
    fx.Text("time", m_time);
    fx.Text("call_time", m_call_time);
}

void CDaoVcallDb::OpenNewestFirst()
{
    OpenQuery("ORDER BY \"index\" DESC, rowid DESC", {});
}

void CDaoVcallDb::OpenOldestFirst()
{
    OpenQuery("ORDER BY \"index\" ASC, rowid ASC", {});
}

void CDaoVcallDb::OpenEntry(std::string_view indexText)
{
    OpenQuery("WHERE \"index\" = ?1 ORDER BY rowid", {IndexValue(indexText)});
}

void CDaoVcallDb::OpenSearchAll(std::string_view text)
{
    // This search lists ascending, while the name and number searches below list newest first.
    OpenQuery("WHERE (jet_like(?1, phone_number) OR jet_like(?1, name)) ORDER BY \"index\", rowid",
              {CJetPattern::Contains(text)});
}

void CDaoVcallDb::OpenSearchName(std::string_view text)
{
    OpenQuery("WHERE jet_like(?1, name) ORDER BY \"index\" DESC, rowid DESC", {CJetPattern::Contains(text)});
}

void CDaoVcallDb::OpenSearchNumber(std::string_view text)
{
    OpenQuery("WHERE jet_like(?1, phone_number) ORDER BY \"index\" DESC, rowid DESC", {CJetPattern::Contains(text)});
}

CDaoVcallDb::Record CDaoVcallDb::Current() const
{
    // The values follow Record's field order: storageType, index, name, phoneNumber, time,
    // callTime.
    return Record{m_storage_type, m_index, m_name, m_phone_number, m_time, m_call_time};
}

void CDaoVcallDb::PointAtSameFile(CDaoVcallDb& other) const
{
    other.SetDatabasePath(GetDefaultDBName());
}

std::int32_t CDaoVcallDb::SeedCounter()
{
    if (IsOpen()) {
        BX_LOG(LEVEL_DB, "call history busy: the counter is seeded on a connection of its own");
        CDaoVcallDb own;
        PointAtSameFile(own);
        return own.SeedCounter();
    }
    std::int32_t newest = 0;
    try {
        OpenNewestFirst();
        MoveFirst();
        // std::max turns a negative stored index into 0.
        newest = std::max(m_index, 0);
    } catch (const CDaoException& e) {
        // An empty table lands here too: the counter starts from 0.
        BX_LOG(LEVEL_DB, "%s", e.Description().c_str());
        newest = 0;
    }
    Close();
    // The counter is set after Close because Walk, called next, does nothing on an open recordset.
    CHistoryCounter::Set(newest);
    if (CHistoryCounter::NeedsRenumbering(newest))
        Walk(true);
    // Returns the counter rather than newest, since renumbering may have lowered it.
    return CHistoryCounter::Last();
}

bool CDaoVcallDb::AddCall(const Record& call)
{
    if (IsOpen()) {
        // The history window holds the recordset (its delete question is up,
        // say): the call goes in through a connection of its own and the
        // window's recordset stays open on its row.
        BX_LOG(LEVEL_DB, "call history busy: the call is logged on a connection of its own");
        CDaoVcallDb own;
        PointAtSameFile(own);
        return own.AddCall(call);
    }
    // The next index must still fit the counter's five digits.
    if (CHistoryCounter::NeedsRenumbering(CHistoryCounter::Last() + 1))
        Walk(true);
    bool ok = true;
    try {
        Open();
        AddNew();
        m_storage_type = call.storageType;
        m_name = call.name;
        m_phone_number = call.phoneNumber;
        m_time = call.time;
        m_call_time = call.callTime;
        // The index always comes from the counter; call.index is ignored.
        m_index = CHistoryCounter::TakeNext();
        Update();
    } catch (const CDaoException& e) {
        BX_LOG(LEVEL_DB, "%s", e.Description().c_str());
        ok = false;
    }
    Close();
    return ok;
}

CDaoVcallDb::Listing CDaoVcallDb::ListNewest()
{
    // The tab loader starts afresh whatever was left open.
    Close();
    return Walk(false);
}

CDaoVcallDb::Listing CDaoVcallDb::Walk(bool renumberAlways)
{
    Listing listing;
    // Only ever called on a closed recordset: its closes below are its own.
    if (IsOpen()) {
        BX_LOG(LEVEL_DB, "call history busy: no pass over it");
        listing.ok = false;
        return listing;
    }
    try {
        OpenNewestFirst();
        // The older records go together or not at all.
        const bool trimming = static_cast<std::size_t>(GetRecordCount()) > kListed;
        if (trimming)
            BeginTrans();
        // Rows arrive newest first, so the listed rows are the kListed newest.
        for (; !IsEOF(); MoveNext()) {
            if (listing.rows.size() < kListed)
                listing.rows.push_back(Current());
            else
                Delete();
        }
        if (trimming)
            CommitTrans();
        // Renumber opens its own query, so this one is closed first.
        Close();
        // front() is the newest row, so its index is the highest the counter has to hold.
        if (!listing.rows.empty() && (renumberAlways || CHistoryCounter::NeedsRenumbering(listing.rows.front().index))) {
            Renumber();
            // The rows left are exactly the ones listed, newest first.
            const auto count = static_cast<std::int32_t>(listing.rows.size());
            // For example, three listed rows become 3, 2, 1 newest first. This matches Renumber's
            // 1, 2, 3 oldest first, because only the listed rows remain.
            for (std::int32_t i = 0; i < count; ++i)
                listing.rows[static_cast<std::size_t>(i)].index = count - i;
        }
    } catch (const CDaoException& e) {
        BX_LOG(LEVEL_DB, "%s", e.Description().c_str());
        listing.ok = false;
    }
    // On success the recordset is already closed here; after a failure this is the close.
    Close();
    return listing;
}

void CDaoVcallDb::Renumber()
{
    // This runs before the try, so a failure to open propagates without a Close.
    OpenOldestFirst();
    std::int32_t count = 0;
    try {
        BeginTrans();
        for (; !IsEOF(); MoveNext()) {
            Edit();
            // Ascending order gives the oldest record 1. For example, indexes 7, 9, 42 become 1,
            // 2, 3, and the counter becomes 3.
            m_index = ++count;
            Update();
        }
        CommitTrans();
    } catch (...) {
        Close();
        throw;
    }
    Close();
    // Reached only after the commit, so the counter never reflects a failed pass.
    CHistoryCounter::Set(count);
}

bool CDaoVcallDb::DeleteAllCalls()
{
    // Refuses without logging while any holder has the recordset open.
    if (IsOpen())
        return false;
    bool ok = true;
    try {
        Open();
        DeleteAll();
        // The counter goes back to 0 only when DeleteAll succeeded.
        CHistoryCounter::Set(0);
    } catch (const CDaoException& e) {
        BX_LOG(LEVEL_DB, "%s", e.Description().c_str());
        ok = false;
    }
    Close();
    return ok;
}

}  // namespace brivex
