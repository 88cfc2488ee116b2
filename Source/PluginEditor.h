#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "GearButton.h"
#include "PluginProcessor.h"
#include "SettingsOverlay.h"
#include "SharedUI/SectionPanel.h"
#include "SharedUI/SectionToggle.h"
#include "SharedUI/SoftwareLookAndFeel.h"

/** The plug-in's fixed-size window: the WIDTH knob inside its section panel, the power
    toggle, RESET, the gear and the settings overlay, all bound to the processor's parameters.
*/
class QuellmarAudioProcessorEditor final : public juce::AudioProcessorEditor
{
public:
    explicit QuellmarAudioProcessorEditor (QuellmarAudioProcessor& p);
    ~QuellmarAudioProcessorEditor() override;

    //==============================================================================
    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    //==============================================================================
    void resetAllParameters();

    //==============================================================================
    // Declaration order is teardown order in reverse: the look-and-feel outlives every
    // child, each attachment goes before the control it binds, the tooltip window first.
    QuellmarAudioProcessor& audioProcessor;
    TarnwickAudio::SoftwareLookAndFeel softwareLookAndFeel;

    juce::Slider widthSlider;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> widthAttachment;

    TarnwickAudio::SectionPanel widthPanel;
    TarnwickAudio::SectionToggle enabledToggle;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> enabledAttachment;

    GearButton gearButton;
    juce::TextButton resetButton;
    SettingsOverlay settingsOverlay;
    juce::TooltipWindow tooltipWindow;

    bool widthGestureOpen = false;   // a knob drag has begun the host's change gesture and not ended it

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuellmarAudioProcessorEditor)
};
