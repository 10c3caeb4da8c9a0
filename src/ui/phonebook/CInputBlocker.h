#pragma once

#include <QObject>

class QWidget;

namespace brivex {

// Holds the user's keys and clicks on one window back while a save or a
// delete run is under way (the modem operations keep the event loop
// turning); other windows, such as the question boxes, keep their input.
// Block and Unblock nest.
class CInputBlocker : public QObject {
    Q_OBJECT
public:
    explicit CInputBlocker(QWidget* window);
    ~CInputBlocker() override;

    void Block();
    void Unblock();
    bool Blocking() const { return m_blocks > 0; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_window;
    int m_blocks = 0;
};

}  // namespace brivex
