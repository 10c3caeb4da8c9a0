#include "audio/CCallQueue.h"

#include "SoundTestApp.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace brivex {
namespace {

using namespace std::chrono_literals;

// Handles the main thread's events until done holds or two seconds pass.
template <typename Done>
bool PumpUntil(Done done)
{
    const auto end = std::chrono::steady_clock::now() + 2s;
    while (!done() && std::chrono::steady_clock::now() < end) {
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(1ms);
    }
    return done();
}

// Calls posted from another thread run on the queue's thread, one by one, in
// the order posted, with what they captured intact.
TEST(CallQueue, PostsFromAnotherThreadRunInOrderOnTheQueuesThread)
{
    test::SoundTestApp();
    CCallQueue queue;
    std::vector<std::string> seen;  // touched on the main thread only
    std::atomic<int> offThread{0};
    std::thread poster([&] {
        for (int i = 0; i < 50; ++i)
            queue.Post([&, text = "call " + std::to_string(i)] {
                if (QThread::currentThread() != queue.thread())
                    ++offThread;
                seen.push_back(text);
            });
    });
    poster.join();
    ASSERT_TRUE(PumpUntil([&] { return seen.size() == 50; }));
    EXPECT_EQ(offThread.load(), 0);
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(seen[static_cast<std::size_t>(i)], "call " + std::to_string(i));
}

// Call waits until the call has run on the queue's thread; on that thread
// itself it runs at once.
TEST(CallQueue, CallWaitsForTheCallOnTheQueuesThread)
{
    test::SoundTestApp();
    CCallQueue queue;
    int value = 0;
    bool ranOnQueueThread = false;
    std::atomic<bool> returned{false};
    std::thread caller([&] {
        queue.Call([&] {
            ranOnQueueThread = QThread::currentThread() == queue.thread();
            value = 42;
        });
        EXPECT_EQ(value, 42);  // written before Call returned
        returned = true;
    });
    ASSERT_TRUE(PumpUntil([&] { return returned.load(); }));
    caller.join();
    EXPECT_TRUE(ranOnQueueThread);

    queue.Call([&] { value = 7; });
    EXPECT_EQ(value, 7);
}

}  // namespace
}  // namespace brivex
