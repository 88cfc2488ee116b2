#include "StateDocument.h"

#include "LinearRamp.h"
#include "StateBlob.h"

#include <cmath>
#include <limits>
#include <optional>

namespace
{
    using ParameterRules::Parameter;

    const juce::Identifier& idProperty()    { static const juce::Identifier id { "id" }; return id; }
    const juce::Identifier& valueProperty() { static const juce::Identifier id { "value" }; return id; }
    const juce::Identifier& childType()     { static const juce::Identifier id { "PARAM" }; return id; }
    const juce::Identifier& rootType()      { static const juce::Identifier id { "Parameters" }; return id; }

    juce::String idOf (Parameter p)  { return ParameterRules::infoOf (p).id; }

    int parameterNamedBy (const StateTree& child)
    {
        return ParameterRules::indexOfId (child.properties[idProperty()].toString());
    }

    // The value a parameter takes from a child without a `value`.
    float defaultPlainValue (Parameter p) noexcept
    {
        return ParameterRules::fromNormalised (p, ParameterRules::defaultNormalised (p));
    }

    StateTree childFor (Parameter p)
    {
        StateTree child;
        child.type = childType();
        child.properties.set (idProperty(), idOf (p));
        return child;
    }

    // Read as a decimal number, "nan" would give a NaN that no range limit catches and that would
    // reach the audio path; like every other text that is not a number, it reads as 0.
    void readNaNValuesAsZero (StateTree& restored)
    {
        for (auto& child : restored.children)
            if (const auto* value = child.properties.getVarPointer (valueProperty()))
                if (std::isnan ((float) *value) && parameterNamedBy (child) >= 0)
                    child.properties.set (valueProperty(), 0.0);
    }
}

StateDocument::StateDocument (Parameters& p) : parameters (p)
{
    tree.type = rootType();

    // A fresh document has a child for each parameter in ID order, each with its value copied in.
    for (auto parameter : ParameterRules::idOrder)
    {
        tree.children.push_back (childFor (parameter));
        changedSinceCopy[(size_t) parameter] = true;
    }

    copyChangedValues();
}

void StateDocument::noteChanged (Parameter p) noexcept
{
    withoutValue[(size_t) p].store (false);
    changedSinceCopy[(size_t) p].store (true);
}

void StateDocument::copyChangedValues()
{
    for (auto p : ParameterRules::idOrder)
    {
        if (! changedSinceCopy[(size_t) p].exchange (false))
            continue;

        auto* child = tree.lastChildNaming (idOf (p));

        if (child == nullptr)
            continue;

        // A value equal to the float the document holds keeps its text.
        const auto present = parameters.getPlainValue (p);
        const auto* held = child->properties.getVarPointer (valueProperty());

        if (held == nullptr || (float) *held != present)
            writeValue (*child, p, present);
    }
}

void StateDocument::writeValue (StateTree& child, Parameter p, float plainValue)
{
    if (! child.properties.set (valueProperty(), (double) plainValue))
        return;

    // A copied value that no longer equals the restored text replaces it for good.
    auto& entry = remembered[(size_t) p];
    entry.treeValue = (float) child.properties[valueProperty()];

    if (! entry.writtenText.isVoid() && ! LinearRamp::approximatelyEqual (entry.treeValue, (float) entry.writtenText))
        entry.writtenText = juce::var();
}

//==============================================================================
void StateDocument::save (juce::MemoryBlock& dest)
{
    // The texts are taken before the copy: one that the copy replaces never goes back into it.
    const auto texts = remembered;
    copyChangedValues();
    auto copy = tree;

    for (auto p : ParameterRules::idOrder)
    {
        auto* child = copy.lastChildNaming (idOf (p));

        if (child == nullptr)
            continue;

        // Read after the copy, so that a change made before it keeps its value in the copy.
        if (withoutValue[(size_t) p].load())
        {
            child->properties.remove (valueProperty());
            continue;
        }

        // The text goes back while the document still holds what it held, or a value equal to the text.
        const auto& text = texts[(size_t) p].writtenText;
        const auto copied = (float) child->properties[valueProperty()];

        if (! text.isVoid() && child->properties.contains (valueProperty())
            && (copied == texts[(size_t) p].treeValue || LinearRamp::approximatelyEqual (copied, (float) text)))
            child->properties.set (valueProperty(), text);
    }

    StateBlob::write (*copy.createXml(), dest);
}

