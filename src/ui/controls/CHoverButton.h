#pragma once

#include <QAbstractButton>
#include <QPixmap>
#include <QString>

namespace brivex {

// A skinned push button drawn from a strip of equally wide frames side by side
// (normal, hover/pressed, disabled, optional fourth). Magenta pixels of the
// strip are transparent and the button never paints its background, so the
// window's skin shows through. Hovering is tracked and shown as frame 1.
class CHoverButton : public QAbstractButton {
    Q_OBJECT
public:
    // Option bits choosing the frame of a disabled button.
    static constexpr int kOptionDisabledFrame2 = 0x01;
    static constexpr int kOptionDisabledFrame3 = 0x10;
    static constexpr int kDefaultFrameCount = 3;

    explicit CHoverButton(QWidget* parent = nullptr);

    // Takes the strip of a skin bitmap id; false (and nothing changes) for an
    // id the skin does not have.
    bool LoadBitmap(int id);
    // Takes any strip; false for a null pixmap. The button resizes itself to
    // one frame and keeps its position.
    bool LoadStrip(const QPixmap& strip);
    // 3 by default; 4 for strips with a separate disabled frame. Values below 1
    // are ignored.
    void SetFrameCount(int count);
    // Adds option bits; -1 clears them all.
    void SetOptions(int options);
    void SetTooltipText(const QString& text);

    int FrameCount() const { return m_frameCount; }
    int Options() const { return m_options; }
    QString TooltipText() const { return m_tooltip; }
    QSize FrameSize() const { return m_frameSize; }
    bool IsHovered() const { return m_hovered; }
    // The frame the next paint draws for the current state.
    int CurrentFrame() const;
    // The frame for a state: pressed wins, then disabled, then hovered.
    static int FrameFor(bool pressed, bool enabled, bool hovered, int options, int frameCount);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void ApplyFrameGeometry();

    QPixmap m_strip;
    QSize m_frameSize;
    int m_frameCount = kDefaultFrameCount;
    int m_options = 0;
    bool m_hovered = false;
    QString m_tooltip;
};

}  // namespace brivex
