#pragma once

#include <QApplication>
#include <QMessageBox>
#include <QObject>
#include <QTimer>

#include <string>
#include <vector>

namespace brivex::test {

// Answers every message box that comes up while it lives: records its text and
// icon and presses OK, so a dialog under test can show a message without
// blocking the test.
class MessageBoxCatcher : public QObject {
public:
    struct Caught {
        std::string text;
        QMessageBox::Icon icon;
        std::string caption;
    };

    MessageBoxCatcher() {
        connect(&m_timer, &QTimer::timeout, this, &MessageBoxCatcher::Poll);
        m_timer.start(2);
    }

    const std::vector<Caught>& Boxes() const { return m_boxes; }
    std::string LastText() const { return m_boxes.empty() ? std::string() : m_boxes.back().text; }

private:
    void Poll() {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr || !box->isVisible()) {
            return;
        }
        m_boxes.push_back({box->text().toStdString(), box->icon(), box->windowTitle().toStdString()});
        box->accept();
    }

    QTimer m_timer;
    std::vector<Caught> m_boxes;
};

}  // namespace brivex::test
