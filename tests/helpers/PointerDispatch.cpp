/*
 * Feeds synthetic mouse events straight into components' handlers, so tests can drive the editor
 * without a window or a real pointer. Each entry point either finds its target under the pointer
 * or is given one. It builds a single event with eventFor in that target's coordinates and calls
 * the matching handler directly. A press returns the component that took it, and the caller hands
 * that component back to drag and release, so the whole gesture stays with one target even when
 * the pointer moves off it.
 */
#include "PointerDispatch.h"

namespace PointerDispatch
{
juce::Component* targetAt (juce::Component& root, juce::Point<int> position)
{
    // Gives nullptr when the position lies outside the root or nothing there takes clicks; every
    // caller then sends no event.
    return root.getComponentAt (position);
}

juce::MouseEvent eventFor (juce::Component& target, juce::Component& root, juce::Point<int> position,
                           juce::ModifierKeys mods, int numClicks, bool dragged)
{
    // Converts from root to target coordinates: a target placed at (40, 10) in the root with a
    // root point of (50, 30) gives (10, 20).
    const auto local = target.getLocalPoint (&root, position).toFloat();
    const auto now = juce::Time::getCurrentTime();

    // The press position and time are set to this event's own, and both the event component and
    // the originator are the target.
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), local, mods,
                             juce::MouseInputSource::defaultPressure,
                             juce::MouseInputSource::defaultOrientation,
                             juce::MouseInputSource::defaultRotation,
                             juce::MouseInputSource::defaultTiltX,
                             juce::MouseInputSource::defaultTiltY,
                             &target, &target, now, local, now, numClicks, dragged);
}

juce::Component* press (juce::Component& root, juce::Point<int> position, juce::ModifierKeys mods)
{
    auto* target = targetAt (root, position);

    if (target != nullptr)
        target->mouseDown (eventFor (*target, root, position, mods));

    return target;
}

void release (juce::Component& pressed, juce::Component& root, juce::Point<int> position, juce::ModifierKeys mods)
{
    // On release the event's modifiers no longer hold the button, as the framework reports it.
    pressed.mouseUp (eventFor (pressed, root, position, mods.withoutMouseButtons()));
}

void drag (juce::Component& pressed, juce::Component& root, juce::Point<int> position, juce::ModifierKeys mods)
{
    // Flagged as dragged, so handlers that ask mouseWasDraggedSinceMouseDown treat it as a drag.
    pressed.mouseDrag (eventFor (pressed, root, position, mods, 1, true));
}

juce::Component* click (juce::Component& root, juce::Point<int> position, juce::ModifierKeys mods)
{
    auto* target = press (root, position, mods);

    // The release goes to the component that took the press, at the same spot, so it sees press
    // and release over itself.
    if (target != nullptr)
        release (*target, root, position, mods);

    return target;
}

juce::Component* wheel (juce::Component& root, juce::Point<int> position)
{
    auto* target = targetAt (root, position);

    if (target != nullptr)
    {
        juce::MouseWheelDetails details;
        details.deltaX = 0.0f;
        // One positive vertical step, neither smooth nor inertial, sent with no modifiers held.
        details.deltaY = 1.0f;
        details.isReversed = false;
        details.isSmooth = false;
        details.isInertial = false;
        target->mouseWheelMove (eventFor (*target, root, position, {}), details);
    }

    return target;
}

juce::Component* enter (juce::Component& root, juce::Point<int> position)
{
    auto* target = targetAt (root, position);

    if (target != nullptr)
        target->mouseEnter (eventFor (*target, root, position, {}));

    return target;
}

void exit (juce::Component& entered, juce::Component& root, juce::Point<int> position)
{
    entered.mouseExit (eventFor (entered, root, position, {}));
}
}
