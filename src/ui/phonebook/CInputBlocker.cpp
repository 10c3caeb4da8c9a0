/*
 * Counts nested Block calls and installs an application-wide event filter only while that count is
 * above zero. The filter swallows key, mouse and wheel events aimed at widgets inside the guarded
 * window, while input to other windows passes through.
 */
#include "ui/phonebook/CInputBlocker.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

namespace brivex {
namespace {

bool IsUserInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
        return true;
    default:
        return false;
    }
}

}  // namespace

CInputBlocker::CInputBlocker(QWidget* window) : QObject(window), m_window(window) {}

CInputBlocker::~CInputBlocker()
{
    // This also removes the filter when the blocker is destroyed while still blocking.
    qApp->removeEventFilter(this);
}

void CInputBlocker::Block()
{
    if (m_blocks++ == 0)
        qApp->installEventFilter(this);
}

void CInputBlocker::Unblock()
{
    // An Unblock at zero is ignored, so the count never goes negative.
    if (m_blocks > 0 && --m_blocks == 0)
        qApp->removeEventFilter(this);
}

bool CInputBlocker::eventFilter(QObject* watched, QEvent* event)
{
    if (m_blocks > 0 && IsUserInput(event->type())) {
        // Targets that are not widgets give null here and keep their events.
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget != nullptr && widget->window() == m_window)
            return true;
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace brivex
