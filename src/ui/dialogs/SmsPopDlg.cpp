/*
 * Shows an incoming message in a read-only, wrapped text box with an information icon and one
 * centred OK button. With no engine state and kind 0 it never claims the open-dialog state, though
 * it is still registered where CancelWindow looks. Automation rejects it, since DefaultIsAccept is
 * not overridden.
 */
#include "ui/dialogs/SmsPopDlg.h"

#include "ui/controls/CEditEx.h"
#include "ui/controls/CHoverButton.h"

#include <QApplication>
#include <QPainter>
#include <QPlainTextEdit>
#include <QStyle>

namespace brivex {

namespace {

constexpr int kBackgroundBitmap = 170;
constexpr int kOkBitmap = 191;
constexpr int kIconSize = 32;
constexpr std::uint32_t kTextColour = 0x3C3C3C;

}  // namespace

SmsPopDlg::SmsPopDlg(const std::string& text, QWidget* parent)
    : CSkinnedDialog(parent, nullptr, kKindNone, /*nested=*/false),
      m_text(new CEditEx(this)),
      m_ok(new CHoverButton(this)),
      m_icon(QApplication::style()->standardIcon(QStyle::SP_MessageBoxInformation)) {
    setFixedSize(kWidth, kHeight);
    setWindowTitle(QStringLiteral("New Message"));
    SetCaptionBand(true);
    SetBackground(kBackgroundBitmap, Background::Stretched);

    m_text->SetMultiLine(true);
    m_text->SetReadOnly(true);
    m_text->SetBackgroundColor(kTextBackground);
    m_text->SetTextColor(kTextColour);
    // The box spans from client x 56 to 10 pixels short of the right edge, which leaves the icon a
    // strip on the left.
    m_text->setGeometry(QRect(Client(56, 10), QSize(kWidth - 56 - 10, 100)));
    m_text->SetText(ShownText(text));
    if (QPlainTextEdit* editor = m_text->PlainTextEdit()) {
        // A message reads as wrapped lines; only a long one scrolls, downwards.
        editor->setLineWrapMode(QPlainTextEdit::WidgetWidth);
        editor->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }

    m_ok->LoadBitmap(kOkBitmap);
    m_ok->SetTooltipText(QStringLiteral("OK"));
    // Centred using the button's width as it stands after LoadBitmap.
    const int okX = (kWidth - m_ok->width()) / 2;
    m_ok->move(Client(okX, 118));
    connect(m_ok, &QAbstractButton::clicked, this, &SmsPopDlg::OnOk);
}

QString SmsPopDlg::ShownText(const std::string& text) {
    // The text is shown as a zero-terminated string.
    std::string shown = text.substr(0, text.find('\0'));
    // The cap counts bytes and applies before UTF-8 decoding.
    if (shown.size() > kMaxTextBytes) {
        shown.resize(kMaxTextBytes);
    }
    return QString::fromUtf8(shown.data(), static_cast<qsizetype>(shown.size()));
}

void SmsPopDlg::Run(QWidget* owner, const std::string& text) {
    SmsPopDlg dialog(text, owner);
    dialog.exec();
}

void SmsPopDlg::OnOk() { accept(); }

void SmsPopDlg::paintEvent(QPaintEvent* event) {
    CSkinnedDialog::paintEvent(event);
    QPainter painter(this);
    m_icon.paint(&painter, QRect(Client(14, 12), QSize(kIconSize, kIconSize)));
}

}  // namespace brivex
