/*
 * Checks the shared UI look against fixed expectations: each named colour constant against a
 * literal ARGB value, the embedded resource lookup and the font bytes it hands out, the typeface
 * loader's caching, and the text styles built on those typefaces. The palette table binds each
 * constant by reference, so the identity checks compare the addresses of the real constants, not
 * copies of them. The font tests depend on the loader handing out one shared typeface per font,
 * which makes pointer comparisons between a style's typeface and the loader's meaningful. The
 * resource tests walk the raw TrueType table directory straight from the embedded bytes to show
 * that each font is a whole file.
 */
#include <set>

#include <BinaryData.h>
#include <gtest/gtest.h>

#include "SharedUI/Colors.h"
#include "SharedUI/FontLoader.h"
#include "SharedUI/Fonts.h"

namespace
{
namespace Colors = TarnwickAudio::Colors;
namespace Fonts = TarnwickAudio::Fonts;
namespace FontLoader = TarnwickAudio::FontLoader;

//==============================================================================
struct PaletteEntry
{
    // Used only in failure messages, so a mismatch names its constant.
    const char* name;
    // Held by reference, so &entry.colour is the address of the constant itself, which the
    // translucency and identity tests below rely on.
    const juce::Colour& colour;
    // Expected value in 0xAARRGGBB order, the layout juce::Colour::getARGB returns.
    juce::uint32 argb;
};

// Every entry, in declaration order, with its value.
const PaletteEntry palette[] = {
    { "bgDeep",         Colors::bgDeep,         0xFF080E14 },
    { "bgShellTop",     Colors::bgShellTop,     0xFF162430 },
    { "bgShellMid",     Colors::bgShellMid,     0xFF101A24 },
    { "bgShellBottom",  Colors::bgShellBottom,  0xFF0C141E },
    { "bgInput",        Colors::bgInput,        0xFF162430 },
    { "borderShell",    Colors::borderShell,    0xFF1E2E3C },
    { "borderSection",  Colors::borderSection,  0xFF1A2A38 },
    { "borderHeader",   Colors::borderHeader,   0xFF18242E },
    { "borderDivider",  Colors::borderDivider,  0xFF243848 },
    { "borderButton",   Colors::borderButton,   0xFF243848 },
    { "dividerInner",   Colors::dividerInner,   0xFF141E28 },
    { "teal",           Colors::teal,           0xFF4BB8E0 },
    { "warm",           Colors::warm,           0xFFE0913E },
    { "rose",           Colors::rose,           0xFFCC5670 },
    { "mint",           Colors::mint,           0xFF38C898 },
    { "knobBodyLight",  Colors::knobBodyLight,  0xFF2E4258 },
    { "knobBodyMid",    Colors::knobBodyMid,    0xFF1A2C3A },
    { "knobBodyDark",   Colors::knobBodyDark,   0xFF101C28 },
    { "knobInnerLight", Colors::knobInnerLight, 0xFF243848 },
    { "knobInnerDark",  Colors::knobInnerDark,  0xFF0E1820 },
    { "knobTrack",      Colors::knobTrack,      0xFF0C1620 },
    { "knobTrackDeep",  Colors::knobTrackDeep,  0xFF060C14 },
    { "knobStroke",     Colors::knobStroke,     0xFF0A1420 },
    { "knobHighlight",  Colors::knobHighlight,  0x0BFFFFFF },
    { "textTitle",      Colors::textTitle,      0xFFC8D8EA },
    { "textValue",      Colors::textValue,      0xFFC0D0E2 },
    { "textLabel",      Colors::textLabel,      0xFF7A9AB0 },
    { "textUnit",       Colors::textUnit,       0xFF6888A0 },
    { "textBrand",      Colors::textBrand,      0xFF5A7A92 },
    { "textMuted",      Colors::textMuted,      0xFF3A5268 },
    { "logoFill",       Colors::logoFill,       0xFF4A6A82 },
    { "tickMark",       Colors::tickMark,       0xFF1A2838 },
    { "meterLow",       Colors::meterLow,       0xFF38C898 },
    { "meterMid",       Colors::meterMid,       0xFF8BC34A },
    { "meterHigh",      Colors::meterHigh,      0xFFE0913E },
    { "meterClip",      Colors::meterClip,      0xFFCC5670 },
    { "meterBg",        Colors::meterBg,        0xFF0A1018 },
    { "nodeBlue",       Colors::nodeBlue,       0xFF5A9BCF },
    { "nodeGreen",      Colors::nodeGreen,      0xFF6ABF8A },
    { "nodeOrange",     Colors::nodeOrange,     0xFFCF8A5A },
    { "nodePurple",     Colors::nodePurple,     0xFF9A7ACF },
    { "nodeRed",        Colors::nodeRed,        0xFFCF6A6A },
    { "nodeCyan",       Colors::nodeCyan,       0xFF5ACFCF },
    { "nodeYellow",     Colors::nodeYellow,     0xFFCFCF5A },
    { "nodePink",       Colors::nodePink,       0xFFCF7A9A },
    { "saturationGlow", Colors::saturationGlow, 0xFFFFC107 },
    { "warnAmber",      Colors::warnAmber,      0xFFFFC107 },
    { "dangerRed",      Colors::dangerRed,      0xFFE53935 },
    { "accentGreen",    Colors::accentGreen,    0xFF4CAF50 },
    { "fetColor",       Colors::fetColor,       0xFF4BB8E0 },
    { "optoColor",      Colors::optoColor,      0xFFE0913E },
};

TEST (Palette, EveryEntryHasItsValue)
{
    // Pins this table's own length at 51 before the loop, so dropping or adding an entry here also
    // means changing the count.
    ASSERT_EQ (std::size (palette), 51u);

    for (const auto& entry : palette)
        EXPECT_EQ (entry.colour.getARGB(), entry.argb) << entry.name;
}

TEST (Palette, OnlyKnobHighlightIsTranslucent)
{
    for (const auto& entry : palette)
    {
        // Chosen by address rather than by value, so only the knobHighlight object itself may have
        // alpha 0x0B, and every other entry must be fully opaque.
        const auto expectedAlpha = &entry.colour == &Colors::knobHighlight ? 0x0B : 0xFF;
        EXPECT_EQ (entry.colour.getAlpha(), expectedAlpha) << entry.name;
    }

    // With its alpha forced to 0xFF the highlight equals plain white, so only its alpha makes it
    // faint.
    EXPECT_EQ (Colors::knobHighlight.withAlpha ((juce::uint8) 0xFF), juce::Colours::white);
}

TEST (Palette, EqualValuesStaySeparateConstants)
{
    // Groups of entries that share a value; each must still be an object of its own.
    const std::vector<std::vector<const juce::Colour*>> equalGroups {
        { &Colors::bgInput, &Colors::bgShellTop },
        { &Colors::borderButton, &Colors::borderDivider, &Colors::knobInnerLight },
        { &Colors::teal, &Colors::fetColor },
        { &Colors::warm, &Colors::meterHigh, &Colors::optoColor },
        { &Colors::saturationGlow, &Colors::warnAmber },
    };

    // Within each group, every member must equal the group's first one, which also shows that the
    // grouping agrees with the values in the table.
    for (const auto& group : equalGroups)
        for (const auto* colour : group)
            EXPECT_EQ (*colour, *group.front()) << colour->toDisplayString (true);

    // std::set::insert reports false in .second for an address it already holds, so any two
    // entries bound to the same object fail here, even when their values are meant to be equal.
    std::set<const juce::Colour*> addresses;
    for (const auto& entry : palette)
        EXPECT_TRUE (addresses.insert (&entry.colour).second) << entry.name << " shares its object";
}

//==============================================================================
struct ResourceCase
{
    const char* label;
    const char* name;
    // Compared as a pointer, so a hit must return the very array the named constant refers to.
    const char* expectedData;
    // The size the lookup must write back; each miss expects 0 together with a nullptr result.
    int expectedSize;
};

TEST (BinaryData, LooksUpResourcesByName)
{
    const ResourceCase cases[] {
        { "DM Sans",                    "DMSans_ttf",         BinaryData::DMSans_ttf,         56344 },
        { "Instrument Sans",            "InstrumentSans_ttf", BinaryData::InstrumentSans_ttf, 68028 },
        { "original file name",         "DMSans.ttf",         nullptr,                        0 },
        { "wrong case",                 "dmsans_ttf",         nullptr,                        0 },
        { "unknown",                    "Logo_png",           nullptr,                        0 },
        { "empty",                      "",                   nullptr,                        0 },
        { "null",                       nullptr,              nullptr,                        0 },
        // Only the name's hash is compared: "E." hashes like "DM" (69 * 31 + 46 == 68 * 31 + 77).
        { "name with the same hash",    "E.Sans_ttf",         BinaryData::DMSans_ttf,         56344 },
    };

    for (const auto& c : cases)
    {
        // Starts at -1 so that a lookup returning without writing the size is caught, since even
        // misses are expected to write 0.
        int size = -1;
        EXPECT_EQ (BinaryData::getNamedResource (c.name, size), c.expectedData) << c.label;
        EXPECT_EQ (size, c.expectedSize) << c.label;
    }

    // The size constants must agree with what the lookup reports for each font.
    EXPECT_EQ (BinaryData::DMSans_ttfSize, 56344);
    EXPECT_EQ (BinaryData::InstrumentSans_ttfSize, 68028);
}

TEST (BinaryData, ListsNamesAndOriginalFileNamesInOrder)
{
    // ASSERT, so the index reads below never run past the two lists.
    ASSERT_EQ (BinaryData::namedResourceListSize, 2);
    EXPECT_STREQ (BinaryData::namedResourceList[0], "DMSans_ttf");
    EXPECT_STREQ (BinaryData::namedResourceList[1], "InstrumentSans_ttf");
    EXPECT_STREQ (BinaryData::originalFilenames[0], "DMSans.ttf");
    EXPECT_STREQ (BinaryData::originalFilenames[1], "InstrumentSans.ttf");

    // The resource name maps to its file name; anything else returns nullptr, including the file
    // name itself, a name that only shares a hash, the empty string and null.
    const std::pair<const char*, const char*> cases[] {
        { "DMSans_ttf",         "DMSans.ttf" },
        { "InstrumentSans_ttf", "InstrumentSans.ttf" },
        { "DMSans.ttf",         nullptr },
        { "E.Sans_ttf",         nullptr },   // names are compared exactly here, not by hash
        { "",                   nullptr },
        { nullptr,              nullptr },
    };

    for (const auto& [name, expected] : cases)
        EXPECT_STREQ (BinaryData::getNamedResourceOriginalFilename (name), expected)
            << (name != nullptr ? name : "(null)");
}

// Reads four bytes at data + offset as an unsigned big-endian integer, the byte order TrueType
// uses; the caller must keep offset + 4 within the data.
juce::uint32 bigEndian32 (const char* data, int offset)
{
    return juce::ByteOrder::bigEndianInt (data + offset);
}

TEST (BinaryData, FontFilesAreWholeTrueTypeFiles)
{
    const std::tuple<const char*, const char*, int> fonts[] {
        { "DMSans.ttf",         BinaryData::DMSans_ttf,         BinaryData::DMSans_ttfSize },
        { "InstrumentSans.ttf", BinaryData::InstrumentSans_ttf, BinaryData::InstrumentSans_ttfSize },
    };

    for (const auto& [name, data, size] : fonts)
    {
        // A TrueType file opens with a 12-byte offset table (a 4-byte version, the table count at
        // bytes 4-5, then three more 16-bit fields), so fewer bytes cannot hold it.
        ASSERT_GE (size, 12) << name;
        // 0x00010000 is the version tag of a font with TrueType outlines.
        EXPECT_EQ (bigEndian32 (data, 0), 0x00010000u) << name;

        const auto numTables = (int) juce::ByteOrder::bigEndianShort (data + 4);
        // Each table record is 16 bytes (tag, checksum, offset, length), so with 17 tables the
        // directory ends at 12 + 16 * 17 = 284.
        const auto directoryEnd = 12 + 16 * numTables;
        ASSERT_GT (numTables, 0) << name;
        // Checked before the loop, so no record read goes past the end of the data.
        ASSERT_LE (directoryEnd, size) << name;

        juce::int64 lastTableEnd = 0;
        for (int record = 12; record < directoryEnd; record += 16)
        {
            // Offset is at bytes 8-11 and length at bytes 12-15 of each record; both are widened
            // to 64 bits so offset + length cannot wrap near 2^32.
            const auto offset = (juce::int64) bigEndian32 (data, record + 8);
            const auto length = (juce::int64) bigEndian32 (data, record + 12);
            // Tables must start after the directory; the record's first four bytes are its tag,
            // printed to name the failing table.
            EXPECT_GE (offset, directoryEnd) << name << " table " << juce::String (data + record, 4);
            lastTableEnd = std::max (lastTableEnd, offset + length);
        }

        // The furthest end of any table must fit within the data, which a truncated file would
        // fail.
        EXPECT_LE (lastTableEnd, size) << name;
    }
}

//==============================================================================
TEST (FontLoader, MakesEachTypefaceOnceAndSharesIt)
{
    const auto dmSans = FontLoader::getDMSansTypeface();
    const auto instrumentSans = FontLoader::getInstrumentSansTypeface();
    // ASSERT, because every later line dereferences these pointers.
    ASSERT_NE (dmSans, nullptr);
    ASSERT_NE (instrumentSans, nullptr);

    EXPECT_EQ (dmSans->getName(), "DM Sans");
    EXPECT_EQ (instrumentSans->getName(), "Instrument Sans");

    // Every call hands out one more reference to the same object.
    const auto referencesBefore = dmSans->getReferenceCount();
    {
        // Counted against the earlier baseline, because the loader and fonts built earlier may
        // already hold references; the copy must add exactly one, and leaving the block must
        // remove it.
        const auto again = FontLoader::getDMSansTypeface();
        EXPECT_EQ (again.get(), dmSans.get());
        EXPECT_EQ (dmSans->getReferenceCount(), referencesBefore + 1);
    }
    EXPECT_EQ (dmSans->getReferenceCount(), referencesBefore);

    EXPECT_EQ (FontLoader::getInstrumentSansTypeface().get(), instrumentSans.get());

    // Fonts built on it neither copy nor replace the shared typeface.
    EXPECT_EQ (Fonts::label().getTypefacePtr().get(), dmSans.get());
    EXPECT_EQ (Fonts::version().getTypefacePtr().get(), dmSans.get());
    // Asked again after the fonts were built, the loader still returns the original object.
    EXPECT_EQ (FontLoader::getDMSansTypeface().get(), dmSans.get());
}

struct FontCase
{
    const char* name;
    // The style function under test, called once per case.
    juce::Font (*make)();
    // The loader getter whose shared typeface the font must point at.
    juce::Typeface::Ptr (*typeface)();
    float height;
    // Compared with EXPECT_EQ, so the style must produce exactly this float, not a value near it.
    float kerning;
};

TEST (Fonts, EachStyleHasItsTypefaceHeightAndKerning)
{
    const FontCase cases[] {
        { "label",   Fonts::label,   FontLoader::getDMSansTypeface,         12.0f, 0.12f },
        { "title",   Fonts::title,   FontLoader::getInstrumentSansTypeface, 30.0f, 0.0f },
        { "version", Fonts::version, FontLoader::getDMSansTypeface,         12.0f, 0.0f },
        { "brand",   Fonts::brand,   FontLoader::getDMSansTypeface,         13.0f, 0.2f },
        { "button",  Fonts::button,  FontLoader::getDMSansTypeface,         13.0f, 0.06f },
    };

    for (const auto& c : cases)
    {
        const auto font = c.make();
        // Pointer equality shows the style reuses the loader's shared typeface rather than one
        // loaded again from the same bytes.
        EXPECT_EQ (font.getTypefacePtr().get(), c.typeface().get()) << c.name;
        EXPECT_EQ (font.getHeight(), c.height) << c.name;
        EXPECT_EQ (font.getExtraKerningFactor(), c.kerning) << c.name;
        EXPECT_EQ (font.getStyleFlags(), juce::Font::plain) << c.name;
        EXPECT_EQ (font.getHorizontalScale(), 1.0f) << c.name;
        // A positive width for a non-empty string shows the typeface can really measure glyphs.
        EXPECT_GT (font.getStringWidthFloat ("WIDTH"), 0.0f) << c.name;
    }
}

TEST (Fonts, EachCallReturnsAnIndependentFont)
{
    auto changed = Fonts::button();
    changed.setHeight (40.0f);
    changed.setExtraKerningFactor (0.5f);

    // Editing one returned font leaves later calls at the style's own height and kerning, so each
    // call builds a new font and callers may change their copy freely.
    EXPECT_EQ (Fonts::button().getHeight(), 13.0f);
    EXPECT_EQ (Fonts::button().getExtraKerningFactor(), 0.06f);
}

TEST (Fonts, EmptyTypefaceFallsBackToDefaultSansSerif)
{
    const std::pair<float, float> metrics[] { { 12.0f, 0.12f }, { 30.0f, 0.0f } };

    for (const auto& [height, kerning] : metrics)
    {
        // A null typeface gives a font named with the platform's default sans-serif name that
        // still carries the requested height and kerning.
        const auto font = Fonts::fromTypeface (nullptr, height, kerning);
        EXPECT_EQ (font.getTypefaceName(), juce::Font::getDefaultSansSerifFontName()) << height;
        EXPECT_EQ (font.getHeight(), height) << height;
        EXPECT_EQ (font.getExtraKerningFactor(), kerning) << height;
        // The fallback must not add bold or italic.
        EXPECT_EQ (font.getStyleFlags(), juce::Font::plain) << height;

        // Measuring and drawing with it must work whether or not the system has such a font.
        EXPECT_GE (font.getStringWidthFloat ("WIDTH"), 0.0f) << height;
        // Nothing is checked in the image; drawing into a cleared 120x40 ARGB image only has to
        // complete.
        juce::Image image (juce::Image::ARGB, 120, 40, true);
        juce::Graphics g (image);
        g.setFont (font);
        g.drawText ("WIDTH", image.getBounds(), juce::Justification::centred);
    }
}
}
