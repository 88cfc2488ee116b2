/*
 * Checks the renderer's command-line parser. parseDecimal and parseWidth are tested on single
 * tokens, and parseArguments on whole command lines for the options it fills, the defaults it
 * leaves and the error text it gives for each kind of bad input. Each test is a table of input and
 * expected result, so a new case needs only a new row.
 */
#include "RenderOptions.h"
#include "TextNumbers.h"

#include <gtest/gtest.h>

using namespace QuellmarRender;

namespace
{
    // Splits at spaces but leaves spans inside double quotes unsplit, so a test can write a whole
    // command line as one string.
    ParsedArguments parse (const juce::String& commandLine)
    {
        return parseArguments (juce::StringArray::fromTokens (commandLine, " ", "\""));
    }
}

TEST (RenderNumbers, DecimalsAreReadWholeOrNotAtAll)
{
    // Per these rows, text is accepted only when all of it, apart from surrounding spaces, is one
    // finite decimal. A single sign, a missing digit before the point and an exponent are allowed.
    // Trailing text, NaN, infinity, overflow such as 1e400, hex floats, a comma as the point and
    // doubled signs are all refused.
    const struct { const char* text; std::optional<double> expected; } cases[] {
        { "0.5", 0.5 }, { "-1", -1.0 }, { "+.25", 0.25 }, { "1e-2", 0.01 }, { " 0.3 ", 0.3 },
        { "", std::nullopt }, { "abc", std::nullopt }, { "0.5x", std::nullopt }, { "nan", std::nullopt },
        { "inf", std::nullopt }, { "-inf", std::nullopt }, { "1e400", std::nullopt }, { "+-1", std::nullopt },
        { "0x1p-1", std::nullopt }, { "1,5", std::nullopt }, { "--1", std::nullopt },
    };

    for (const auto& c : cases)
        EXPECT_EQ (parseDecimal (c.text), c.expected) << "text \"" << c.text << "\"";
}

TEST (RenderNumbers, WidthsOutsideTheRangeAreRefused)
{
    // Both ends of -1 to 1 are accepted; anything past them, even by 0.0001, and any non-number
    // gives no value.
    const struct { const char* text; std::optional<float> expected; } cases[] {
        { "-1", -1.0f }, { "1", 1.0f }, { "0", 0.0f }, { "-0.37", -0.37f },
        { "1.01", std::nullopt }, { "-1.0001", std::nullopt }, { "2", std::nullopt }, { "wide", std::nullopt },
    };

    for (const auto& c : cases)
        EXPECT_EQ (parseWidth (c.text), c.expected) << "text \"" << c.text << "\"";
}

TEST (RenderOptions, ReadsEveryOption)
{
    // --width=-0.5 joins the value to the name, so the minus sign cannot be taken for an option;
    // OFF in capitals must still read as off.
    const auto parsed = parse ("in.wav out.wav --width=-0.5 --enabled OFF --block 64 --state a.state "
                               "--save-state b.state --automation auto.txt --format same --force --json "
                               "--plot picture.png --plot-scale 1.5");
    ASSERT_TRUE (parsed.ok()) << parsed.error;

    const auto& o = parsed.options;
    EXPECT_EQ (o.inputPath(), "in.wav");
    EXPECT_EQ (o.outputPath, "out.wav");
    EXPECT_EQ (o.width, -0.5f);
    EXPECT_EQ (o.enabled, false);
    EXPECT_EQ (o.blockSize, 64);
    EXPECT_EQ (o.statePath, "a.state");
    EXPECT_EQ (o.saveStatePath, "b.state");
    EXPECT_EQ (o.automationPath, "auto.txt");
    EXPECT_TRUE (o.sameFormat);
    EXPECT_TRUE (o.force);
    EXPECT_TRUE (o.json);
    EXPECT_EQ (o.plotPath, "picture.png");
    EXPECT_EQ (o.plotScale, 1.5f);
}

