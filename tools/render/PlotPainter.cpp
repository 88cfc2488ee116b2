/*
 * Paints the render's summary picture into an image: a header with file names and settings, two
 * vectorscopes of the input and the result, a table of figures with notes, and three charts over
 * time. paintPlot builds the layout once and scales the graphics context, so every helper draws in
 * the layout's natural points inside the rectangles PlotLayout::make hands out. When a signal has
 * nothing to draw, emptinessOf gives a sentence that replaces that signal's scope. That sentence,
 * or a too-short notice, also replaces all three charts. The label helpers turn optional figures
 * into text and print n/a when a value is absent.
 */
#include "PlotPainter.h"

#include "PlotLayout.h"
#include "PlotStyle.h"
#include "TimeChart.h"
#include "VectorscopePanel.h"

#include <cmath>

namespace QuellmarRender
{
namespace
{
    namespace Colors = TarnwickAudio::Colors;

    // Text pieces built from UTF-8 bytes: minus prefixes negative numbers and grid labels, arrow
    // joins a before value to an after value, and dot separates the items of the header line.
    const juce::String minus (juce::CharPointer_UTF8 ("\xe2\x88\x92"));
    const juce::String arrow (juce::CharPointer_UTF8 (" \xe2\x86\x92 "));
    const juce::String dot (juce::CharPointer_UTF8 ("  \xc2\xb7  "));

    // Formats the magnitude first and decides the sign from that text, so a value that rounds to
    // zero gets no sign: -0.004 with 2 decimals gives 0.00, while -0.3 gives minus then 0.30.
    juce::String signedNumber (double value, int decimals)
    {
        const auto text = juce::String (std::abs (value), decimals);
        return (value < 0.0 && text.getDoubleValue() != 0.0 ? minus : juce::String()) + text;
    }

    juce::String correlationLabel (std::optional<double> value)
    {
        return value.has_value() ? signedNumber (*value, 2) : juce::String ("n/a");
    }

    // An infinite ratio cannot be printed as a number, so positive infinity reads side only and
    // negative infinity reads mono; a finite value gets one decimal, so -6.04 gives minus 6.0 dB.
    juce::String ratioLabel (std::optional<double> decibels)
    {
        if (! decibels.has_value())
            return "n/a";

        if (std::isinf (*decibels))
            return *decibels > 0.0 ? "side only" : "mono";

        return signedNumber (*decibels, 1) + " dB";
    }

    // Only the last path component is shown; "-" always reads as standard input here, so
    // drawHeader maps an output of "-" itself before calling this.
    juce::String fileName (const juce::String& path)
    {
        return path == "-" ? juce::String ("standard input") : juce::File::createFileWithoutCheckingPath (path).getFileName();
    }

    /** Why a signal has nothing to draw, or nothing when it has. */
    juce::String emptinessOf (const StereoStats& stats, long long frames, const char* what)
    {
        // The checks run from the coarsest cause to the finest, so a file with no frames is
        // reported as empty rather than as silent; an empty result means the signal can be drawn.
        if (frames == 0)
            return juce::String ("The ") + what + " holds no audio: nothing to draw.";

        if (stats.getNumSamples() == 0)
            return juce::String ("Every frame of the ") + what + " holds NaN or infinite samples: nothing to draw.";

        if (stats.getSamplePeak() == 0.0)
            return juce::String ("The ") + what + " is silent: nothing to draw.";

        return {};
    }

    void drawBackground (juce::Graphics& g)
    {
        // The gradient spans the layout's natural height; the scale transform set in paintPlot
        // stretches it with the image.
        g.setGradientFill (juce::ColourGradient (Colors::bgShellTop, 0.0f, 0.0f,
                                                 Colors::bgShellBottom, 0.0f, (float) PlotLayout::height, false));
        g.fillAll();
    }

