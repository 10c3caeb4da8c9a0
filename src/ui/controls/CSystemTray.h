#pragma once

#include <QIcon>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QSystemTrayIcon>
#include <QTimer>

#include <functional>

class QWidget;

namespace brivex {

class CColorMenu;

// The program's icon in the desktop's notification area while the main window
// is minimised. Its menu offers "Restore", "Phonebook" and "Exit !"; choosing one, or
// double-clicking the icon (the default item), reports the command id to the
// owner through Command(). The icon can be animated through a list of icons
// for a while and then gets its own icon back. Where the desktop has no
// notification area nothing is shown, but the object behaves the same.
class CSystemTray : public QObject {
    Q_OBJECT
public:
    static constexpr int kRestoreCommand = 32775;
    static constexpr int kExitCommand = 32776;
    static constexpr int kPhonebookCommand = 32777;

    explicit CSystemTray(QWidget* owner, QObject* parent = nullptr);
    ~CSystemTray() override;
    CSystemTray(const CSystemTray&) = delete;
    CSystemTray& operator=(const CSystemTray&) = delete;

    // Puts the icon up; false when there is no notification area to show it in.
    bool Create(const QIcon& icon, const QString& tip);
    // Takes the icon down.
    void Remove();
    bool IsShown() const;

    void SetIcon(const QIcon& icon);
    QIcon Icon() const { return m_icon; }
    void SetTooltipText(const QString& tip);
    QString TooltipText() const { return m_tip; }

    // The default item: a position in the menu, or a command id.
    void SetMenuDefaultItem(int item, bool byPosition);
    // The command the default item sends; 0 when there is none.
    int DefaultCommand() const;
    CColorMenu* Menu() const { return m_menu; }

    // Shows the icons in turn every `periodMs`; after `durationSeconds` (when
    // positive) the animation stops and the icon from before comes back.
    void StartAnimation(const QList<QIcon>& icons, int periodMs, int durationSeconds);
    void StopAnimation();
    bool IsAnimating() const { return m_animationTimer.isActive(); }
    int AnimationStep() const { return m_step; }
    // The clock of the animation's duration (milliseconds); a steady clock by
    // default.
    void SetClock(std::function<qint64()> nowMs);

signals:
    void Command(int command);

public slots:
    void OnActivated(QSystemTrayIcon::ActivationReason reason);
    void OnAnimationTick();
    // The tray menu at a screen position, with the owner brought forward.
    void ShowMenu(const QPoint& at);

private:
    void BuildMenu();
    void BringOwnerForward();

    QPointer<QWidget> m_owner;
    QSystemTrayIcon* m_tray = nullptr;
    CColorMenu* m_menu = nullptr;
    QIcon m_icon;
    QString m_tip;
    int m_defaultItem = 0;
    bool m_defaultByPosition = true;

    QList<QIcon> m_frames;
    int m_step = 0;
    qint64 m_animationStart = 0;
    int m_durationSeconds = 0;
    QIcon m_savedIcon;
    QTimer m_animationTimer;
    std::function<qint64()> m_clock;
};

}  // namespace brivex
