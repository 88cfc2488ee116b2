#include "PlotProbe.h"
#include "PlotStyle.h"
#include "RenderTestHelpers.h"

#include <limits>

// The picture --plot draws, read back from the PNG and probed where the traces must (and must
// not) be.
using namespace RenderTest;
using QuellmarRender::PlotLayout;
namespace PlotStyle = QuellmarRender::PlotStyle;

namespace
{
    class RenderPlot : public TempFolderTest
    {
    protected:
        /** Renders the signal at the width with --plot, and loads the picture. */
        PlotProbe draw (const Stereo& signal, const juce::String& width, const juce::String& scale = "1")
        {
            writeAudio (file ("in.wav"), signal);
            const auto run = runRenderer ({ "in.wav", "out.wav", "--width", width, "--plot", "plot.png", "--plot-scale", scale,
                                            "--force", "--quiet" }, folder);
            EXPECT_EQ (run.exitCode, 0) << run.err;
            PlotProbe probe (file ("plot.png"));
            EXPECT_TRUE (probe.isValid()) << "no picture";
            return probe;
        }

        static Stereo noise (int numSamples, float sameShare, unsigned seed = 7)
        {
            // sameShare of the noise is common to both sides; the rest is each side's own.
            Stereo s;
            juce::Random random ((juce::int64) seed);

            for (int i = 0; i < numSamples; ++i)
            {
                const auto common = random.nextFloat() - 0.5f;
                s.left.push_back (0.5f * (sameShare * common + (1.0f - sameShare) * (random.nextFloat() - 0.5f)));
                s.right.push_back (0.5f * (sameShare * common + (1.0f - sameShare) * (random.nextFloat() - 0.5f)));
            }

            return s;
        }

        const PlotLayout layout = PlotLayout::make();
    };

    /** Where a trace lies in a vectorscope's square, its pixels measured from the square's middle. */
    struct ScopeInk
    {
        PlotProbe::Ink ink;
        juce::Rectangle<int> square;
    };

    ScopeInk scopeInk (const PlotProbe& probe, juce::Rectangle<float> square, juce::Colour colour)
    {
        // Inside the frame line, so that the square's own border is never read as ink.
        const auto area = probe.pixelsOf (square, 2);
        return { probe.inkIn (area, colour), area };
    }
}

TEST_F (RenderPlot, ScopeTraceLiesOnTheAxisOfItsImage)
{
    auto monoWithNaN = makeSine (440.0, 0.5f, 1.0f, 48000);
    for (int i = 100; i < 48000; i += 97)
        monoWithNaN.left[(size_t) i] = std::numeric_limits<float>::quiet_NaN();
    for (int i = 20000; i < 22000; ++i)
        monoWithNaN.right[(size_t) i] = std::numeric_limits<float>::quiet_NaN();

    enum Axis { vertical, horizontal };
    const struct { const char* name; Stereo signal; const char* width; const char* scale; Axis axis; } cases[] {
        { "mono", makeSine (440.0, 0.5f, 1.0f, 48000), "0.5", "1", vertical },
        { "mono, picture at twice the size", makeSine (440.0, 0.5f, 1.0f, 48000), "0.5", "2", vertical },
        { "mono with NaN frames, passed through", monoWithNaN, "0", "1", vertical },
        { "side only", makeSine (440.0, 0.5f, -1.0f, 48000), "0.5", "1", horizontal },
        { "side only, narrowed", makeSine (440.0, 0.5f, -1.0f, 48000), "-0.5", "2", horizontal },
        { "side only, quiet", makeSine (1000.0, 0.001f, -1.0f, 48000), "0", "1", horizontal },
    };

    for (const auto& c : cases)
    {
        const auto probe = draw (c.signal, c.width, c.scale);
        const auto scale = probe.getScale();
        ASSERT_EQ (probe.getImage().getWidth(), juce::roundToInt (1200.0f * scale)) << c.name;

        for (const auto& [square, colour] : { std::pair { layout.beforeScope, PlotStyle::before },
                                              std::pair { layout.afterScope, PlotStyle::after } })
        {
            const auto [ink, area] = scopeInk (probe, square, colour);
            ASSERT_GT (ink.count, 0) << c.name;

            // Across the axis, the trace is a line a few pixels wide, on the middle of the square;
            // along it, it reaches out over a good part of the square.
            const auto across = c.axis == vertical ? ink.bounds.getHorizontalRange() : ink.bounds.getVerticalRange();
            const auto along = c.axis == vertical ? ink.bounds.getVerticalRange() : ink.bounds.getHorizontalRange();
            const auto middle = (c.axis == vertical ? area.getWidth() : area.getHeight()) / 2;
            const auto tolerance = juce::roundToInt (3.0f * scale);

            EXPECT_GE (across.getStart(), middle - tolerance) << c.name;
            EXPECT_LE (across.getEnd(), middle + tolerance) << c.name;
            EXPECT_GT (along.getLength(), area.getWidth() / 6) << c.name;
        }
    }
}

