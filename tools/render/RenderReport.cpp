/*
 * Formats what one render did, held in a RenderReport, either as an aligned text table or as a
 * single JSON line, and derives warnings from the before and after StereoStats. toText and toJson
 * read the same fields. Only toJson includes warnings(), which starts from the notes gathered
 * during rendering and adds checks on non-finite frames, correlation and clipping.
 */
#include "RenderReport.h"

namespace QuellmarRender
{
namespace
{
    // Two decimals, or "-inf dBFS" whenever toDecibels gives no value.
    juce::String decibelText (double linear)
    {
        const auto db = toDecibels (linear);
        return db.has_value() ? juce::String (*db, 2) + " dBFS" : juce::String ("-inf dBFS");
    }

    // Three decimals, or "n/a" when the stats have no correlation to give.
    juce::String correlationText (const StereoStats& stats)
    {
        const auto c = stats.getCorrelation();
        return c.has_value() ? juce::String (*c, 3) : juce::String ("n/a");
    }

    // JSON has no infinities: silence and undefined correlation become null.
    juce::var optionalNumber (std::optional<double> value)
    {
        return value.has_value() ? juce::var (*value) : juce::var();
    }

    // Singular only for exactly one: 1 gives "1 frame", 0 gives "0 frames".
    juce::String framesText (long long n)
    {
        return juce::String (n) + (n == 1 ? " frame" : " frames");
    }

