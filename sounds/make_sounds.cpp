// brivex-makesounds <RingIn.mid> <message.wav>: writes the program's two
// sounds. Each file is written beside its final name and renamed into place,
// so an interrupted build never leaves half a sound behind.
#include "CChime.h"
#include "CRingMelody.h"
#include "CWaveWriter.h"

#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <vector>

namespace {

bool WriteFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes)
{
    const std::filesystem::path tmp = path.string() + ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!out.flush()) {
            std::fprintf(stderr, "brivex-makesounds: cannot write %s\n", tmp.c_str());
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(tmp, path, ec);
    if (ec) {
        std::fprintf(stderr, "brivex-makesounds: cannot rename %s: %s\n", tmp.c_str(), ec.message().c_str());
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    using namespace brivex::sounds;
    if (argc != 3) {
        std::fprintf(stderr, "usage: brivex-makesounds <RingIn.mid> <message.wav>\n");
        return 2;
    }
    try {
        const bool ok = WriteFile(argv[1], CRingMelody::Compose()) &&
                        WriteFile(argv[2], CWaveWriter::Pcm16Mono(CChime::Synthesise(), CChime::kSampleRate));
        return ok ? 0 : 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "brivex-makesounds: %s\n", e.what());
        return 1;
    }
}
