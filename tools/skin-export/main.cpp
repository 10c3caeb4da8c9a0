// brivex-skin-export <directory> <sheet.png>
// Writes "brivex.bmp" and "logo.bmp" into the program's working directory and
// the review sheet of every bitmap id.
#include "ui/skin/CSkinExport.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: brivex-skin-export <directory> <sheet.png>\n");
        return 2;
    }
    const QString directory = QString::fromLocal8Bit(argv[1]);
    const QString sheet = QString::fromLocal8Bit(argv[2]);
    if (!brivex::CSkinExport::WriteImages(directory)) {
        std::fprintf(stderr, "brivex-skin-export: cannot write the images into %s\n", argv[1]);
        return 1;
    }
    if (!brivex::CSkinExport::WriteSheet(sheet)) {
        std::fprintf(stderr, "brivex-skin-export: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
