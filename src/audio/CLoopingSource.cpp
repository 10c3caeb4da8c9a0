/*
 * Serves one PCM buffer as an endless read-only stream. Each read copies from the saved offset and
 * wraps to the start, so a single read may cross the buffer's end.
 */
#include "audio/CLoopingSource.h"

#include <algorithm>
#include <cstring>

namespace brivex {

CLoopingSource::CLoopingSource(QByteArray pcm, QObject* parent) : QIODevice(parent), m_pcm(std::move(pcm)) {}

void CLoopingSource::Rewind()
{
    m_offset = 0;
}

qint64 CLoopingSource::bytesAvailable() const
{
    return m_pcm.size() + QIODevice::bytesAvailable();
}

qint64 CLoopingSource::readData(char* data, qint64 maxSize)
{
    const qint64 loop = m_pcm.size();
    if (loop == 0 || maxSize <= 0)
        return 0;
    qint64 done = 0;
    while (done < maxSize) {
        // With a 1000-byte loop at offset 900, a 300-byte read copies 100 bytes, wraps to 0, then
        // copies 200.
        const qint64 n = std::min(maxSize - done, loop - m_offset);
        std::memcpy(data + done, m_pcm.constData() + m_offset, static_cast<std::size_t>(n));
        done += n;
        m_offset += n;
        if (m_offset == loop)
            m_offset = 0;
    }
    return done;
}

qint64 CLoopingSource::writeData(const char*, qint64)
{
    return -1;
}

}  // namespace brivex
