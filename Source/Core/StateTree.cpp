#include "StateTree.h"

namespace
{
    // Made when the library loads, so that no call has to make (and lock the pool of) a name.
    const juce::Identifier idProperty { "id" };
}

std::optional<StateTree> StateTree::fromXml (const juce::XmlElement& xml)
{
    if (xml.isTextElement())
        return std::nullopt;

    StateTree tree;
    tree.type = juce::Identifier (xml.getTagName());
    tree.properties.setFromXmlAttributes (xml);

    for (auto* child : xml.getChildIterator())
        if (auto childTree = fromXml (*child))
            tree.children.push_back (std::move (*childTree));

    return tree;
}

std::unique_ptr<juce::XmlElement> StateTree::createXml() const
{
    // From the identifier, which holds its pooled text already: no name is made anew.
    auto xml = std::make_unique<juce::XmlElement> (type);

    // As the named values copy themselves to attributes, but handing over the names as they are
    // instead of as text: the same attributes without making each name anew.
    for (const auto& property : properties)
    {
        if (const auto* binary = property.value.getBinaryData())
            xml->setAttribute ("base64:" + property.name.toString(), binary->toBase64Encoding());
        else
            xml->setAttribute (property.name, property.value.toString());
    }

    for (const auto& child : children)
        xml->addChildElement (child.createXml().release());

    return xml;
}

StateTree* StateTree::lastChildNaming (const juce::String& id)
{
    for (auto i = children.size(); i-- > 0;)
        if (children[i].properties[idProperty].toString() == id)
            return &children[i];

    return nullptr;
}
