#pragma once

#include <juce_core/juce_core.h>

/** Looks over a document before the framework's XML parser reads it, for the inputs that parser
    cannot survive:
    - elements nested deeper than its recursion can take;
    - a DTD with an internal subset, whose entities it expands recursively and without limit;
    - a hexadecimal character reference cut off by the end of a string it reads, where it steps
      past the string's terminator;
    - a processing instruction followed by text inside an element, on which it loops forever;
    - many entity references without a ';' after them, each of which makes it search to the end.
    Everything else is left to the parser to accept or refuse.

    The references' cost is counted over the whole text first; the rest is found by following
    the parser step by step (XmlParseFollower).
*/
namespace XmlPreflight
{
    /** True when the parser can read the text safely. Every multi-byte sequence in the text must
        be complete (a lead byte followed by as many continuation bytes as it announces). */
    bool isSafeToParse (const juce::String& text, int maxDepth);
}
