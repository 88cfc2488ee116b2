#include "XmlPreflight.h"

#include <cstring>
#include <initializer_list>

namespace XmlPreflight
{
namespace
{
    // The parser looks for the ';' of every entity reference; this caps the characters all those
    // searches may pass over together (a few milliseconds of work).
    constexpr size_t entitySearchBudget = (size_t) 1 << 24;

    bool isSpace (char c) noexcept      { return c == ' ' || (c >= '\t' && c <= '\r'); }
    bool isDigit (char c) noexcept      { return c >= '0' && c <= '9'; }
    bool isHexDigit (char c) noexcept   { return isDigit (c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
    char toLower (char c) noexcept      { return c >= 'A' && c <= 'Z' ? (char) (c - 'A' + 'a') : c; }

    // The parser's name characters among ASCII; any other byte ends the exact part of the scan.
    bool isNameChar (char c) noexcept
    {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || isDigit (c)
            || c == '_' || c == '-' || c == ':' || c == '.';
    }

    bool entitySearchesStayCheap (const char* text, const char* end) noexcept
    {
        size_t cost = 0;
        auto* nextSemicolon = end;

        for (auto* q = end; q-- != text;)
        {
            if (*q == ';')
                nextSemicolon = q;
            else if (*q == '&' && (cost += (size_t) (nextSemicolon - q)) > entitySearchBudget)
                return false;
        }

        return true;
    }

    class Scanner
    {
    public:
        Scanner (const char* text, size_t numBytes, int maxDepthIn) noexcept
            : p (text), end (text + numBytes), maxDepth (maxDepthIn) {}

        bool run() noexcept
        {
            if (! skipProlog())
                return false;

            // No root element, or the parser gives up first: nothing to recurse on.
            if (p == end || *p != '<' || stopped)
                return true;

            for (auto atElement = true;;)
            {
                if (atElement ? ! readElementTag (atElement) : ! readContent (atElement))
                    return false;

                if (stopped)
                    return true;
            }
        }

    private:
        const char* p;
        const char* const end;
        const int maxDepth;
        int depth = 0;
        bool stopped = false;   // the parser stops here: out of data, or the root is complete

        bool startsWith (const char* literal) const noexcept
        {
            const auto length = std::strlen (literal);
            return (size_t) (end - p) >= length && std::memcmp (p, literal, length) == 0;
        }

        bool startsWithIgnoringCase (const char* at, const char* lowerCaseLiteral) const noexcept
        {
            for (; *lowerCaseLiteral != 0; ++at, ++lowerCaseLiteral)
                if (at == end || toLower (*at) != *lowerCaseLiteral)
                    return false;

            return true;
        }

        const char* find (const char* from, const char* literal) const noexcept
        {
            const auto length = std::strlen (literal);

            for (auto* q = from; (size_t) (end - q) >= length; ++q)
                if (std::memcmp (q, literal, length) == 0)
                    return q;

            return nullptr;
        }

        void skipSpaces() noexcept
        {
            while (p < end && isSpace (*p))
                ++p;
        }

        // Spaces, comments and processing instructions, as the parser skips them between items.
        // An unterminated comment or instruction leaves the parser out of data.
        void skipSpacesCommentsAndInstructions (bool& sawInstruction) noexcept
        {
            for (;;)
            {
                skipSpaces();

                const auto isComment = startsWith ("<!--");

                if (! isComment && ! startsWith ("<?"))
                    return;

                const auto* close = isComment ? find (p + 4, "-->") : find (p + 2, "?>");

                if (close == nullptr)
                {
                    stopped = true;
                    return;
                }

                sawInstruction = sawInstruction || ! isComment;
                p = close + (isComment ? 3 : 2);
            }
        }

        bool skipProlog() noexcept
        {
            auto sawInstruction = false;
            skipSpacesCommentsAndInstructions (sawInstruction);

            if (stopped || ! startsWith ("<!DOCTYPE"))
                return true;

            auto subset = false;
            p += std::strlen ("<!DOCTYPE");

            for (auto open = 1; open > 0; ++p)
            {
                if (p == end)
                {
                    stopped = true;   // the parser refuses an unterminated DTD
                    return true;
                }

                open += *p == '<' ? 1 : (*p == '>' ? -1 : 0);
                subset = subset || *p == '[';
            }

            if (subset)
                return false;

            skipSpacesCommentsAndInstructions (sawInstruction);
            return true;
        }

        // Consumes an entity reference the parser reads in a fixed number of characters (predefined
        // or numeric, terminated); anything else, a named entity above all, it may expand into markup.
        bool skipPlainReference() noexcept
        {
            const auto* q = p + 1;

            for (auto* name : { "amp;", "quot;", "apos;", "lt;", "gt;" })
            {
                if (startsWithIgnoringCase (q, name))
                {
                    p = q + std::strlen (name);
                    return true;
                }
            }

            if (q == end || *q++ != '#')
                return false;

            const auto hex = q < end && (*q == 'x' || *q == 'X');
            q += hex ? 1 : 0;
            const auto* digits = q;

            while (q < end && (hex ? isHexDigit (*q) : isDigit (*q)))
                ++q;

            const auto count = q - digits;

            if (q == end || *q != ';' || count > (hex ? 8 : 12) || (! hex && count == 0))
                return false;

            p = q + 1;
            return true;
        }

        // p is at the '<' of an element the parser is about to read.
        bool readElementTag (bool& atElement) noexcept
        {
            if (++depth > maxDepth)
                return false;

            ++p;

            if (p == end || ! isNameChar (*p))
                return boundTheRest();

            while (p < end && isNameChar (*p))
                ++p;

            for (;;)
            {
                skipSpaces();

                if (p == end)
                    return stop();

                if (startsWith ("/>"))
                {
                    p += 2;
                    atElement = false;
                    return --depth > 0 || stop();
                }

                if (*p == '>')
                {
                    ++p;
                    atElement = false;
                    return true;
                }

                if (! isNameChar (*p))
                    return boundTheRest();

                while (p < end && isNameChar (*p))
                    ++p;

                skipSpaces();

                if (p == end)
                    return stop();

                if (*p != '=')
                    return boundTheRest();

                ++p;
                skipSpaces();

                if (p == end)
                    return stop();

                if (*p != '"' && *p != '\'')
                    return boundTheRest();

                const auto quote = *p++;

                while (p < end && *p != quote)
                {
                    if (*p != '&')
                        ++p;
                    else if (! skipPlainReference())
                        return boundTheRest();
                }

                if (p == end)
                    return stop();

                ++p;
            }
        }

        // p is inside the innermost open element, after its start tag or after a child.
        bool readContent (bool& atElement) noexcept
        {
            for (;;)
            {
                auto sawInstruction = false;
                skipSpacesCommentsAndInstructions (sawInstruction);

                if (stopped || p == end)
                    return stop();

                // Having skipped an instruction, the parser backs up to read text and finds the
                // instruction again, for ever.
                if (sawInstruction && *p != '<')
                    return false;

                if (startsWith ("</"))
                {
                    const auto* close = static_cast<const char*> (std::memchr (p, '>', (size_t) (end - p)));

                    // Without a '>' every open element ends here.
                    if (close == nullptr)
                        return stop();

                    p = close + 1;

                    if (--depth == 0)
                        return stop();

                    continue;
                }

                if (startsWith ("<![CDATA["))
                {
                    const auto* close = find (p + 9, "]]>");

                    if (close == nullptr)
                        return stop();

                    p = close + 3;
                    continue;
                }

                if (startsWith ("<!"))
                    return boundTheRest();

                if (*p == '<')
                {
                    atElement = true;
                    return true;
                }

                while (p < end && *p != '<')
                {
                    if (*p != '&')
                        ++p;
                    else if (! skipPlainReference())
                        return boundTheRest();
                }
            }
        }

        bool stop() noexcept
        {
            stopped = true;
            return true;
        }

        // The scan no longer follows the parser from p on. The parser is at p with the same open
        // elements; what it reads after may come from the text itself or from named references
        // it expands into markup (the characters up to the next ';'). Either way:
        // - each further element starts at a '<' ahead that is not "</", "<!" or "<?";
        // - an instruction ahead could make it loop, so none may follow;
        // - a hexadecimal reference ending at the text's end, or at the ';' closing a
        //   reference that began with '<', would send it past the end of the string it reads.
        bool boundTheRest() noexcept
        {
            auto deepest = depth;
            auto inMarkupReference = false;

            for (auto* q = p; q < end; ++q)
            {
                const auto next = q + 1 < end ? q[1] : 0;

                if (*q == '<')
                {
                    if (next == '?')
                        return false;

                    if (next != '/' && next != '!' && ++deepest > maxDepth)
                        return false;
                }
                else if (*q == ';')
                {
                    inMarkupReference = false;
                }
                else if (*q == '&')
                {
                    inMarkupReference = inMarkupReference || next == '<';

                    if (next == '#' && q + 2 < end && (q[2] == 'x' || q[2] == 'X'))
                    {
                        auto* r = q + 3;
                        auto digits = 0;

                        while (r < end && digits <= 8 && isHexDigit (*r))
                        {
                            ++r;
                            ++digits;
                        }

                        if (digits <= 8 && (r == end || (*r == ';' && inMarkupReference)))
                            return false;
                    }
                }
            }

            return stop();
        }
    };
}

bool isSafeToParse (const char* text, size_t numBytes, int maxDepth) noexcept
{
    return entitySearchesStayCheap (text, text + numBytes)
        && Scanner (text, numBytes, maxDepth).run();
}
}
