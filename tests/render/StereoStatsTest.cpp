/*
 * Checks StereoStats and RenderReport. StereoStats gathers mid and side peak and RMS, plus the
 * left/right correlation, from stereo blocks passed to add one after another. RenderReport turns
 * "before" and "after" stats, the output format and a clipped-sample count into warnings, text and
 * JSON. The helper feeds signals in chunks, so the tests also cover statistics that must add up
 * across calls. Silence must give an empty correlation and no level in dB, not a number.
 */
#include "RenderReport.h"
#include "RenderTestHelpers.h"
#include "StereoStats.h"

using namespace QuellmarRender;

namespace
{
    // The signal is fed in chunks, with the last chunk shorter when the length is not a multiple.
    // For example, 2500 samples go in as 1000, 1000 and 500.
    StereoStats measure (const RenderTest::Stereo& s, int chunk = 1000)
    {
        StereoStats stats;
        for (int start = 0; start < s.size(); start += chunk)
            stats.add (s.left.data() + start, s.right.data() + start, std::min (chunk, s.size() - start));
        return stats;
    }
}

TEST (RenderStereoStats, KnownSignals)
{
    // 1 kHz at 48 kHz: 48 samples per period, and one second holds whole periods.
    const auto amplitude = 0.5f;
    // The RMS of a sine with amplitude 0.5 is 0.5/√2 ≈ 0.354.
    const auto rms = 0.5 / std::sqrt (2.0);

    // The expected values follow mid = (L+R)/2 and side = (L−R)/2. For right = 0.5 × left with a
    // 0.5 peak, the mid peak is (0.5+0.25)/2 = 0.375 and the side peak is (0.5−0.25)/2 = 0.125.
    // Any positive scaling of one channel keeps the correlation at 1.
    const struct { const char* name; float rightFactor; double midPeak, midRms, sidePeak, sideRms, correlation; } cases[] {
        { "mono (L = R)",      1.0f,  0.5, rms,  0.0, 0.0,  1.0 },
        { "flipped (L = -R)", -1.0f,  0.0, 0.0,  0.5, rms, -1.0 },
        { "left half of right", 0.5f, 0.375, 0.75 * rms, 0.125, 0.25 * rms, 1.0 },
    };

    for (const auto& c : cases)
    {
        const auto stats = measure (RenderTest::makeSine (1000.0, amplitude, c.rightFactor, 48000));
        EXPECT_NEAR (stats.getMidPeak(), c.midPeak, 1e-6) << c.name;
        EXPECT_NEAR (stats.getMidRms(), c.midRms, 1e-6) << c.name;
        EXPECT_NEAR (stats.getSidePeak(), c.sidePeak, 1e-6) << c.name;
        EXPECT_NEAR (stats.getSideRms(), c.sideRms, 1e-6) << c.name;
        // The correlation is optional and must be present for any signal that has level on both
        // sides.
        ASSERT_TRUE (stats.getCorrelation().has_value()) << c.name;
        EXPECT_NEAR (*stats.getCorrelation(), c.correlation, 1e-9) << c.name;
        // The count covers all 48 chunks of 1000 samples, not just the last one.
        EXPECT_EQ (stats.getNumSamples(), 48000) << c.name;
    }
}

TEST (RenderStereoStats, UncorrelatedSidesGiveNearZero)
{
    // Sines of different frequencies are orthogonal over whole periods of both.
    auto s = RenderTest::makeSine (1000.0, 0.5f, 1.0f, 48000);
    const auto other = RenderTest::makeSine (1500.0, 0.5f, 1.0f, 48000);
    // The left channel plays 1000 Hz and the right 1500 Hz. Over one second both run whole
    // periods, so their product sums to about zero.
    s.right = other.right;

    const auto c = measure (s).getCorrelation();
    ASSERT_TRUE (c.has_value());
    EXPECT_NEAR (*c, 0.0, 1e-6);
}

TEST (RenderStereoStats, SilenceHasNoCorrelationAndNoLevel)
{
    RenderTest::Stereo s;
    s.left.assign (100, 0.0f);
    s.right = s.left;
    // The left channel is all zero and the right holds a single nonzero sample. With no level on
    // the left, the correlation's denominator is zero, so there is no correlation.
    s.right[50] = 0.25f;   // one channel alone is not enough either

    const auto silent = measure (RenderTest::Stereo { std::vector<float> (100, 0.0f), std::vector<float> (100, 0.0f), 48000.0 });
    EXPECT_FALSE (silent.getCorrelation().has_value());
    // A zero peak has no level in dB, so toDecibels returns nothing.
    EXPECT_FALSE (toDecibels (silent.getMidPeak()).has_value());
    EXPECT_FALSE (measure (s).getCorrelation().has_value());

    // A default-made StereoStats with no samples added reports zero RMS and no correlation.
    const StereoStats empty;
    EXPECT_EQ (empty.getMidRms(), 0.0);
    EXPECT_FALSE (empty.getCorrelation().has_value());
}

TEST (RenderReportText, WarnsOnNegativeCorrelationAndOnClipping)
{
    RenderReport report;
    report.outputFormat = "WAV 16-bit";
    report.outputIsFloat = false;
    // The "after" signal has a 1.5 amplitude and flipped polarity, so its correlation is −1.
    // Together with the 100 clipped samples in an integer format, it gives exactly two warnings,
    // with correlation first.
    report.before = measure (RenderTest::makeSine (1000.0, 0.5f, 1.0f, 4800));
    report.after = measure (RenderTest::makeSine (1000.0, 1.5f, -1.0f, 4800));
    report.clippedSamples = 100;

    const auto warnings = report.warnings();
    ASSERT_EQ (warnings.size(), 2) << warnings.joinIntoString ("; ");
    EXPECT_TRUE (warnings[0].contains ("correlation is below 0 (-1.000)")) << warnings[0];
    EXPECT_TRUE (warnings[1].contains ("clipped in the WAV 16-bit output")) << warnings[1];
    EXPECT_FALSE (report.toText().contains ("warning")) << "warnings go to standard error, not into the report";

    const auto json = juce::JSON::parse (report.toJson());
    EXPECT_EQ (json["warnings"].size(), 2);
    EXPECT_DOUBLE_EQ ((double) json["after"]["correlation"], -1.0);
    // The flipped "after" signal has a mid of exactly 0, which must appear as null in JSON.
    EXPECT_TRUE (json["after"]["midPeakDb"].isVoid()) << "silence must be null in JSON, not -inf";

    // A float file keeps the overs, but says so; a positive correlation is nothing to warn about.
    report.outputIsFloat = true;
    // In float output the same 100 clipped samples raise no clipping warning. The warning names
    // the peak instead: 20·log10(1.5) ≈ 3.52 dBFS on each side.
    report.after = measure (RenderTest::makeSine (1000.0, 1.5f, 1.0f, 4800));
    ASSERT_EQ (report.warnings().size(), 1) << report.warnings().joinIntoString ("; ");
    EXPECT_TRUE (report.warnings()[0].contains ("peaks above full scale (left 3.52 dBFS, right 3.52 dBFS)")) << report.warnings()[0];

    // The "before" signal peaks at 0.5 with a correlation of 1, so nothing is worth a warning.
    report.after = report.before;
    EXPECT_TRUE (report.warnings().isEmpty());
}
