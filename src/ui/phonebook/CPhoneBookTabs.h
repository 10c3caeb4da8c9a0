#pragma once

#include <QObject>

#include <cstdint>

class QLabel;
class QWidget;

namespace brivex {

class CHoverButton;

// The tab row of the phonebook window: Memory, History and, when the
// program keeps messages, Messages. The tab on show is disabled (drawn as
// joined to the page); a new kept message puts a mark on the Messages tab
// until that tab is shown.
class CPhoneBookTabs : public QObject {
    Q_OBJECT
public:
    static constexpr std::int16_t kMemory = 1;
    static constexpr std::int16_t kHistory = 3;
    static constexpr std::int16_t kMessages = 4;

    CPhoneBookTabs(QWidget* window, bool withMessages);

    // Shows the tab as selected; showing Messages clears its mark.
    void Select(std::int16_t tab);
    void SetMarked(bool marked);
    bool Marked() const;
    bool HasMessages() const { return m_messages != nullptr; }

    CHoverButton* Button(std::int16_t tab) const;

signals:
    void Chosen(std::int16_t tab);

private:
    CHoverButton* MakeTab(QWidget* window, int bitmap, const char* tip, int x, std::int16_t tab);

    CHoverButton* m_memory = nullptr;
    CHoverButton* m_history = nullptr;
    CHoverButton* m_messages = nullptr;
    QLabel* m_mark = nullptr;
};

}  // namespace brivex
