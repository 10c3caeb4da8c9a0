/*
 * Maps the four phonebook columns onto member fields and opens the recordset on filtered, ordered
 * queries whose parameters are numbered ?1, ?2. Searches pass the typed text through
 * CJetPattern::Contains and match it with jet_like. AddEntries writes a block inside one
 * transaction. LookUpName and EmptyMirror open, use and close the recordset themselves; when it is
 * already open, each repeats the call on a fresh recordset pointed at the same file.
 */
#include "store/CDaoPbookDb.h"

#include "app/CDebugViews.h"
#include "store/CDaoException.h"
#include "store/CJetPattern.h"

namespace brivex {
namespace {

// Rows sharing an index fall back to rowid, so their order stays fixed between queries.
constexpr const char* kByIndex = "ORDER BY \"index\", rowid";

// For example, ByIndex("storage_type = ?1") gives WHERE storage_type = ?1 ORDER BY "index", rowid.
std::string ByIndex(const std::string& where)
{
    return "WHERE " + where + " " + kByIndex;
}

}  // namespace

CDaoPbookDb::CDaoPbookDb() : CDaoRecordset("ferrox_pbook", CDaoDatabase::Sync::Off) {}

void CDaoPbookDb::DoFieldExchange(CDaoFieldExchange& fx)
{
    // The names passed here are the table's column names; "index" is quoted in every query because
    // it is an SQL keyword.
    fx.Long("storage_type", m_storage_type);
    fx.Long("index", m_index);
    fx.Text("name", m_name);
    fx.Text("phone_number", m_phone_number);
}

void CDaoPbookDb::OpenStorage(std::int32_t storage)
{
    OpenQuery(ByIndex("storage_type = ?1"), {std::int64_t{storage}});
}

void CDaoPbookDb::OpenNewestFirst()
{
    // Both keys descend, so among equal indexes the higher rowid comes first.
    OpenQuery("ORDER BY \"index\" DESC, rowid DESC", {});
}

void CDaoPbookDb::OpenSearchAll(std::int32_t storage, std::string_view text)
{
    // ?2 appears twice in the clause but is bound once, so number and name are tested against the
    // same pattern.
    OpenQuery(ByIndex("storage_type = ?1 AND (jet_like(?2, phone_number) OR jet_like(?2, name))"),
              {std::int64_t{storage}, CJetPattern::Contains(text)});
}

void CDaoPbookDb::OpenSearchIndex(std::string_view indexText, std::int32_t storage)
{
    // The bound values follow the ?n numbers, here index first and storage second, the reverse of
    // OpenSearchAll.
    OpenQuery(ByIndex("\"index\" = ?1 AND storage_type = ?2"), {IndexValue(indexText), std::int64_t{storage}});
}

void CDaoPbookDb::OpenSearchName(std::string_view text, std::int32_t storage)
{
    OpenQuery(ByIndex("jet_like(?1, name) AND storage_type = ?2"), {CJetPattern::Contains(text), std::int64_t{storage}});
}

void CDaoPbookDb::OpenSearchNumber(std::string_view text, std::int32_t storage)
{
    OpenQuery(ByIndex("jet_like(?1, phone_number) AND storage_type = ?2"),
              {CJetPattern::Contains(text), std::int64_t{storage}});
}

void CDaoPbookDb::OpenEntry(std::int32_t index, std::int32_t storage)
{
    OpenQuery(ByIndex("\"index\" = ?1 AND storage_type = ?2"), {std::int64_t{index}, std::int64_t{storage}});
}

// The same query as the integer overload; only the bound value differs.
void CDaoPbookDb::OpenEntry(std::string_view indexText, std::int32_t storage)
{
    OpenQuery(ByIndex("\"index\" = ?1 AND storage_type = ?2"), {IndexValue(indexText), std::int64_t{storage}});
}

void CDaoPbookDb::OpenNumber(std::string_view number)
{
    // Texts compare without regard to case, as everywhere in the store.
    OpenQuery("WHERE phone_number = ?1 COLLATE NOCASE ORDER BY rowid", {std::string(number)});
}

void CDaoPbookDb::AddEntries(std::span<const Entry> block)
{
    // Any exception from AddNew or Update leaves none of the block's rows committed.
    BeginTrans();
    try {
        for (const Entry& entry : block) {
            AddNew();
            m_storage_type = entry.storageType;
            m_index = entry.index;
            m_name = entry.name;
            m_phone_number = entry.phoneNumber;
            Update();
        }
        CommitTrans();
    } catch (...) {
        // Drops the row that AddNew left pending before the transaction is rolled back and the
        // exception passes on.
        CancelUpdate();
        Rollback();
        throw;
    }
}

void CDaoPbookDb::PointAtSameFile(CDaoPbookDb& other) const
{
    // Gives the other recordset the file this one uses, so both work on the same table.
    other.SetDatabasePath(GetDefaultDBName());
}

std::optional<std::string> CDaoPbookDb::LookUpName(std::string_view number)
{
    if (IsOpen()) {
        // The phonebook window holds the recordset (a question of its save or
        // delete is up, say): look on a connection of its own.
        BX_LOG(LEVEL_DB, "phonebook busy: the name for %.32s is looked up on a connection of its own",
               std::string(number).c_str());
        // The fresh recordset is closed, so the nested call goes one level deep and takes the
        // normal path below.
        CDaoPbookDb own;
        PointAtSameFile(own);
        return own.LookUpName(number);
    }
    std::optional<std::string> name;
    try {
        // The name is set only when MoveFirst succeeds; any CDaoException leaves the result empty.
        OpenNumber(number);
        MoveFirst();
        name = m_name;
    } catch (const CDaoException& e) {
        BX_LOG(LEVEL_DB, "%s", e.Description().c_str());
    }
    // Runs after success and failure alike, so the next caller's IsOpen check finds the recordset
    // closed.
    Close();
    return name;
}

bool CDaoPbookDb::EmptyMirror()
{
    if (IsOpen()) {
        // Whoever holds the recordset keeps it; its rows are simply gone.
        BX_LOG(LEVEL_DB, "phonebook busy: the mirror is emptied on a connection of its own");
        CDaoPbookDb own;
        PointAtSameFile(own);
        return own.EmptyMirror();
    }
    bool ok = true;
    try {
        // This query only opens the whole table for DeleteAll; the order plays no part.
        OpenNewestFirst();
        DeleteAll();
    } catch (const CDaoException& e) {
        BX_LOG(LEVEL_ST, "%s", e.Description().c_str());
        ok = false;
    }
    Close();
    return ok;
}

}  // namespace brivex