    juce::var statsToJson (const StereoStats& stats)
    {
        // The var made from this object below takes ownership of it through JUCE's reference
        // counting.
        auto* object = new juce::DynamicObject();
        // Levels leave out frames that are not finite; "silent" is true only for real silence.
        object->setProperty ("silent", stats.getSamplePeak() == 0.0 && stats.getNonFiniteFrames() == 0);
        object->setProperty ("nonFiniteFrames", (juce::int64) stats.getNonFiniteFrames());
        object->setProperty ("leftPeak", stats.getLeftPeak());
        object->setProperty ("rightPeak", stats.getRightPeak());
        object->setProperty ("midPeak", stats.getMidPeak());
        // Each linear level is stored beside its decibel form, which becomes null whenever
        // toDecibels gives no value.
        object->setProperty ("midPeakDb", optionalNumber (toDecibels (stats.getMidPeak())));
        object->setProperty ("midRms", stats.getMidRms());
        object->setProperty ("midRmsDb", optionalNumber (toDecibels (stats.getMidRms())));
        object->setProperty ("sidePeak", stats.getSidePeak());
        object->setProperty ("sidePeakDb", optionalNumber (toDecibels (stats.getSidePeak())));
        object->setProperty ("sideRms", stats.getSideRms());
        object->setProperty ("sideRmsDb", optionalNumber (toDecibels (stats.getSideRms())));
        object->setProperty ("correlation", optionalNumber (stats.getCorrelation()));
        return juce::var (object);
    }
}

juce::StringArray RenderReport::warnings() const
{
    // The notes come first, in their own order, ahead of the checks below.
    juce::StringArray result (notes);

    if (const auto n = before.getNonFiniteFrames(); n > 0)
        result.add ("the input holds " + framesText (n) + " with NaN or infinite samples; the levels leave them out");

    // Only an increase is reported: 3 non-finite frames before and 5 after give "2 frames more"; 5
    // before and 3 after give nothing.
    if (const auto n = after.getNonFiniteFrames() - before.getNonFiniteFrames(); n > 0)
        result.add ("the result holds " + framesText (n) + " more with NaN or infinite samples than the input");

    if (const auto c = after.getCorrelation(); c.has_value() && *c < 0.0)
        result.add ("the result's correlation is below 0 (" + juce::String (*c, 3)
                    + "): left and right partly cancel when played in mono");

    // Integer outputs cannot hold values above full scale, so the clipped-sample count gathered
    // during the render is what gets reported.
    if (! outputIsFloat && clippedSamples > 0)
        result.add ("the result peaks above full scale (" + decibelText (after.getSamplePeak()) + "); "
                    + juce::String (clippedSamples) + " samples are clipped in the " + outputFormat + " output");

    // Float outputs keep values above 1.0, so the peak itself is the test and no sample counts as
    // clipped.
    if (outputIsFloat && after.getSamplePeak() > 1.0)
        result.add ("the result peaks above full scale (left " + decibelText (after.getLeftPeak()) + ", right "
                    + decibelText (after.getRightPeak()) + "); it will clip when played or converted to integers");

    return result;
}

juce::String RenderReport::toText() const
{
    // With no sample rate the duration shows as 0 s instead of dividing by zero; 96000 samples at
    // 48000 Hz give "2.000 s".
    const auto seconds = sampleRate > 0.0 ? (double) numSamples / sampleRate : 0.0;
    juce::String text;

    text << inputPath << " -> " << outputPath << " (" << outputFormat << ")\n"
         << juce::String (sampleRate, 0) << " Hz, " << juce::String (seconds, 3) << " s (" << numSamples << " samples)"
         << "; width " << juce::String (width, 2) << ", enabled " << (enabled ? "on" : "off")
         << ", block " << blockSize;

    if (automationPath.isNotEmpty())
        text << ", automation " << automationPath;

    if (picturePath.isNotEmpty())
        text << "\npicture " << picturePath;

    text << "\n\n";

    const auto row = [&text] (const juce::String& name, const juce::String& was, const juce::String& is)
    {
        // The name column is padded to 13 characters and each value is right-aligned to 14; longer
        // text is not cut and would push the columns out of line.
        text << name.paddedRight (' ', 13) << was.paddedLeft (' ', 14) << is.paddedLeft (' ', 14) << "\n";
    };

    row ("", "before", "after");
    row ("mid peak", decibelText (before.getMidPeak()), decibelText (after.getMidPeak()));
    row ("mid RMS", decibelText (before.getMidRms()), decibelText (after.getMidRms()));
    row ("side peak", decibelText (before.getSidePeak()), decibelText (after.getSidePeak()));
    row ("side RMS", decibelText (before.getSideRms()), decibelText (after.getSideRms()));
    row ("correlation", correlationText (before), correlationText (after));

    // The non-finite row appears only when either side has such frames.
    if (before.getNonFiniteFrames() > 0 || after.getNonFiniteFrames() > 0)
        row ("not finite", framesText (before.getNonFiniteFrames()), framesText (after.getNonFiniteFrames()));

    return text;
}

juce::String RenderReport::toJson() const
{
    auto* object = new juce::DynamicObject();
    object->setProperty ("input", inputPath);
    object->setProperty ("output", outputPath);
    object->setProperty ("format", outputFormat);
    object->setProperty ("sampleRate", sampleRate);
    object->setProperty ("samples", (juce::int64) numSamples);
    object->setProperty ("seconds", sampleRate > 0.0 ? (double) numSamples / sampleRate : 0.0);
    object->setProperty ("width", juce::String (width, 2).getDoubleValue());   // the parameter's 0.01 grid, without float noise
    object->setProperty ("enabled", enabled);
    object->setProperty ("blockSize", blockSize);
    // An empty path becomes JSON null rather than an empty string.
    object->setProperty ("automation", automationPath.isNotEmpty() ? juce::var (automationPath) : juce::var());
    object->setProperty ("plot", picturePath.isNotEmpty() ? juce::var (picturePath) : juce::var());
    object->setProperty ("before", statsToJson (before));
    object->setProperty ("after", statsToJson (after));

    // warnings() is called here, so the JSON carries the same list a caller would get from it
    // directly.
    juce::Array<juce::var> warningList;
    for (const auto& warning : warnings())
        warningList.add (warning);
    object->setProperty ("warnings", warningList);

    // One line, ending in a plain line feed: easy to read line by line, several reports in a row.
    return juce::JSON::toString (juce::var (object), true) + "\n";
}
}
