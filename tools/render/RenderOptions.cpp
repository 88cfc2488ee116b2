#include "RenderOptions.h"

#include "TextNumbers.h"

namespace QuellmarRender
{
namespace
{
    std::optional<bool> parseOnOff (const juce::String& text)
    {
        if (text.equalsIgnoreCase ("on"))   return true;
        if (text.equalsIgnoreCase ("off"))  return false;
        return std::nullopt;
    }

    std::optional<int> parseBlockSize (const juce::String& text)
    {
        const auto trimmed = text.trim();

        if (trimmed.isEmpty() || ! trimmed.containsOnly ("0123456789") || trimmed.length() > 8)
            return std::nullopt;

        const auto value = trimmed.getIntValue();

        if (value < 1 || value > maxBlockSize)
            return std::nullopt;

        return value;
    }
}

ParsedArguments parseArguments (const juce::StringArray& args)
{
    ParsedArguments result;
    auto& options = result.options;
    juce::StringArray positional;

    const auto fail = [&result] (const juce::String& message)
    {
        result.error = message;
        return result;
    };

    for (int i = 0; i < args.size(); ++i)
    {
        const auto& arg = args[i];

        // Options that stand alone.
        if (arg == "--help" || arg == "-h")  { options.showHelp = true; return result; }
        if (arg == "--force")                { options.force = true; continue; }
        if (arg == "--json")                 { options.json = true; continue; }

        if (arg == "--")
        {
            for (++i; i < args.size(); ++i)
                positional.add (args[i]);
            break;
        }

        if (! arg.startsWith ("-"))
        {
            positional.add (arg);
            continue;
        }

        // Options that take a value, given as "--name value" or "--name=value".
        auto name = arg;
        juce::String value;

        if (arg.contains ("="))
        {
            name = arg.upToFirstOccurrenceOf ("=", false, false);
            value = arg.fromFirstOccurrenceOf ("=", false, false);
        }
        else
        {
            static const juce::StringArray valued { "--width", "--enabled", "--block", "--state",
                                                    "--save-state", "--automation", "--format" };

            if (! valued.contains (arg))
                return fail ("unknown option " + arg.quoted());

            if (i + 1 >= args.size())
                return fail (arg + " needs a value");

            value = args[++i];
        }

        if (name == "--width")
        {
            options.width = parseWidth (value);
            if (! options.width.has_value())
                return fail ("--width must be a number from -1 to 1, not " + value.quoted());
        }
        else if (name == "--enabled")
        {
            options.enabled = parseOnOff (value);
            if (! options.enabled.has_value())
                return fail ("--enabled must be on or off, not " + value.quoted());
        }
        else if (name == "--block")
        {
            const auto size = parseBlockSize (value);
            if (! size.has_value())
                return fail ("--block must be a whole number from 1 to " + juce::String (maxBlockSize) + ", not " + value.quoted());
            options.blockSize = *size;
        }
        else if (name == "--format")
        {
            if (value == "same")      options.sameFormat = true;
            else if (value == "wav")  options.sameFormat = false;
            else                      return fail ("--format must be same or wav, not " + value.quoted());
        }
        else if (name == "--state" || name == "--save-state" || name == "--automation")
        {
            if (value.isEmpty())
                return fail (name + " needs a file name");

            (name == "--state" ? options.statePath
                               : name == "--save-state" ? options.saveStatePath
                                                        : options.automationPath) = value;
        }
        else
        {
            return fail ("unknown option " + name.quoted());
        }
    }

    if (positional.size() != 2)
        return fail (positional.size() < 2 ? "expected an input and an output file"
                                           : "too many file names: " + positional.joinIntoString (" "));

    options.inputPath = positional[0];
    options.outputPath = positional[1];

    if (options.inputPath.isEmpty() || options.outputPath.isEmpty())
        return fail ("file names must not be empty");

    // Without a saved state there is no width to fall back on that the user chose.
    if (! options.width.has_value() && options.statePath.isEmpty())
        return fail ("--width is required unless --state gives one");

    return result;
}

juce::String usageText()
{
    return "usage: quellmar-render IN OUT --width W [options]\n"
           "\n"
           "Runs a stereo WAV, AIFF or FLAC file through the Quellmar processor and writes the result.\n"
           "\n"
           "  --width W            width from -1 (narrow) to 1 (wide); 0 leaves the image as it is\n"
           "  --enabled on|off     effect on (default) or off\n"
           "  --block N            samples per processing block, as a host would use (default 512)\n"
           "  --state FILE         load a saved plug-in state; --width and --enabled override it\n"
           "  --save-state FILE    write the state of the settings used, as the plug-in saves it\n"
           "  --automation FILE    lines of 'seconds width', applied at the start of each block\n"
           "  --format same|wav    same: the input's format and bit depth; wav: 32-bit float WAV (default)\n"
           "  --force              replace OUT (and the --save-state file) if it exists\n"
           "  --json               print the report as JSON\n"
           "  --help               show this text\n"
           "\n"
           "Exit status: 0 on success, 1 when a file cannot be used, 2 for bad arguments.\n";
}
}
