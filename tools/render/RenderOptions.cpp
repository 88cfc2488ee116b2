/*
 * Turns the program's arguments into RenderOptions or a single error text, and supplies the
 * matching usage text. CLI11 only collects each option as raw text. parseArguments then checks the
 * values one option at a time, in a fixed order, so the first problem found is the one reported.
 * It finishes with checks that span several options, such as how many file names go with
 * --out-dir. A request for help or the version skips every value check.
 */
#include "RenderOptions.h"

#include "TextNumbers.h"

#include <CLI/CLI.hpp>

namespace QuellmarRender
{
namespace
{
    // Case-insensitive but untrimmed: "ON" and "Off" pass, " on" does not.
    std::optional<bool> parseOnOff (const juce::String& text)
    {
        if (text.equalsIgnoreCase ("on"))   return true;
        if (text.equalsIgnoreCase ("off"))  return false;
        return std::nullopt;
    }

    // After trimming, only plain decimal digits are accepted, so signs, decimal points and
    // exponents are refused rather than half-read.
    std::optional<int> parseBlockSize (const juce::String& text)
    {
        const auto trimmed = text.trim();

        // At most eight digits keeps getIntValue below the int limit (99999999 fits); "0512"
        // passes as 512, "+512" fails.
        if (trimmed.isEmpty() || ! trimmed.containsOnly ("0123456789") || trimmed.length() > 8)
            return std::nullopt;

        const auto value = trimmed.getIntValue();

        // The range check catches what eight digits still allow: "2000000" is above maxBlockSize
        // (1 << 20, that is 1048576), and "0" is below 1.
        if (value < 1 || value > maxBlockSize)
            return std::nullopt;

        return value;
    }

    // Exact, case-sensitive match; "float" and "32" both give 32 bits and differ only in the
    // second field of SampleType.
    std::optional<SampleType> parseBits (const juce::String& text)
    {
        if (text == "float")  return SampleType { 32, true };
        if (text == "16")     return SampleType { 16, false };
        if (text == "24")     return SampleType { 24, false };
        if (text == "32")     return SampleType { 32, false };
        return std::nullopt;
    }

    /** The parser's own messages, said the way the rest of the program speaks. */
    juce::String describeParseError (const CLI::ParseError& error)
    {
        const juce::String text (error.what());

        // "--width: 1 required TEXT missing"
        if (text.startsWith ("--") && text.endsWith (" missing"))
            return text.upToFirstOccurrenceOf (":", false, false) + " needs a value";

        // For arguments no option claims, only the text after the first ": " of the parser's
        // message is kept, quoted.
        if (dynamic_cast<const CLI::ExtrasError*> (&error) != nullptr)
            return "unknown option " + text.fromFirstOccurrenceOf (": ", false, false).quoted();

        // Any other error keeps the parser's own text.
        return text;
    }

