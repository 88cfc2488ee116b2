#pragma once

#include "MessageLoop.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace HostBridge
{
/** A processor's editor inside a window the host owns (an X11 window on Linux), for formats
    whose UI the host embeds: the LV2 UI and the CLAP GUI. Made, driven and destroyed on the
    host's UI thread, which becomes the framework's message thread for as long as the editor
    lives: the host's idle or timer calls reach `idle`, which dispatches the framework's pending
    messages and X11 events.

    The editor keeps its fixed layout; the host's scale factor scales it as a whole, once. Sizes
    are in the host's (physical) pixels: the window the host embeds is the size `getWindowSize`
    tells, whatever scale the framework's window peer applies to the desktop on its own.
*/
class EmbeddedEditor final
{
public:
    /** The editor in a window of its own that is not yet in the host's: see `attachTo`. */
    explicit EmbeddedEditor (juce::AudioProcessor& processor, float scaleFactor = 1.0f);

    /** The editor, at once inside the host's window. */
    EmbeddedEditor (juce::AudioProcessor& processor, void* parentWindow, float scaleFactor = 1.0f);

    ~EmbeddedEditor();

    /** False if the processor has no editor. */
    bool isValid() const noexcept;

    /** Puts the window into the host's window and shows it; true if it is there. */
    bool attachTo (void* parentWindow);
    bool isAttached() const noexcept;
    void setVisible (bool shouldBeVisible);

    /** The native window the host embeds (an X11 Window id); null before `attachTo` or without an editor. */
    void* getNativeWindow() const noexcept;

    /** The window's size in the host's pixels, its scale included. */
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
