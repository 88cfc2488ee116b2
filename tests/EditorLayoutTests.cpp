/*
 * Checks the editor the fixture opens: its fixed size, where each child sits at two sizes, the
 * order the children stack in, and which child a point on the face reaches with and without the
 * overlay. It also checks the controls' look and settings and their tooltip texts, reaching every
 * child through the fixture's accessors.
 */
#include "helpers/EditorFixture.h"

#include "SharedUI/Colors.h"
#include "SharedUI/SoftwareLookAndFeel.h"

namespace Colors = TarnwickAudio::Colors;

using EditorLayout = EditorFixture;

// A resizer child of either kind would let the user change the size, so none may be present.
TEST_F (EditorLayout, OpensAtItsFixedSizeAndOffersNoResizing)
{
    EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (0, 0, 350, 303));
    EXPECT_FALSE (editor->isResizable());

    for (auto* c : editor->getChildren())
    {
        EXPECT_EQ (dynamic_cast<juce::ResizableCornerComponent*> (c), nullptr);
        EXPECT_EQ (dynamic_cast<juce::ResizableBorderComponent*> (c), nullptr);
    }
}

TEST_F (EditorLayout, ChildBoundsFollowTheLayoutTable)
{
    struct Case
    {
        int w, h;
        juce::Rectangle<int> gear, reset, overlay, panel, toggle, knob;
    };

    // The first row is the shipped size; the second shows everything placed from the edges.
    const Case cases[] = {
        { 350, 303, { 306, 9, 22, 22 }, { 224, 8, 48, 24 }, { 0, 0, 350, 303 },
                    { 14, 99, 322, 175 }, { 314, 109, 12, 12 }, { 133, 131, 84, 84 } },
        { 421, 330, { 377, 9, 22, 22 }, { 295, 8, 48, 24 }, { 0, 0, 421, 330 },
                    { 14, 99, 393, 175 }, { 385, 109, 12, 12 }, { 168, 131, 84, 84 } },
    };

    // At the wider size every right-hand control moves by the 71 extra pixels (gear 306 to 377).
    // The panel grows by 71 and keeps 14-pixel margins (14 + 393 + 14 = 421). The knob stays
    // centred: 168 + 42 = 210, half of 421 rounded down. The 27 extra pixels of height move
    // nothing, so every row hangs from the top.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.w) + " x " + juce::String (c.h));
        // setSize alone must re-place every child, so the layout has to be recomputed on each
        // resize.
        editor->setSize (c.w, c.h);

        EXPECT_EQ (gear().getBounds(), c.gear);
        EXPECT_EQ (resetButton().getBounds(), c.reset);
        EXPECT_EQ (overlay().getBounds(), c.overlay);
        EXPECT_EQ (panel().getBounds(), c.panel);
        EXPECT_EQ (toggle().getBounds(), c.toggle);
        EXPECT_EQ (knob().getBounds(), c.knob);
    }
}

TEST_F (EditorLayout, ChildrenStackWithTheOverlayOverControlsAndTooltipsOnTop)
{
    // Listed from the back: index 0 is the child drawn first and the tooltip window is drawn last.
    const std::vector<juce::Component*> backToFront {
        &knob(), &panel(), &toggle(), &gear(), &resetButton(), &overlay(), &tooltipWindow()
    };

    // The count is checked first, so a missing or extra child stops the test before the list is
    // indexed.
    ASSERT_EQ (editor->getNumChildComponents(), (int) backToFront.size());
    for (size_t i = 0; i < backToFront.size(); ++i)
        EXPECT_EQ (editor->getChildComponent ((int) i), backToFront[i]) << "stacking position " << i;

    EXPECT_TRUE (tooltipWindow().isAlwaysOnTop());
    EXPECT_FALSE (overlay().isVisible());
    EXPECT_FALSE (tooltipWindow().isVisible());
    // The first five entries are the controls and the panel, all visible from the start; only the
    // overlay and the tooltip window begin hidden.
    for (size_t i = 0; i < 5; ++i)
        EXPECT_TRUE (backToFront[i]->isVisible()) << "control " << i;
}

