#include "PluginProcessor.h"
#include "helpers/StateBlobText.h"

#include <gtest/gtest.h>

namespace
{
const char* freshXml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <Parameters><PARAM id=\"enabled\" value=\"1.0\"/>"
                       "<PARAM id=\"width\" value=\"0.0\"/></Parameters>";

using StateBlobText::blobFor;

juce::MemoryBlock save (QuellmarAudioProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    return block;
}

juce::String xmlOf (const juce::MemoryBlock& blob)
{
    return juce::String::fromUTF8 (static_cast<const char*> (blob.getData()) + 8, (int) blob.getSize() - 9);
}

void load (QuellmarAudioProcessor& p, const juce::MemoryBlock& blob)
{
    p.setStateInformation (blob.getData(), (int) blob.getSize());
}

float plain (QuellmarAudioProcessor& p, const char* id) { return p.parameters.getRawParameterValue (id)->load(); }

void set (QuellmarAudioProcessor& p, const char* id, float plainValue)
{
    auto* param = p.parameters.getParameter (id);
    param->setValueNotifyingHost (param->convertTo0to1 (plainValue));
}

TEST (StatePersistence, FreshInstanceSavesThe137ByteBlob)
{
    QuellmarAudioProcessor p;
    const auto blob = save (p);
    ASSERT_EQ (blob.getSize(), 137u);

    const auto* bytes = static_cast<const unsigned char*> (blob.getData());
    const unsigned char header[] = { 0x56, 0x43, 0x32, 0x21, 0x80, 0x00, 0x00, 0x00 };
    EXPECT_EQ (0, memcmp (bytes, header, 8));
    EXPECT_EQ (xmlOf (blob), freshXml);
    EXPECT_EQ (bytes[136], 0);
}

TEST (StatePersistence, SaveReplacesWhateverTheBlockHeld)
{
    QuellmarAudioProcessor p;
    juce::MemoryBlock block (5000, true);
    p.getStateInformation (block);
    EXPECT_EQ (block.getSize(), 137u);
}

TEST (StatePersistence, SavedValueTexts)
{
    const struct { float width; float enabled; const char* xml; } cases[] = {
        { -1.0f, 0.0f, "<Parameters><PARAM id=\"enabled\" value=\"0.0\"/><PARAM id=\"width\" value=\"-1.0\"/></Parameters>" },
        { 0.5f, 1.0f, "<Parameters><PARAM id=\"enabled\" value=\"1.0\"/><PARAM id=\"width\" value=\"0.5\"/></Parameters>" },
        { 0.25f, 1.0f, "<Parameters><PARAM id=\"enabled\" value=\"1.0\"/><PARAM id=\"width\" value=\"0.25\"/></Parameters>" },
    };
    for (auto c : cases)
    {
        QuellmarAudioProcessor p;
        set (p, "width", c.width);
        set (p, "enabled", c.enabled);
        EXPECT_TRUE (xmlOf (save (p)).endsWith (c.xml)) << xmlOf (save (p));
    }

    // A value that is not a short binary fraction shows the float widened to double.
    QuellmarAudioProcessor p;
    set (p, "width", 0.3f);
    const auto text = xmlOf (save (p));
    const auto value = text.fromLastOccurrenceOf ("id=\"width\" value=\"", false, false).upToFirstOccurrenceOf ("\"", false, false);
    EXPECT_EQ (value, juce::var ((double) p.parameters.getRawParameterValue ("width")->load()).toString()) << text;
    EXPECT_GT (value.length(), 10);
}

TEST (StatePersistence, RoundTripIntoAnotherInstance)
{
    QuellmarAudioProcessor a, b;
    set (a, "width", -0.37f);
    set (a, "enabled", 0.0f);
    const auto blob = save (a);
    load (b, blob);
    EXPECT_FLOAT_EQ (plain (b, "width"), plain (a, "width"));
    EXPECT_EQ (plain (b, "enabled"), 0.0f);
    EXPECT_EQ (save (b), blob);
}

TEST (StatePersistence, UnusableBlobsChangeNothing)
{
    const auto good = blobFor ("<Parameters><PARAM id=\"width\" value=\"0.5\"/></Parameters>");
    auto wrongMagic = good;
    static_cast<char*> (wrongMagic.getData())[0] = 'X';

    const struct { const char* name; juce::MemoryBlock blob; } cases[] = {
        { "empty", {} },
        { "eight bytes", juce::MemoryBlock (good.getData(), 8) },
        { "wrong magic", wrongMagic },
        { "zero length field", blobFor ("<Parameters><PARAM id=\"width\" value=\"0.5\"/></Parameters>", -70) },
        { "negative length field", blobFor ("<Parameters/>", -1000) },
        { "not xml", blobFor ("width=0.5") },
        { "empty text", blobFor ("") },
        { "foreign root", blobFor ("<State><PARAM id=\"width\" value=\"0.5\"/></State>") },
        { "unclosed", blobFor ("<Parameters><PARAM id=\"width\" value=\"0.5\"/>") },
    };

    for (const auto& c : cases)
    {
        QuellmarAudioProcessor p;
        set (p, "width", -0.2f);
        set (p, "enabled", 0.0f);
        const auto before = save (p);
        load (p, c.blob);
        EXPECT_FLOAT_EQ (plain (p, "width"), -0.2f) << c.name;
        EXPECT_EQ (plain (p, "enabled"), 0.0f) << c.name;
        EXPECT_EQ (save (p), before) << c.name;
    }

    QuellmarAudioProcessor p;
    p.setStateInformation (nullptr, 0);
    EXPECT_EQ (xmlOf (save (p)), freshXml);
}

TEST (StatePersistence, PartialDocumentRestoresWhatItNames)
{
    QuellmarAudioProcessor p;
    set (p, "enabled", 0.0f);
    save (p);   // values copied into the tree, as the parameter state's timer would
    load (p, blobFor ("<Parameters><PARAM id=\"width\" value=\"-0.5\"/></Parameters>"));

    EXPECT_FLOAT_EQ (plain (p, "width"), -0.5f);
    EXPECT_EQ (plain (p, "enabled"), 0.0f);
    EXPECT_TRUE (xmlOf (save (p)).endsWith ("<Parameters><PARAM id=\"width\" value=\"-0.5\"/><PARAM id=\"enabled\"/></Parameters>"))
        << xmlOf (save (p));

    // Once enabled changes, its child gets a value again.
    set (p, "enabled", 1.0f);
    EXPECT_TRUE (xmlOf (save (p)).endsWith ("<PARAM id=\"enabled\" value=\"1.0\"/></Parameters>")) << xmlOf (save (p));
}

TEST (StatePersistence, RestoreRules)
{
    const struct { const char* name; const char* xml; float width; float enabled; } cases[] = {
        { "lower-case root", "<parameters><PARAM id=\"width\" value=\"0.5\"/></parameters>", 0.5f, 1.0f },
        { "declaration optional, width kept", "<Parameters><PARAM id=\"enabled\" value=\"0\"/></Parameters>", -0.9f, 0.0f },
        { "later duplicate wins", "<Parameters><PARAM id=\"width\" value=\"0.2\"/><PARAM id=\"width\" value=\"0.7\"/></Parameters>", 0.7f, 1.0f },
        { "any child tag", "<Parameters><X id=\"width\" value=\"-0.4\"/></Parameters>", -0.4f, 1.0f },
        { "missing value means default", "<Parameters><PARAM id=\"width\"/><PARAM id=\"enabled\"/></Parameters>", 0.0f, 1.0f },
        { "text reads as zero", "<Parameters><PARAM id=\"width\" value=\"wide\"/><PARAM id=\"enabled\" value=\"yes\"/></Parameters>", 0.0f, 0.0f },
        { "clamped and snapped", "<Parameters><PARAM id=\"width\" value=\"7\"/><PARAM id=\"enabled\" value=\"0.5\"/></Parameters>", 1.0f, 1.0f },
        { "snapped to the grid", "<Parameters><PARAM id=\"width\" value=\"0.333\"/><PARAM id=\"enabled\" value=\"0.49\"/></Parameters>", 0.33f, 0.0f },
    };
    for (auto c : cases)
    {
        QuellmarAudioProcessor p;
        set (p, "width", -0.9f);
        load (p, blobFor (c.xml));
        EXPECT_NEAR (plain (p, "width"), c.width, 1e-6f) << c.name;
        EXPECT_EQ (plain (p, "enabled"), c.enabled) << c.name;
    }
}

TEST (StatePersistence, LowerCaseRootIsKeptOnTheNextSave)
{
    QuellmarAudioProcessor p;
    load (p, blobFor ("<parameters><PARAM id=\"width\" value=\"0.5\"/></parameters>"));
    const auto xml = xmlOf (save (p));
    EXPECT_TRUE (xml.contains ("> <parameters>") && xml.endsWith ("</parameters>")) << xml;
}

TEST (StatePersistence, UnknownContentSurvivesASaveAndTextIsCutAtTheData)
{
    QuellmarAudioProcessor p;
    load (p, blobFor ("<Parameters><PARAM id=\"width\" value=\"0.5\" colour=\"teal\"/><Extra a=\"&lt;b&gt;\"/></Parameters>"));
    EXPECT_FLOAT_EQ (plain (p, "width"), 0.5f);
    const auto xml = xmlOf (save (p));
    EXPECT_TRUE (xml.contains ("<PARAM id=\"width\" value=\"0.5\" colour=\"teal\"/><Extra a=\"&lt;b&gt;\"/>")) << xml;

    // A length field larger than the data, and a zero byte before the declared end, both cut the text.
    QuellmarAudioProcessor q;
    load (q, blobFor ("<Parameters><PARAM id=\"width\" value=\"-0.75\"/></Parameters>", 5000));
    EXPECT_FLOAT_EQ (plain (q, "width"), -0.75f);

    QuellmarAudioProcessor r;
    auto blob = blobFor ("<Parameters><PARAM id=\"width\" value=\"0.6\"/></Parameters>");
    blob.append ("garbage", 7);
    static_cast<char*> (blob.getData())[4] = (char) (blob.getSize() - 8);
    load (r, blob);
    EXPECT_FLOAT_EQ (plain (r, "width"), 0.6f);
}

TEST (StatePersistence, DeeplyNestedDocumentIsIgnoredWhole)
{
    // Deep enough to exhaust the stack of a recursive parser.
    std::string xml ("<Parameters><PARAM id=\"width\" value=\"0.5\"/>");
    for (int i = 0; i < 100000; ++i)
        xml += "<a>";
    for (int i = 0; i < 100000; ++i)
        xml += "</a>";
    xml += "</Parameters>";

    QuellmarAudioProcessor p;
    load (p, blobFor (xml));
    EXPECT_EQ (plain (p, "width"), 0.0f);
}

TEST (StatePersistence, RestoringTellsTheHostOnlyOfRealChanges)
{
    struct Counter : juce::AudioProcessorParameter::Listener
    {
        int changes[2] {};
        void parameterValueChanged (int index, float) override { ++changes[index]; }
        void parameterGestureChanged (int, bool) override {}
    } counter;

    QuellmarAudioProcessor p;
    set (p, "enabled", 0.0f);
    for (auto* param : p.getParameters())
        param->addListener (&counter);

    load (p, blobFor ("<Parameters><PARAM id=\"width\" value=\"0.4\"/></Parameters>"));
    EXPECT_EQ (counter.changes[0], 1);
    EXPECT_EQ (counter.changes[1], 0);
    EXPECT_EQ (plain (p, "enabled"), 0.0f);

    for (auto* param : p.getParameters())
        param->removeListener (&counter);
}
}
