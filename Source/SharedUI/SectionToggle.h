#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace TarnwickAudio
{
    /** A round, LED-like on/off button for a section header: a hollow ring when off,
        a glowing disc with a bright core in the accent colour when on.
        Clicking flips the button's own toggle state.
    */
    class SectionToggle final : public juce::Button
    {
    public:
        explicit SectionToggle (juce::Colour accentColour);
        ~SectionToggle() override;

        //==============================================================================
        void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted,
                          bool shouldDrawButtonAsDown) override;

    private:
        juce::Colour accentColour;  ///< the lit LED; glow and core derive from it

        JUCE_DECLARE_NON_COPYABLE (SectionToggle)
    };
}
