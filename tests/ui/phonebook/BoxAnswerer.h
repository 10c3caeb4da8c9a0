#pragma once

#include <QApplication>
#include <QMessageBox>
#include <QObject>
#include <QTimer>

#include <functional>
#include <string>
#include <vector>

namespace brivex::test {

// Answers every message box while it lives with a fixed answer and records
// its text, so the window's questions do not block the test. `meanwhile`,
// when set, runs while a box is up, before it is answered: what the user or
// the program does while the window asks.
class BoxAnswerer : public QObject {
public:
    explicit BoxAnswerer(QMessageBox::StandardButton answer) : m_answer(answer)
    {
        connect(&m_timer, &QTimer::timeout, this, &BoxAnswerer::Poll);
        m_timer.start(2);
    }
    std::vector<std::string> texts;
    std::function<void(const std::string& text)> meanwhile;

private:
    void Poll()
    {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr || !box->isVisible())
            return;
        texts.push_back(box->text().toStdString());
        if (meanwhile)
            meanwhile(texts.back());
        QAbstractButton* button = box->button(m_answer);
        if (button == nullptr)
            button = box->button(QMessageBox::Ok);
        if (button != nullptr)
            button->click();
    }
    QMessageBox::StandardButton m_answer;
    QTimer m_timer;
};

}  // namespace brivex::test
