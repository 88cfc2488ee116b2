#include "StateBlob.h"

namespace StateBlob
{
namespace
{
    constexpr juce::uint32 magic = 0x21324356;   // "VC2!" read as little-endian
    constexpr int headerSize = 8;

    // An over-estimate of the element depth: every '<' that may open an element counts as one
    // level, so markup hidden in comments or CDATA can only make a blob look deeper, never shallower.
    bool nestsWithin (juce::CharPointer_UTF8 text, int limit)
    {
        int depth = 0;

        for (auto previous = (juce::juce_wchar) 0; ! text.isEmpty(); )
        {
            const auto c = text.getAndAdvance();

            if (c == '<')
            {
                const auto next = *text;

                if (next == '/')
                    depth = juce::jmax (0, depth - 1);
                else if (next != '?' && next != '!' && ++depth > limit)
                    return false;
            }
            else if (c == '>' && previous == '/')
            {
                depth = juce::jmax (0, depth - 1);
            }

            previous = c;
        }

        return true;
    }
}

void write (const juce::XmlElement& xml, juce::MemoryBlock& dest)
{
    {
        juce::MemoryOutputStream out (dest, false);
        out.writeInt ((int) magic);
        out.writeInt (0);
        xml.writeTo (out, juce::XmlElement::TextFormat().singleLine());
        out.writeByte (0);
    }

    const auto textLength = (juce::uint32) dest.getSize() - (juce::uint32) (headerSize + 1);
    auto* lengthField = static_cast<char*> (dest.getData()) + 4;
    for (int i = 0; i < 4; ++i)
        lengthField[i] = (char) ((textLength >> (8 * i)) & 0xff);
}

std::unique_ptr<juce::XmlElement> read (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes < headerSize + 1)
        return {};

    const auto* bytes = static_cast<const char*> (data);

    if (juce::ByteOrder::littleEndianInt (bytes) != magic)
        return {};

    const auto declaredLength = (int) juce::ByteOrder::littleEndianInt (bytes + 4);

    if (declaredLength <= 0)
        return {};

    // A length beyond the data is cut to the data; the text also ends at the first zero byte.
    const auto available = juce::jmin (declaredLength, sizeInBytes - headerSize);
    const auto* textStart = bytes + headerSize;
    const auto* zero = static_cast<const char*> (std::memchr (textStart, 0, (size_t) available));
    const auto textBytes = zero != nullptr ? (int) (zero - textStart) : available;

    const auto text = juce::String::fromUTF8 (textStart, textBytes);

    if (text.isEmpty() || ! nestsWithin (text.getCharPointer(), maxNestingDepth))
        return {};

    return juce::parseXML (text);
}
}
