#include "StateFile.h"

#include "PluginProcessor.h"
#include "StateBlob.h"
#include "TextNumbers.h"

namespace QuellmarRender
{
namespace
{
    juce::String plainNumber (float value)
    {
        return juce::String (value, 2).trimCharactersAtEnd ("0").trimCharactersAtEnd (".");
    }

    /** What the processor made of each parameter value the file holds, where that differs in kind
        from what the file says: a text that is no number, or a number outside the range. */
    void noteMendedValues (const juce::XmlElement& xml, QuellmarAudioProcessor& processor,
                           const juce::String& fileName, juce::StringArray& notes)
    {
        for (const auto* child : xml.getChildIterator())
        {
            auto* parameter = processor.parameters.getParameter (child->getStringAttribute ("id"));

            if (parameter == nullptr || ! child->hasAttribute ("value"))
                continue;

            const auto text = child->getStringAttribute ("value");
            const auto number = parseDecimal (text);
            const auto& range = parameter->getNormalisableRange();
            const auto used = plainNumber (range.convertFrom0to1 (parameter->getValue()));
            const auto what = fileName + "'s " + child->getStringAttribute ("id") + " ";

            if (! number.has_value())
                notes.add (what + text.quoted() + " is not a number; it was read as " + used);
            else if (*number < range.start || *number > range.end)
                notes.add (what + text + " is outside " + plainNumber (range.start) + " to " + plainNumber (range.end)
                           + "; it was clamped to " + used);
        }
    }
}

juce::String loadStateFile (const juce::File& file, QuellmarAudioProcessor& processor, juce::StringArray& notes)
{
    const auto name = file.getFullPathName().quoted();
    juce::MemoryBlock blob;

    if (! file.existsAsFile())
        return name + " does not exist";

    if (! file.loadFileAsData (blob))
        return "cannot read " + name;

    // The plug-in ignores a blob it cannot use, as a host expects; here that would
    // silently render with other settings than the user asked for.
    const auto xml = StateBlob::read (blob.getData(), (int) juce::jmin (blob.getSize(), (size_t) std::numeric_limits<int>::max()));

    if (xml == nullptr || ! processor.restoreState (blob.getData(), (int) blob.getSize()))
        return name + " is not a usable Quellmar state file";

    noteMendedValues (*xml, processor, "the --state file", notes);
    return {};
}
}
