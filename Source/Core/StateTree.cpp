/*
 * Converts XML elements to trees and back recursively, keeping attributes as properties and child
 * order. Text elements yield no tree, so they disappear on the way through.
 */
#include "StateTree.h"

std::optional<StateTree> StateTree::fromXml (const juce::XmlElement& xml)
{
    if (xml.isTextElement())
        return std::nullopt;

    StateTree tree;
    tree.type = xml.getTagName();
    tree.properties.setFromXmlAttributes (xml);

    // Text children give no tree and are skipped; element children keep their order.
    for (auto* child : xml.getChildIterator())
        if (auto childTree = fromXml (*child))
            tree.children.push_back (std::move (*childTree));

    return tree;
}

std::unique_ptr<juce::XmlElement> StateTree::createXml() const
{
    auto xml = std::make_unique<juce::XmlElement> (type);
    properties.copyToXmlAttributes (*xml);

    for (const auto& child : children)
        xml->addChildElement (child.createXml().release());

    return xml;
}

StateTree* StateTree::lastChildNaming (const juce::String& id)
{
    static const juce::Identifier idProperty { "id" };

    // Counts down so the last of several children with the same ID wins; `i-- > 0` also ends
    // cleanly at zero children.
    for (auto i = children.size(); i-- > 0;)
        if (children[i].properties[idProperty].toString() == id)
            return &children[i];

    return nullptr;
}