TEST_F (EditorLayout, PointsOnTheFaceReachTheControlBeneath)
{
    struct Case
    {
        const char* what;
        juce::Point<float> at;
        bool overlayShown;
        juce::Component* expected;
    };

    // The knob sits behind the panel, yet a point on it reaches the knob, and an empty panel point
    // falls to the editor itself, so the panel takes no clicks. With the overlay shown, the
    // overlay takes every point, controls included.
    const Case cases[] = {
        { "knob, through the panel", EditorPoints::knobCentre,     false, &knob() },
        { "toggle",                  EditorPoints::toggleCentre,   false, &toggle() },
        { "gear",                    EditorPoints::gearCentre,     false, &gear() },
        { "RESET",                   EditorPoints::resetCentre,    false, &resetButton() },
        { "panel with nothing under",EditorPoints::emptyPanelArea, false, editor.get() },
        { "knob under the overlay",  EditorPoints::knobCentre,     true,  &overlay() },
        { "gear under the overlay",  EditorPoints::gearCentre,     true,  &overlay() },
        { "RESET under the overlay", EditorPoints::resetCentre,    true,  &overlay() },
    };

    for (const auto& c : cases)
    {
        // Set on every case, since the previous case's visibility would otherwise carry over.
        overlay().setVisible (c.overlayShown);
        EXPECT_EQ (editor->getComponentAt (c.at.roundToInt()), c.expected) << c.what;
    }
}

TEST_F (EditorLayout, ControlsCarryTheirSettings)
{
    const auto& lookAndFeel = editor->getLookAndFeel();
    // The editor uses the software look-and-feel, and each child must use that very object, not
    // just an equal one.
    EXPECT_NE (dynamic_cast<const TarnwickAudio::SoftwareLookAndFeel*> (&lookAndFeel), nullptr);
    for (auto* c : editor->getChildren())
        EXPECT_EQ (&c->getLookAndFeel(), &lookAndFeel) << "children inherit the editor's look-and-feel";

    EXPECT_EQ (knob().getSliderStyle(), juce::Slider::RotaryHorizontalVerticalDrag);
    EXPECT_EQ (knob().getTextBoxPosition(), juce::Slider::NoTextBox);
    EXPECT_TRUE ((bool) knob().getProperties()["bipolar"]);
    EXPECT_EQ (knob().findColour (juce::Slider::rotarySliderFillColourId), Colors::teal);
    EXPECT_EQ (knob().findColour (juce::Slider::textBoxTextColourId), Colors::textValue);
    EXPECT_EQ (knob().findColour (juce::Slider::textBoxOutlineColourId), juce::Colours::transparentBlack);
    EXPECT_EQ (knob().findColour (juce::Slider::textBoxBackgroundColourId), juce::Colours::transparentBlack);

    EXPECT_EQ (resetButton().getButtonText(), "RESET");
    EXPECT_EQ (resetButton().findColour (juce::TextButton::buttonColourId), Colors::bgShellMid);
    EXPECT_EQ (resetButton().findColour (juce::TextButton::textColourOffId), Colors::textLabel);

    EXPECT_EQ (overlay().pluginName, "Quellmar");

    // The knob's range, default and mapping come from the parameter.
    EXPECT_DOUBLE_EQ (knob().getMinimum(), -1.0);
    EXPECT_DOUBLE_EQ (knob().getMaximum(), 1.0);
    EXPECT_NEAR (knob().getInterval(), 0.01, 1.0e-7);
    EXPECT_DOUBLE_EQ (knob().getDoubleClickReturnValue(), 0.0);
}

TEST_F (EditorLayout, TooltipsNameEachControlExceptTheGear)
{
    // The texts the editor's tooltip window shows; when it shows them is checked on a real
    // display (the framework shows hover tips only while the process is in the foreground).
    const auto tipOf = [] (juce::Component& c)
    {
        // A component that is no TooltipClient gives an empty string, the same as a client with no
        // tip.
        auto* client = dynamic_cast<juce::TooltipClient*> (&c);
        return client != nullptr ? client->getTooltip() : juce::String();
    };

    struct Case
    {
        const char* what;
        juce::Component* component;
        juce::String tip;
    };

    // The gear and the panel must show nothing, whether they carry an empty tip or none at all.
    const Case cases[] = {
        { "knob",   &knob(),        "Stereo width - narrows or widens the stereo image" },
        { "toggle", &toggle(),      juce::String::fromUTF8 ("T\xc3\xa6nder og slukker for pluginet. Lyser n\xc3\xa5r det er aktivt.") },
        { "RESET",  &resetButton(), "Reset all parameters to default" },
        { "gear",   &gear(),        {} },
        { "panel",  &panel(),       {} },
    };

    for (const auto& c : cases)
        EXPECT_EQ (tipOf (*c.component), c.tip) << c.what;

    // The tooltip window is placed as a child of the editor.
    EXPECT_EQ (tooltipWindow().getParentComponent(), editor.get());
}
