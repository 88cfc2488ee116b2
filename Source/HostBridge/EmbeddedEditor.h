#pragma once

#include "MessageLoop.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace HostBridge
{
/** A processor's editor inside a window the host owns (an X11 window on Linux), for formats
    whose UI the host embeds. Made, driven and destroyed on the host's UI thread, which becomes
    the framework's message thread for as long as the editor lives: the host's idle or timer
    calls reach `idle`, which dispatches the framework's pending messages and X11 events.

    The editor keeps its fixed size; a host scale factor scales it as a whole.
*/
class EmbeddedEditor final
{
public:
    EmbeddedEditor (juce::AudioProcessor& processor, void* parentWindow, float scaleFactor = 1.0f);
    ~EmbeddedEditor();

    /** The native window the host embeds (an X11 Window id); null if the processor has no editor. */
    void* getNativeWindow() const noexcept;

    /** The window's size in the host's pixels, scale included. */
    juce::Rectangle<int> getWindowSize() const;

    void setScaleFactor (float newScale);

    /** Dispatches whatever the framework has waiting; the host's idle or timer call. */
    void idle();

    juce::AudioProcessorEditor* getEditor() const noexcept;

private:
    class Window;

    HostDrivenMessageLoop messageLoop;   // first in, last out: the editor lives inside it
    std::unique_ptr<Window> window;

    JUCE_DECLARE_NON_COPYABLE (EmbeddedEditor)
};
} // namespace HostBridge
