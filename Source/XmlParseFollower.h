#pragma once

#include <juce_core/juce_core.h>

/** Walks XML text as the framework's parser reads it, without building anything.

    Each step mirrors the parser's function of the same name, statement for statement, with the
    framework's own character pointer and character tests (so a non-ASCII name or space counts as
    the parser will count it in this process), and a count of open elements in place of the
    parser's recursion and of the tree it builds. It follows every turn the parser takes: unknown
    entities read up to their ';', an entity whose name starts with markup read as elements, a tag
    that ends early at an unquoted value or a stray character, a missing tag name closing the
    element around it. It stops at the first step the parser could not survive: an element deeper
    than the limit, a DTD with an internal subset, a hexadecimal reference that runs into the end
    of the string being read, an instruction followed by text.

    The text must be null-terminated with every multi-byte sequence complete.
*/
class XmlParseFollower final
{
public:
    XmlParseFollower (juce::String::CharPointerType text, int openElements, int maxDepth) noexcept;

    /** Follows the parser through a whole document; false where it could not read it safely. */
    bool followDocument();

private:
    enum class Outcome
    {
        element,     // an element was read; the walk is after it
        noElement,   // the parser finds no element here and returns none
        outOfData,   // the parser has run out of text: every open element ends, nothing more is read
        unsafe
    };

    enum class Step { tag, missingName, content, closed, stop, unsafe };

    Outcome readNextElement();
    juce::juce_wchar readNextChar() noexcept;
    bool skipNextWhiteSpace();
    bool skipDocumentType();
    Step readTag();
    bool readQuotedString();
    Step readChildElements();
    void skipCData();
    bool readCharacterBlock();
    bool readEntity (bool inText);
    bool markupIsSafe (const juce::String& markup) const;

    juce::String::CharPointerType input;
    int depth;
    const int maxDepth;
    bool outOfData = false;
};
