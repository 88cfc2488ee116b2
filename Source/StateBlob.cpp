#include "StateBlob.h"

#include "XmlPreflight.h"

namespace StateBlob
{
namespace
{
    constexpr juce::uint32 magic = 0x21324356;   // "VC2!" read as little-endian
    constexpr int headerSize = 8;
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

    // The framework's string and parser step over a multi-byte sequence without looking at its
    // bytes, so a sequence cut short by the end of the text would take them past its terminator.
    if (textBytes == 0 || ! juce::CharPointer_UTF8::isValidString (textStart, textBytes))
        return {};

    if (! XmlPreflight::isSafeToParse (textStart, (size_t) textBytes, maxNestingDepth))
        return {};

    return juce::parseXML (juce::String::fromUTF8 (textStart, textBytes));
}
}