bool StateDocument::restore (const void* data, size_t sizeInBytes)
{
    if (sizeInBytes > (size_t) std::numeric_limits<int>::max())
        return false;

    const auto xml = StateBlob::read (data, (int) sizeInBytes);

    if (xml == nullptr || ! xml->hasTagName (getRootTag()))
        return false;

    auto restored = StateTree::fromXml (*xml);

    if (! restored.has_value())
        return false;

    readNaNValuesAsZero (*restored);
    prepareRestoredTree (*restored);
    tree = std::move (*restored);
    applyRestoredValues();
    copyChangedValues();
    return true;
}

// Appends, in ID order, a child for each parameter the document does not name (holding the
// present value, so that nothing is reset), and remembers the value texts the document holds.
void StateDocument::prepareRestoredTree (StateTree& restored)
{
    for (auto p : ParameterRules::idOrder)
    {
        const auto i = (size_t) p;
        const auto present = parameters.getPlainValue (p);
        auto& entry = remembered[i];
        auto* child = restored.lastChildNaming (idOf (p));

        if (child == nullptr)
        {
            // A value the document does not hold yet is a change since the last copy: it is written at once.
            const auto changedSinceLastCopy = ! withoutValue[i].load() && ! LinearRamp::approximatelyEqual (entry.treeValue, present);
            auto added = childFor (p);
            added.properties.set (valueProperty(), (double) present);
            restored.children.push_back (std::move (added));
            withoutValue[i] = ! changedSinceLastCopy;
            entry = { present, {} };
            continue;
        }

        const auto changedSinceLastCopy = ! LinearRamp::approximatelyEqual (entry.treeValue, present);
        withoutValue[i] = false;
        entry = { present, child->properties[valueProperty()] };

        if (! child->properties.contains (valueProperty()))
            continue;

        const auto written = (float) entry.writtenText;

        if (! LinearRamp::approximatelyEqual (ParameterRules::legalValue (p, written), present))
        {
            entry.treeValue = written;
            continue;
        }

        // An equal value changes nothing; the document holds the present value instead, so the
        // parameter is not told of a change. A parameter changed since its last copy still has
        // its value written at once.
        child->properties.set (valueProperty(), (double) present);

        if (changedSinceLastCopy && ! LinearRamp::approximatelyEqual (written, present))
            entry.writtenText = juce::var();
    }
}

// Each child naming a parameter gives it its value (or the default when it has none), in
// document order, so the last one wins; a value the parameter already holds changes nothing.
void StateDocument::applyRestoredValues()
{
    ParameterRules::Values present, current;
    std::array<std::optional<float>, numParameters> given;

    for (auto p : ParameterRules::allParameters)
        present[(size_t) p] = current[(size_t) p] = parameters.getPlainValue (p);

    for (const auto& child : tree.children)
    {
        const auto index = parameterNamedBy (child);

        if (index < 0)
            continue;

        const auto p = (Parameter) index;
        const auto value = (float) child.properties.getWithDefault (valueProperty(), (double) defaultPlainValue (p));

        if (value != current[(size_t) index])
        {
            given[(size_t) index] = value;
            current[(size_t) index] = ParameterRules::legalValue (p, value);
        }
    }

    for (auto p : ParameterRules::allParameters)
        if (given[(size_t) p].has_value() && current[(size_t) p] != present[(size_t) p])
            parameters.setPlainValue (p, *given[(size_t) p]);
}