TEST (RenderOptions, DefaultsAndOptionalWidth)
{
    const auto plain = parse ("--width 0.25 in.wav out.wav");
    ASSERT_TRUE (plain.ok()) << plain.error;
    // Without --enabled the optional stays empty, which is distinct from an explicit on or off.
    EXPECT_EQ (plain.options.blockSize, 512);
    EXPECT_FALSE (plain.options.enabled.has_value());
    EXPECT_FALSE (plain.options.sameFormat);
    EXPECT_FALSE (plain.options.force);
    EXPECT_TRUE (plain.options.plotPath.isEmpty());
    EXPECT_EQ (plain.options.plotScale, 1.0f);

    // A saved state supplies the width, so --width may be left out then.
    const auto fromState = parse ("in.wav out.wav --state s.bin");
    ASSERT_TRUE (fromState.ok()) << fromState.error;
    EXPECT_FALSE (fromState.options.width.has_value());

    // Help is reported even when the file names are missing or incomplete; ok() is not required
    // here.
    EXPECT_TRUE (parse ("--help").options.showHelp);
    EXPECT_TRUE (parse ("in.wav -h").options.showHelp);
}

TEST (RenderOptions, BadArgumentsNameTheProblem)
{
    // Errors are matched by substring, so a message may add detail around the expected text. Among
    // the rules in these rows: --block must be a positive whole number that fits, so 0, -5, 12.5
    // and 99999999999 fail; an empty value after '=' counts as missing; --plot-scale needs --plot
    // and a value from 1 to 2; with --out-dir every file name is an input, so the a.wav and b.wav
    // row has two inputs and --save-state is refused.
    const struct { const char* commandLine; const char* expectedError; } cases[] {
        { "in.wav out.wav", "--width is required" },
        { "in.wav out.wav --width 1.5", "--width must be a number from -1 to 1" },
        { "in.wav out.wav --width -1.01", "--width must be a number from -1 to 1" },
        { "in.wav out.wav --width abc", "--width must be a number from -1 to 1" },
        { "in.wav out.wav --width nan", "--width must be a number from -1 to 1" },
        { "in.wav out.wav --width", "--width needs a value" },
        { "in.wav out.wav --width 0 --enabled maybe", "--enabled must be on or off" },
        { "in.wav out.wav --width 0 --block 0", "--block must be a whole number" },
        { "in.wav out.wav --width 0 --block -5", "--block must be a whole number" },
        { "in.wav out.wav --width 0 --block 12.5", "--block must be a whole number" },
        { "in.wav out.wav --width 0 --block 99999999999", "--block must be a whole number" },
        { "in.wav out.wav --width 0 --format mp3", "--format must be wav, aiff, flac or same" },
        { "in.wav out.wav --width 0 --bits 20", "--bits must be 16, 24, 32 or float" },
        { "a.wav --out-dir d --width 0 --save-state s b.wav", "--save-state takes a single input" },
        { "- --out-dir d --width 0", "standard input (-) cannot go with --out-dir" },
        { "in.wav out.wav --width 0 --colour red", "unknown option" },
        { "in.wav out.wav --width 0 -x", "unknown option" },
        { "in.wav --width 0", "expected an input and an output file" },
        { "a.wav b.wav c.wav --width 0", "too many file names" },
        { "in.wav out.wav --width 0 --state=", "--state needs a value" },
        { "in.wav out.wav --width 0 --plot-scale 2", "--plot-scale goes with --plot" },
        { "in.wav out.wav --width 0 --plot p.png --plot-scale 0.5", "--plot-scale must be a number from 1 to 2" },
        { "in.wav out.wav --width 0 --plot p.png --plot-scale 2.5", "--plot-scale must be a number from 1 to 2" },
        { "in.wav out.wav --width 0 --plot p.png --plot-scale big", "--plot-scale must be a number from 1 to 2" },
        { "in.wav out.wav --width 0 --plot -", "the picture cannot go to standard output" },
        { "in.wav out.wav --width 0 --plot=", "--plot needs" },
        { "a.wav --out-dir d --width 0 --plot=", "--plot needs" },
    };

    for (const auto& c : cases)
    {
        const auto parsed = parse (c.commandLine);
        EXPECT_FALSE (parsed.ok()) << c.commandLine;
        EXPECT_TRUE (parsed.error.contains (c.expectedError)) << c.commandLine << " gave: " << parsed.error;
    }
}
