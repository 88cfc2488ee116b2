#pragma once

#include <memory>

namespace HostBridge
{
/** Runs the framework's message loop on the host's UI thread while an editor exists: the host
    calls dispatchPending from its idle or timer calls, and every framework callback (timers,
    repaints, parameter notifications) runs there, on the thread that also destroys the editor.
    The audio side has no message loop at all. */
class HostDrivenMessageLoop final
{
public:
    /** Makes the calling thread (the host's UI thread) the framework's message thread. */
    HostDrivenMessageLoop();
    ~HostDrivenMessageLoop();

    /** Dispatches every message that is waiting, then returns. */
    void dispatchPending();

private:
    struct Shared;
    std::unique_ptr<Shared> shared;
};
} // namespace HostBridge
