#pragma once

#include <QMenu>

#include <cstdint>

class QAction;

namespace brivex {

// The skinned pop-up menu: light grey items with grey text, the selected item
// framed in the inverse of the fill, a semi-bold small font. Choosing an item
// reports its command id.
class CColorMenu : public QMenu {
    Q_OBJECT
public:
    static constexpr std::uint32_t kFill = 0xDDDBDA;
    static constexpr std::uint32_t kText = 0x787878;
    static constexpr std::uint32_t kDisabledText = 0xC0C0C0;
    static constexpr int kTextIndent = 5;

    explicit CColorMenu(QWidget* parent = nullptr);

    QAction* AddItem(int command, const QString& text, bool enabled = true);
    // The item with that command id, or null.
    QAction* ItemFor(int command) const;
    // Renames the item at a position; false when there is none.
    bool SetItemText(int position, const QString& text, int command);
    // The style sheet the menu draws with (exposed for the look tests).
    static QString StyleSheet();

signals:
    void CommandChosen(int command);
};

}  // namespace brivex
