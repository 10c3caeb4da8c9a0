#pragma once

#include <QImage>
#include <QSize>
#include <QString>

#include <functional>
#include <vector>

namespace brivex {

// Every bitmap id the program's windows, dialogs and controls name: its
// size, a short description for the review sheet, and how it is drawn.
class CSkinCatalogue {
public:
    struct Entry {
        int id;
        QSize size;
        QString what;
        std::function<QImage()> draw;
    };

    // The roaming indicator shows one fixed image; the windows name it here.
    static constexpr int kRoamingBitmap = 250;
    // The traffic statistics button beside Help in the title band.
    static constexpr int kTrafficButton = 349;
    // The phonebook button beside it, and the phonebook window's further tabs.
    static constexpr int kPhonebookButton = 350;
    static constexpr int kHistoryTab = 351;
    static constexpr int kMessagesTab = 352;
    // The small mark of something new on a tab or button.
    static constexpr int kNewMark = 353;

    static const std::vector<Entry>& Entries();
    // The entry of an id, or null.
    static const Entry* Find(int id);
};

}  // namespace brivex
