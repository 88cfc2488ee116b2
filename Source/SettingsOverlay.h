#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A layer over the whole editor that dims it and shows a centred settings card with a
    "Reset Width" action, a close button and an about block. It starts hidden, and hides
    itself on its close button or on a press outside the card.
*/
class SettingsOverlay final : public juce::Component
{
public:
    SettingsOverlay();
    ~SettingsOverlay() override;

    //==============================================================================
    void mouseDown (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    //==============================================================================
    /** The card's action button; its owner sets what it does. */
    juce::TextButton resetWidthButton;

private:
    juce::TextButton closeButton;

public:
    /** Drawn in the about block; empty leaves its line blank. */
    juce::String pluginName;

private:
    JUCE_DECLARE_NON_COPYABLE (SettingsOverlay)
};
