#pragma once

#include <memory>

namespace HostBridge
{
/** Keeps the framework's message loop running inside a host, as the framework's own plug-in
    clients do on Linux. While any instance holds a MessageThread, a thread of the plug-in's
    dispatches the framework's messages; while an editor is open, a HostDrivenMessageLoop hands
    that job to the host's UI thread, which calls dispatchPending from its idle or timer calls. */
class MessageThread final
{
public:
    MessageThread();
    ~MessageThread();

private:
    struct Shared;
    std::unique_ptr<Shared> shared;
};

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
