#pragma once

#include <QApplication>
#include <QMessageBox>
#include <QObject>
#include <QTimer>

#include <string>
#include <vector>

namespace brivex::test {

// Presses OK on every message box that comes up while it lives and keeps its
// text and icon, so the settings window can tell the user things in a test.
class BoxCatcher : public QObject {
public:
    struct Box {
        std::string text;
        QMessageBox::Icon icon;
    };

    BoxCatcher() {
        connect(&m_timer, &QTimer::timeout, this, &BoxCatcher::Poll);
        m_timer.start(2);
    }
    const std::vector<Box>& Boxes() const { return m_boxes; }

private:
    void Poll() {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr || !box->isVisible())
            return;
        m_boxes.push_back({box->text().toStdString(), box->icon()});
        box->accept();
    }

    QTimer m_timer;
    std::vector<Box> m_boxes;
};

}  // namespace brivex::test