    void drawHeader (juce::Graphics& g, juce::Rectangle<float> area, const RenderReport& report)
    {
        // The header is two rows: 34 points for the title, file names and legend, then 24 points
        // of settings and figures.
        auto top = area.removeFromTop (34.0f);

        g.setFont (PlotStyle::title());
        g.setColour (Colors::textTitle);
        g.drawText ("Quellmar", top, juce::Justification::centredLeft, false);

        // The file names start 18 points after the title's measured width and stop 230 points
        // short of the right edge, clear of the 220-point legend.
        const auto afterTitle = PlotStyle::title().getStringWidthFloat ("Quellmar") + 18.0f;
        g.setFont (PlotStyle::sans (18.0f));
        g.setColour (Colors::textValue);
        g.drawText (fileName (report.inputPath) + arrow + (report.outputPath == "-" ? juce::String ("standard output") : fileName (report.outputPath)),
                    top.withTrimmedLeft (afterTitle).withTrimmedRight (230.0f).translated (0.0f, 2.0f), juce::Justification::centredLeft, true);

        // The legend, at the right of the title.
        auto legend = top.removeFromRight (220.0f);
        g.setFont (PlotStyle::caption());

        // Entries are taken from the right, so AFTER ends up rightmost and BEFORE to its left;
        // each is a 22 by 4 point swatch followed by its name in the same colour.
        for (const auto& [name, colour] : { std::pair { "AFTER", PlotStyle::after }, std::pair { "BEFORE", PlotStyle::before } })
        {
            auto entry = legend.removeFromRight (100.0f);
            g.setColour (colour);
            g.fillRoundedRectangle (entry.removeFromLeft (22.0f).withSizeKeepingCentre (22.0f, 4.0f), 2.0f);
            g.drawText (name, entry.withTrimmedLeft (8.0f), juce::Justification::centredLeft, false);
        }

        // A sample rate of zero gives zero seconds instead of a division by zero.
        const auto seconds = report.sampleRate > 0.0 ? (double) report.numSamples / report.sampleRate : 0.0;
        juce::String line;
        // signedNumber signs only negatives, so a plus is added here for positive widths. The kHz
        // figure drops a trailing .0, so 48000 Hz reads 48 and 44100 Hz reads 44.1. Under ten
        // seconds the duration is passed a finer step.
        line << "width " << (report.width > 0.0f ? "+" : "") << signedNumber (report.width, 2)
             << (report.automationPath.isNotEmpty() ? " (automated)" : "")
             << dot << "effect " << (report.enabled ? "on" : "off")
             << dot << juce::String (report.sampleRate / 1000.0, 1).upToLastOccurrenceOf (".0", false, false) << " kHz"
             << dot << minutesAndSeconds (seconds, seconds < 10.0 ? 0.01 : 0.1)
             << dot << "correlation " << correlationLabel (report.before.getCorrelation()) << arrow << correlationLabel (report.after.getCorrelation())
             << dot << "side RMS " << decibelLabel (report.before.getSideRms(), "") << arrow << decibelLabel (report.after.getSideRms());

        g.setFont (PlotStyle::body());
        g.setColour (Colors::textLabel);
        g.drawText (line, area.removeFromTop (24.0f).translated (0.0f, 4.0f), juce::Justification::centredLeft, true);
    }

