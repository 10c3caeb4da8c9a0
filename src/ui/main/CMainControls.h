#pragma once

#include "modem/CWindowSeam.h"
#include "ui/board/CIndicatorBoard.h"

#include <QObject>

#include <map>
#include <set>
#include <string>
#include <vector>

class QLabel;
class QWidget;

namespace brivex {

class CEditEx;
class CHoverButton;
class CMacProgressCtrl;
class CTextStatic;

// The main window's controls by their dialog ids, laid out at their fixed
// positions: the skinned buttons, the three status lines and the connection
// time, the dial edit, the bitmap indicators, the data-rate bar and progress
// bar, and the view area. Every change of a control goes through here, on the
// UI thread.
class CMainControls : public QObject {
    Q_OBJECT
public:
    static constexpr int kExit = 1136, kMinimise = 1018, kHelp = 1019, kConnect = 1000, kDisconnect = 1001;
    static constexpr int kRecharge = 1006, kOwnNumber = 1008, kBalance = 1007, kSettings = 1003, kTraffic = 1005;
    static constexpr int kStatus1 = 1004, kStatus2 = 1115, kStatus3 = 1116, kConnectionTime = 1059;
    static constexpr int kDialEdit = 1049, kDataRateBar = 1123, kProgress = 1153, kViewArea = 1002;
    static constexpr int kVolumeUp = 1048, kVolumeDown = 1047;
    static constexpr int kPhonebook = 1035;

    explicit CMainControls(QWidget* window);

    // The initial images and visibility of the indicators.
    void SetInitialIndicators(CWindowSeam& seam);

    CHoverButton* Button(int id) const;
    QLabel* Indicator(int control) const;
    CTextStatic* StatusLine(int line) const;  // 1..3
    CTextStatic* ConnectionTime() const { return m_time; }
    CEditEx* DialEdit() const { return m_dialEdit; }
    QWidget* ViewArea() const { return m_viewArea; }
    QWidget* Control(int id) const;

    void Apply(const std::vector<IndicatorChange>& changes);
    void SetStatusLine(int line, const std::string& text);
    void Show(int id, bool show);
    void Enable(int id, bool enable);
    void EnableGroup(CWindowSeam::Buttons group, bool enable);
    void DisableAllButtons();
    void SetText(int id, const std::string& text);
    void SetVolumeLabels(const std::string& plus, const std::string& minus);
    void ShowProgress(bool show);
    void ShowStatusLines(bool show);
    void ShowVoiceArea(bool show);
    void FocusVoiceArea();
    void ClearDialEdit();
    // The dot on the phonebook button while a kept message is new.
    void SetPhonebookMark(bool marked);
    bool PhonebookMarked() const;

    // A button's id, or 0 when the widget is none of them.
    int ButtonId(const QObject* widget) const;

signals:
    // A status line that clears its own notice told so.
    void StatusCleared(int line);

private:
    CHoverButton* MakeButton(int id, int bitmap, const char* tooltip, int x, int y);
    void MakeHiddenButton(int id);
    QLabel* MakeIndicator(int id, int x, int y, int w, int h);
    CTextStatic* MakeLine(int id, int x, int y, int w, int h);
    void MakeTextLines();
    void MakeIndicators();
    void MakeButtons();

    QWidget* m_window;
    std::map<int, CHoverButton*> m_buttons;
    std::map<int, QLabel*> m_indicators;
    std::map<int, QWidget*> m_others;
    // Buttons whose views come later: they stay disabled whatever asks.
    CTextStatic* m_lines[4] = {nullptr, nullptr, nullptr, nullptr};
    CTextStatic* m_time = nullptr;
    CEditEx* m_dialEdit = nullptr;
    CMacProgressCtrl* m_progress = nullptr;
    QWidget* m_viewArea = nullptr;
    QLabel* m_phonebookMark = nullptr;
};

}  // namespace brivex
