#pragma once

#include <QDialog>

#include <memory>
#include <string>

class QCheckBox;
class QComboBox;
class QPushButton;

namespace brivex {

class CHListBox;

// The window of the debug log: the lines the log records, the level choice
// ("All View" or one level), "Auto Scroll", and CLEAR, SAVE and CLOSE. It is
// modeless and hidden until the developer shortcut opens it; while it is
// hidden nothing is recorded (unless BRIVEX_LOG forces the log on). Lines
// may be recorded on any thread: they reach the list through queued calls
// onto this window's thread.
class CDebugViewsWnd : public QDialog {
    Q_OBJECT
public:
    static constexpr int kAutoScrollId = 1030;
    static constexpr int kLevelId = 1031;
    static constexpr int kClearId = 1032;
    static constexpr int kSaveId = 1033;
    static constexpr int kCloseId = 2;
    static constexpr int kListId = 1034;
    // The list keeps at least the newest kMaxListLines lines and at most
    // kTrimSlack more; older ones go first.
    static constexpr int kMaxListLines = 10000;
    static constexpr int kTrimSlack = 1000;

    explicit CDebugViewsWnd(QWidget* parent = nullptr);
    ~CDebugViewsWnd() override;

    // The developer shortcut: shows the window and records every level but
    // LEVEL_STU from now on.
    void ShowAndEnable();

    // Where SAVE writes; the working directory unless set. When the file
    // cannot be made there it goes to the home directory.
    void SetSaveDirectory(const QString& directory);
    // The path of the file SAVE made last, empty when none.
    const std::string& LastSaved() const { return m_lastSaved; }

    QCheckBox* AutoScroll() const { return m_autoScroll; }
    QComboBox* LevelChoice() const { return m_level; }
    QPushButton* ClearButton() const { return m_clear; }
    QPushButton* SaveButton() const { return m_save; }
    QPushButton* CloseButton() const { return m_close; }
    CHListBox* List() const { return m_list; }

protected:
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Relay;

    void BuildControls();
    // Moves the lines recorded since the last call into the list. Invoked by
    // name from the recording threads: the queued call then carries no data
    // of this program (the lines wait in the relay, under its lock).
    Q_INVOKABLE void FlushPending();
    void OnLevelChosen(int entry);
    void OnClear();
    void OnSave();
    void OnClose();

    QCheckBox* m_autoScroll = nullptr;
    QComboBox* m_level = nullptr;
    QPushButton* m_clear = nullptr;
    QPushButton* m_save = nullptr;
    QPushButton* m_close = nullptr;
    CHListBox* m_list = nullptr;
    QString m_saveDirectory;
    std::string m_lastSaved;
    std::shared_ptr<Relay> m_relay;
};

}  // namespace brivex
