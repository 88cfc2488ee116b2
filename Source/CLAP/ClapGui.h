#pragma once

#include "Core/ParameterRules.h"
#include "HostBridge/EmbeddedEditor.h"
#include "HostBridge/ProcessorHost.h"

#include <functional>

/** The CLAP GUI: the editor embedded in the host's X11 window, on a processor of its own that
    only holds the parameters, as the LV2 UI does. Everything here belongs to the host's main
    thread, which is the framework's message thread from `create` to `destroy`: the framework is
    started when the GUI is made and stopped when it goes, and the host's timer drives its loop.

    Host values reach the editor through `followHostValues`; the editor's own changes leave
    through `onEditorChange`, and the host values are never handed back as the editor's.
*/
class ClapGui final : private juce::AudioProcessorListener
{
public:
    /** An editor change for the host: a gesture's begin or end, or a value (plain). */
    struct Change
    {
        enum Kind { gestureBegin, value, gestureEnd };

        Kind kind;
        ParameterRules::Parameter parameter;
        float plainValue;
    };

    using Values = ParameterRules::Values;

    ClapGui (const Values& hostValues, std::function<void (const Change&)> onEditorChange);
    ~ClapGui() override;

    bool isValid() const noexcept  { return embedded != nullptr && embedded->isValid(); }

    /** The editor's parameters take the host's values; the knob follows. */
    void followHostValues (const Values& hostValues);

    bool setScale (double scale);
    void getSize (uint32_t& width, uint32_t& height) const;
    bool setParent (unsigned long x11Window);
    bool isEmbedded() const noexcept  { return embedded->isAttached(); }
    void setVisible (bool shouldBeVisible);
    void idle();

private:
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float newValue) override;
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override;
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override;
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    void tell (Change::Kind kind, int index, float plainValue);

    HostBridge::ProcessorHost parameters { juce::AudioProcessor::wrapperType_Undefined };
    std::function<void (const Change&)> onEditorChange;
    std::unique_ptr<HostBridge::EmbeddedEditor> embedded;
};
