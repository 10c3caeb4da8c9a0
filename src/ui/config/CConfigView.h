#pragma once

#include "ui/dialogs/CSkinnedDialog.h"

#include <QString>

#include <cstdint>
#include <string>
#include <vector>

class QComboBox;

namespace brivex {

class CConnectionThread;
class CEngine;
class CEditEx;
class CHoverButton;
class CTextStatic;
class CTrafficPage;

// The modal settings window: one numbered page at a time behind a row of
// tab buttons, and one Apply button that commits the page showing. Page 1
// shows the versions, 2 the dial-up account, 5 the preferred radio mode,
// 6 always-on-top, and 9 (reached only by opening the window on it) the
// month's traffic. The modem worker and the connection thread reach it only
// through notification 1527, which the main window routes to OnNotify.
class CConfigView : public CSkinnedDialog {
    Q_OBJECT
public:
    static constexpr std::uint16_t kPageNotChosen = 0xFFFF;
    static constexpr int kWidth = 344;
    static constexpr int kHeight = 326;

    static constexpr const char* kSaved = "Your changes were saved.";
    static constexpr const char* kConnecting = "Pref Mode is not handling under The Net Connecting.";
    static constexpr const char* kCannotModify =
        "Your configuration cannot be modified to the modem. Please try again!";
    static constexpr const char* kSettingFail = "Setting Fail";

    // `connection` may be null (no data connection): the account then goes
    // nowhere but the profile and the session total stays 0. `page` 0 or
    // kPageNotChosen opens page 1.
    CConfigView(CEngine& engine, CConnectionThread* connection, int page, QWidget* parent);
    ~CConfigView() override;

    // Notification 1527: 2 saved, 0xFFFFFFFF failed, 4 and 44 traffic changed.
    void OnNotify(std::uintptr_t wParam, std::intptr_t lParam);
    // A tab press or the start page.
    void ShowPage(int page);
    int CurrentPage() const { return m_page; }

    // Controls, for the tests and the main window.
    CHoverButton* ApplyButton() const { return m_apply; }
    CHoverButton* CloseButton() const { return m_close; }
    CHoverButton* TabButton(int page) const;
    QComboBox* PrefModeList() const { return m_prefMode; }
    QComboBox* TopList() const { return m_top; }
    CEditEx* AccountField(int index) const { return m_account[index]; }
    CTrafficPage* TrafficPage() const { return m_traffic; }
    QString VersionText(int index) const;

public slots:
    void OnApply();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct STab {
        int page;
        int bitmap;
        int x;
        const char* tooltip;
        CHoverButton* button;
    };

    CTextStatic* Label(const QString& text, int x, int y, int w);
    void BuildChrome();
    void BuildAbout();
    void BuildAccount();
    void BuildChoices();
    void LoadStoredChoices();
    void FillAccount();
    void FillPrefMode();
    void HideAllPages();
    bool ApplyAccount();
    bool ApplyPrefMode();
    bool ApplyTop();
    bool LinkBusy() const;
    std::vector<QWidget*>& PageWidgets(int page);

    CEngine& m_engine;
    CConnectionThread* m_connection;
    int m_page;
    std::string m_userName, m_password, m_phoneNumber;
    std::vector<STab> m_tabs;
    CHoverButton* m_apply = nullptr;
    CHoverButton* m_close = nullptr;
    CTextStatic* m_versions[4] = {nullptr, nullptr, nullptr, nullptr};
    CEditEx* m_account[3] = {nullptr, nullptr, nullptr};
    QComboBox* m_prefMode = nullptr;
    QComboBox* m_top = nullptr;
    CTrafficPage* m_traffic = nullptr;
    std::vector<QWidget*> m_pages[4];  // 1, 2, 5, 6
};

}  // namespace brivex
