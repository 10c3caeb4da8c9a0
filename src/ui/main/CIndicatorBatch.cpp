/*
 * Collects indicator changes, a beep flag and status-line texts from engine threads under one
 * mutex. Only the first addition after a Take returns true, so one hand-off is posted per batch.
 * Take, on the UI thread, empties the batch and arms that request again.
 */
#include "ui/main/CIndicatorBatch.h"

namespace brivex {

bool CIndicatorBatch::NeedsHandOff()
{
    // Called only with m_mutex held, so the check and the set cannot interleave between two
    // threads.
    if (m_handedOff)
        return false;
    m_handedOff = true;
    return true;
}

bool CIndicatorBatch::AddChanges(const std::vector<IndicatorChange>& changes, bool beep)
{
    if (changes.empty() && !beep)
        return false;
    std::lock_guard lock(m_mutex);
    m_content.changes.insert(m_content.changes.end(), changes.begin(), changes.end());
    m_content.beep = m_content.beep || beep;
    return NeedsHandOff();
}

bool CIndicatorBatch::SetStatus(int line, const std::string& text)
{
    if (line < 1 || line > 3)
        return false;
    std::lock_guard lock(m_mutex);
    m_content.status[static_cast<std::size_t>(line)] = text;
    return NeedsHandOff();
}

CIndicatorBatch::SContent CIndicatorBatch::Take()
{
    std::lock_guard lock(m_mutex);
    SContent taken = std::move(m_content);
    m_content = SContent();
    m_handedOff = false;
    return taken;
}

}  // namespace brivex
