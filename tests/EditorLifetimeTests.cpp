/*
 * Checks that the processor's editor can be created, wrapped in a headless window and destroyed in
 * many states without disturbing the parameters. OpenEditor builds the editor, its window and a
 * pointer the way a host would. The EditorLifetime fixture owns one processor and reads or sets
 * its width and enabled parameters. Each test attaches ParameterEventLog recorders only after the
 * setup it does not want to judge, so that only the opening, the closing or a pending update shows
 * up as an event. Several tests pump the message loop after closing so that timers and posted
 * updates run against an editor that is gone.
 */
#include "helpers/EditorFixture.h"

using HeadlessDesktop::pumpMessages;

namespace
{
    /** Opens an editor the way a host does, puts it in a window and hands both back. */
    struct OpenEditor
    {
        // Members are built in declaration order: the window needs the created editor and the
        // pointer needs the window. They are destroyed in reverse, so the window outlives the
        // editor unless a test resets the editor first.
        explicit OpenEditor (QuellmarAudioProcessor& p)
            : editor (p.createEditorIfNeeded()), window (*editor), pointer (window)
        {
        }

        std::unique_ptr<juce::AudioProcessorEditor> editor;
        HeadlessDesktop::Window window;
        HeadlessDesktop::Pointer pointer;
    };

    // Searches only the parent's direct children, not deeper descendants, and returns the first
    // one whose dynamic type matches, or nullptr if none does.
    template <typename ComponentType>
    ComponentType* findChild (juce::Component& parent)
    {
        for (auto* c : parent.getChildren())
            if (auto* typed = dynamic_cast<ComponentType*> (c))
                return typed;

        return nullptr;
    }
}

class EditorLifetime : public ::testing::Test
{
protected:
    QuellmarAudioProcessor processor;

    // The lookup uses the ID's plain string, the same key the tree was built with.
    juce::RangedAudioParameter& parameter (const juce::ParameterID& id)
    {
        return *processor.parameters.getParameter (id.getParamID());
    }

    // Width is given in its real range and converted to the normalised value the host would send;
    // enabled is passed as 0 or 1. Both go through setValueNotifyingHost, so listeners such as an
    // open editor hear about the change.
    void setParameters (float width, bool enabled)
    {
        auto& w = parameter (ParameterIDs::width);
        auto& e = parameter (ParameterIDs::enabled);
        w.setValueNotifyingHost (w.convertTo0to1 (width));
        e.setValueNotifyingHost (enabled ? 1.0f : 0.0f);
    }
};

TEST_F (EditorLifetime, ManyOpeningsAndClosingsLeaveTheParametersAlone)
{
    // Values away from any default are set before the logs exist, so an opening that reset or
    // re-sent a parameter would show both as an event and as a changed raw value.
    setParameters (-0.42f, false);
    ParameterEventLog widthLog (parameter (ParameterIDs::width));
    ParameterEventLog enabledLog (parameter (ParameterIDs::enabled));

    // Forty rounds of create and delete, with no window, check that the processor tracks its
    // active editor and clears it on every deletion.
    for (int i = 0; i < 40; ++i)
    {
        SCOPED_TRACE ("opening " + juce::String (i));
        auto* editor = processor.createEditorIfNeeded();
        ASSERT_NE (dynamic_cast<QuellmarAudioProcessorEditor*> (editor), nullptr);
        EXPECT_EQ (processor.getActiveEditor(), editor);

        delete editor;
        EXPECT_EQ (processor.getActiveEditor(), nullptr);
    }

    EXPECT_TRUE (widthLog.events.empty()) << "opening or closing touched width";
    EXPECT_TRUE (enabledLog.events.empty()) << "opening or closing touched enabled";
    // getRawParameterValue holds the real, unnormalised value, so it is compared with -0.42
    // directly.
    EXPECT_FLOAT_EQ (processor.parameters.getRawParameterValue ("width")->load(), -0.42f);
    EXPECT_FLOAT_EQ (processor.parameters.getRawParameterValue ("enabled")->load(), 0.0f);
}

