// The framework's host-driven loop needs its X11 declarations.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "MessageLoop.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <juce_audio_plugin_client/utility/juce_LinuxMessageThread.h>

namespace HostBridge
{
// The initialiser is declared before the loop, and members are destroyed in reverse order, so this
// object's hold on the shared loop ends while the framework is still initialised.
struct HostDrivenMessageLoop::Shared
{
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    juce::SharedResourcePointer<juce::HostDrivenEventLoop> loop;
};

// Shared sits behind a pointer so that the header needs nothing but <memory>.
HostDrivenMessageLoop::HostDrivenMessageLoop() : shared (std::make_unique<Shared>()) {}
HostDrivenMessageLoop::~HostDrivenMessageLoop() = default;

void HostDrivenMessageLoop::dispatchPending()
{
    shared->loop->processPendingEvents();
}
} // namespace HostBridge
