#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

/** A saved document held as the framework's value tree holds it: a type, properties as vars, and
    child trees. Made from XML and written back to XML exactly as the value tree converts (text
    elements dropped, every attribute a text property, "base64:" attributes as binary), so a
    document goes through a restore and a save with the same bytes as through the framework's
    parameter state, without the data-structures module and its message-thread machinery.
*/
struct StateTree
{
    juce::Identifier type;
    juce::NamedValueSet properties;
    std::vector<StateTree> children;

    /** The tree for an element; none for a text element. */
    static std::optional<StateTree> fromXml (const juce::XmlElement& xml);

    std::unique_ptr<juce::XmlElement> createXml() const;

    /** The last direct child whose `id` names this ID, as a parameter binds to it; null if none. */
    StateTree* lastChildNaming (const juce::String& id);
};
