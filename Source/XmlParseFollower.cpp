#include "XmlParseFollower.h"

#include <cstring>

namespace
{
    using juce::CharacterFunctions;
    using juce::CharPointer_ASCII;

    // The parser's name characters: a table for the first 160, the C library's letters and digits above.
    bool isIdentifierChar (juce::juce_wchar c) noexcept
    {
        static constexpr juce::uint32 legalChars[] = { 0, 0x7ff6000, 0x87fffffe, 0x7fffffe, 0 };

        if (c >= 0 && c < 160)
            return (legalChars[c >> 5] & (juce::uint32) (1 << (c & 31))) != 0;

        return CharacterFunctions::isLetterOrDigit (c) || c == '_' || c == '-' || c == ':' || c == '.';
    }

    juce::String::CharPointerType findEndOfToken (juce::String::CharPointerType p) noexcept
    {
        while (isIdentifierChar (*p))
            ++p;

        return p;
    }
}

XmlParseFollower::XmlParseFollower (juce::String::CharPointerType text, int openElements, int maxDepthIn) noexcept
    : input (text), depth (openElements), maxDepth (maxDepthIn)
{
}

bool XmlParseFollower::followDocument()
{
    if (input.isEmpty())
        return true;

    // The header: anything up to "?>" after an "<?xml" the skipping left in place.
    skipNextWhiteSpace();

    if (CharacterFunctions::compareUpTo (input, CharPointer_ASCII ("<?xml"), 5) == 0)
    {
        const auto headerEnd = CharacterFunctions::find (input, CharPointer_ASCII ("?>"));

        if (headerEnd.isEmpty())
            return true;

        input = headerEnd + 2;
        skipNextWhiteSpace();
    }

    if (! skipDocumentType())
        return false;

    return readNextElement() != Outcome::unsafe;
}

// One element with everything inside it, as the parser's readNextElement reads it.
XmlParseFollower::Outcome XmlParseFollower::readNextElement()
{
    const auto outerDepth = depth;
    skipNextWhiteSpace();

    if (outOfData || *input != '<')
        return Outcome::noElement;

    for (auto next = Step::tag;;)
    {
        switch (next)
        {
            case Step::tag:
                next = readTag();
                // A missing tag name: no element, and the one around it ends.
                if (next == Step::missingName && depth == outerDepth)
                    return Outcome::noElement;
                break;

            case Step::missingName:
            case Step::closed:
                if (--depth == outerDepth)
                    return Outcome::element;
                next = Step::content;
                break;

            case Step::content:
                next = readChildElements();
                break;

            case Step::stop:
                return Outcome::outOfData;

            case Step::unsafe:
                return Outcome::unsafe;
        }
    }
}

juce::juce_wchar XmlParseFollower::readNextChar() noexcept
{
    const auto c = input.getAndAdvance();

    if (c == 0)
    {
        outOfData = true;
        --input;
    }

    return c;
}

// Returns whether it skipped a processing instruction.
bool XmlParseFollower::skipNextWhiteSpace()
{
    auto skippedInstruction = false;

    for (;;)
    {
        input.incrementToEndOfWhitespace();

        if (input.isEmpty())
        {
            outOfData = true;
            break;
        }

        if (*input == '<')
        {
            if (input[1] == '!' && input[2] == '-' && input[3] == '-')
            {
                input += 4;
                const auto closeComment = input.indexOf (CharPointer_ASCII ("-->"));

                if (closeComment < 0)
                {
                    outOfData = true;
                    break;
                }

                input += closeComment + 3;
                continue;
            }

            if (input[1] == '?')
            {
                input += 2;
                const auto closeBracket = input.indexOf (CharPointer_ASCII ("?>"));

                if (closeBracket < 0)
                {
                    outOfData = true;
                    break;
                }

                input += closeBracket + 2;
                skippedInstruction = true;
                continue;
            }
        }

        break;
    }

    return skippedInstruction;
}

// The entities of an internal subset expand recursively without limit; without one, an
// unknown entity reads as its own name.
bool XmlParseFollower::skipDocumentType()
{
    if (CharacterFunctions::compareUpTo (input, CharPointer_ASCII ("<!DOCTYPE"), 9) != 0)
        return true;

    input += 9;
    auto subset = false;

    for (int n = 1; n > 0;)
    {
        const auto c = readNextChar();

        if (outOfData)
            return true;   // the parser refuses an unterminated DTD and reads nothing

        n += c == '<' ? 1 : (c == '>' ? -1 : 0);
        subset = subset || c == '[';
    }

    return ! subset;
}

// input is at the '<' of an element.
XmlParseFollower::Step XmlParseFollower::readTag()
{
    ++input;
    auto endOfToken = findEndOfToken (input);

    if (endOfToken == input)
    {
        skipNextWhiteSpace();
        endOfToken = findEndOfToken (input);

        if (endOfToken == input)
            return Step::missingName;
    }

    if (++depth > maxDepth)
        return Step::unsafe;

    input = endOfToken;

    for (;;)
    {
        skipNextWhiteSpace();
        const auto c = *input;

        if (c == '/' && input[1] == '>')
        {
            input += 2;
            return Step::closed;
        }

        if (c == '>')
        {
            ++input;
            return Step::content;
        }

        if (isIdentifierChar (c))
        {
            input = findEndOfToken (input);
            skipNextWhiteSpace();

            if (readNextChar() != '=')
                return Step::closed;   // no '=' after the name: the element ends

            skipNextWhiteSpace();
            const auto nextChar = *input;

            if (nextChar == '"' || nextChar == '\'')
            {
                if (! readQuotedString())
                    return Step::unsafe;

                continue;
            }
        }

        // An unquoted value or a stray character ends the element, without children.
        return Step::closed;
    }
}

