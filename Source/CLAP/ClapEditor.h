#pragma once

#include "../HostBridge/MessageLoop.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <clap/ext/gui.h>

/** The processor's editor embedded in a window the host owns (X11), at its fixed size.

    While it exists the host's main thread is the framework's message thread: the host's timer
    calls `idle`, which runs the framework's pending messages (painting, mouse, attachments).
*/
class ClapEditor final
{
public:
    explicit ClapEditor (juce::AudioProcessor& processor);
    ~ClapEditor();

    bool isValid() const noexcept  { return editor != nullptr; }

    void setScale (double scale);
    void getSize (uint32_t& width, uint32_t& height) const;
    bool setParent (clap_xwnd parent);
    void setVisible (bool shouldBeVisible);
    void idle();

private:
    class Holder;

    HostBridge::HostDrivenMessageLoop eventLoop;
    juce::AudioProcessor& processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    std::unique_ptr<Holder> holder;
    double scale = 1.0;
};
