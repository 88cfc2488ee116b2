#pragma once

#include <juce_core/juce_core.h>

/** The saved-state blob: "VC2!" magic, 32-bit little-endian text length, single-line UTF-8 XML,
    one terminating zero byte. Both directions are fixed to the byte, since hosts keep these
    blobs in their projects.
*/
namespace StateBlob
{
    /** Writes the blob for xml into dest, replacing its content; dest ends up exactly n + 9 bytes. */
    void write (const juce::XmlElement& xml, juce::MemoryBlock& dest);

    /** Parses a blob; returns null for anything unusable: short, foreign magic, empty text, text
        whose last UTF-8 sequence is cut off, text that does not parse, or XML the framework's parser
        cannot read safely (see XmlPreflight). Other invalid UTF-8 is read leniently. */
    std::unique_ptr<juce::XmlElement> read (const void* data, int sizeInBytes);

    /** Deepest element nesting the reader accepts; saved state itself is two levels deep. */
    inline constexpr int maxNestingDepth = 64;
}
