#pragma once

#include <juce_core/juce_core.h>

#include <string>

/** Builders for hand-made saved-state blobs and the XML texts inside them. */
namespace StateBlobText
{
inline std::string repeat (const std::string& s, int n)
{
    std::string result;
    for (int i = 0; i < n; ++i)
        result += s;
    return result;
}

/** "VC2!", the text length (plus lengthFieldAdjust, to fake a wrong field), the text and, unless
    told otherwise, the terminating zero byte. */
inline juce::MemoryBlock blobFor (const std::string& text, int lengthFieldAdjust = 0, bool terminate = true)
{
    juce::MemoryOutputStream out;
    out.writeInt (0x21324356);
    out.writeInt ((int) text.size() + lengthFieldAdjust);
    out.write (text.data(), text.size());
    if (terminate)
        out.writeByte (0);
    return out.getMemoryBlock();
}
}