    void drawFigures (juce::Graphics& g, juce::Rectangle<float> panel, const PlotContent& content)
    {
        PlotStyle::drawPanel (g, panel);
        PlotStyle::drawCaption (g, panel, "Figures", Colors::textLabel);

        const auto& report = content.report;
        // The side-to-mid ratios come from each trace's timeline totals, not from the report's
        // statistics.
        const auto low = [] (const StereoImageTrace& t) { return t.timeline.total().lowSideToMid(); };
        const auto high = [] (const StereoImageTrace& t) { return t.timeline.total().highSideToMid(); };

        const struct { const char* name; juce::String was, is; } rows[] {
            { "Mid RMS", decibelLabel (report.before.getMidRms()), decibelLabel (report.after.getMidRms()) },
            { "Side RMS", decibelLabel (report.before.getSideRms()), decibelLabel (report.after.getSideRms()) },
            { "Side peak", decibelLabel (report.before.getSidePeak()), decibelLabel (report.after.getSidePeak()) },
            { "Side to mid < 180 Hz", ratioLabel (low (content.before)), ratioLabel (low (content.after)) },
            { "Side to mid > 180 Hz", ratioLabel (high (content.before)), ratioLabel (high (content.after)) },
            { "Correlation", correlationLabel (report.before.getCorrelation()), correlationLabel (report.after.getCorrelation()) },
            { "Sample peak", decibelLabel (report.before.getSamplePeak()), decibelLabel (report.after.getSamplePeak()) },
        };

        // Rows start 40 points below the panel top, below the caption.
        auto area = panel.reduced (16.0f, 0.0f).withTrimmedTop (40.0f);
        // Splits a row into three columns: the last 196 points hold the BEFORE and AFTER values,
        // 98 points each, and the name takes the rest.
        const auto columns = [] (juce::Rectangle<float> row)
        {
            auto name = row.removeFromLeft (row.getWidth() - 196.0f);
            auto was = row.removeFromLeft (98.0f);
            return std::tuple { name, was, row };
        };

        {
            const auto [name, was, is] = columns (area.removeFromTop (22.0f));
            g.setFont (PlotStyle::caption());
            g.setColour (PlotStyle::before);
            g.drawText ("BEFORE", was, juce::Justification::centredRight, false);
            g.setColour (PlotStyle::after);
            g.drawText ("AFTER", is, juce::Justification::centredRight, false);
        }

        for (const auto& row : rows)
        {
            // Each 27-point row starts with a divider along its top edge; the 22-point heading row
            // above has none.
            auto line = area.removeFromTop (27.0f);
            g.setColour (Colors::dividerInner);
            g.drawHorizontalLine ((int) line.getY(), line.getX(), line.getRight());

            const auto [name, was, is] = columns (line);
            g.setFont (PlotStyle::body());
            g.setColour (Colors::textLabel);
            g.drawText (row.name, name, juce::Justification::centredLeft, true);
            g.setColour (Colors::textValue);
            g.drawText (row.was, was, juce::Justification::centredRight, false);
            g.drawText (row.is, is, juce::Justification::centredRight, false);
        }

        // How to read the picture, and what the report warned about.
        juce::StringArray notes;
        notes.add ("A vertical line is mono, a horizontal one is left against right in opposite "
                   "polarity; the rounder the cloud, the wider the sound.");

        // Each warning becomes a sentence: its first letter upper-cased and a full stop appended.
        for (const auto& warning : report.warnings())
            notes.add (warning.substring (0, 1).toUpperCase() + warning.substring (1) + ".");

        area.removeFromTop (10.0f);

        // The reading guide is added first and warnings follow, so when fewer than 18 points
        // remain it is the later warnings that are not drawn.
        for (int i = 0; i < notes.size() && area.getHeight() >= 18.0f; ++i)
        {
            juce::AttributedString text;
            // The first note, the reading guide, uses the unit colour; every later note is a
            // warning in amber.
            text.append (notes[i], PlotStyle::sans (12.5f), i == 0 ? Colors::textUnit : Colors::warnAmber.withAlpha (0.85f));
            juce::TextLayout layout;
            layout.createLayout (text, area.getWidth());
            // The height taken is capped at what remains of the area, then a 6-point gap follows.
            layout.draw (g, area.removeFromTop (std::min (layout.getHeight(), area.getHeight())));
            area.removeFromTop (6.0f);
        }
    }

