// The image files the program loads from its working directory.
#include "ui/skin/CSkin.h"
#include "ui/skin/CSkinExport.h"

#include "support/TempDir.h"

#include <QImage>
#include <QImageReader>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace brivex {
namespace {

struct ImageFile {
    const char* name;
    int width;
    int height;
};

// The two files WriteImages is expected to produce, each with the pixel size it must have when
// read back.
const ImageFile kFiles[] = {{CSkinExport::kWordmarkFile, 77, 22}, {CSkinExport::kPictureFile, 164, 107}};

void ExpectImageFile(const QString& path, const ImageFile& file) {
    SCOPED_TRACE(path.toStdString());
    QImageReader reader(path);
    // With no format set, the reader reports the format it detects from the file's content, so
    // this checks the bytes are a BMP and not just the file name.
    EXPECT_EQ(reader.format(), QByteArray("bmp"));
    const QImage image = reader.read();
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(file.width, file.height));
    // Magenta is the transparent colour: the corner is clear and most of
    // the picture is drawn.
    EXPECT_EQ(image.pixel(0, 0) | 0xFF000000u, CSkin::kMagenta);
    int drawn = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // OR-ing in 0xFF000000 forces the alpha byte to opaque, so only the RGB part has to
            // match the magenta key.
            drawn += ((image.pixel(x, y) | 0xFF000000u) != CSkin::kMagenta) ? 1 : 0;
        }
    }
    // More than a fifth of the pixels must be drawn: for 77 x 22 that means over 338 of 1694, so a
    // file that is all magenta fails.
    EXPECT_GT(drawn, file.width * file.height / 5);
}

TEST(SkinExport, WritesBothImagesIntoANewDirectory) {
    test::TempDir temp;
    // The nested "work/OVL" path does not yet exist in the fresh temp directory, so WriteImages
    // has to create every missing level itself.
    const QString directory = QString::fromStdString((temp / "work/OVL").string());
    ASSERT_TRUE(CSkinExport::WriteImages(directory));
    for (const ImageFile& file : kFiles) {
        ExpectImageFile(directory + "/" + file.name, file);
    }
}

TEST(SkinExport, TheBuildPutTheImagesInTheProgramsDirectory) {
    // Without this variable the test cannot know where the build output lies and skips instead of
    // failing.
    const char* build = std::getenv("BRIVEX_BUILD_DIR");
    if (build == nullptr) {
        GTEST_SKIP() << "run through ctest to check the build's files";
    }
    for (const ImageFile& file : kFiles) {
        ExpectImageFile(QString::fromLocal8Bit(build) + "/bin/OVL/" + file.name, file);
    }
}

TEST(SkinExport, ReportsADirectoryThatCannotBeMade) {
    test::TempDir temp;
    // A plain file named "blocker" makes "blocker/OVL" impossible to create, so WriteImages must
    // report false.
    temp.write("blocker", "a file where the directory should go");
    EXPECT_FALSE(CSkinExport::WriteImages(QString::fromStdString((temp / "blocker/OVL").string())));
}

}  // namespace
}  // namespace brivex