    /** The values as given, checked below with messages of our own. */
    struct RawValues
    {
        // Positional names in the order given; without --out-dir the second one becomes the
        // output.
        std::vector<std::string> files;
        // Kept as text so each value can be checked below with its own message instead of being
        // converted by CLI11.
        std::string width, enabled, block, format, bits, plotScale;
    };
}

ParsedArguments parseArguments (const juce::StringArray& args)
{
    ParsedArguments result;
    auto& options = result.options;
    RawValues raw;

    // Records the message and returns a copy of result, so every early exit reads return fail
    // (...); fields filled so far come back too, but ok() is false.
    const auto fail = [&result] (const juce::String& message)
    {
        result.error = message;
        return result;
    };

    CLI::App app { "", "quellmar-render" };
    // Called with no arguments, set_help_flag removes CLI11's built-in help flag, which would
    // throw to ask for help; -h and --help become an ordinary flag that sets options.showHelp.
    app.set_help_flag();
    app.add_flag ("-h,--help", options.showHelp);
    app.add_flag ("--version", options.showVersion);
    app.add_flag ("--force", options.force);
    app.add_flag ("--json", options.json);
    app.add_flag ("-q,--quiet", options.quiet);

    // Path options land here as std::string first and are copied into options only after the
    // empty-value check in the loop below.
    std::string statePath, saveStatePath, automationPath, outDir, plotPath;
    // The returned Option pointers are kept so count() can tell an absent option from one given
    // with an empty value.
    auto* width = app.add_option ("--width", raw.width);
    auto* enabled = app.add_option ("--enabled", raw.enabled);
    auto* block = app.add_option ("--block", raw.block);
    auto* format = app.add_option ("--format", raw.format);
    auto* bits = app.add_option ("--bits", raw.bits);
    auto* state = app.add_option ("--state", statePath);
    auto* saveState = app.add_option ("--save-state", saveStatePath);
    auto* automation = app.add_option ("--automation", automationPath);
    auto* out = app.add_option ("--out-dir", outDir);
    auto* plot = app.add_option ("--plot", plotPath);
    auto* plotScale = app.add_option ("--plot-scale", raw.plotScale);
    app.add_option ("files", raw.files);

    // CLI11's vector overload of parse expects its arguments in reverse order and takes them from
    // the back, so the array is reversed to be read in the order given.
    std::vector<std::string> reversed;
    for (int i = args.size(); --i >= 0;)
        reversed.push_back (args[i].toStdString());

    try
    {
        app.parse (reversed);
    }
    catch (const CLI::ParseError& error)
    {
        // --help anywhere wins over what else is wrong, as it always has.
        if (args.contains ("--help") || args.contains ("-h"))
        {
            options.showHelp = true;
            return result;
        }

        return fail (describeParseError (error));
    }

    // No value is checked for help or version, so --version with a nonsense --width still prints
    // the version.
    if (options.showHelp || options.showVersion)
        return result;

    // Each value check runs only when the option was given; otherwise the field keeps its default,
    // an empty optional or a blockSize of 512.
    if (width->count() > 0)
    {
        options.width = parseWidth (raw.width);
        if (! options.width.has_value())
            return fail ("--width must be a number from -1 to 1, not " + juce::String (raw.width).quoted());
    }

    if (enabled->count() > 0)
    {
        options.enabled = parseOnOff (raw.enabled);
        if (! options.enabled.has_value())
            return fail ("--enabled must be on or off, not " + juce::String (raw.enabled).quoted());
    }

    if (block->count() > 0)
    {
        const auto size = parseBlockSize (raw.block);
        if (! size.has_value())
            return fail ("--block must be a whole number from 1 to " + juce::String (maxBlockSize) + ", not " + juce::String (raw.block).quoted());
        options.blockSize = *size;
    }

    // "same" and a container name fill separate fields; when the option is absent, both stay
    // unset.
    if (format->count() > 0)
    {
        if (raw.format == "same")       options.sameFormat = true;
        else if (raw.format == "wav")   options.container = Container::wav;
        else if (raw.format == "aiff")  options.container = Container::aiff;
        else if (raw.format == "flac")  options.container = Container::flac;
        else return fail ("--format must be wav, aiff, flac or same, not " + juce::String (raw.format).quoted());
    }

    if (bits->count() > 0)
    {
        options.sampleType = parseBits (raw.bits);
        if (! options.sampleType.has_value())
            return fail ("--bits must be 16, 24, 32 or float, not " + juce::String (raw.bits).quoted());
    }

    // Each tuple holds the Option, the raw string and the RenderOptions field it fills, so all
    // five path options share one empty-value check and one message.
    for (auto [option, value, target] : { std::tuple { state, &statePath, &options.statePath },
                                          std::tuple { saveState, &saveStatePath, &options.saveStatePath },
                                          std::tuple { automation, &automationPath, &options.automationPath },
                                          std::tuple { out, &outDir, &options.outDir },
                                          std::tuple { plot, &plotPath, &options.plotPath } })
    {
        if (option->count() == 0)
            continue;

        // --out-dir always names a folder, and --plot does too once --out-dir is given, since the
        // pictures then go into it; this only chooses the wording of the error.
        const auto namesFolder = option == out || (option == plot && out->count() > 0);

        // An explicit empty value such as --state "" is refused here; an absent option was skipped
        // above.
        if (value->empty())
            return fail (juce::String (option->get_name()) + " needs " + (namesFolder ? "a folder name" : "a file name"));

        *target = juce::String::fromUTF8 (value->c_str());
    }

    // "-" is accepted for the input and output files but not for the picture.
    if (options.plotPath == "-")
        return fail ("--plot needs a file name: the picture cannot go to standard output");

    if (plotScale->count() > 0)
    {
        // The range is checked before the pairing: "--plot-scale 3" without --plot reports the
        // range, while "1.5" with --plot stores 1.5f.
        const auto scale = parseDecimal (raw.plotScale);
        if (! scale.has_value() || *scale < 1.0 || *scale > (double) maxPlotScale)
            return fail ("--plot-scale must be a number from 1 to " + juce::String ((int) maxPlotScale) + ", not " + juce::String (raw.plotScale).quoted());
        if (plot->count() == 0)
            return fail ("--plot-scale goes with --plot");
        options.plotScale = (float) *scale;
    }

    for (const auto& name : raw.files)
        options.inputPaths.add (juce::String::fromUTF8 (name.c_str()));

    // With --out-dir every positional name is an input; otherwise exactly two names are required.
    if (options.outDir.isNotEmpty())
    {
        if (options.inputPaths.isEmpty())
            return fail ("expected one or more input files with --out-dir");

        if (options.inputPaths.contains ("-"))
            return fail ("standard input (-) cannot go with --out-dir");

        // A single state file cannot be written for several renders.
        if (options.inputPaths.size() > 1 && options.saveStatePath.isNotEmpty())
            return fail ("--save-state takes a single input");
    }
    else
    {
        // Example: "in.wav out.flac" leaves inputPaths holding in.wav and outputPath holding
        // out.flac; one name or three fail, and the too-many message lists them all.
        if (options.inputPaths.size() != 2)
            return fail (options.inputPaths.size() < 2 ? "expected an input and an output file (or --out-dir for several inputs)"
                                                       : "too many file names: " + options.inputPaths.joinIntoString (" ")
                                                             + " (use --out-dir DIR for several inputs)");

        options.outputPath = options.inputPaths[1];
        // Removing the second name leaves the single input at index 0, where inputPath() reads it.
        options.inputPaths.remove (1);
    }

    // In a single render the output has already been taken out of inputPaths, so an empty output
    // name is caught by the next check instead.
    for (const auto& name : options.inputPaths)
        if (name.isEmpty())
            return fail ("file names must not be empty");

    // This catches a single render whose second name was "".
    if (options.outputPath.isEmpty() && options.outDir.isEmpty())
        return fail ("file names must not be empty");

    if (options.sameFormat && options.container.has_value())
        return fail ("--format takes one value");

    // Without a saved state there is no width to fall back on that the user chose.
    if (! options.width.has_value() && options.statePath.isEmpty())
        return fail ("--width is required unless --state gives one");

    return result;
}

// The text is fixed; --help prints only this, so an option added to parseArguments needs its line
// here too.
juce::String usageText()
{
    return "usage: quellmar-render IN OUT --width W [options]\n"
           "       quellmar-render IN... --out-dir DIR --width W [options]\n"
           "\n"
           "Runs a stereo audio file through the Quellmar processor and writes the result.\n"
           "IN or OUT may be - for standard input or output.\n"
           "\n"
           "  --width W             width from -1 (narrow) to 1 (wide); 0 leaves the image as it is\n"
           "  --enabled on|off      effect on (default) or off\n"
           "  --block N             samples per processing block, as a host would use (default 512)\n"
           "  --state FILE          load a saved plug-in state; --width and --enabled override it\n"
           "  --save-state FILE     write the state of the settings used, as the plug-in saves it\n"
           "  --automation FILE     lines of 'seconds width' or 'seconds width on|off', applied at the\n"
           "                        start of each block\n"
           "  --format F            wav (default), aiff, flac, or same: the input's format\n"
           "  --bits B              16, 24, 32 or float; default: float, the input's with --format same,\n"
           "                        24 at most for FLAC\n"
           "  --out-dir DIR         render each IN into DIR, two at a time\n"
           "  --plot PICTURE.png    draw the stereo image before and after into a PNG picture;\n"
           "                        with --out-dir, --plot DIR draws DIR/NAME.png for each IN\n"
           "  --plot-scale S        the picture's size over its natural 1200 x 800, 1 to 2 (2: HiDPI)\n"
           "  --force               replace existing outputs (and the --save-state file and picture)\n"
           "  --json                print the report as JSON\n"
           "  -q, --quiet           print no report, only warnings and errors\n"
           "  --version             print the version\n"
           "  -h, --help            show this text\n"
           "\n"
           "Exit status: 0 on success, 1 when a file cannot be used, 2 for bad arguments.\n";
}
}
