#pragma once

#include "ui/dialogs/CSkinnedDialog.h"

#include <QIcon>
#include <QString>

#include <string>

namespace brivex {

class CEditEx;
class CHoverButton;

// Shows the text of a newly arrived short message; OK ends it. The main
// window deletes the message from the modem afterwards.
class SmsPopDlg : public CSkinnedDialog {
    Q_OBJECT

public:
    static constexpr int kWidth = 260;
    static constexpr int kHeight = 170;
    static constexpr std::uint32_t kTextBackground = 0xF5F4F4;
    // The pop-up text is decoded from at most 229 bytes; anything longer than
    // this is not a message text and is cut.
    static constexpr std::size_t kMaxTextBytes = 1024;

    // `text` is UTF-8; it ends at its first zero byte.
    explicit SmsPopDlg(const std::string& text, QWidget* parent = nullptr);

    CEditEx* TextField() const { return m_text; }
    CHoverButton* OkButton() const { return m_ok; }

    // The text as the pop-up shows it.
    static QString ShownText(const std::string& text);
    // Runs the pop-up modally; returns when the user pressed OK.
    static void Run(QWidget* owner, const std::string& text);

public slots:
    void OnOk();

protected:
    bool DefaultIsAccept() const override { return true; }
    void paintEvent(QPaintEvent* event) override;

private:
    CEditEx* m_text;
    CHoverButton* m_ok;
    QIcon m_icon;
};

}  // namespace brivex