TEST_F (RenderPlot, WideningSpreadsTheTraceAndNarrowingNarrowsIt)
{
    // The spread is side against mid: how far the trace reaches across for how far it reaches up.
    const auto spread = [] (const PlotProbe::Ink& ink) { return ink.meanDistanceX / ink.meanDistanceY; };

    const struct { const char* width; double lowest, highest; } cases[] {
        { "0.6", 1.25, 10.0 },
        { "1", 1.6, 10.0 },
        { "-0.6", 0.0, 0.8 },
        { "-1", 0.0, 0.6 },
    };

    for (const auto& c : cases)
    {
        const auto probe = draw (noise (96000, 0.6f), c.width);
        const auto before = scopeInk (probe, layout.beforeScope, PlotStyle::before).ink;
        const auto after = scopeInk (probe, layout.afterScope, PlotStyle::after).ink;
        ASSERT_GT (before.count, 100) << c.width;
        ASSERT_GT (after.count, 100) << c.width;

        const auto ratio = spread (after) / spread (before);
        EXPECT_GT (ratio, c.lowest) << "width " << c.width;
        EXPECT_LT (ratio, c.highest) << "width " << c.width;
    }
}

TEST_F (RenderPlot, ChartsReadMonoAndOppositePolarityAtTheirEnds)
{
    // Correlation +1 for mono, -1 for opposite polarity; side against mid -inf for mono, +inf for
    // side only, in both bands (drawn on the charts' edges). A minute long, the charts are
    // gathered from runs of frames with gaps between them, as for any long file.
    const struct { const char* name; float rightFactor; int seconds; bool correlationAtTop; } cases[] {
        { "mono", 1.0f, 2, true },
        { "opposite polarity", -1.0f, 2, false },
        { "mono, a minute long", 1.0f, 60, true },
        { "opposite polarity, a minute long", -1.0f, 60, false },
    };

    for (const auto& c : cases)
    {
        const auto probe = draw (makeSine (440.0, 0.5f, c.rightFactor, 48000 * c.seconds), "0.4");

        for (const auto& [chart, atTop] : { std::pair { layout.correlation, c.correlationAtTop },
                                            std::pair { layout.lowSide, ! c.correlationAtTop },
                                            std::pair { layout.highSide, ! c.correlationAtTop } })
        {
            const auto frame = probe.pixelsOf (chart, 1);
            const auto band = frame.getHeight() / 10;

            // The result covers the input where they agree, as here: the line is the result's.
            const auto ink = probe.inkIn (frame, PlotStyle::after);
            ASSERT_GT (ink.count, 0) << c.name;
            EXPECT_EQ (probe.inkIn (frame, PlotStyle::before).count, 0) << c.name;

            if (atTop)
                EXPECT_LT (ink.bounds.getBottom(), band) << c.name;
            else
                EXPECT_GT (ink.bounds.getY(), frame.getHeight() - band) << c.name;

            // From start to end.
            EXPECT_GT (ink.bounds.getWidth(), frame.getWidth() * 95 / 100) << c.name;
        }
    }
}

