/*
 * Builds a QMenu drawn with a fixed style sheet made from the class's colour constants, whose
 * items carry integer command ids in their action data. The constructor turns the menu's triggered
 * signal into CommandChosen. Actions whose data is not an int, such as ones added without AddItem,
 * are ignored there. ItemFor finds an item by id, and SetItemText finds one by its position among
 * actions().
 */
#include "ui/controls/CColorMenu.h"

#include "ui/controls/ControlStyle.h"

#include <QAction>

namespace brivex {

namespace {

// Produces a "#rrggbb" string the style sheet can use.
QString Css(std::uint32_t colorref) {
    return FromColorRef(colorref).name(QColor::HexRgb);
}

}  // namespace

CColorMenu::CColorMenu(QWidget* parent) : QMenu(parent) {
    // The style sheet below sets no font, so the menu's font comes only from this call.
    setFont(MakeControlFont(-11, 600, QStringLiteral("MS Sans Serif")));
    setStyleSheet(StyleSheet());
    connect(this, &QMenu::triggered, this, [this](QAction* action) {
        bool ok = false;
        const int command = action->data().toInt(&ok);
        if (ok) {
            emit CommandChosen(command);
        }
    });
}

QString CColorMenu::StyleSheet() {
    const QString fill = Css(kFill);
    // The selected item keeps the fill and gets a frame in the inverse colour;
    // the others carry a frame in the fill so nothing shifts.
    return QStringLiteral("QMenu { background: %1; border: 1px solid %4; }"
                          "QMenu::item { background: %1; color: %2; padding: 3px 12px 3px %5px;"
                          " border: 1px solid %1; }"
                          "QMenu::item:disabled { color: %3; }"
                          "QMenu::item:selected { background: %1; border: 1px solid %4; }"
                          "QMenu::separator { height: 1px; background: %2; margin: 2px 4px; }")
        .arg(fill, Css(kText), Css(kDisabledText), Css(~kFill & 0xFFFFFFu))
        .arg(kTextIndent);
}

QAction* CColorMenu::AddItem(int command, const QString& text, bool enabled) {
    QAction* action = addAction(text);
    action->setData(command);
    action->setEnabled(enabled);
    return action;
}

QAction* CColorMenu::ItemFor(int command) const {
    for (QAction* action : actions()) {
        bool ok = false;
        // The ok check keeps actions whose data is not an int, such as separators, from matching
        // command 0.
        if (action->data().toInt(&ok) == command && ok) {
            return action;
        }
    }
    return nullptr;
}

bool CColorMenu::SetItemText(int position, const QString& text, int command) {
    const QList<QAction*> items = actions();
    // Positions count every action in the menu, separators included.
    if (position < 0 || position >= items.size()) {
        return false;
    }
    QAction* action = items.at(position);
    // A separator at that position is turned into an ordinary item.
    action->setSeparator(false);
    action->setText(text);
    action->setData(command);
    return true;
}

}  // namespace brivex
