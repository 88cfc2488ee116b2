#include "StateBlob.h"

#include "XmlPreflight.h"

namespace StateBlob
{
namespace
{
    constexpr juce::uint32 magic = 0x21324356;   // "VC2!" read as little-endian
    constexpr int headerSize = 8;

    // Reads UTF-8 as the framework's character pointer reads a character: a lead byte's top bits
    // announce up to three continuation bytes, taken while they are continuation bytes, and a
    // stray byte stands for its low bits. The characters are written out again as well-formed
    // UTF-8, because the parser steps over a character by its lead byte alone and would otherwise
    // walk into the bytes after a broken sequence, or past the end. A character read as 0 ends the
    // text, as it ends the parser's reading. False when the last sequence is cut off by the end.
    bool decodeLeniently (const char* bytes, size_t numBytes, juce::String& text)
    {
        juce::MemoryOutputStream out (numBytes + 1);

        for (size_t i = 0; i < numBytes;)
        {
            auto c = (juce::uint32) (juce::uint8) bytes[i++];

            if (c >= 0x80)
            {
                juce::uint32 mask = 0x7f, bit = 0x40;
                int numExtra = 0;

                for (; (c & bit) != 0 && bit > 0x8; bit >>= 1, mask >>= 1)
                    ++numExtra;

                c &= mask;

                for (; numExtra > 0; --numExtra)
                {
                    if (i == numBytes)
                        return false;

                    const auto next = (juce::uint8) bytes[i];

                    if ((next & 0xc0) != 0x80)
                        break;

                    c = (c << 6) | (next & 0x3fu);
                    ++i;
                }
            }

            if (c == 0)
                break;

            out.appendUTF8Char ((juce::juce_wchar) c);
        }

        const auto* data = static_cast<const char*> (out.getData());
        text = juce::String (juce::CharPointer_UTF8 (data), juce::CharPointer_UTF8 (data + out.getDataSize()));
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

    juce::String text;

    if (! decodeLeniently (textStart, (size_t) textBytes, text) || text.isEmpty())
        return {};

    if (! XmlPreflight::isSafeToParse (text, maxNestingDepth))
        return {};

    return juce::parseXML (text);
}
}
