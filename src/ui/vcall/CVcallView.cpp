/*
 * The keypad view widget lays out fifteen buttons from a fixed table. It routes their presses,
 * keyboard input, the main window's call messages and its timers to a CKeypadController and a
 * CCallEvents, both built on the engine's window seam and shared state. Keys the worker hands back
 * arrive through ApplyKey. Typed keys reach HandleKey either directly or through the event filter
 * installed on each button, because the buttons usually hold the focus.
 */
#include "ui/vcall/CVcallView.h"

#include "modem/CEngine.h"
#include "ui/controls/CHoverButton.h"

#include <QKeyEvent>
#include <QLocale>

#include <utility>

namespace brivex {

namespace {
struct KeyButton {
    int id;
    int bitmap;
    const char* tooltip;
    int x, y;
    std::uint8_t key;
    bool toneKey;  // a keypad digit, '*' or '#': pressed and released
};

// The three control buttons act on click, and the twelve tone keys act on press and release. Ids
// 1020 to 1031 run '1' to '9', then '0', '*' and '#'; '0' (1029) sits between '*' and '#' on
// screen.
constexpr KeyButton kKeyButtons[] = {
    {CVcallView::kSendButton, 153, "Send", 20, 2, CKeypadController::kSend, false},
    {CVcallView::kClearButton, 166, "Clear", 63, 2, CKeypadController::kClear, false},
    {CVcallView::kEndButton, 167, "End", 97, 2, CKeypadController::kEnd, false},
    {1020, 156, nullptr, 20, 27, '1', true},
    {1021, 157, nullptr, 63, 27, '2', true},
    {1022, 158, nullptr, 105, 27, '3', true},
    {1023, 159, nullptr, 20, 46, '4', true},
    {1024, 160, nullptr, 63, 46, '5', true},
    {1025, 161, nullptr, 105, 46, '6', true},
    {1026, 162, nullptr, 20, 65, '7', true},
    {1027, 163, nullptr, 63, 65, '8', true},
    {1028, 164, nullptr, 105, 65, '9', true},
    {1030, 165, nullptr, 20, 84, '*', true},
    {1029, 155, nullptr, 63, 84, '0', true},
    {1031, 154, nullptr, 105, 84, '#', true},
};

// The user's full weekday name; 0 = Monday, as the call start counts.
std::string LocalWeekday(int weekday)
{
    // QLocale numbers Monday 1 to Sunday 7, so 0 maps to 1 and 6 to 7; the double modulo keeps
    // negative input within 1 to 7.
    return QLocale().dayName(((weekday % 7) + 7) % 7 + 1, QLocale::LongFormat).toStdString();
}
}  // namespace

CVcallView::CVcallView(CEngine& engine, CDaoPbookDb& pbook, CDaoVcallDb& vcall, std::function<bool()> openHistory,
                       QWidget* parent)
    : QWidget(parent),
      m_engine(engine),
      m_keypad(engine.Window(), engine.State(),
               [&engine](std::uint16_t id, bool atHead) { return engine.Worker().PostCommand(id, atHead); },
               std::move(openHistory)),
      m_events(engine.Window(), engine.State(), pbook, vcall, &LocalWeekday)
{
    setObjectName("CVcallView");
    resize(kSize);
    setAutoFillBackground(false);
    setFocusPolicy(Qt::StrongFocus);
    CreateButtons();
    if (auto* clear = Button(kClearButton))
        clear->setFocus();
    // The view starts hidden; Activate shows it.
    hide();
}

void CVcallView::CreateButtons()
{
    for (const auto& b : kKeyButtons)
        AddButton(b.id, b.bitmap, b.tooltip, b.x, b.y, b.key, b.toneKey);
}

void CVcallView::AddButton(int id, int bitmap, const char* tooltip, int x, int y, std::uint8_t key, bool toneKey)
{
    auto* button = new CHoverButton(this);
    // Names are "button" plus the control id, such as "button1020" for the 1 key.
    button->setObjectName(QString("button%1").arg(id));
    button->LoadBitmap(bitmap);
    if (tooltip != nullptr)
        button->SetTooltipText(tooltip);
    else
        button->setAccessibleName(QString(QChar(key)));  // a digit key is named by its digit
    button->move(x, y);
    // Each button passes its key presses to eventFilter first, so a focused button does not
    // swallow typed digits.
    button->installEventFilter(this);
    if (toneKey) {
        // The tone sounds from the press; in continuous mode the release stops it.
        connect(button, &QAbstractButton::pressed, this,
                [this, key] { m_keypad.Key(key, CKeypadController::kButton); });
        connect(button, &QAbstractButton::released, this, [this] {
            // Only dtmfMode 1 sends kToneStop on release; in other modes a release sends nothing.
            if (m_engine.State().dtmfMode.load() == 1)
                m_keypad.Key(CKeypadController::kToneStop, CKeypadController::kButton);
        });
    } else {
        // Send, Clear and End act on a full click, not on press.
        connect(button, &QAbstractButton::clicked, this,
                [this, key] { m_keypad.Key(key, CKeypadController::kButton); });
    }
    m_buttons[id] = button;
}

CHoverButton* CVcallView::Button(int id) const
{
    const auto it = m_buttons.find(id);
    return it == m_buttons.end() ? nullptr : it->second;
}

void CVcallView::OnCallEvent(std::uintptr_t wParam, std::intptr_t lParam) { m_events.OnCallEvent(wParam, lParam); }
void CVcallView::OnTimer104() { m_events.OnCallTimer(); }
void CVcallView::OnTimer108() { m_keypad.OnAnswerTimeout(); }
void CVcallView::OnTimer1000() { m_events.OnCallStart(); }
void CVcallView::ApplyKey(std::uint8_t key) { m_keypad.HandedBack(key); }

void CVcallView::Activate()
{
    show();
    raise();
    // The focus sits on Clear; the buttons pass their keys to the keypad.
    if (auto* clear = Button(kClearButton))
        clear->setFocus();
    else
        setFocus();
}

void CVcallView::Deactivate() { hide(); }

// The buttons hold the focus; their key presses are the keypad's first.
bool CVcallView::eventFilter(QObject* watched, QEvent* event)
{
    // Only key presses the keypad takes are consumed; all other events go on to the watched
    // button.
    if (event->type() == QEvent::KeyPress && HandleKey(static_cast<QKeyEvent*>(event)))
        return true;
    return QWidget::eventFilter(watched, event);
}

void CVcallView::keyPressEvent(QKeyEvent* event)
{
    if (!HandleKey(event))
        QWidget::keyPressEvent(event);
}

bool CVcallView::HandleKey(QKeyEvent* event)
{
    char ch = 0;
    // Backspace carries no usable text, so it is mapped to code 8, as CKeyboardRules expects.
    if (event->key() == Qt::Key_Backspace) {
        ch = 8;
    } else {
        const QString text = event->text();
        // Composed or non-ASCII input is left to default handling.
        if (text.size() != 1 || text.at(0).unicode() > 0x7F)
            return false;
        ch = static_cast<char>(text.at(0).unicode());
    }
    const bool shift = (event->modifiers() & Qt::ShiftModifier) != 0;
    return m_keypad.Character(ch, shift);
}

}  // namespace brivex
