/*
 * Maps options and file names to an output container and sample type. requestedContainer guesses
 * only from the input's name, for naming outputs before anything is opened. chooseOutputFormat
 * decides from the opened input, then checks the choice against FLAC's limit and against the
 * output name's extension.
 */
#include "OutputFormatChoice.h"

namespace QuellmarRender
{
namespace
{
    std::optional<Container> containerForExtension (const juce::String& extension)
    {
        // Callers pass lowercased extensions, so "Mix.WAV" matches as WAV.
        if (extension == "wav" || extension == "wave" || extension == "rf64")  return Container::wav;
        if (extension == "aif" || extension == "aiff" || extension == "aifc")  return Container::aiff;
        if (extension == "flac")                                               return Container::flac;
        return std::nullopt;
    }

    /** Names that promise a format this program does not write. */
    bool isOtherAudioExtension (const juce::String& extension)
    {
        // Only these are refused outright; an extension in neither list, such as "raw", passes
        // without a check.
        static const juce::StringArray others { "mp3", "mp2", "ogg", "oga", "opus", "m4a", "aac", "wma", "w64",
                                                "caf", "au", "snd", "mka", "ape", "wv", "alac", "ac3", "dts", "mpc" };
        return others.contains (extension);
    }

    std::optional<Container> containerOfFileName (const juce::File& file)
    {
        // The text after the dot, lowercased. A name without an extension gives an empty string,
        // which maps to no container.
        const auto extension = file.getFileExtension().fromFirstOccurrenceOf (".", false, false).toLowerCase();
        return containerForExtension (extension);
    }
}

Container requestedContainer (const RenderOptions& options, const juce::File& input)
{
    // An explicit --format wins. Otherwise --format same falls back to WAV when the name shows no
    // known format.
    if (options.container.has_value())
        return *options.container;

    // Before the file is open, its name is the best guess at its format.
    if (options.sameFormat)
        return containerOfFileName (input).value_or (Container::wav);

    return Container::wav;
}

juce::String chooseOutputFormat (const RenderOptions& options, const SoundInput& input,
                                 const juce::String& outputName, OutputFormat& chosen)
{
    if (options.sameFormat)
    {
        // An input whose format has no matching container cannot be written back as its own
        // format.
        if (! input.container.has_value())
            return "--format same cannot write " + input.formatName + "; choose --format wav, aiff or flac";

        chosen.container = *input.container;
    }
    else
    {
        chosen.container = options.container.value_or (Container::wav);
    }

    const auto isFlac = chosen.container == Container::flac;
    const auto inputType = input.sampleType;

    // Precedence is --bits, then the input's type under --format same, then for FLAC the input's
    // integer type if it has 24 bits or fewer, else 24-bit integers, and otherwise 32-bit float. A
    // 16-bit input sent to FLAC stays 16-bit; a float input becomes 24-bit.
    if (options.sampleType.has_value())
        chosen.sampleType = *options.sampleType;
    else if (options.sameFormat && inputType.has_value())
        chosen.sampleType = *inputType;
    else if (isFlac)
        chosen.sampleType = inputType.has_value() && ! inputType->isFloat && inputType->bits <= 24 ? *inputType : SampleType { 24, false };
    else
        chosen.sampleType = SampleType { 32, true };

    // Only --bits or the input's kept type can get here. The hint says "choose" when --bits was
    // given and "add" when it was not.
    if (isFlac && (chosen.sampleType.isFloat || chosen.sampleType.bits > 24))
        return "FLAC holds integers of up to 24 bits, not " + juce::String (chosen.sampleType.isFloat ? "float" : "32-bit")
             + (options.sampleType.has_value() ? "; choose --bits 16 or 24" : "; add --bits 16 or 24");

    // A name of "-" skips the extension checks.
    if (outputName == "-")
        return {};

    const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (outputName);
    const auto extension = file.getFileExtension().fromFirstOccurrenceOf (".", false, false).toLowerCase();

    if (isOtherAudioExtension (extension))
        return file.getFullPathName().quoted() + " is named as " + extension.toUpperCase()
             + ", which quellmar-render does not write; it writes WAV, AIFF and FLAC";

    // For example "mix.aiff" while WAV was chosen is refused, naming the --format that would match
    // the name.
    if (const auto named = containerForExtension (extension); named.has_value() && *named != chosen.container)
        return file.getFullPathName().quoted() + " is named as " + containerName (*named) + " but would hold "
             + containerName (chosen.container) + " (--format " + extensionFor (*named) + " writes " + containerName (*named) + ")";

    return {};
}
}