TEST_F (EditorLifetime, ClosingWithTheOverlayOpenOrATooltipShowingIsClean)
{
    struct Case
    {
        const char* what;
        std::function<void (OpenEditor&)> before;
    };

    // Each case leaves something live at the moment of closing: an open overlay, a visible
    // tooltip, or a press with no release and hence an open gesture.
    const Case cases[] = {
        { "overlay open", [] (OpenEditor& open)
          {
              open.pointer.click (EditorPoints::gearCentre);
              ASSERT_TRUE (findChild<SettingsOverlay> (*open.editor)->isVisible());
          } },
        { "tooltip showing", [] (OpenEditor& open)
          {
              // Shown directly: the framework shows hover tips only for the foreground
              // process, which a test without a display never is.
              open.pointer.moveTo (EditorPoints::knobCentre);
              auto* knob = findChild<juce::Slider> (*open.editor);
              auto* tip = findChild<juce::TooltipWindow> (*open.editor);
              tip->displayTip (knob->getScreenBounds().getCentre(), knob->getTooltip());
              // Lets queued messages run so the tip has really appeared before the assertion.
              pumpMessages (200);
              ASSERT_TRUE (tip->isVisible());
          } },
        { "knob held mid-drag", [] (OpenEditor& open)
          {
              // The pointer is never released, so the slider's gesture is still open when the
              // editor goes.
              open.pointer.press (EditorPoints::knobCentre);
              open.pointer.dragTo (EditorPoints::knobCentre + juce::Point<float> (0.0f, -20.0f));
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        setParameters (0.25f, true);

        {
            OpenEditor open (processor);
            c.before (open);

            // The reference value and the logs are taken after the case's setup, so the drag's own
            // begin and value events are not counted; only what the close does is judged.
            const auto widthBefore = parameter (ParameterIDs::width).getValue();
            ParameterEventLog widthLog (parameter (ParameterIDs::width));
            ParameterEventLog enabledLog (parameter (ParameterIDs::enabled));

            // The host closes the window: the editor goes while its window still exists.
            open.window.removeAllChildren();
            // The window's children were removed first, so the editor is destroyed while its
            // window still exists, as the comment above describes.
            open.editor.reset();

            // Exact equality: closing may not nudge the value, even in the mid-drag case.
            EXPECT_EQ (parameter (ParameterIDs::width).getValue(), widthBefore);
            EXPECT_TRUE (enabledLog.events.empty());
            // A drag cut short by closing may only end its own gesture.
            for (const auto& e : widthLog.events)
                EXPECT_EQ (e, "end");
        }

        // Timers and pending updates that outlived the editor must find nothing to touch.
        pumpMessages (300);
        // Also confirms that the editor unregistered itself from the processor once destroyed.
        EXPECT_EQ (processor.getActiveEditor(), nullptr);
    }
}

// A host keeps a parameter touched from a gesture's begin to its end; a window closed mid-drag
// must not leave it open. A drag that ended before the close must not be ended twice.
TEST_F (EditorLifetime, ClosingMidDragEndsTheOpenGesture)
{
    // Runs the same drag twice: once released before the close, where the close must add nothing,
    // and once held, where the close must supply the single end.
    for (const auto releasedFirst : { false, true })
    {
        SCOPED_TRACE (releasedFirst ? "released before closing" : "held while closing");
        setParameters (0.25f, true);
        // The log exists before the editor opens, so it records the drag's begin as well as any
        // end the close adds.
        ParameterEventLog widthLog (parameter (ParameterIDs::width));

        {
            OpenEditor open (processor);
            const auto dragEnd = EditorPoints::knobCentre + juce::Point<float> (0.0f, -30.0f);
            open.pointer.press (EditorPoints::knobCentre);
            open.pointer.dragTo (dragEnd);

            if (releasedFirst)
                open.pointer.release();

            // These are preconditions: if the drag did not start a gesture and move the value, the
            // checks after closing would prove nothing, so the case stops here.
            ASSERT_EQ (widthLog.count ("begin"), 1);
            ASSERT_EQ (widthLog.count ("end"), releasedFirst ? 1 : 0);
            ASSERT_GT (widthLog.count ("value"), 0) << "the drag moved the knob";

            open.window.removeAllChildren();
            open.editor.reset();
        }

        // Lets any deferred gesture end arrive before counting.
        pumpMessages (100);
        EXPECT_EQ (widthLog.count ("begin"), 1);
        EXPECT_EQ (widthLog.count ("end"), 1);
        // The end must be the last event: no value change may follow it after the close.
        EXPECT_EQ (widthLog.events.back(), "end");
    }
}

// Overlay visibility belongs to one editor, while the controls of a new editor must read the
// parameters as they are when it opens.
TEST_F (EditorLifetime, EachOpeningStartsFromTheParametersWithTheOverlayHidden)
{
    setParameters (0.5f, true);
    {
        OpenEditor open (processor);
        open.pointer.click (EditorPoints::gearCentre);
        // The knob's centre lies on the overlay's card, so this click is swallowed without closing
        // the overlay or reaching the knob.
        open.pointer.click (EditorPoints::knobCentre);   // on the card: the overlay stays
        ASSERT_TRUE (findChild<SettingsOverlay> (*open.editor)->isVisible());
    }

    // Changed while no editor exists, so the reopened editor can only learn these values by
    // reading the parameters.
    setParameters (-0.75f, false);
    OpenEditor reopened (processor);

    EXPECT_FALSE (findChild<SettingsOverlay> (*reopened.editor)->isVisible());
    // The slider works in the parameter's real range, so its value equals -0.75 directly.
    EXPECT_FLOAT_EQ ((float) findChild<juce::Slider> (*reopened.editor)->getValue(), -0.75f);
    EXPECT_FALSE (findChild<TarnwickAudio::SectionToggle> (*reopened.editor)->getToggleState());
}
