#pragma once

#include <QImage>
#include <QString>

#include <map>

// The pictures the user manual shows: skin images enlarged for print, and a
// composed picture of the main window with numbered call-outs.
class CManualFigures {
public:
    // Image name (as the manual's source refers to it) to image.
    static std::map<QString, QImage> All();

private:
    static QImage MainWindow();
    static QImage ForPrint(const QImage& skinImage, int scale);
};
