#pragma once

namespace brivex {

// What the application object needs of the main window it runs: the modal
// loop, the bring-to-front request of a second start, and the exit path
// taken when the session ends or the process is told to stop.
class IAppWindow {
public:
    virtual ~IAppWindow() = default;

    // Runs the window modally; returns when its exit path ended the loop.
    virtual int RunModal() = 0;
    // Comes to the foreground and out of the tray (message 1536).
    virtual void BringToFront() = 0;
    // Takes the window's exit path (threads stopped in order, then the
    // modal loop ends). Called on the user-interface thread.
    virtual void RequestExit() = 0;
};

}  // namespace brivex
