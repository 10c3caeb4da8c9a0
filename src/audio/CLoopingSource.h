#pragma once

#include <QByteArray>
#include <QIODevice>

namespace brivex {

// A read-only device that hands out the same PCM over and over: a reader
// that reaches the end of the buffer carries on from its start within the
// same read, so a pulling audio sink plays a seamless loop and never sees
// the end of the data. Open it Unbuffered, so Rewind takes effect at once.
class CLoopingSource : public QIODevice {
public:
    explicit CLoopingSource(QByteArray pcm, QObject* parent = nullptr);

    // The next read starts at the first byte again.
    void Rewind();
    // Where the next read starts, within the buffer.
    qint64 Offset() const { return m_offset; }
    qint64 LoopBytes() const { return m_pcm.size(); }

    bool isSequential() const override { return true; }
    // A loop always has a whole buffer ready.
    qint64 bytesAvailable() const override;

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char* data, qint64 maxSize) override;

private:
    QByteArray m_pcm;
    qint64 m_offset = 0;
};

}  // namespace brivex