    // Builds a side-to-mid chart for one band; ratio points to that band's Window accessor and is
    // called on each window through valueOf. The scale runs from -36 to +12 dB.
    TimeChart sideChart (juce::Rectangle<float> panel, juce::Rectangle<float> frame, const char* band,
                         std::optional<double> (StereoTimeline::Window::*ratio)() const noexcept)
    {
        TimeChart chart;
        chart.panel = panel;
        chart.frame = frame;
        chart.title = juce::String ("Side to mid, ") + band;
        chart.remark = "dB";
        chart.bottom = -36.0;
        chart.top = 12.0;
        chart.gridLines = { { 12.0, "+12" }, { 0.0, "0", true }, { -12.0, minus + "12" }, { -24.0, minus + "24" }, { -36.0, minus + "36" } };
        chart.valueOf = [ratio] (const StereoTimeline::Window& window) { return (window.*ratio)(); };
        return chart;
    }
}

// The image is the natural size times scale, rounded: a scale of 1.5 gives 1800 by 1200 pixels.
// The transform lets every helper keep working in natural points.
juce::Image paintPlot (const PlotContent& content, float scale)
{
    const auto layout = PlotLayout::make();
    const auto& report = content.report;

    juce::Image image (juce::Image::RGB, juce::roundToInt ((float) PlotLayout::width * scale),
                       juce::roundToInt ((float) PlotLayout::height * scale), false);   // the background covers it all
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (scale));

    drawBackground (g);
    drawHeader (g, layout.header, report);

    // The result's message falls back to the input's, so an empty input explains itself in both
    // scopes instead of a second reason being given for the result.
    const auto inputEmpty = emptinessOf (report.before, report.numSamples, "input");
    const auto resultEmpty = inputEmpty.isNotEmpty() ? inputEmpty : emptinessOf (report.after, report.numSamples, "result");
    // One reach is computed from both densities and passed to both scopes, so the two panels share
    // it.
    const auto reach = sharedReach (content.before.density, content.after.density);

    const VectorscopePanel scopes[] {
        { layout.beforeScopePanel, layout.beforeScope, "Before", PlotStyle::before, reach, inputEmpty },
        { layout.afterScopePanel, layout.afterScope, "After", PlotStyle::after, reach, resultEmpty },
    };

    scopes[0].draw (g, content.before.density, scale);
    scopes[1].draw (g, content.after.density, scale);
    drawFigures (g, layout.figuresPanel, content);

    // Charts over time need both signals, and enough of them.
    const auto seconds = report.sampleRate > 0.0 ? (double) report.numSamples / report.sampleRate : 0.0;
    // Charts compare the two timelines, so either signal's emptiness blanks all three; the input's
    // reason wins.
    auto chartMessage = inputEmpty.isNotEmpty() ? inputEmpty : resultEmpty;

    // Length is checked only when both signals are drawable: at 44100 Hz, 2205 frames are 0.05 s,
    // giving "50 ms of audio (at least 100 ms needed)".
    if (chartMessage.isEmpty() && seconds < shortestChartedSeconds)
        chartMessage = "Too short to follow over time: " + juce::String (juce::roundToInt (seconds * 1000.0)) + " ms of audio (at least "
                     + juce::String (juce::roundToInt (shortestChartedSeconds * 1000.0)) + " ms needed).";

    TimeChart correlation;
    correlation.panel = layout.correlationPanel;
    correlation.frame = layout.correlation;
    correlation.title = "Correlation";
    correlation.remark = "+1 mono, 0 unrelated, " + minus + "1 opposite polarity";
    correlation.gridLines = { { 1.0, "+1" }, { 0.5, "+0.5" }, { 0.0, "0", true }, { -0.5, minus + "0.5" }, { -1.0, minus + "1" } };
    correlation.valueOf = [] (const StereoTimeline::Window& window) { return window.correlation(); };

    // The correlation chart is copied into the array; the two side charts differ only in band name
    // and accessor.
    TimeChart charts[] { correlation,
                         sideChart (layout.lowSidePanel, layout.lowSide, "below 180 Hz", &StereoTimeline::Window::lowSideToMid),
                         sideChart (layout.highSidePanel, layout.highSide, "above 180 Hz", &StereoTimeline::Window::highSideToMid) };

    for (auto& chart : charts)
    {
        chart.message = chartMessage;
        chart.draw (g, content.before.timeline, content.after.timeline);
    }

    return image;
}
}
