#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Delivers mouse events without a window, the way the framework's mouse input source does:
    the target is whatever `getComponentAt` picks under the pointer in the root component
    (honouring visibility, hit tests and setInterceptsMouseClicks), and a release or drag goes
    to the component that took the press. Events carry the main mouse source.
*/
namespace PointerDispatch
{
    inline const juce::ModifierKeys leftButton { juce::ModifierKeys::leftButtonModifier };

    /** The component that would receive a pointer event at `position` in the root, or nullptr. */
    juce::Component* targetAt (juce::Component& root, juce::Point<int> position);

    /** A mouse event for `target` at a position given in the root's coordinates. */
    juce::MouseEvent eventFor (juce::Component& target, juce::Component& root, juce::Point<int> position,
                               juce::ModifierKeys mods, int numClicks = 1, bool dragged = false);

    /** Presses at the position and returns the component that took the press. */
    juce::Component* press (juce::Component& root, juce::Point<int> position, juce::ModifierKeys mods = leftButton);

    /** Releases over the position; the release goes to the component that took the press. */
    void release (juce::Component& pressed, juce::Component& root, juce::Point<int> position,
                  juce::ModifierKeys mods = leftButton);

    /** Drags to the position; the drag goes to the component that took the press. */
    void drag (juce::Component& pressed, juce::Component& root, juce::Point<int> position,
               juce::ModifierKeys mods = leftButton);

    /** Press and release at one spot; returns the component that took them. */
    juce::Component* click (juce::Component& root, juce::Point<int> position, juce::ModifierKeys mods = leftButton);

    /** One notch of the wheel at the position; returns the component that took it. */
    juce::Component* wheel (juce::Component& root, juce::Point<int> position);

    /** The pointer moves onto / off the component under the position; returns it. */
    juce::Component* enter (juce::Component& root, juce::Point<int> position);
    void exit (juce::Component& entered, juce::Component& root, juce::Point<int> position);
}
