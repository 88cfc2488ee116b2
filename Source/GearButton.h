#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** The eight-toothed gear icon in the editor's header. A plain component rather than a
    button: it brightens while the pointer is over it and fires `onClick` on the press itself.
*/
class GearButton final : public juce::Component
{
public:
    GearButton();
    ~GearButton() override;

    //==============================================================================
    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;

    //==============================================================================
    /** The gear's outline for a component of the given size: 88 points, eight teeth
        with their tips and roots drawn as four chords each, centred in the bounds. */
    static juce::Path createGearPath (float width, float height);

    /** Paints the gear and its hole for a component of the given size, in the hover colour
        or the idle one; `paint` calls it with the framework's pointer-over state. */
    static void drawGear (juce::Graphics& g, float width, float height, bool hovered);

    /** Called on every mouse press, with any button; empty after construction. */
    std::function<void()> onClick;

private:
    JUCE_DECLARE_NON_COPYABLE (GearButton)
};
