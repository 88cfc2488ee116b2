/*
 * Tests XmlPreflight::isSafeToParse, a scan that judges whether the XML parser's nesting would
 * stay within a given depth. Accepted texts include saved state, exactly 64 levels, and markup
 * hidden in comments, CDATA or values. Refused texts reach 65 levels through constructs the scan
 * must read as the parser does, or contain an internal DTD subset, a hexadecimal reference cut off
 * at the end, an instruction followed by text, or thousands of unterminated '&'. Further tests
 * check that the depth count stays exact after unusual constructs, and that non-ASCII name
 * characters follow the C library's classification in the current locale.
 */
#include "XmlPreflight.h"
#include "helpers/StateBlobText.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

namespace
{
using StateBlobText::repeat;

// Gives depth opening tags, then depth closing tags; for example, nested (2) is "<a><a></a></a>".
std::string nested (int depth, const std::string& open = "<a>", const std::string& close = "</a>")
{
    return repeat (open, depth) + repeat (close, depth);
}

bool safe (const std::string& text, int maxDepth = 64)
{
    // The bytes are read as UTF-8, and the default limit is 64 levels.
    return XmlPreflight::isSafeToParse (juce::String::fromUTF8 (text.data(), (int) text.size()), maxDepth);
}

struct Case
{
    const char* name;
    std::string text;
    bool safe;
};

TEST (XmlPreflight, AcceptsWhatTheParserReadsSafely)
{
    const Case cases[] {
        { "saved state", "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <Parameters><PARAM id=\"enabled\" value=\"1.0\"/>"
                         "<PARAM id=\"width\" value=\"0.0\"/></Parameters>", true },
        { "64 levels", nested (64), true },
        { "64 levels of empty-element siblings", "<r>" + repeat ("<a/>", 5000) + nested (62) + "</r>", true },
        { "comments, instructions and CDATA", "<!-- c --><?pi x?><r><!-- <a><a> --><![CDATA[<a><a>]]><?pi?><b/>t</r>", true },
        { "references in text and values", "<r a=\"&amp;&lt;&#60;&#x3C;&QUOT;\">&gt;&apos;&#x10FFFF;&#123456789012;</r>", true },
        { "markup in values", "<r a='<a><a>' b=\"/></a>\"></r>", true },
        { "trailing bytes after the root", "<r/>&#x" + repeat ("<a>", 100) + "<?", true },
        { "DTD without an internal subset", "<!DOCTYPE r SYSTEM \"x.dtd\"><r/>", true },
        { "no root element", "text only &#x", true },
        { "unterminated comment", "<r><!-- " + repeat ("<a>", 100), true },
        { "close tag without '>'", "<r><a></a" + repeat ("<a", 100), true },
        { "unknown entity, shallow", "<r>&nbsp;<a/></r>", true },
        { "instruction before an element", "<r><?pi?><a/><?pi?> </r>", true },
    };

    for (const auto& c : cases)
        EXPECT_EQ (safe (c.text), c.safe) << c.name;
}

TEST (XmlPreflight, RefusesWhatWouldExhaustOrOverrunTheParser)
{
    // Most of these repeat 65 times a tag whose apparent '/>' or '</' lies inside a value, text,
    // comment, CDATA or instruction. The parser does not close on it, so 65 elements stay open,
    // one more than the default limit.
    const Case cases[] {
        { "65 levels", nested (65), false },
        { "'/>' in attribute values", repeat ("<a x=\"/>\">", 65), false },
        { "'/>' in text", repeat ("<a>/>", 65), false },
        { "'</' in comments", repeat ("<a><!-- </a> -->", 65), false },
        { "'</' in CDATA", repeat ("<a><![CDATA[</a>]]>", 65), false },
        { "'/>' in instructions", repeat ("<a><?x /> ?>", 65), false },
        { "an entity reference hiding a ';'-less jump", repeat ("<a x=\"&\"/>;\">", 65), false },
        { "a comment inside a tag", repeat ("<a <!-- /> -->>", 65), false },
        { "a gap after '<'", repeat ("< a>", 65), false },
        { "markup inside an unknown entity", "<r>&" + repeat ("<a>", 64) + ";</r>", false },
        { "internal DTD subset", "<!DOCTYPE r [<!ENTITY e \"&xe;\">]><r>&e;</r>", false },
        { "internal DTD subset after comments", "<?xml version=\"1.0\"?><!-- c --><!DOCTYPE r [ ]><r/>", false },
        { "hexadecimal reference at the text's end, in a value", "<r a=\"&#x", false },
        { "hexadecimal reference at the text's end, in text", "<r>&#x1234567", false },
        { "hexadecimal reference at the end of a markup reference", "<r>&<a>&#x41;</r>", false },
        { "instruction followed by text", "<r><?pi?>x</r>", false },
        { "instruction and comment followed by text", "<r>a<!--c--><?pi?> b</r>", false },
        { "instruction after a construct the scan does not follow", "<r>&nbsp;<?pi?>x</r>", false },
        { "unterminated references searching to the end", "<r>" + repeat ("&", 1 << 13) + "</r>", false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (safe (c.text), c.safe) << c.name;
}

// The scan follows the parser through every construct, so a flat document stays two levels deep
// whatever comes before its elements, and nesting is counted where the parser would nest.
TEST (XmlPreflight, DepthStaysExactAfterEveryConstruct)
{
    // Each construct comes first in the root's content, before the flat or nested elements that
    // probe the depth count.
    const struct { const char* name; std::string construct; } constructs[] {
        { "unknown entity", "&nbsp;" },
        { "unknown entity whose ';' is far ahead", "&x<y/><z/>;" },
        { "markup entity", "&<b/><c/>;" },
        { "non-ASCII element name", "<b\xC3\xA6\xC3\xB8/>" },
        { "non-ASCII attribute name", "<b \xC3\xA6=\"1\"/>" },
        { "unquoted attribute", "<b x=1>" },
        { "attribute without '='", "<b x y=\"1\"/>" },
        { "stray character in a tag", "<b %/>" },
        { "'<' with no name", "<b>< %" },
        { "hexadecimal reference without ';'", "&#x41 x" },
        { "decimal reference without ';' (up to 13 characters)", "&#65 without a semicolon" },
        { "'&#' without digits", "&#z" },
    };

    for (const auto& c : constructs)
    {
        SCOPED_TRACE (c.name);
        // A root holding 63 empty elements must stay within depth 2, whatever the construct before
        // them.
        EXPECT_TRUE (safe ("<r>" + c.construct + repeat ("<a/>", 63) + "</r>", 2));
        EXPECT_TRUE (safe ("<r>" + c.construct + nested (63) + "</r>", 64));
        // Root plus 63 nested levels is 64 and fits; root plus 64 is 65 and is refused.
        EXPECT_FALSE (safe ("<r>" + c.construct + nested (64) + "</r>", 64));
    }

    // Where the parser nests, the count does too.
    EXPECT_TRUE (safe (nested (3), 3));
    EXPECT_FALSE (safe (nested (4), 3));
    EXPECT_TRUE (safe ("<r>&<a/><b/>;</r>", 2));
    // Elements read from an entity's name count as nesting inside it, so two open elements under
    // the root exceed a limit of 2.
    EXPECT_FALSE (safe ("<r>&<a><b>;</r>", 2)) << "elements read from an entity's name nest inside it";
    EXPECT_FALSE (safe ("<r><b x='1'><c/></b></r>", 2)) << "a quoted value leaves the element open";
}

// Whether a non-ASCII character belongs to a name is the C library's answer in the present locale;
// the scan asks the same question as the parser, so it counts an element the parser opens there.
TEST (XmlPreflight, NonAsciiNamesCountAsTheParserCountsThemInEachLocale)
{
    // Copies the current locale name, because the pointer setlocale returns can be overwritten by
    // the next call.
    const std::string previousLocale = std::setlocale (LC_CTYPE, nullptr);
    // If the non-ASCII name opens an element, the depth is root + 1 + 63 = 65 and the text is
    // unsafe; otherwise it is 64.
    const auto document = "<r><b\xC3\xA6>" + nested (63) + "</r>";

    for (const auto* locale : { "C", "C.UTF-8" })
    {
        SCOPED_TRACE (locale);

        // A locale the system lacks, which C.UTF-8 may be, is skipped rather than failed.
        if (std::setlocale (LC_CTYPE, locale) == nullptr)
            continue;

        // In a UTF-8 locale the name is "b\xC3\xA6" and the element opens; in "C" the tag ends at the letter.
        const auto opens = juce::CharacterFunctions::isLetterOrDigit ((juce::juce_wchar) 0xe6);
        EXPECT_EQ (opens, std::string (locale) != "C");
        EXPECT_EQ (safe (document), ! opens);
    }

    // Restores the caller's locale so that later tests see the classification they started with.
    std::setlocale (LC_CTYPE, previousLocale.c_str());
}
}
