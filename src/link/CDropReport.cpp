#include "link/CDropReport.h"

namespace brivex {

std::optional<CDropReport::Line> CDropReport::Note(std::size_t bytes, Clock::time_point now)
{
    if (!m_lastReport) {
        m_lastReport = now;
        return Line{true, bytes, 1};
    }
    m_bytes += bytes;
    ++m_drops;
    if (now - *m_lastReport < kInterval)
        return std::nullopt;
    m_lastReport = now;
    Line line{false, m_bytes, m_drops};
    m_bytes = 0;
    m_drops = 0;
    return line;
}

std::optional<CDropReport::Line> CDropReport::Flush()
{
    // The next drop starts a new spell and is reported at once again.
    m_lastReport.reset();
    if (m_drops == 0)
        return std::nullopt;
    Line line{false, m_bytes, m_drops};
    m_bytes = 0;
    m_drops = 0;
    return line;
}

}  // namespace brivex
