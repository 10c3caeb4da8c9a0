#pragma once

#include <QDialog>
#include <QPixmap>
#include <QPoint>

#include <cstdint>

namespace brivex {

struct CEngineState;

// What the PIN, recharge, notice and pop-up dialogs share: a frameless window
// painted from a skin bitmap, dragged by pressing anywhere, that tells the main
// window (through the engine state) which dialog is open while it runs, arms
// the automation time-out before its modal loop, and can be cancelled from an
// engine thread.
//
// Dialogs whose design has a title (the PIN attempts, the notice countdown)
// draw it in a caption band of kCaptionHeight pixels at the top of the window,
// where a framed window has its title bar; their controls are placed in
// client coordinates below it (see Client()).
class CSkinnedDialog : public QDialog {
    Q_OBJECT

public:
    static constexpr int kCaptionHeight = 20;

    // How the background bitmap covers the window.
    enum class Background {
        Stretched,  // scaled over the whole window
        Shaped,     // drawn at its size; its magenta pixels cut the window's shape
    };

    // Open-dialog kinds the main window reads.
    static constexpr std::uint8_t kKindNone = 0;
    static constexpr std::uint8_t kKindRecharge = 1;
    static constexpr std::uint8_t kKindNotice = 4;
    static constexpr std::uint8_t kKindPin = 6;

    // `state` may be null (no main window); `kind` 0 leaves the open-dialog
    // state alone. A nested dialog puts back the kind and window it found
    // instead of clearing them.
    CSkinnedDialog(QWidget* parent, CEngineState* state, std::uint8_t kind, bool nested);
    ~CSkinnedDialog() override;

    // Arms the automation time-out with this dialog's default answer, then
    // runs the modal loop.
    int exec() override;
    void done(int result) override;

    // Closes a live dialog of this program whose window value (as stored in
    // the open-dialog state) is `window`, as if cancelled. Callable from any
    // thread: the close is queued to the dialog's thread. False when no such
    // dialog is alive.
    static bool CancelWindow(std::uintptr_t window);
    // The value stored in the open-dialog state for this dialog.
    std::uintptr_t WindowValue() const;
    // True when CancelDialog ended it (not the user): a PIN dialog closed this
    // way ends the worker but not the program.
    bool CancelledFromOutside() const { return m_cancelledFromOutside; }

public slots:
    // Ends the dialog as cancelled (the stop operation, the device watch).
    void CancelDialog();

protected:
    void SetBackground(int bitmapId, Background mode);
    void SetCaptionBand(bool on);
    // A position in client coordinates (below the caption band, if any).
    QPoint Client(int x, int y) const;
    // Accept (OK as the only choice) or reject (Cancel, Exit) under automation.
    virtual bool DefaultIsAccept() const { return false; }
    // Runs before a cancel from outside rejects the dialog.
    virtual void OnCancelled() {}

    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void ClaimDialogState();
    void ReleaseDialogState();
    void ApplyShape();

    CEngineState* m_state;
    std::uint8_t m_kind;
    bool m_nested;
    bool m_claimed = false;
    bool m_cancelledFromOutside = false;
    std::uint8_t m_savedKind = 0;
    std::uintptr_t m_savedWindow = 0;
    QPixmap m_background;
    Background m_backgroundMode = Background::Stretched;
    bool m_captionBand = false;
    bool m_dragging = false;
    QPoint m_dragOffset;
};

}  // namespace brivex
