/*
 * Lets GUI tests run on a desktop with no display. It provides message pumping built on one step
 * of the Linux message loop, a window whose peer only stores its bounds and logs repaint requests
 * into Window::repaintedAreas, and a pointer that feeds mouse events through that peer so the
 * framework does its own hit testing and click counting. A Pointer needs its Window to have a
 * peer, which the Window constructor creates by adding itself to the desktop. All pointers share
 * one clock, so event times only move forward.
 */
#include "HeadlessDesktop.h"

// The Linux message loop's own single step; the public loop runner exists only in builds
// that permit modal loops, which the plug-in does not.
namespace juce
{
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace HeadlessDesktop
{
void pumpMessages (int milliseconds)
{
    // The condition never holds, so this runs for the full time and its false result is dropped.
    pumpUntil ([] { return false; }, milliseconds);
}

void pumpPendingMessages()
{
    // Each call delivers at most one message and returns false once the queue is empty.
    while (juce::dispatchNextMessageOnSystemQueue (true))
    {
    }
}

bool pumpUntil (const std::function<bool()>& condition, int timeoutMilliseconds)
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + timeoutMilliseconds;

    // The condition is checked before the deadline, so a condition that is already true returns at
    // once, even with a zero timeout.
    while (! condition())
    {
        if (juce::Time::getMillisecondCounterHiRes() >= end)
            return false;

        // When the queue is empty, the loop sleeps for a millisecond instead of spinning.
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
    }

    return true;
}

//==============================================================================
namespace
{
    /** A peer that only keeps its bounds and records repaint requests. */
    class Peer final : public juce::ComponentPeer
    {
    public:
        Peer (Window& w, int styleFlags)
            : juce::ComponentPeer (w, styleFlags), window (w)
        {
        }

        void* getNativeHandle() const override                              { return nullptr; }
        void setVisible (bool) override                                     {}
        void setTitle (const juce::String&) override                        {}
        void setBounds (const juce::Rectangle<int>& newBounds, bool) override  { bounds = newBounds; }
        juce::Rectangle<int> getBounds() const override                     { return bounds; }

        using juce::ComponentPeer::localToGlobal;
        using juce::ComponentPeer::globalToLocal;
        juce::Point<float> localToGlobal (juce::Point<float> p) override    { return p + bounds.getPosition().toFloat(); }
        juce::Point<float> globalToLocal (juce::Point<float> p) override    { return p - bounds.getPosition().toFloat(); }

        void setMinimised (bool) override                                   {}
        bool isMinimised() const override                                   { return false; }
        void setFullScreen (bool) override                                  {}
        bool isFullScreen() const override                                  { return false; }
        void setIcon (const juce::Image&) override                          {}
        // The point is local to the peer, so it is tested against the bounds moved to the origin.
        bool contains (juce::Point<int> p, bool) const override             { return bounds.withZeroOrigin().contains (p); }
        OptionalBorderSize getFrameSizeIfPresent() const override           { return {}; }
        juce::BorderSize<int> getFrameSize() const override                 { return {}; }
        bool setAlwaysOnTop (bool) override                                 { return false; }
        void toFront (bool) override                                        {}
        void toBehind (juce::ComponentPeer*) override                       {}
        bool isFocused() const override                                     { return focused; }
        void grabFocus() override                                           { focused = true; }
        // Repaints are only recorded in the owning window and never drawn.
        void repaint (const juce::Rectangle<int>& area) override            { window.repaintedAreas.add (area); }
        void performAnyPendingRepaintsNow() override                        {}
        void setAlpha (float) override                                      {}
        juce::StringArray getAvailableRenderingEngines() override           { return { "Software Renderer" }; }

    private:
        void textInputRequired (juce::Point<int>, juce::TextInputTarget&) override {}

        Window& window;
        juce::Rectangle<int> bounds;
        bool focused = false;
    };
}

Window::Window (juce::Component& content)
{
    addAndMakeVisible (content);
    // The content sits at the window's origin and the window takes its size, so window and content
    // coordinates agree.
    setBounds (100, 60, content.getWidth(), content.getHeight());
    // Adding the window to the desktop calls createNewPeer, which gives it the recording Peer.
    addToDesktop (0);
    setVisible (true);
}

Window::~Window()
{
    // Deletes the peer and detaches the content, which the window holds by reference and does not
    // own.
    removeFromDesktop();
    removeAllChildren();
}

juce::ComponentPeer* Window::createNewPeer (int styleFlags, void*)
{
    return new Peer (*this, styleFlags);
}

//==============================================================================
namespace
{
    // One clock for every pointer in the process: event times never run backwards, even
    // when a test runs ahead of the wall clock by spacing its gestures apart.
    juce::int64 pointerClock = 0;

    constexpr juce::int64 gapBetweenGestures = 1000;   // well past the double-click timeout
    constexpr juce::int64 gapWithinGesture = 20;
}

Pointer::Pointer (Window& w) : window (w)
{
}

Pointer::~Pointer()
{
    if (held.isAnyMouseButtonDown())
        release();

    // A last move to a point off the window lets the framework send its exit events.
    send ({ -50.0f, -50.0f }, {}, nextTime (gapWithinGesture));
}

juce::int64 Pointer::nextTime (juce::int64 gap)
{
    // Each time is at least the previous time plus the gap, and never behind the wall clock. With
    // the clock at 5000, the time now at 5200 and a gap of 20, the result is 5200. With the clock
    // at 10000, it is 10020.
    pointerClock = juce::jmax (pointerClock + gap, juce::Time::currentTimeMillis());
    return pointerClock;
}

void Pointer::send (juce::Point<float> position, juce::ModifierKeys modifiers, juce::int64 time)
{
    lastPosition = position;
    // The global modifier state is also set, so code that queries the current modifiers sees the
    // simulated buttons.
    juce::ModifierKeys::currentModifiers = modifiers;

    // Without a peer nothing is sent, though the position is still remembered.
    if (auto* peer = window.getPeer())
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, position, modifiers,
                                juce::MouseInputSource::defaultPressure,
                                juce::MouseInputSource::defaultOrientation, time);
}

void Pointer::moveTo (juce::Point<float> position)
{
    send (position, held, nextTime (gapWithinGesture));
}

void Pointer::press (juce::Point<float> position, juce::ModifierKeys modifiers)
{
    // Arrive first, as a real pointer does, then press where it rests.
    send (position, {}, nextTime (gapBetweenGestures));
    // The left button is always added to whatever modifiers the caller passes.
    held = modifiers.withFlags (juce::ModifierKeys::leftButtonModifier);
    send (position, held, nextTime (gapWithinGesture));
}

void Pointer::dragTo (juce::Point<float> position)
{
    send (position, held, nextTime (gapWithinGesture));
}

void Pointer::release()
{
    // The release keeps keyboard modifiers but drops the buttons, at the last position sent. After
    // that, the held state and the global modifiers are both cleared.
    held = held.withoutMouseButtons();
    send (lastPosition, held, nextTime (gapWithinGesture));
    held = {};
    juce::ModifierKeys::currentModifiers = {};
}

void Pointer::click (juce::Point<float> position, juce::ModifierKeys modifiers)
{
    press (position, modifiers);
    release();
}

void Pointer::doubleClick (juce::Point<float> position)
{
    press (position);
    release();

    // The second press follows closely, at the same spot.
    held = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
    send (position, held, nextTime (gapWithinGesture));
    release();
}
}
