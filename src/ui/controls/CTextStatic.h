#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <cstdint>

namespace brivex {

// A skinned text label. Besides plain text it has a notification mode for the
// main window's status lines: a long notice scrolls as a marquee and every
// notice clears itself after five seconds, except the call texts, which stay
// until the call state replaces them.
class CTextStatic : public QWidget {
    Q_OBJECT
public:
    enum Alignment { kAlignCentre = 0, kAlignLeft = 1, kAlignRight = 2, kAlignCustom = 3 };
    // Custom format bits: 0x01 centre, 0x02 right, 0x04 vertical centre,
    // 0x08 bottom, 0x10 word break (none of them: top left).
    static constexpr int kFormatCentre = 0x01;
    static constexpr int kFormatRight = 0x02;
    static constexpr int kFormatVCentre = 0x04;
    static constexpr int kFormatBottom = 0x08;
    static constexpr int kFormatWordBreak = 0x10;

    static constexpr std::uint32_t kDefaultBackground = 0xFFCC99;
    static constexpr int kWrapWidth = 16;
    static constexpr int kMarqueePeriodMs = 200;
    static constexpr int kClearDelayMs = 5000;
    static constexpr int kMaxTextLength = 1023;

    explicit CTextStatic(QWidget* parent = nullptr);

    // Shows a text. Without a line break and with `wrap` set the text is cut
    // into lines of 16 characters; otherwise it is shown as it is and, with
    // `notification` set, follows the notification rules (marquee above 16
    // characters, cleared after 5 s unless it is a call text).
    void SetText(const QString& text, bool wrap = true, bool notification = false);
    // The text buffer as last set (after wrapping).
    QString Text() const { return m_text; }
    // What the label draws now: the rotating marquee while it runs.
    QString ShownText() const;

    void SetBackgroundColor(std::uint32_t colorref);
    void SetGradientColor(std::uint32_t colorref);
    void SetTextColor(std::uint32_t colorref);
    void SetGradient(bool on);
    void SetTransparent(bool on);
    // 0 centred, 1 left, 2 right (all vertically centred), 3 the custom format.
    void SetAlignment(int alignment);
    void SetCustomFormat(int format);
    void SetTextFont(int height, int weight, const QString& face);

    std::uint32_t BackgroundColor() const { return m_background; }
    std::uint32_t GradientColor() const { return m_gradientEnd; }
    std::uint32_t TextColor() const { return m_textColor; }
    int TextAlignment() const { return m_alignment; }
    bool IsTransparent() const { return m_transparent; }
    bool IsGradient() const { return m_gradient; }
    bool IsMarqueeRunning() const { return m_marqueeTimer.isActive(); }
    bool IsClearPending() const { return m_clearTimer.isActive(); }

    // True for the call texts that a notice never clears.
    static bool IsCallText(const QString& text);
    // Cuts a text into lines of 16 characters.
    static QString Wrap(const QString& text);
    // Qt alignment of a custom format.
    static Qt::Alignment FormatAlignment(int format);

public slots:
    // The marquee step: rotate left by one character and repaint.
    void OnMarqueeTick();
    // The notice time-out: clear a notification text.
    void OnClearTick();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void ApplyNotification(const QString& text);
    void StopNotice();

    QString m_text;
    QString m_lastNotification;
    QString m_marquee;
    bool m_notification = false;
    std::uint32_t m_background = kDefaultBackground;
    std::uint32_t m_gradientEnd = kDefaultBackground;
    std::uint32_t m_textColor = 0;
    bool m_transparent = false;
    bool m_gradient = false;
    int m_alignment = kAlignCentre;
    int m_customFormat = kFormatCentre | kFormatVCentre;
    QTimer m_marqueeTimer;
    QTimer m_clearTimer;
};

}  // namespace brivex
