#pragma once

#include "HostBridge/EmbeddedEditor.h"
#include "HostBridge/ProcessorHost.h"
#include "Lv2Ports.h"

#include <lv2/ui/ui.h>

/** The editor as an LV2 X11 UI: a pure port client. The editor works on a processor of its own
    that only holds the parameters; port events from the host set them (the knob follows), and
    the editor's changes go back to the host through its write function, inside touch gestures
    where the host offers them, so automation recording and saved port values follow the editor.

    Its port indices are those of the plug-in it belongs to (`layout`): the bundle holds the plug-in
    under two URIs, each with its own numbering and its own UI.

    Made, driven by idle calls and destroyed on the host's UI thread.
*/
class Lv2UiInstance final : private juce::AudioProcessorListener
{
public:
    Lv2UiInstance (const Lv2Ports::Layout& layout, LV2UI_Write_Function write, LV2UI_Controller controller,
                   void* parentWindow, const LV2UI_Resize* resize, const LV2UI_Touch* touch, float scaleFactor);
    ~Lv2UiInstance() override;

    LV2UI_Widget getWidget() const noexcept  { return embedded.getNativeWindow(); }

    void portEvent (uint32_t portIndex, uint32_t bufferSize, uint32_t format, const void* buffer);
    int idle();
    void setScaleFactor (float scale);

private:
    void audioProcessorParameterChanged (juce::AudioProcessor*, int parameterIndex, float newValue) override;
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int parameterIndex) override;
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int parameterIndex) override;

    void requestHostResize();
    uint32_t portOf (int parameterIndex) const noexcept;

    HostBridge::HostDrivenMessageLoop messageLoop;
    HostBridge::ProcessorHost parameters { juce::AudioProcessor::wrapperType_LV2 };
    HostBridge::EmbeddedEditor embedded;

    const Lv2Ports::Layout& layout;
    LV2UI_Write_Function write;
    LV2UI_Controller controller;
    const LV2UI_Resize* resize;
    const LV2UI_Touch* touch;
};