TEST_F (RenderPlot, AtWidthZeroBeforeAndAfterAreTheSame)
{
    const struct { const char* width; bool same; } cases[] { { "0", true }, { "0.6", false } };

    // The vectorscopes shade in different colours over the same grid. Where their shading is the
    // same, with a share a of each colour, the two pixels differ by exactly a * (before - after)
    // in every channel, whatever lies beneath; anywhere else they do not.
    const juce::Colour before = PlotStyle::before, after = PlotStyle::after;
    const float colourDifference[] { (float) before.getRed() - after.getRed(), (float) before.getGreen() - after.getGreen(),
                                     (float) before.getBlue() - after.getBlue() };

    const auto shadingDiffers = [&] (juce::Colour was, juce::Colour is)
    {
        const float difference[] { (float) was.getRed() - is.getRed(), (float) was.getGreen() - is.getGreen(),
                                   (float) was.getBlue() - is.getBlue() };
        float dot = 0.0f, length = 0.0f;
        for (int i = 0; i < 3; ++i)
        {
            dot += difference[i] * colourDifference[i];
            length += colourDifference[i] * colourDifference[i];
        }

        const auto share = dot / length;
        float residual = 0.0f;
        for (int i = 0; i < 3; ++i)
            residual = std::max (residual, std::abs (difference[i] - share * colourDifference[i]));

        return residual > 4.0f || share < -0.02f || share > 1.02f;   // rounding to 8 bits, twice
    };

    for (const auto& c : cases)
    {
        const auto probe = draw (makeTestSignal (96000), c.width);
        const auto beforeArea = probe.pixelsOf (layout.beforeScope, 2);
        const auto afterArea = probe.pixelsOf (layout.afterScope, 2);
        ASSERT_EQ (beforeArea.getWidth(), afterArea.getWidth());

        int tracePixels = 0, differing = 0;

        for (int y = 0; y < beforeArea.getHeight(); ++y)
        {
            for (int x = 0; x < beforeArea.getWidth(); ++x)
            {
                tracePixels += probe.isTrace (before, beforeArea.getX() + x, beforeArea.getY() + y) ? 1 : 0;
                differing += shadingDiffers (probe.getImage().getPixelAt (beforeArea.getX() + x, beforeArea.getY() + y),
                                             probe.getImage().getPixelAt (afterArea.getX() + x, afterArea.getY() + y)) ? 1 : 0;
            }
        }

        EXPECT_GT (tracePixels, 500) << c.width;
        EXPECT_EQ (differing == 0, c.same) << "width " << c.width << ": " << differing << " pixels differ";

        // In the charts the result is drawn over the input: where nothing changed, none of it shows.
        for (const auto& chart : { layout.correlation, layout.lowSide, layout.highSide })
        {
            const auto area = probe.pixelsOf (chart, 1);
            EXPECT_GT (probe.inkIn (area, after).count, 100) << c.width;
            EXPECT_EQ (probe.inkIn (area, before).count == 0, c.same) << "width " << c.width;
        }
    }
}

TEST_F (RenderPlot, InputsWithNothingToDrawSaySo)
{
    auto allNaN = makeSine (440.0, 0.5f, 1.0f, 9600);
    std::fill (allNaN.left.begin(), allNaN.left.end(), std::numeric_limits<float>::quiet_NaN());

    const struct { const char* name; Stereo signal; bool scopesDraw, chartsDraw; } cases[] {
        { "one second of sound", makeTestSignal (48000), true, true },
        { "one second of silence", makeSine (440.0, 0.0f, 1.0f, 48000), false, false },
        { "50 ms of sound", makeTestSignal (2400), true, false },
        { "99 ms of sound", makeTestSignal (4752), true, false },
        { "100 ms of sound", makeTestSignal (4800), true, true },
        { "no frames at all", Stereo {}, false, false },
        { "nothing but NaN", allNaN, false, false },
    };

    // The sentence that says why sits in the middle of the panel, in the label colour.
    const auto hasMessage = [] (const PlotProbe& probe, juce::Rectangle<int> area)
    {
        return probe.countNear (area.withSizeKeepingCentre (area.getWidth(), 40), TarnwickAudio::Colors::textLabel, 40) > 30;
    };

    for (const auto& c : cases)
    {
        const auto probe = draw (c.signal, "0.5");

        for (const auto& [square, colour] : { std::pair { layout.beforeScope, PlotStyle::before },
                                              std::pair { layout.afterScope, PlotStyle::after } })
        {
            const auto area = probe.pixelsOf (square, 2);
            EXPECT_EQ (probe.inkIn (area, colour).count > 0, c.scopesDraw) << c.name;
            EXPECT_EQ (hasMessage (probe, area), ! c.scopesDraw) << c.name;
        }

        for (const auto& chart : { layout.correlation, layout.lowSide, layout.highSide })
        {
            const auto area = probe.pixelsOf (chart, 1);
            EXPECT_EQ (probe.inkIn (area, PlotStyle::after).count > 0, c.chartsDraw) << c.name;
            EXPECT_EQ (hasMessage (probe, area), ! c.chartsDraw) << c.name;
        }
    }
}

TEST_F (RenderPlot, PictureSizeAndWeight)
{
    // Wide noise fills the vectorscopes: the heaviest picture to compress.
    const struct { const char* scale; int width, height; } cases[] { { "1", 1200, 800 }, { "2", 2400, 1600 }, { "1.5", 1800, 1200 } };

    for (const auto& c : cases)
    {
        const auto probe = draw (noise (480000, 0.2f), "1", c.scale);
        EXPECT_EQ (probe.getImage().getWidth(), c.width);
        EXPECT_EQ (probe.getImage().getHeight(), c.height);
        EXPECT_LE (file ("plot.png").getSize(), 400 * 1024) << "scale " << c.scale;
    }
}
