/*
 * Feeds crafted parameter-state texts to the processor and the headless processor and checks that
 * each load is either taken whole or ignored. Every case starts from a fresh plugin with width at
 * -0.3, so the width afterwards shows whether the document was accepted, and load's own result
 * must agree. A second test checks that value texts that are not numbers read as 0 and that
 * infinities end at the range's limits, both in the parameters and on the audio path.
 */
#include "helpers/PluginUnderTest.h"
#include "helpers/StateBlobText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace
{
using StateBlobText::blobFor;
using StateBlobText::repeat;

using Kind = PluginUnderTest::Kind;

// Against both users of the state rules: the processor and the headless processor.
class HostileState : public ::testing::TestWithParam<Kind> {};

// Every case carries this child, so an accepted document always sets width to 0.5 as a plain
// value.
const std::string widthChild = "<PARAM id=\"width\" value=\"0.5\"/>";

struct Case
{
    const char* name;
    std::string text;
    // Passed to blobFor as its third argument; it is false only for the text cut inside a
    // multi-byte sequence.
    bool terminate;
    bool accepted;   // whether width becomes 0.5
};

// Blobs that once overflowed the stack, read past the end of the text or hung the parser are
// ignored as a whole; the neighbouring harmless forms still load.
TEST_P (HostileState, DocumentsTheParserCannotReadSafelyAreIgnored)
{
    // Runs of 100000 repeated openings build nesting far deeper than the 64 levels that must still
    // load (the root plus 63). The two cases where a sequence reads as zero differ only in whether
    // the cut falls after the root or inside it.
    const Case cases[] {
        { "nesting hidden by '/>' in attribute values",
          "<Parameters>" + widthChild + repeat ("<a x=\"/>\">", 100000), true, false },
        { "nesting hidden by '/>' in text", "<Parameters>" + widthChild + repeat ("<a>/>", 100000), true, false },
        { "nesting hidden by '</' in comments",
          "<Parameters>" + widthChild + repeat ("<a><!-- </a> -->", 100000), true, false },
        { "nesting inside an entity reference",
          "<Parameters>" + widthChild + "&" + repeat ("<a>", 100000) + ";</Parameters>", true, false },
        { "self-referencing entity in an internal DTD subset",
          "<!DOCTYPE Parameters [<!ENTITY e \"&xe;\">]><Parameters>" + widthChild + "&e;</Parameters>", true, false },
        { "hexadecimal reference at the end of a markup reference",
          "<Parameters>" + widthChild + "&<a>&#x41;</Parameters>", true, false },
        { "text cut inside a multi-byte sequence", "<Parameters>" + widthChild + "x\xE2\x82", false, false },
        { "multi-byte sequence cut by the terminator", "<Parameters>" + widthChild + "</Parameters>\xE2\x82", true, false },
        { "instruction followed by text", "<Parameters>" + widthChild + "<?pi?>x</Parameters>", true, false },

        { "hexadecimal reference after the root", "<Parameters>" + widthChild + "</Parameters>&#x", true, true },
        { "instruction followed by an element", "<Parameters><?pi?>" + widthChild + "</Parameters>", true, true },
        { "unknown entity", "<Parameters>&nbsp;" + widthChild + "</Parameters>", true, true },
        { "64 levels", "<Parameters>" + widthChild + repeat ("<a>", 63) + repeat ("</a>", 63) + "</Parameters>",
          true, true },
        { "multi-byte text", "<Parameters>" + widthChild + "\xC3\xA6\xE2\x82\xAC\xF0\x9F\x8E\xB5</Parameters>", true, true },
        { "broken sequences inside, read leniently",
          "<Parameters>" + widthChild + "<Extra a=\"\xC3x\xFF<\xE5\"/>\xC3</Parameters>", true, true },
        { "a lead byte does not hide the '<' after it", "<Parameters>" + widthChild + "\xE1<a/>\xF1</Parameters>", true, true },
        { "a sequence read as zero ends the text, after the root", "<Parameters>" + widthChild + "</Parameters>\xC0\x80<", true, true },
        { "a sequence read as zero ends the text, inside the root", "<Parameters>" + widthChild + "\xE0<a/></Parameters>", true, false },
    };

    for (const auto& c : cases)
    {
        const auto p = PluginUnderTest::make (GetParam());
        p->set ("width", -0.3f);
        // Every case gets a fresh plugin. The load's result and the width must agree: 0.5 when the
        // document is accepted, the preset -0.3 when it is ignored.
        EXPECT_EQ (p->load (blobFor (c.text, 0, c.terminate)), c.accepted) << c.name;
        EXPECT_FLOAT_EQ (p->plain ("width"), c.accepted ? 0.5f : -0.3f) << c.name;
    }
}

// The framework would read these as a NaN that no range limit catches; they read as 0 like any
// other text that is not a number. Infinities are numbers and end at the range's limits.
TEST_P (HostileState, NonNumericValueTextsReadAsZero)
{
    // Expected plain values: width runs from -1 to 1 and enabled from 0 to 1, so -inf gives -1 and
    // 0, while inf gives 1 for both.
    const struct
    {
        const char* text;
        float width;
        float enabled;
    } cases[] {
        { "nan", 0.0f, 0.0f },
        { "-NaN", 0.0f, 0.0f },
        { "  nan(1)", 0.0f, 0.0f },
        { "abc", 0.0f, 0.0f },
        { "inf", 1.0f, 1.0f },
        { "-inf", -1.0f, 0.0f },
    };

    for (const auto& c : cases)
    {
        const auto p = PluginUnderTest::make (GetParam());
        p->set ("width", -0.3f);
        const auto text = std::string ("<Parameters><PARAM id=\"width\" value=\"") + c.text
                        + "\"/><PARAM id=\"enabled\" value=\"" + c.text + "\"/></Parameters>";
        p->load (blobFor (text));

        EXPECT_EQ (p->plain ("width"), c.width) << c.text;
        EXPECT_EQ (p->plain ("enabled"), c.enabled) << c.text;

        // The audio path sees a number too.
        float left[64], right[64];
        // A stereo signal that is not all zero, so a NaN parameter would carry through to the
        // checked output sample.
        for (int i = 0; i < 64; ++i)
        {
            left[i] = std::sin ((float) i * 0.3f);
            right[i] = std::cos ((float) i * 0.2f);
        }
        p->prepare (44100.0);
        p->process (left, right, 64);
        EXPECT_TRUE (std::isfinite (left[10]) && std::isfinite (right[10])) << c.text;
    }
}

// Each instance takes its name from nameOf, one per user of the state rules.
INSTANTIATE_TEST_SUITE_P (BothUsers, HostileState, ::testing::Values (Kind::processor, Kind::headless),
                          [] (const auto& info) { return PluginUnderTest::nameOf (info.param); });
}
