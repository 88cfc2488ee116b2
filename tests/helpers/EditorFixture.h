#pragma once

#include <gtest/gtest.h>

#include "GearButton.h"
#include "ParameterIDs.h"
#include "PluginEditor.h"
#include "PluginProcessor.h"
#include "SettingsOverlay.h"
#include "SharedUI/SectionPanel.h"
#include "SharedUI/SectionToggle.h"
#include "helpers/HeadlessDesktop.h"

#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

// Readable failure messages for the framework's value types.
namespace juce
{
    inline void PrintTo (const Rectangle<int>& r, std::ostream* os)  { *os << "(" << r.toString() << ")"; }
    inline void PrintTo (const Colour& c, std::ostream* os)          { *os << "0x" << c.toDisplayString (true); }
}

/** Points on the editor's face, in editor coordinates, at its fixed 350 x 303 size. */
namespace EditorPoints
{
    inline const juce::Point<float> knobCentre       { 175.0f, 173.0f };
    inline const juce::Point<float> toggleCentre     { 320.0f, 115.0f };
    inline const juce::Point<float> gearCentre       { 317.0f, 20.0f };
    inline const juce::Point<float> resetCentre      { 248.0f, 20.0f };
    inline const juce::Point<float> resetWidthCentre { 175.0f, 111.0f };   // the overlay's button
    inline const juce::Point<float> closeCentre      { 296.0f, 60.0f };    // the overlay's "x"
    inline const juce::Point<float> emptyPanelArea   { 40.0f, 250.0f };    // panel, nothing beneath
}

/** Records a parameter's notifications in order: "begin", "end" and "value". */
struct ParameterEventLog final : private juce::AudioProcessorParameter::Listener
{
    explicit ParameterEventLog (juce::AudioProcessorParameter& p) : parameter (p)  { parameter.addListener (this); }
    ~ParameterEventLog() override                                               { parameter.removeListener (this); }

    int count (const std::string& kind) const
    {
        return (int) std::count (events.begin(), events.end(), kind);
    }

    std::vector<std::string> events;

private:
    void parameterValueChanged (int, float) override            { events.push_back ("value"); }
    void parameterGestureChanged (int, bool starting) override  { events.push_back (starting ? "begin" : "end"); }

    juce::AudioProcessorParameter& parameter;
};

/** A processor with its editor opened the way a host opens it, inside a headless window,
    with a mouse to drive it. */
class EditorFixture : public ::testing::Test
{
protected:
    QuellmarAudioProcessor processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor { processor.createEditorIfNeeded() };
    HeadlessDesktop::Window window { *editor };
    HeadlessDesktop::Pointer pointer { window };

    //==============================================================================
    juce::RangedAudioParameter& widthParameter()    { return *processor.parameters.getParameter (ParameterIDs::width.getParamID()); }
    juce::RangedAudioParameter& enabledParameter()  { return *processor.parameters.getParameter (ParameterIDs::enabled.getParamID()); }

    float width()    { return processor.parameters.getRawParameterValue (ParameterIDs::width.getParamID())->load(); }
    bool enabled()   { return processor.parameters.getRawParameterValue (ParameterIDs::enabled.getParamID())->load() >= 0.5f; }

    /** Sets a parameter from another thread, as host automation does, then lets the
        message thread deliver the change to the controls. */
    void setFromHost (juce::RangedAudioParameter& parameter, float plainValue)
    {
        std::thread host ([&] { parameter.setValueNotifyingHost (parameter.convertTo0to1 (plainValue)); });
        host.join();
        HeadlessDesktop::pumpPendingMessages();
    }

    //==============================================================================
    template <typename ComponentType>
    ComponentType& child (int nth = 0)
    {
        for (auto* c : editor->getChildren())
            if (auto* typed = dynamic_cast<ComponentType*> (c))
                if (nth-- == 0)
                    return *typed;

        throw std::runtime_error ("the editor has no such child");
    }

    juce::Slider& knob()                            { return child<juce::Slider>(); }
    TarnwickAudio::SectionToggle& toggle()          { return child<TarnwickAudio::SectionToggle>(); }
    TarnwickAudio::SectionPanel& panel()            { return child<TarnwickAudio::SectionPanel>(); }
    GearButton& gear()                              { return child<GearButton>(); }
    juce::TextButton& resetButton()                 { return child<juce::TextButton>(); }
    SettingsOverlay& overlay()                      { return child<SettingsOverlay>(); }
    juce::TooltipWindow& tooltipWindow()            { return child<juce::TooltipWindow>(); }

    /** The editor and its children as the framework paints them, at the given scale. */
    juce::Image render (float scale = 1.0f)
    {
        return editor->createComponentSnapshot (editor->getLocalBounds(), true, scale);
    }
};
