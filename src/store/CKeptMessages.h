#pragma once

#include "store/KeptMessage.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace brivex {

class CDaoDatabase;

// The received messages kept in the store file "OVL.MDB" (table
// ferrox_kept_sms), newest first, at most kKept of them. Each call opens
// its own connection, works and closes it, so the store can be used from
// the UI thread between any other recordset's operations. Failures of the
// database are logged here and reported by the results; nothing throws.
class CKeptMessages {
public:
    static constexpr std::size_t kKept = 500;
    // Bounds of what one row holds; longer values are cut before storing.
    static constexpr std::size_t kNumberBytes = 64;
    static constexpr std::size_t kTextBytes = 1024;

    enum class KeepResult { Stored, AlreadyKept, Failed };
    // Which column a search looks at.
    enum class Field { All, Text, Number };

    struct Listing {
        std::vector<KeptMessage> rows;  // newest first
        bool ok = true;                 // false: a logged error ended the read
    };

    CKeptMessages() = default;
    explicit CKeptMessages(std::filesystem::path storeFile) : m_path(std::move(storeFile)) {}

    void SetDatabasePath(std::filesystem::path path) { m_path = std::move(path); }
    const std::filesystem::path& DatabasePath() const { return m_path; }
    void SetBusyTimeout(int milliseconds) { m_busyTimeoutMs = milliseconds; }

    // Stores the message unless the same message (storage, slot, sender,
    // time stamp and text) is there already, then trims the table to the
    // kKept newest. Its id and storedAt are the store's. The message is
    // cleaned first: the number to printable ASCII, both cut to their bounds.
    KeepResult Keep(const KeptMessage& message, std::int64_t* id = nullptr);

    // The kept messages, newest first.
    Listing ListNewest() const;
    // Those whose text or number (or both, Field::All) contain the text, by
    // the store's "like" rules (the text matches only itself), newest first.
    Listing Search(Field field, std::string_view text) const;
    // The one with that id; an empty listing when it is gone.
    Listing Find(std::int64_t id) const;
    // False on a logged error; a missing id is no error.
    bool Delete(std::int64_t id);
    // How many are kept; -1 on a logged error.
    long Count() const;

    // The number as it is kept: printable ASCII up to the first zero, cut to kNumberBytes.
    static std::string CleanNumber(std::string_view number);

private:
    // Opens the store file (never creating it) and makes the table when an
    // older store file lacks it. Throws CDaoException.
    std::unique_ptr<CDaoDatabase> Connect() const;
    Listing Select(std::string_view where, const std::string& pattern) const;

    std::filesystem::path m_path;
    int m_busyTimeoutMs = 1000;
};

}  // namespace brivex
