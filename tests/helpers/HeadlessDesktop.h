#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** Tools that let GUI tests run without a display: a desktop window whose peer keeps only
    its bounds, a pointer that sends events through the framework's own mouse dispatch
    (hit testing, enter/exit, drags, click counting), and a message pump.
*/
namespace HeadlessDesktop
{
    /** Runs the message loop for the given time: timers, async updates, posted messages. */
    void pumpMessages (int milliseconds);

    /** Delivers every message already waiting, then returns. */
    void pumpPendingMessages();

    /** Runs the message loop until the condition holds or the time is up; returns the condition. */
    bool pumpUntil (const std::function<bool()>& condition, int timeoutMilliseconds);

    //==============================================================================
    /** A top-level window on a peer with no native window behind it, holding one component
        at its origin the way a plug-in host's window holds an editor. The peer records the
        areas it is asked to repaint. */
    class Window final : public juce::Component
    {
    public:
        explicit Window (juce::Component& content);
        ~Window() override;

        juce::ComponentPeer* createNewPeer (int styleFlags, void* nativeWindowToAttachTo) override;

        /** Areas the framework asked the window to repaint, in window coordinates, oldest first. */
        juce::Array<juce::Rectangle<int>> repaintedAreas;

    private:
        JUCE_DECLARE_NON_COPYABLE (Window)
    };

    //==============================================================================
    /** The main mouse, driven through a window's peer. Positions are in the window's (and so
        the content's) coordinates. Each gesture gets event times far apart from the previous
        one, so separate clicks never count as a double-click unless asked for. */
    class Pointer
    {
    public:
        explicit Pointer (Window& window);
        /** Lets go of any button and moves off the window, so no test leaves the mouse held. */
        ~Pointer();

        void moveTo (juce::Point<float> position);
        void press (juce::Point<float> position, juce::ModifierKeys modifiers = {});
        void dragTo (juce::Point<float> position);
        void release();

        void click (juce::Point<float> position, juce::ModifierKeys modifiers = {});
        void doubleClick (juce::Point<float> position);

    private:
        void send (juce::Point<float> position, juce::ModifierKeys modifiers, juce::int64 time);
        juce::int64 nextTime (juce::int64 gap);

        Window& window;
        juce::Point<float> lastPosition;
        juce::ModifierKeys held;
        juce::int64 lastTime = 0;

        JUCE_DECLARE_NON_COPYABLE (Pointer)
    };
}
