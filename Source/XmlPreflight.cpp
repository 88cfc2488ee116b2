#include "XmlPreflight.h"

#include "XmlParseFollower.h"

namespace XmlPreflight
{
namespace
{
    // The parser looks for the ';' of every entity reference; this caps the characters all those
    // searches may pass over together (a few milliseconds of work).
    constexpr size_t entitySearchBudget = (size_t) 1 << 24;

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
}

bool isSafeToParse (const juce::String& text, int maxDepth)
{
    const auto* start = text.toRawUTF8();

    return entitySearchesStayCheap (start, start + text.getNumBytesAsUTF8())
        && XmlParseFollower (text.getCharPointer(), 0, maxDepth).followDocument();
}
}
