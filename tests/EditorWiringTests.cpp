/*
 * Drives the editor with a simulated pointer and host-side parameter changes, and checks that each
 * control reaches the right parameter with correct gestures. The EditorWiring fixture adds a check
 * on recorded repaint areas and a helper that opens the settings overlay. Parameter events are
 * logged as begin, value and end strings, and valuesInsideGestures checks their order: knob drags
 * and toggle clicks must wrap their changes in one gesture, while the reset buttons set defaults
 * with no gesture around them. Further cases cover host updates, restored state, the overlay
 * blocking every control beneath it, and double-click or alt-click returning the knob to its
 * default.
 */
#include "helpers/EditorFixture.h"

namespace
{
    // Gestures come in begin/end pairs, in that order, with every value change inside one.
    ::testing::AssertionResult valuesInsideGestures (const std::vector<std::string>& events)
    {
        // Counts open gestures: "begin, value, end" passes, "value, begin" fails at event 0, and
        // "begin, begin" fails at event 1 as unbalanced.
        int open = 0;
        for (size_t i = 0; i < events.size(); ++i)
        {
            if (events[i] == "begin")
                ++open;
            else if (events[i] == "end")
                --open;
            else if (open != 1)
                return ::testing::AssertionFailure() << "value change at event " << i << " outside a gesture";

            // Also rejects a nested begin and an end with no begin.
            if (open < 0 || open > 1)
                return ::testing::AssertionFailure() << "unbalanced gesture at event " << i;
        }

        if (open != 0)
            return ::testing::AssertionFailure() << "gesture left open";

        return ::testing::AssertionSuccess();
    }
}

class EditorWiring : public EditorFixture
{
protected:
    // Only a single recorded area that covers the whole editor counts; several smaller repaints
    // that together cover it do not.
    bool wholeEditorRepainted() const
    {
        for (const auto& area : window.repaintedAreas)
            if (area.contains (editor->getBounds()))
                return true;

        return false;
    }

    // An assertion failure here returns only from this helper, so the calling test still runs on
    // after it.
    void openOverlayWithTheGear()
    {
        pointer.click (EditorPoints::gearCentre);
        ASSERT_TRUE (overlay().isVisible());
    }
};

