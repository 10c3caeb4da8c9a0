/*
 * Provides the shared base for frameless skinned dialogs. A mutex-guarded registry of live dialogs
 * lets CancelWindow map a stored window value back to a dialog from any thread and queue its
 * cancel onto the UI thread. Showing a dialog claims the engine state's open-dialog kind and
 * window, and done or the destructor gives them back once per claim. exec arms the automation
 * time-out before the modal loop. Painting, left-button dragging and a mask cut from a shaped
 * background make up the rest of the skin.
 */
#include "ui/dialogs/CSkinnedDialog.h"

#include "modem/CEngineState.h"
#include "ui/common/CDialogAutoClose.h"
#include "ui/skin/CSkin.h"

#include <QMouseEvent>
#include <QPainter>

#include <mutex>
#include <set>

namespace brivex {

namespace {

// Every live skinned dialog, so an engine thread holding only the stored
// window value can reach a dialog that still exists and never a freed one.
std::mutex& RegistryMutex() {
    static std::mutex mutex;
    return mutex;
}

std::set<const CSkinnedDialog*>& Registry() {
    static std::set<const CSkinnedDialog*> dialogs;
    return dialogs;
}

constexpr QRgb kCaptionColour = 0xFF23505F;  // deep teal band behind the title

}  // namespace

CSkinnedDialog::CSkinnedDialog(QWidget* parent, CEngineState* state, std::uint8_t kind, bool nested)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), m_state(state), m_kind(kind), m_nested(nested) {
    std::lock_guard<std::mutex> lock(RegistryMutex());
    Registry().insert(this);
}

CSkinnedDialog::~CSkinnedDialog() {
    {
        std::lock_guard<std::mutex> lock(RegistryMutex());
        // Erased under the lock, so a CancelWindow scan never reaches this dialog once destruction
        // has passed this point.
        Registry().erase(this);
    }
    // A dialog destroyed while still shown (its owner went away) gives the
    // open-dialog state back all the same.
    ReleaseDialogState();
}

int CSkinnedDialog::exec() {
    // Armed before the base exec because QDialog::exec blocks until the dialog ends.
    if (DefaultIsAccept()) {
        CDialogAutoClose::ArmAccept(this);
    } else {
        CDialogAutoClose::ArmReject(this);
    }
    return QDialog::exec();
}

void CSkinnedDialog::done(int result) {
    // Released before the base done, so the state is cleared or restored by the time exec returns.
    // The claim flag turns the destructor's later call into a no-op.
    ReleaseDialogState();
    QDialog::done(result);
}

bool CSkinnedDialog::CancelWindow(std::uintptr_t window) {
    std::lock_guard<std::mutex> lock(RegistryMutex());
    // The lock stays held while the call is queued, so the matched dialog cannot be erased and
    // freed mid-lookup.
    for (const CSkinnedDialog* dialog : Registry()) {
        if (dialog->WindowValue() == window) {
            // Queued: the dialog lives on the UI thread and is closed there.
            QMetaObject::invokeMethod(const_cast<CSkinnedDialog*>(dialog), "CancelDialog", Qt::QueuedConnection);
            return true;
        }
    }
    return false;
}

std::uintptr_t CSkinnedDialog::WindowValue() const {
    // ClaimDialogState stores this same integer, so CancelWindow can match by equality.
    return reinterpret_cast<std::uintptr_t>(static_cast<const QWidget*>(this));
}

void CSkinnedDialog::CancelDialog() {
    // Set before OnCancelled and reject so the subclass, and the caller after exec, can tell this
    // close from a user cancel.
    m_cancelledFromOutside = true;
    OnCancelled();
    reject();
}

void CSkinnedDialog::SetBackground(int bitmapId, Background mode) {
    m_background = CSkin::Bitmap(bitmapId);
    m_backgroundMode = mode;
    ApplyShape();
    update();
}

void CSkinnedDialog::SetCaptionBand(bool on) {
    m_captionBand = on;
    update();
}

QPoint CSkinnedDialog::Client(int x, int y) const {
    // Example: with the band on, Client(230, 85) is (230, 105).
    return QPoint(x, y + (m_captionBand ? kCaptionHeight : 0));
}

void CSkinnedDialog::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    if (m_background.isNull()) {
        painter.fillRect(rect(), palette().window());
    } else if (m_backgroundMode == Background::Stretched) {
        painter.drawPixmap(rect(), m_background);
    } else {
        painter.drawPixmap(rect(), m_background.scaled(size()));
    }
    if (m_captionBand) {
        const QRect band(0, 0, width(), kCaptionHeight);
        painter.fillRect(band, QColor::fromRgba(kCaptionColour));
        QFont font = painter.font();
        font.setPixelSize(11);
        font.setBold(true);
        painter.setFont(font);
        painter.setPen(Qt::white);
        painter.drawText(band.adjusted(8, 0, -8, 0), Qt::AlignLeft | Qt::AlignVCenter, windowTitle());
    }
}

void CSkinnedDialog::showEvent(QShowEvent* event) {
    // Claimed on every show. The m_claimed guard keeps a second show from saving this dialog's own
    // values as the ones to restore.
    ClaimDialogState();
    QDialog::showEvent(event);
}

void CSkinnedDialog::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        m_dragging = true;
        // Keeping the cursor's offset from the frame corner lets the window follow the cursor
        // without jumping.
        m_dragOffset = event->globalPosition().toPoint() - frameGeometry().topLeft();
        event->accept();
        return;
    }
    QDialog::mousePressEvent(event);
}

void CSkinnedDialog::mouseMoveEvent(QMouseEvent* event) {
    if (m_dragging && (event->buttons() & Qt::LeftButton)) {
        move(event->globalPosition().toPoint() - m_dragOffset);
        event->accept();
        return;
    }
    QDialog::mouseMoveEvent(event);
}

void CSkinnedDialog::mouseReleaseEvent(QMouseEvent* event) {
    m_dragging = false;
    QDialog::mouseReleaseEvent(event);
}

void CSkinnedDialog::resizeEvent(QResizeEvent* event) {
    ApplyShape();
    QDialog::resizeEvent(event);
}

void CSkinnedDialog::ClaimDialogState() {
    if (m_state == nullptr || m_kind == kKindNone || m_claimed) {
        return;
    }
    if (m_nested) {
        m_savedKind = m_state->openDialogKind.load();
        m_savedWindow = m_state->openDialogWindow.load();
    }
    m_state->openDialogWindow.store(WindowValue());
    m_state->openDialogKind.store(m_kind);
    m_claimed = true;
}

void CSkinnedDialog::ReleaseDialogState() {
    if (!m_claimed) {
        return;
    }
    m_claimed = false;
    // m_state needs no null check here, because m_claimed is only set when it was non-null.
    m_state->openDialogKind.store(m_nested ? m_savedKind : kKindNone);
    m_state->openDialogWindow.store(m_nested ? m_savedWindow : 0);
}

void CSkinnedDialog::ApplyShape() {
    if (m_backgroundMode != Background::Shaped || m_background.isNull() || size().isEmpty()) {
        clearMask();
        return;
    }
    // Built from the background scaled to the current size, which is why resizeEvent calls this
    // again.
    const QRegion shape = CSkin::MaskRegion(m_background.scaled(size()));
    if (shape.isEmpty()) {
        // An empty region clears the mask rather than leaving the window with no visible area.
        clearMask();
    } else {
        setMask(shape);
    }
}

}  // namespace brivex
