#pragma once

#include <QObject>
#include <QUrl>

#include <functional>

namespace brivex::test {

// Stands in for the desktop's handler of a URL scheme
// (QDesktopServices::setUrlHandler with the slot "Open"), so a test sees what
// the program asked to open without starting a viewer.
class CUrlCatcher : public QObject {
    Q_OBJECT
public:
    explicit CUrlCatcher(std::function<void(const QUrl&)> onOpen);

public slots:
    void Open(const QUrl& url);

private:
    std::function<void(const QUrl&)> m_onOpen;
};

}  // namespace brivex::test