bool XmlParseFollower::readQuotedString()
{
    const auto quote = readNextChar();

    while (! outOfData)
    {
        const auto c = readNextChar();

        if (c == quote)
            break;

        --input;

        if (c == '&')
        {
            if (! readEntity (false))
                return false;

            continue;
        }

        for (;;)
        {
            const auto character = *input;

            if (character == quote)
            {
                ++input;
                return true;
            }

            if (character == '&')
                break;

            if (character == 0)
            {
                outOfData = true;
                break;
            }

            ++input;
        }
    }

    return true;
}

// input is inside the innermost open element, after its start tag or after a child.
XmlParseFollower::Step XmlParseFollower::readChildElements()
{
    for (;;)
    {
        const auto preWhitespaceInput = input;
        const auto skippedInstruction = skipNextWhiteSpace();

        if (outOfData)
            return Step::stop;

        if (*input == '<')
        {
            const auto c1 = input[1];

            if (c1 == '/')
            {
                const auto closeTag = input.indexOf ((juce::juce_wchar) '>');

                if (closeTag >= 0)
                    input += closeTag + 1;

                return Step::closed;
            }

            if (c1 == '!' && CharacterFunctions::compareUpTo (input + 2, CharPointer_ASCII ("[CDATA["), 7) == 0)
            {
                input += 9;
                skipCData();
                continue;
            }

            return Step::tag;
        }

        // Having skipped an instruction, the parser backs up to read text, stops at the
        // instruction, and skips it again, for ever.
        if (skippedInstruction)
            return Step::unsafe;

        input = preWhitespaceInput;

        if (! readCharacterBlock())
            return Step::unsafe;
    }
}

void XmlParseFollower::skipCData()
{
    for (;;)
    {
        const auto c0 = *input;

        if (c0 == 0)
        {
            outOfData = true;
            return;
        }

        if (c0 == ']' && input[1] == ']' && input[2] == '>')
        {
            input += 3;
            return;
        }

        ++input;
    }
}

bool XmlParseFollower::readCharacterBlock()
{
    for (;;)
    {
        const auto c = *input;

        if (c == '<')
        {
            if (input[1] == '!' && input[2] == '-' && input[3] == '-')
            {
                input += 4;
                const auto closeComment = input.indexOf (CharPointer_ASCII ("-->"));

                if (closeComment < 0)
                {
                    outOfData = true;
                    return true;
                }

                input += closeComment + 3;
                continue;
            }

            return true;
        }

        if (c == 0)
        {
            outOfData = true;
            return true;
        }

        if (c == '&')
        {
            if (! readEntity (true))
                return false;

            continue;
        }

        for (;; ++input)
        {
            auto nextChar = *input;

            if (nextChar == '\r')
            {
                nextChar = '\n';

                if (input[1] == '\n')
                    continue;
            }

            if (nextChar == '<' || nextChar == '&')
                break;

            if (nextChar == 0)
            {
                outOfData = true;
                return true;
            }
        }
    }
}

// input is at a '&'. False when the parser would step past the end of the text.
bool XmlParseFollower::readEntity (bool inText)
{
    ++input;

    for (auto* name : { "amp;", "quot;", "apos;", "lt;", "gt;" })
    {
        const auto length = (int) std::strlen (name);

        if (input.compareIgnoreCaseUpTo (CharPointer_ASCII (name), length) == 0)
        {
            input += length;
            return true;
        }
    }

    if (*input == '#')
    {
        ++input;

        if (*input == 'x' || *input == 'X')
        {
            ++input;
            int numChars = 0;

            while (input[0] != ';')
            {
                if (CharacterFunctions::getHexDigitValue (input[0]) < 0 || ++numChars > 8)
                    break;

                ++input;
            }

            // The parser steps over whatever ended the digits, the terminator included.
            if (input.isEmpty())
                return false;

            ++input;
        }
        else if (input[0] >= '0' && input[0] <= '9')
        {
            for (int numChars = 0;;)
            {
                const auto firstChar = input[0];

                if (firstChar == 0)
                    return true;

                if (firstChar == ';' || ++numChars > 12)
                    break;

                ++input;
            }

            ++input;
        }

        return true;
    }

    const auto nameStart = input;
    const auto closingSemiColon = input.indexOf ((juce::juce_wchar) ';');

    if (closingSemiColon < 0)
    {
        outOfData = true;
        return true;
    }

    input += closingSemiColon + 1;

    // In text, a name of two or more characters starting with '<' is read as elements.
    if (inText && *nameStart == '<' && closingSemiColon >= 2)
        return markupIsSafe (juce::String (nameStart, (size_t) closingSemiColon));

    return true;
}

// The parser reads elements from the name, one after another, as children of the element
// it is in; having no ';', the name holds no further entity of that kind.
bool XmlParseFollower::markupIsSafe (const juce::String& markup) const
{
    XmlParseFollower inner (markup.getCharPointer(), depth, maxDepth);

    for (;;)
    {
        const auto outcome = inner.readNextElement();

        if (outcome != Outcome::element)
            return outcome != Outcome::unsafe;
    }
}
