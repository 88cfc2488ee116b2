/*
 * Checks that Automation reads 'seconds width' lines with an optional on/off switch, and holds
 * each value from its time until the next point. It also checks that a bad line is reported by its
 * number while the points already held are kept.
 */
#include "Automation.h"

#include <gtest/gtest.h>

using QuellmarRender::Automation;

TEST (RenderAutomation, ReadsPointsSkippingBlankLinesAndComments)
{
    Automation automation;
    // Covers a comment line, a blank line, leading spaces, a tab, a trailing comment and a CRLF
    // ending. Only the four data lines become points.
    const auto error = automation.parse ("# seconds width\n"
                                         "0 -1\n"
                                         "\n"
                                         "  0.5\t0.25   # halfway\r\n"
                                         "2 1\n"
                                         "2 -0.5\n");
    ASSERT_TRUE (error.isEmpty()) << error;
    ASSERT_EQ (automation.getPoints().size(), 4u);

    // Values step rather than ramp: at 0.49999 s the width still reads -1, and at 2 s the two
    // points of equal time leave -0.5, from the later line.
    const struct { double seconds; std::optional<float> expected; } cases[] {
        { 0.0, -1.0f }, { 0.49999, -1.0f }, { 0.5, 0.25f }, { 1.9, 0.25f },
        { 2.0, -0.5f },   // equal times: the later line wins
        { 100.0, -0.5f },
    };

    for (const auto& c : cases)
        EXPECT_EQ (automation.widthAt (c.seconds), c.expected) << "at " << c.seconds << " s";
}

TEST (RenderAutomation, NothingBeforeTheFirstPoint)
{
    Automation automation;
    ASSERT_TRUE (automation.parse ("1.5 0.5").isEmpty());
    EXPECT_EQ (automation.widthAt (0.0), std::nullopt);
    EXPECT_EQ (automation.widthAt (1.4999), std::nullopt);
    EXPECT_EQ (automation.widthAt (1.5), 0.5f);

    // A parse that succeeds with no points still replaces the earlier ones, so nothing is found
    // even after 1.5 s.
    ASSERT_TRUE (automation.parse ("\n# nothing\n").isEmpty());
    EXPECT_EQ (automation.widthAt (10.0), std::nullopt);
}

TEST (RenderAutomation, TheSwitchHoldsFromItsLineUntilTheNextThatSetsIt)
{
    Automation automation;
    const auto error = automation.parse ("0.5 -1 off\n"
                                         "1 0.5\n"
                                         "2 0.25 ON\n"
                                         "2 0.25 off   # equal times: the later line wins\n"
                                         "3 1 on\n");
    ASSERT_TRUE (error.isEmpty()) << error;

    // At 1.5 s the width comes from the '1 0.5' line, but the switch still reads off from 0.5 s
    // because that line sets none. 'ON' is accepted, but the later line at 2 s leaves the switch
    // off.
    const struct { double seconds; std::optional<float> width; std::optional<bool> enabled; } cases[] {
        { 0.0, std::nullopt, std::nullopt }, { 0.5, -1.0f, false }, { 1.5, 0.5f, false },
        { 2.0, 0.25f, false }, { 2.9, 0.25f, false }, { 3.0, 1.0f, true }, { 50.0, 1.0f, true },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (automation.widthAt (c.seconds), c.width) << "at " << c.seconds << " s";
        EXPECT_EQ (automation.enabledAt (c.seconds), c.enabled) << "at " << c.seconds << " s";
    }
}

TEST (RenderAutomation, BadLinesAreNamedAndLeaveThePointsAlone)
{
    const struct { const char* text; const char* expectedError; } cases[] {
        { "0 0\n1.0\n", "line 2: expected 'seconds width'" },
        { "0 0 0\n", "line 1: the switch must be on or off, not \"0\"" },
        { "0 0 on off\n", "line 1: expected 'seconds width' or 'seconds width on|off'" },
        { "0 0 yes\n", "line 1: the switch must be on or off" },
        { "x 0.5\n", "line 1: time must be a number of seconds" },
        { "-1 0.5\n", "line 1: time must be a number of seconds" },
        { "0 1.5\n", "line 1: width must be a number from -1 to 1" },
        { "0 wide\n", "line 1: width must be a number from -1 to 1" },
        { "0 nan\n", "line 1: width must be a number from -1 to 1" },
        { "2 0\n\n1 0\n", "line 3: time 1 comes before" },
    };

    for (const auto& c : cases)
    {
        Automation automation;
        // Each case starts from a single point of 0.75 at 0 s, which must survive the failed
        // parse.
        ASSERT_TRUE (automation.parse ("0 0.75").isEmpty());

        const auto error = automation.parse (c.text);
        EXPECT_TRUE (error.contains (c.expectedError)) << juce::String (c.text).quoted() << " gave: " << error;
        EXPECT_EQ (automation.widthAt (0.0), 0.75f) << "a failed parse replaced the points";
    }
}
