/*
 * Lists every bitmap id the skin can draw, each as an Entry holding an id, a size, a description
 * and a drawing function, and finds entries by id. The maker helpers wrap the art classes' draw
 * calls in lambdas that capture their arguments by value, so nothing is drawn until an entry's
 * draw is called. Build runs the Add groups in order once, on the first call to Entries. Find
 * scans that vector from the front, so with a repeated id the first entry wins.
 */
#include "ui/skin/CSkinCatalogue.h"

#include "ui/skin/CButtonArt.h"
#include "ui/skin/CIndicatorArt.h"
#include "ui/skin/CWindowArt.h"

namespace brivex {

namespace {

using G = CGlyphPainter::Glyph;
using L = CButtonArt::Look;
using S = CIndicatorArt::Service;
using Entry = CSkinCatalogue::Entry;

// A three-frame glyph button of the given frame size.
Entry GlyphButton(int id, int w, int h, L look, G glyph, const QString& what, qreal scale = 0.8) {
    // The size is three frames wide because the strip holds the normal, hover/pressed and disabled
    // frames side by side: a 16x16 frame gives a 48x16 entry. [=] copies w, h, look, glyph and
    // scale, so the lambda outlives this call.
    return {id, QSize(w * 3, h), what, [=] { return CButtonArt::GlyphStrip(w, h, look, glyph, scale); }};
}

// The description wraps the label text in quotes. With the default glyph argument, no glyph is
// passed to LabelStrip.
Entry LabelButton(int id, int w, int h, L look, const QString& text, std::optional<G> glyph = std::nullopt) {
    return {id, QSize(w * 3, h), QStringLiteral("button \"%1\"").arg(text),
            [=] { return CButtonArt::LabelStrip(w, h, look, text, glyph); }};
}

// The size recorded here is the one given; it is not compared with what draw returns.
Entry Picture(int id, int w, int h, const QString& what, std::function<QImage()> draw) {
    return {id, QSize(w, h), what, std::move(draw)};
}

void AddMainWindow(std::vector<Entry>& e) {
    // The main window's own skin comes first, followed by the title-band buttons and then the row
    // buttons. The last GlyphButton argument is the glyph scale passed to GlyphStrip.
    e.push_back(Picture(129, CWindowArt::kMainWidth, CWindowArt::kMainHeight, "main window skin",
                        [] { return CWindowArt::MainSkin(); }));
    e.push_back(GlyphButton(145, 16, 16, L::Close, G::Close, "exit", 0.75));
    e.push_back(GlyphButton(146, 16, 16, L::Shell, G::Minimise, "minimise", 0.75));
    e.push_back(GlyphButton(339, 16, 16, L::Shell, G::Help, "help", 0.75));
    e.push_back(GlyphButton(CSkinCatalogue::kTrafficButton, 16, 16, L::Shell, G::Chart, "traffic", 0.75));
    e.push_back(GlyphButton(CSkinCatalogue::kPhonebookButton, 16, 16, L::Shell, G::Book, "phonebook", 0.75));
    e.push_back(GlyphButton(147, 47, 26, L::Go, G::GlobeLink, "connect", 0.78));
    e.push_back(GlyphButton(148, 47, 26, L::Stop, G::GlobeCut, "disconnect", 0.78));
    e.push_back(GlyphButton(341, 28, 28, L::Shell, G::Person, "own number", 0.66));
    e.push_back(GlyphButton(340, 28, 28, L::Shell, G::Coins, "balance", 0.66));
    e.push_back(GlyphButton(151, 28, 28, L::Shell, G::Gear, "settings", 0.66));
    e.push_back(GlyphButton(318, 28, 28, L::Shell, G::Voucher, "recharge", 0.66));
}

void AddIndicators(std::vector<Entry>& e) {
    // Indexed by charge level: level 0 maps to 135 and level 4 to 178.
    const int batteryIds[] = {135, 175, 176, 177, 178};
    for (int level = 0; level < 5; ++level) {
        e.push_back(Picture(batteryIds[level], 19, 13, QStringLiteral("battery %1/4").arg(level),
                            [level] { return CIndicatorArt::Battery(level, false); }));
    }
    // Charging reuses level 0 with the charging flag set.
    e.push_back(Picture(245, 19, 13, "battery charging", [] { return CIndicatorArt::Battery(0, true); }));

    // 1x levels 1..5 and EV-DO levels 1..5.
    const int oneX[] = {179, 183, 181, 182, 180};
    // The ids are not in level order: level 1 maps to 179, level 3 to 181 and level 5 to 180,
    // taken from oneX by level - 1.
    for (int level = 1; level <= 5; ++level) {
        e.push_back(Picture(oneX[level - 1], 15, 11, QStringLiteral("1x signal %1").arg(level),
                            [level] { return CIndicatorArt::Signal(level, false, false); }));
        // EV-DO levels 1 to 5 take ids 215 to 219. Id 214 is left for the EV-DO no-value image
        // added below.
        e.push_back(Picture(214 + level, 15, 11, QStringLiteral("EV-DO signal %1").arg(level),
                            [level] { return CIndicatorArt::Signal(level, true, false); }));
    }
    // No-signal images use level 0 with the third flag set. The EV-DO no-value image at 214 uses
    // level 0 without it.
    e.push_back(Picture(136, 15, 11, "1x no signal", [] { return CIndicatorArt::Signal(0, false, true); }));
    e.push_back(Picture(220, 15, 11, "EV-DO no signal", [] { return CIndicatorArt::Signal(0, true, true); }));
    e.push_back(Picture(214, 15, 11, "EV-DO no value", [] { return CIndicatorArt::Signal(0, true, false); }));

    // The second ServiceBadge argument selects the variant. Plain badges use 0, and the variant
    // entries below use 1 and 2.
    e.push_back(Picture(137, 43, 13, "service hybrid", [] { return CIndicatorArt::ServiceBadge(S::Hybrid, 0); }));
    e.push_back(Picture(171, 43, 13, "service 1x", [] { return CIndicatorArt::ServiceBadge(S::OneX, 0); }));
    e.push_back(Picture(172, 43, 13, "service EV-DO", [] { return CIndicatorArt::ServiceBadge(S::Evdo, 0); }));
    e.push_back(Picture(304, 43, 13, "hybrid variant 1", [] { return CIndicatorArt::ServiceBadge(S::Hybrid, 1); }));
    e.push_back(Picture(303, 43, 13, "hybrid variant 2", [] { return CIndicatorArt::ServiceBadge(S::Hybrid, 2); }));
    e.push_back(Picture(302, 43, 13, "EV-DO variant 1", [] { return CIndicatorArt::ServiceBadge(S::Evdo, 1); }));
    e.push_back(Picture(305, 43, 13, "EV-DO variant 2", [] { return CIndicatorArt::ServiceBadge(S::Evdo, 2); }));

    e.push_back(Picture(139, 14, 13, "new message", [] { return CIndicatorArt::Envelope(); }));
    e.push_back(Picture(231, 14, 13, "voice mail", [] { return CIndicatorArt::VoiceMail(false); }));
    e.push_back(Picture(230, 14, 13, "voice mail and more", [] { return CIndicatorArt::VoiceMail(true); }));
    e.push_back(Picture(138, 13, 11, "call ready", [] { return CIndicatorArt::Handset(true); }));
    e.push_back(Picture(140, 13, 11, "call unavailable", [] { return CIndicatorArt::Handset(false); }));
    e.push_back(Picture(141, 12, 12, "connect lamp on", [] { return CIndicatorArt::Lamp(false, true); }));
    e.push_back(Picture(142, 12, 12, "connect lamp off", [] { return CIndicatorArt::Lamp(false, false); }));
    e.push_back(Picture(144, 12, 12, "network lamp on", [] { return CIndicatorArt::Lamp(true, true); }));
    e.push_back(Picture(143, 12, 12, "network lamp off", [] { return CIndicatorArt::Lamp(true, false); }));
    e.push_back(Picture(CSkinCatalogue::kRoamingBitmap, 13, 13, "roaming", [] { return CIndicatorArt::Roaming(); }));
    e.push_back(Picture(226, 17, 13, "diversity", [] { return CIndicatorArt::Diversity(false); }));
    e.push_back(Picture(312, 17, 13, "diversity alert", [] { return CIndicatorArt::Diversity(true); }));
    e.push_back(Picture(246, 17, 13, "charging", [] { return CIndicatorArt::Charge(0); }));
    e.push_back(Picture(255, 17, 13, "external power", [] { return CIndicatorArt::Charge(1); }));
    e.push_back(Picture(258, 17, 13, "charged", [] { return CIndicatorArt::Charge(2); }));
    e.push_back(Picture(257, 17, 13, "charge fault", [] { return CIndicatorArt::Charge(3); }));

    // The data-rate bar, from empty to full.
    const int rateIds[] = {236, 235, 233, 234, 232, 237, 238, 239, 240, 241, 242, 243, 244};
    // lit runs from 0 to 12 inclusive, giving 13 images: index 0 (id 236) has no segment lit and
    // index 12 (id 244) has all twelve lit.
    for (int lit = 0; lit <= 12; ++lit) {
        e.push_back(Picture(rateIds[lit], 171, 10, QStringLiteral("data rate %1/12").arg(lit),
                            [lit] { return CWindowArt::RateBar(lit); }));
    }
}

void AddKeypad(std::vector<Entry>& e) {
    e.push_back(GlyphButton(153, 41, 22, L::Go, G::HandsetUp, "send", 0.72));
    e.push_back(GlyphButton(166, 32, 22, L::Shell, G::Backspace, "clear", 0.72));
    e.push_back(GlyphButton(167, 48, 22, L::Stop, G::HandsetDown, "end", 0.72));
    // The keypad ids follow the digits: 0 is 155 and digit d is 155 + d, so 9 is 164. The star key
    // is 165 and the hash key is 154.
    e.push_back(LabelButton(155, 40, 18, L::Key, "0"));
    for (int digit = 1; digit <= 9; ++digit) {
        e.push_back(LabelButton(155 + digit, 40, 18, L::Key, QString::number(digit)));
    }
    e.push_back(LabelButton(165, 40, 18, L::Key, "*"));
    e.push_back(LabelButton(154, 40, 18, L::Key, "#"));
}

void AddPhonebookAndSettings(std::vector<Entry>& e) {
    e.push_back(LabelButton(266, 64, 22, L::Tab, "Memory", G::Memory));
    e.push_back(LabelButton(CSkinCatalogue::kHistoryTab, 64, 22, L::Tab, "History", G::Clock));
    e.push_back(LabelButton(CSkinCatalogue::kMessagesTab, 76, 22, L::Tab, "Messages", G::Envelope));
    e.push_back(Picture(CSkinCatalogue::kNewMark, 9, 9, "new-item mark", [] { return CIndicatorArt::NewMark(); }));
    e.push_back(LabelButton(270, 64, 22, L::Shell, "Search", G::Magnifier));
    e.push_back(LabelButton(272, 64, 22, L::Shell, "Delete", G::Trash));
    e.push_back(LabelButton(269, 64, 22, L::Shell, "New", G::Plus));
    e.push_back(LabelButton(283, 72, 22, L::Stop, "Delete All", G::TrashAll));
    e.push_back(Picture(132, 48, 16, "call kinds", [] { return CIndicatorArt::CallKinds(); }));

    e.push_back(Picture(173, 344, 326, "settings window skin", [] { return CWindowArt::SettingsSkin(); }));
    const std::pair<int, const char*> tabs[] = {{274, "About"}, {275, "Basic"},  {276, "Advanced"}, {277, "User"},
                                                {278, "Naming"}, {285, "BOOST"}, {286, "Current"}};
    // Each const char* label becomes a QString when it is passed to LabelButton.
    for (const auto& [id, text] : tabs) {
        e.push_back(LabelButton(id, 50, 22, L::Tab, text));
    }
    e.push_back(LabelButton(174, 56, 22, L::Go, "Apply", G::Check));
    // This second Apply is a smaller Shell-look button, separate from the Go-look Apply at 174.
    e.push_back(LabelButton(133, 44, 18, L::Shell, "Apply"));
}

void AddDialogs(std::vector<Entry>& e) {
    e.push_back(Picture(170, 344, 145, "dialog panel", [] { return CWindowArt::DialogPanel(); }));
    e.push_back(LabelButton(191, 48, 22, L::Go, "OK"));
    e.push_back(LabelButton(279, 48, 22, L::Shell, "Cancel"));
    e.push_back(Picture(315, 240, 177, "recharge window skin", [] { return CWindowArt::RechargeSkin(); }));
    e.push_back(LabelButton(316, 64, 24, L::Go, "Activate"));
    e.push_back(LabelButton(317, 64, 24, L::Shell, "Exit"));
}

// The order of the groups sets the order of Entries, which is the order the review sheet lays out
// and Find searches.
std::vector<Entry> Build() {
    std::vector<Entry> entries;
    AddMainWindow(entries);
    AddIndicators(entries);
    AddKeypad(entries);
    AddPhonebookAndSettings(entries);
    AddDialogs(entries);
    return entries;
}

}  // namespace

const std::vector<CSkinCatalogue::Entry>& CSkinCatalogue::Entries() {
    // As a function-local static, the vector is built once on first use and the returned reference
    // stays valid for the rest of the program.
    static const std::vector<Entry> entries = Build();
    return entries;
}

// A linear scan that returns a pointer into the static vector. An unknown id gives null, which
// CSkin::Bitmap turns into a null pixmap.
const CSkinCatalogue::Entry* CSkinCatalogue::Find(int id) {
    for (const Entry& entry : Entries()) {
        if (entry.id == id) {
            return &entry;
        }
    }
    return nullptr;
}

}  // namespace brivex
