#pragma once

#include <QString>

namespace brivex {

// Writes the skin's files: the two images the windows load from the working
// directory ("brivex.bmp", "logo.bmp") and a review sheet of every bitmap id.
class CSkinExport {
public:
    static constexpr const char* kWordmarkFile = "brivex.bmp";
    static constexpr const char* kPictureFile = "logo.bmp";

    // Writes both BMP files into `directory` (made when missing); false when
    // a file cannot be written.
    static bool WriteImages(const QString& directory);
    // Writes a PNG of every bitmap id with its number, enlarged for review.
    static bool WriteSheet(const QString& path);
};

}  // namespace brivex