//==============================================================================
TEST_F (EditorWiring, DraggingTheKnobSetsWidthInsideOneGesture)
{
    struct Case
    {
        const char* what;
        juce::Point<float> offset;
        float expectedWidth;   // the framework's drag law: 250 px for the whole travel
    };

    // By the drag law, 60 units of 250 across the full travel from -1 to 1 gives 60 / 250 × 2 =
    // 0.48. Up and right raise the value, down and left lower it.
    const Case cases[] = {
        { "up",    { 0.0f, -60.0f },  0.48f },
        { "right", { 60.0f, 0.0f },   0.48f },
        { "down",  { 0.0f, 60.0f },  -0.48f },
        { "left",  { -60.0f, 0.0f }, -0.48f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        setFromHost (widthParameter(), 0.0f);
        ParameterEventLog log (widthParameter());

        pointer.press (EditorPoints::knobCentre);
        // The drag is taken in two steps so more than one value change can occur inside the
        // gesture.
        pointer.dragTo (EditorPoints::knobCentre + c.offset / 2.0f);
        pointer.dragTo (EditorPoints::knobCentre + c.offset);
        pointer.release();

        EXPECT_NEAR (width(), c.expectedWidth, 0.0051f);
        // The knob shows the real value, so it must equal the parameter's value exactly.
        EXPECT_FLOAT_EQ ((float) knob().getValue(), width());
        EXPECT_EQ (log.count ("begin"), 1);
        EXPECT_EQ (log.count ("end"), 1);
        EXPECT_GE (log.count ("value"), 1);
        EXPECT_TRUE (valuesInsideGestures (log.events));
    }
}

TEST_F (EditorWiring, ChangesFromOutsideMoveTheControlsAndRepaintTheFace)
{
    window.repaintedAreas.clear();
    setFromHost (widthParameter(), -0.37f);
    EXPECT_FLOAT_EQ ((float) knob().getValue(), -0.37f);
    // A host change to width must repaint the whole face in one area, not only the knob.
    EXPECT_TRUE (wholeEditorRepainted()) << "a knob change repaints the whole face";

    window.repaintedAreas.clear();
    setFromHost (enabledParameter(), 0.0f);
    EXPECT_FALSE (toggle().getToggleState());
    // A change to enabled repaints at most the toggle, never the whole face.
    EXPECT_FALSE (wholeEditorRepainted()) << "the toggle repaints only itself";

    setFromHost (enabledParameter(), 1.0f);
    EXPECT_TRUE (toggle().getToggleState());

    // A restored state reaches the controls the same way.
    juce::MemoryBlock saved;
    setFromHost (widthParameter(), 0.61f);
    setFromHost (enabledParameter(), 0.0f);
    // The saved state holds width 0.61 with the toggle off; the values are then changed so the
    // restore has something to undo.
    processor.getStateInformation (saved);
    setFromHost (widthParameter(), -0.2f);
    setFromHost (enabledParameter(), 1.0f);

    window.repaintedAreas.clear();
    processor.setStateInformation (saved.getData(), (int) saved.getSize());
    // Lets updates posted to the message thread arrive before the controls are checked.
    HeadlessDesktop::pumpPendingMessages();
    EXPECT_FLOAT_EQ ((float) knob().getValue(), 0.61f);
    EXPECT_FALSE (toggle().getToggleState());
    EXPECT_TRUE (wholeEditorRepainted());
}

TEST_F (EditorWiring, ClickingTheToggleFlipsEnabledAsOneGesturePerClick)
{
    // Starts from the default, where enabled is on.
    ASSERT_TRUE (enabled());
    ParameterEventLog log (enabledParameter());

    pointer.click (EditorPoints::toggleCentre);
    EXPECT_FALSE (enabled());
    EXPECT_FALSE (toggle().getToggleState());

    pointer.click (EditorPoints::toggleCentre);
    EXPECT_TRUE (enabled());
    EXPECT_TRUE (toggle().getToggleState());

    // Each click wraps its single change in its own gesture.
    EXPECT_EQ (log.count ("begin"), 2);
    EXPECT_EQ (log.count ("end"), 2);
    EXPECT_TRUE (valuesInsideGestures (log.events));
}

TEST_F (EditorWiring, ResetButtonsRestoreEveryDefaultAndLeaveTheOverlayAsItWas)
{
    struct Case
    {
        const char* what;
        bool overlayOpen;
        juce::Point<float> button;
    };

    const Case cases[] = {
        { "RESET in the header",     false, EditorPoints::resetCentre },
        { "Reset Width on the card", true,  EditorPoints::resetWidthCentre },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // The overlay is hidden directly before each case so a previous case's state does not
        // carry over.
        overlay().setVisible (false);
        setFromHost (widthParameter(), 0.7f);
        setFromHost (enabledParameter(), 0.0f);
        if (c.overlayOpen)
            openOverlayWithTheGear();

        ParameterEventLog widthLog (widthParameter());
        ParameterEventLog enabledLog (enabledParameter());
        window.repaintedAreas.clear();

        pointer.click (c.button);

        EXPECT_FLOAT_EQ (width(), 0.0f);
        EXPECT_TRUE (enabled());
        EXPECT_FLOAT_EQ ((float) knob().getValue(), 0.0f);
        EXPECT_TRUE (toggle().getToggleState());
        // RESET leaves the overlay closed and Reset Width leaves it open.
        EXPECT_EQ (overlay().isVisible(), c.overlayOpen);
        EXPECT_TRUE (wholeEditorRepainted());

        // The reset jumps straight to the defaults: one change each, no gesture around it.
        EXPECT_EQ (widthLog.events, std::vector<std::string> { "value" });
        EXPECT_EQ (enabledLog.events, std::vector<std::string> { "value" });
    }
}

TEST_F (EditorWiring, TheGearOpensTheOverlayWhichThenBlocksEveryControl)
{
    struct Case
    {
        const char* what;
        juce::Point<float> at;
        bool overlayStaysOpen;
    };

    // With the card at (35, 41, 280, 220): presses outside it close the overlay, presses on it do not.
    const Case cases[] = {
        { "where the gear sits",   EditorPoints::gearCentre,   false },
        { "where RESET sits",      EditorPoints::resetCentre,  false },
        { "on the card, over the knob",   EditorPoints::knobCentre,   true },
        { "where the toggle sits",        EditorPoints::toggleCentre, false },
        { "the card's top-left corner",   { 35.0f, 41.0f },    true },
        { "just left of the card",        { 34.0f, 150.0f },   false },
        { "just below the card",          { 175.0f, 261.0f },  false },
    };

    // Each case presses, drags 40 units up and releases; if the press reached the knob, width
    // would move away from 0.3. The card spans x 35 to 315 and y 41 to 261, so (34, 150) and (175,
    // 261) lie just outside it while its corner (35, 41) is on it.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        overlay().setVisible (false);
        setFromHost (widthParameter(), 0.3f);
        setFromHost (enabledParameter(), 1.0f);
        openOverlayWithTheGear();

        pointer.press (c.at);
        pointer.dragTo (c.at + juce::Point<float> (0.0f, -40.0f));
        pointer.release();

        EXPECT_EQ (overlay().isVisible(), c.overlayStaysOpen);
        EXPECT_FLOAT_EQ (width(), 0.3f) << "nothing beneath the overlay was reached";
        EXPECT_TRUE (enabled());
    }

    // The loop leaves the overlay in either state, so it is opened again before its close button
    // is tested.
    openOverlayWithTheGear();
    pointer.click (EditorPoints::closeCentre);
    EXPECT_FALSE (overlay().isVisible()) << "the card's close button";
}

TEST_F (EditorWiring, DoubleClickOrAltClickReturnsTheKnobToItsDefault)
{
    struct Case
    {
        const char* what;
        std::function<void (HeadlessDesktop::Pointer&)> act;
    };

    // The alt modifier is passed with a single click; the double-click carries no modifier.
    const Case cases[] = {
        { "double-click", [] (auto& p) { p.doubleClick (EditorPoints::knobCentre); } },
        { "alt-click",    [] (auto& p) { p.click (EditorPoints::knobCentre, juce::ModifierKeys::altModifier); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        setFromHost (widthParameter(), 0.64f);
        setFromHost (enabledParameter(), 0.0f);
        ParameterEventLog log (widthParameter());

        c.act (pointer);

        EXPECT_FLOAT_EQ (width(), 0.0f);
        EXPECT_FLOAT_EQ ((float) knob().getValue(), 0.0f);
        // Enabled was set off before the action and must stay off.
        EXPECT_FALSE (enabled()) << "only the knob's own parameter returns";
        EXPECT_TRUE (valuesInsideGestures (log.events));
    }
}
