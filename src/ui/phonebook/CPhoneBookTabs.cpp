/*
 * Puts the phonebook window's tab buttons directly on the window and reports clicks through Chosen
 * with a tab number. Select keeps the shown tab's button disabled and the others enabled. A small
 * label over the Messages tab marks unseen messages until Select shows that tab.
 */
#include "ui/phonebook/CPhoneBookTabs.h"

#include "ui/controls/CHoverButton.h"
#include "ui/skin/CSkin.h"
#include "ui/skin/CSkinCatalogue.h"

#include <QLabel>

namespace brivex {
namespace {

// Top of the tab row in window coordinates; the mark sits three pixels above it.
constexpr int kTabTop = 36;
constexpr int kMemoryBitmap = 266;

}  // namespace

CPhoneBookTabs::CPhoneBookTabs(QWidget* window, bool withMessages) : QObject(window)
{
    m_memory = MakeTab(window, kMemoryBitmap, "Memory", 14, kMemory);
    m_history = MakeTab(window, CSkinCatalogue::kHistoryTab, "History", 82, kHistory);
    // Without messages, neither the Messages button nor the mark exists, so Button, SetMarked and
    // Marked all cope with null.
    if (!withMessages)
        return;
    m_messages = MakeTab(window, CSkinCatalogue::kMessagesTab, "Messages", 150, kMessages);
    m_mark = new QLabel(window);
    m_mark->setObjectName(QStringLiteral("messagesMark"));
    m_mark->setPixmap(CSkin::Bitmap(CSkinCatalogue::kNewMark));
    // Clicks pass through the mark to the tab beneath it.
    m_mark->setAttribute(Qt::WA_TransparentForMouseEvents);
    // A 9-pixel square over the tab's top-right corner, overhanging its right edge by two pixels.
    m_mark->setGeometry(m_messages->x() + m_messages->width() - 7, kTabTop - 3, 9, 9);
    m_mark->hide();
}

CHoverButton* CPhoneBookTabs::MakeTab(QWidget* window, int bitmap, const char* tip, int x, std::int16_t tab)
{
    auto* button = new CHoverButton(window);
    button->LoadBitmap(bitmap);
    button->SetTooltipText(QString::fromLatin1(tip));
    button->move(x, kTabTop);
    // The tab number is captured by value, so each button emits its own.
    connect(button, &QAbstractButton::clicked, this, [this, tab] { emit Chosen(tab); });
    return button;
}

CHoverButton* CPhoneBookTabs::Button(std::int16_t tab) const
{
    switch (tab) {
    case kMemory: return m_memory;
    case kHistory: return m_history;
    case kMessages: return m_messages;
    default: return nullptr;
    }
}

void CPhoneBookTabs::Select(std::int16_t tab)
{
    // A missing Messages button comes back null and is skipped.
    for (std::int16_t each : {kMemory, kHistory, kMessages})
        if (CHoverButton* button = Button(each))
            button->setEnabled(each != tab);
    if (tab == kMessages)
        SetMarked(false);
}

void CPhoneBookTabs::SetMarked(bool marked)
{
    if (m_mark == nullptr)
        return;
    m_mark->setVisible(marked);
    // Raised each time it is shown, to keep it above its sibling widgets.
    if (marked)
        m_mark->raise();
}

bool CPhoneBookTabs::Marked() const { return m_mark != nullptr && !m_mark->isHidden(); }

}  // namespace brivex
