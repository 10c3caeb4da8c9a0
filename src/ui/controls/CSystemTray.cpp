/*
 * Wraps a QSystemTrayIcon together with a CColorMenu. The menu's chosen commands go straight out
 * through the Command signal. Tray activations go to OnActivated: a context click pops up the
 * menu, and a double-click emits the default item's command. m_icon mirrors the icon last shown.
 * StartAnimation saves it, OnAnimationTick cycles through the frames without touching the saved
 * copy, and StopAnimation puts it back. The animation's duration is measured with a replaceable
 * clock.
 */
#include "ui/controls/CSystemTray.h"

#include "ui/controls/CColorMenu.h"

#include <QAction>
#include <QCursor>
#include <QElapsedTimer>
#include <QWidget>

namespace brivex {

namespace {

qint64 SteadyNowMs() {
    // The static timer starts on the first call, so times are milliseconds since then.
    static QElapsedTimer clock;
    if (!clock.isValid()) {
        clock.start();
    }
    return clock.elapsed();
}

}  // namespace

CSystemTray::CSystemTray(QWidget* owner, QObject* parent)
    : QObject(parent), m_owner(owner), m_clock(&SteadyNowMs) {
    m_tray = new QSystemTrayIcon(this);
    connect(m_tray, &QSystemTrayIcon::activated, this, &CSystemTray::OnActivated);
    connect(&m_animationTimer, &QTimer::timeout, this, &CSystemTray::OnAnimationTick);
    BuildMenu();
}

// The menu was created without a parent, so it is deleted here; m_tray is a child of this object
// and goes with it. Hiding first takes the icon out of the notification area.
CSystemTray::~CSystemTray() {
    m_animationTimer.stop();
    if (m_tray != nullptr) {
        m_tray->hide();
    }
    delete m_menu;
}

void CSystemTray::BuildMenu() {
    // Position 0 restores the window, 1 opens the phonebook window; a
    // separator keeps "Exit !" apart at position 3.
    m_menu = new CColorMenu();
    m_menu->AddItem(kRestoreCommand, QStringLiteral("Restore"));
    m_menu->AddItem(kPhonebookCommand, QStringLiteral("Phonebook"));
    m_menu->addSeparator();
    m_menu->AddItem(kExitCommand, QStringLiteral("Exit !"));
    connect(m_menu, &CColorMenu::CommandChosen, this, &CSystemTray::Command);
    // Position 0 makes "Restore" the double-click default.
    SetMenuDefaultItem(0, true);
}

bool CSystemTray::Create(const QIcon& icon, const QString& tip) {
    // The icon and tip are stored even when no tray exists, so the getters still report them.
    SetIcon(icon);
    SetTooltipText(tip);
    if (!QSystemTrayIcon::isSystemTrayAvailable()) {
        return false;
    }
    m_tray->show();
    return m_tray->isVisible();
}

void CSystemTray::Remove() {
    StopAnimation();
    m_tray->hide();
}

bool CSystemTray::IsShown() const {
    return m_tray->isVisible();
}

void CSystemTray::SetIcon(const QIcon& icon) {
    m_icon = icon;
    m_tray->setIcon(icon);
}

void CSystemTray::SetTooltipText(const QString& tip) {
    m_tip = tip;
    m_tray->setToolTip(tip);
}

void CSystemTray::SetMenuDefaultItem(int item, bool byPosition) {
    m_defaultItem = item;
    m_defaultByPosition = byPosition;
    QAction* action = nullptr;
    if (byPosition) {
        const QList<QAction*> items = m_menu->actions();
        if (item >= 0 && item < items.size()) {
            action = items.at(item);
        }
    } else {
        action = m_menu->ItemFor(item);
    }
    // An out-of-range position or an unknown id leaves no default action, but the request is still
    // stored for DefaultCommand.
    m_menu->setDefaultAction(action);
}

int CSystemTray::DefaultCommand() const {
    if (!m_defaultByPosition) {
        return m_defaultItem;
    }
    const QList<QAction*> items = m_menu->actions();
    // A separator sends no command, so it counts as no default.
    if (m_defaultItem < 0 || m_defaultItem >= items.size() || items.at(m_defaultItem)->isSeparator()) {
        return 0;
    }
    // In position mode the command id is read from the action's data.
    return items.at(m_defaultItem)->data().toInt();
}

void CSystemTray::BringOwnerForward() {
    if (m_owner != nullptr) {
        m_owner->raise();
        m_owner->activateWindow();
    }
}

void CSystemTray::ShowMenu(const QPoint& at) {
    BringOwnerForward();
    m_menu->popup(at);
}

void CSystemTray::OnActivated(QSystemTrayIcon::ActivationReason reason) {
    switch (reason) {
    case QSystemTrayIcon::Context:
        ShowMenu(QCursor::pos());
        break;
    case QSystemTrayIcon::DoubleClick: {
        BringOwnerForward();
        const int command = DefaultCommand();
        if (command != 0) {
            emit Command(command);
        }
        break;
    }
    // Other activations, such as a single click, are ignored.
    default:
        break;
    }
}

void CSystemTray::SetClock(std::function<qint64()> nowMs) {
    // An empty function falls back to the steady clock, so m_clock is never empty.
    m_clock = nowMs ? std::move(nowMs) : std::function<qint64()>(&SteadyNowMs);
}

void CSystemTray::StartAnimation(const QList<QIcon>& icons, int periodMs, int durationSeconds) {
    // Stopping first restores the icon from before any running animation, so the icon saved below
    // is never one of its frames. An empty list or a non-positive period leaves no animation
    // running.
    StopAnimation();
    if (icons.isEmpty() || periodMs <= 0) {
        return;
    }
    m_frames = icons;
    m_step = 0;
    m_durationSeconds = durationSeconds;
    m_savedIcon = m_icon;
    m_animationStart = m_clock();
    m_animationTimer.start(periodMs);
}

void CSystemTray::StopAnimation() {
    // Without a running animation m_savedIcon may be stale, so the current icon must not be
    // replaced by it.
    if (!m_animationTimer.isActive()) {
        return;
    }
    m_animationTimer.stop();
    m_frames.clear();
    m_step = 0;
    SetIcon(m_savedIcon);
}

void CSystemTray::OnAnimationTick() {
    if (m_frames.isEmpty()) {
        return;
    }
    // Example: duration 3, start at 1000 ms, tick at 4000 ms gives 3000 >= 3000, so it stops. A
    // duration of 0 or less runs until StopAnimation.
    if (m_durationSeconds > 0 && m_clock() - m_animationStart >= static_cast<qint64>(m_durationSeconds) * 1000) {
        StopAnimation();
        return;
    }
    // Keep the saved icon: SetIcon would overwrite what comes back at the end.
    const QIcon frame = m_frames.at(m_step);
    m_icon = frame;
    m_tray->setIcon(frame);
    // With three frames the step cycles 0, 1, 2, 0. The first frame appears only on the first
    // tick.
    m_step = (m_step + 1) % static_cast<int>(m_frames.size());
}

}  // namespace brivex
