#pragma once

#include <cstddef>

/** Looks over a document before the framework's XML parser reads it, for the inputs that parser
    cannot survive:
    - elements nested deeper than its recursion can take;
    - a DTD with an internal subset, whose entities it expands recursively and without limit;
    - a hexadecimal character reference cut off by the end of a string it reads, where it steps
      past the string's terminator;
    - a processing instruction followed by text inside an element, on which it loops forever;
    - many entity references without a ';' after them, each of which makes it search to the end.
    Everything else is left to the parser to accept or refuse.

    Where the document is plain (quoted attributes, text, comments, processing instructions,
    CDATA, the predefined and numeric references), the scan follows the parser's own reading and
    measures the nesting exactly. From the first construct outside that, it stops following and
    bounds instead: every '<' still ahead may open one more element.
*/
namespace XmlPreflight
{
    /** True when the parser can read the text safely. The text must be valid UTF-8 without
        zero bytes; numBytes excludes any terminator. */
    bool isSafeToParse (const char* text, size_t numBytes, int maxDepth) noexcept;
}
