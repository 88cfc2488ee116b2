#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace TarnwickAudio
{
    /** A decorative frame for one section of a plug-in face: a faint glass fill, a thin rounded
        border and an upper-cased, letter-spaced title in the section's accent colour.
        It never takes a mouse event, so it can lie on top of the controls it frames.
    */
    class SectionPanel final : public juce::Component
    {
    public:
        SectionPanel (const juce::String& title, juce::Colour accentColour);
        ~SectionPanel() override;

        //==============================================================================
        void paint (juce::Graphics& g) override;

    private:
        juce::String title;         ///< stored as given; drawn upper-cased
        juce::Colour accentColour;  ///< title colour; its alpha is replaced when drawn

        JUCE_DECLARE_NON_COPYABLE (SectionPanel)
    };
}
