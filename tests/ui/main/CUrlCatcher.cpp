/*
 * Forwards each URL given to the Open slot to the callback, if one was supplied.
 */
#include "CUrlCatcher.h"

namespace brivex::test {

CUrlCatcher::CUrlCatcher(std::function<void(const QUrl&)> onOpen) : m_onOpen(std::move(onOpen)) {}

void CUrlCatcher::Open(const QUrl& url)
{
    if (m_onOpen)
        m_onOpen(url);
}

}  // namespace brivex::test
