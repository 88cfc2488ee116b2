#include "WidthLawProbe.h"

#include <gtest/gtest.h>

using QuellmarRender::measureWidthLaw;

// The probe feeds the real processor; these check that it reads the law back, so the plot can be trusted.
TEST (RenderWidthLawProbe, ReadsTheWideningLawAtAnyFrequency)
{
    const struct { float width; double sideGain; } cases[] {
        { 0.0f, 1.0 }, { 0.5f, 1.0 + 0.4 * 0.5 + 0.55 * 0.25 }, { 1.0f, 1.95 },
    };

    for (const auto& c : cases)
    {
        for (const auto frequency : { 50.0, 2000.0 })
        {
            const auto point = measureWidthLaw (c.width, frequency);
            EXPECT_NEAR (point.midGain, 1.0, 1e-4) << "width " << c.width << " at " << frequency << " Hz";
            EXPECT_NEAR (point.sideGain, c.sideGain, 1e-4) << "width " << c.width << " at " << frequency << " Hz";
        }
    }
}

TEST (RenderWidthLawProbe, NarrowingKeepsMoreSideInTheBass)
{
    const auto low = measureWidthLaw (-1.0f, 50.0);
    const auto high = measureWidthLaw (-1.0f, 2000.0);

    // Above the corner the side falls towards 0.4 and the mid rises towards 1.08; in the bass
    // the side stays nearer 0.6 and the mid nearer 1. The one-pole filter blurs both a little.
    EXPECT_NEAR (high.sideGain, 0.4, 0.03);
    EXPECT_NEAR (high.midGain, 1.08, 0.01);
    EXPECT_NEAR (low.sideGain, 0.6, 0.03);
    EXPECT_NEAR (low.midGain, 1.0, 0.03);
    EXPECT_GT (low.sideGain, high.sideGain);
}
