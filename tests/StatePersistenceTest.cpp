/*
 * Checks the saved state format and the restore rules, running each case on both the processor and
 * the headless processor through PluginUnderTest. A saved blob holds an 8-byte header, the XML
 * text and a final zero byte; xmlOf strips the header and that byte to get the text back. The
 * tests pin the exact bytes of a fresh save, the value texts, round trips, blobs that must change
 * nothing, partial and leniently written documents, what a later save writes after a restore, and
 * which changes the host is told of. Within a case the order matters: sets, saves and periodic
 * copies made before a load decide whether a later save writes a value or a bare child.
 */
#include "helpers/PluginUnderTest.h"
#include "helpers/StateBlobText.h"

#include <gtest/gtest.h>

#include <clocale>
#include <functional>

namespace
{
// The exact text a fresh instance saves: a declaration, one space, then enabled before width, both
// values written with a decimal point.
const char* freshXml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <Parameters><PARAM id=\"enabled\" value=\"1.0\"/>"
                       "<PARAM id=\"width\" value=\"0.0\"/></Parameters>";

using StateBlobText::blobFor;

using Kind = PluginUnderTest::Kind;

// These free wrappers let the tests read as save (p), load (p, blob) and so on, whichever kind p
// is.
juce::MemoryBlock save (PluginUnderTest& p)  { return p.save(); }

// Expects a blob of at least 9 bytes: the 8 header bytes and the one final byte are left out of
// the text.
juce::String xmlOf (const juce::MemoryBlock& blob)
{
    return juce::String::fromUTF8 (static_cast<const char*> (blob.getData()) + 8, (int) blob.getSize() - 9);
}

void load (PluginUnderTest& p, const juce::MemoryBlock& blob)  { p.load (blob); }
float plain (PluginUnderTest& p, const char* id)                { return p.plain (id); }
void set (PluginUnderTest& p, const char* id, float plainValue) { p.set (id, plainValue); }

// Every case runs against both users of the state rules: the processor and the headless processor.
class StatePersistence : public ::testing::TestWithParam<Kind>
{
protected:
    // Each call gives a fresh, independent instance of the kind this test instance is
    // parameterised with.
    std::unique_ptr<PluginUnderTest> make() const  { return PluginUnderTest::make (GetParam()); }
};

TEST_P (StatePersistence, FreshInstanceSavesThe137ByteBlob)
{
    auto pOwner = make();
    auto& p = *pOwner;
    const auto blob = save (p);
    // The size is 8 header bytes, plus the 128 characters of freshXml (38 for the declaration, 1
    // space, 12 for the opening root, 33 for enabled, 31 for width and 13 for the closing root),
    // plus the final zero: 8 + 128 + 1 = 137.
    ASSERT_EQ (blob.getSize(), 137u);

    const auto* bytes = static_cast<const unsigned char*> (blob.getData());
    const unsigned char header[] = { 0x56, 0x43, 0x32, 0x21, 0x80, 0x00, 0x00, 0x00 };
    // The first 8 bytes must match this fixed header exactly.
    EXPECT_EQ (0, memcmp (bytes, header, 8));
    EXPECT_EQ (xmlOf (blob), freshXml);
    // The byte after the text is a zero terminator.
    EXPECT_EQ (bytes[136], 0);
}

TEST_P (StatePersistence, SaveReplacesWhateverTheBlockHeld)
{
    auto pOwner = make();
    auto& p = *pOwner;
    // Starting from a 5000-byte zeroed block shows that a save resizes the block to the state's
    // own size rather than writing into the front of it or appending.
    juce::MemoryBlock block (5000, true);
    p.saveInto (block);
    EXPECT_EQ (block.getSize(), 137u);
}

TEST_P (StatePersistence, SavedValueTexts)
{
    const struct { float width; float enabled; const char* xml; } cases[] = {
        { -1.0f, 0.0f, "<Parameters><PARAM id=\"enabled\" value=\"0.0\"/><PARAM id=\"width\" value=\"-1.0\"/></Parameters>" },
        { 0.5f, 1.0f, "<Parameters><PARAM id=\"enabled\" value=\"1.0\"/><PARAM id=\"width\" value=\"0.5\"/></Parameters>" },
        { 0.25f, 1.0f, "<Parameters><PARAM id=\"enabled\" value=\"1.0\"/><PARAM id=\"width\" value=\"0.25\"/></Parameters>" },
    };
    for (auto c : cases)
    {
        auto pOwner = make();
        auto& p = *pOwner;
        set (p, "width", c.width);
        set (p, "enabled", c.enabled);
        // endsWith skips the declaration; save is called a second time only to show the whole text
        // when the check fails.
        EXPECT_TRUE (xmlOf (save (p)).endsWith (c.xml)) << xmlOf (save (p));
    }

    // A value that is not a short binary fraction shows the float widened to double.
    auto pOwner = make();
    auto& p = *pOwner;
    set (p, "width", 0.3f);
    const auto text = xmlOf (save (p));
    const auto value = text.fromLastOccurrenceOf ("id=\"width\" value=\"", false, false).upToFirstOccurrenceOf ("\"", false, false);
    // The expected text is the stored float widened to double and printed by juce::var; 0.3f, for
    // example, widens to 0.30000001192092896, which is why the text must be longer than 10
    // characters.
    EXPECT_EQ (value, juce::var ((double) plain (p, "width")).toString()) << text;
    EXPECT_GT (value.length(), 10);
}

TEST_P (StatePersistence, RoundTripIntoAnotherInstance)
{
    auto aOwner = make(), bOwner = make();
    auto& a = *aOwner;
    auto& b = *bOwner;
    set (a, "width", -0.37f);
    set (a, "enabled", 0.0f);
    const auto blob = save (a);
    load (b, blob);
    // FLOAT_EQ allows for the few units in the last place a text round trip could cost width,
    // while enabled must be exactly zero and the second save must match the first byte for byte.
    EXPECT_FLOAT_EQ (plain (b, "width"), plain (a, "width"));
    EXPECT_EQ (plain (b, "enabled"), 0.0f);
    EXPECT_EQ (save (b), blob);
}

TEST_P (StatePersistence, UnusableBlobsChangeNothing)
{
    const auto good = blobFor ("<Parameters><PARAM id=\"width\" value=\"0.5\"/></Parameters>");
    auto wrongMagic = good;
    // Only the first byte is changed, so the header no longer matches although the text is a good
    // document.
    static_cast<char*> (wrongMagic.getData())[0] = 'X';

    // Each blob is loaded over width -0.2 and enabled 0; the values and the next save must come
    // out exactly as they were before the load.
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
        auto pOwner = make();
        auto& p = *pOwner;
        set (p, "width", -0.2f);
        set (p, "enabled", 0.0f);
        const auto before = save (p);
        load (p, c.blob);
        EXPECT_FLOAT_EQ (plain (p, "width"), -0.2f) << c.name;
        EXPECT_EQ (plain (p, "enabled"), 0.0f) << c.name;
        EXPECT_EQ (save (p), before) << c.name;
    }

    auto pOwner = make();
    auto& p = *pOwner;
    // The pointer-and-size overload reports failure for a null pointer, and the instance keeps the
    // state of a fresh save.
    EXPECT_FALSE (p.load (nullptr, 0));
    EXPECT_EQ (xmlOf (save (p)), freshXml);
}

TEST_P (StatePersistence, PartialDocumentRestoresWhatItNames)
{
    auto pOwner = make();
    auto& p = *pOwner;
    set (p, "enabled", 0.0f);
    save (p);   // values copied into the tree, as the parameter state's timer would
    // The document names only width; enabled is left to keep its value.
    load (p, blobFor ("<Parameters><PARAM id=\"width\" value=\"-0.5\"/></Parameters>"));

    EXPECT_FLOAT_EQ (plain (p, "width"), -0.5f);
    EXPECT_EQ (plain (p, "enabled"), 0.0f);
    // enabled keeps its value 0, yet its saved child has no value attribute, because that value
    // was copied into the tree by the save before the load; width comes first because the document
    // put it first.
    EXPECT_TRUE (xmlOf (save (p)).endsWith ("<Parameters><PARAM id=\"width\" value=\"-0.5\"/><PARAM id=\"enabled\"/></Parameters>"))
        << xmlOf (save (p));

    // Once enabled changes, its child gets a value again.
    set (p, "enabled", 1.0f);
    // The change after the restore is what makes the next save write enabled's value again.
    EXPECT_TRUE (xmlOf (save (p)).endsWith ("<PARAM id=\"enabled\" value=\"1.0\"/></Parameters>")) << xmlOf (save (p));
}

TEST_P (StatePersistence, RestoreRules)
{
    // Each case starts from width -0.9 and enabled at its default 1, so an expected -0.9 or 1
    // means the document left that parameter alone; for example, width 7 is clamped to 1 and
    // enabled 0.5 reads as on, while 0.333 snaps to 0.33 and 0.49 reads as off.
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
        auto pOwner = make();
        auto& p = *pOwner;
        set (p, "width", -0.9f);
        load (p, blobFor (c.xml));
        // EXPECT_NEAR because grid points such as 0.33 have no exact float.
        EXPECT_NEAR (plain (p, "width"), c.width, 1e-6f) << c.name;
        EXPECT_EQ (plain (p, "enabled"), c.enabled) << c.name;
    }
}

TEST_P (StatePersistence, LowerCaseRootIsKeptOnTheNextSave)
{
    auto pOwner = make();
    auto& p = *pOwner;
    load (p, blobFor ("<parameters><PARAM id=\"width\" value=\"0.5\"/></parameters>"));
    const auto xml = xmlOf (save (p));
    // The loaded root's lower-case name is written back; "> " is the space that follows the
    // declaration.
    EXPECT_TRUE (xml.contains ("> <parameters>") && xml.endsWith ("</parameters>")) << xml;
}

TEST_P (StatePersistence, UnknownContentSurvivesASaveAndTextIsCutAtTheData)
{
    auto pOwner = make();
    auto& p = *pOwner;
    // An unknown attribute and an unknown element are kept in the tree and written back as they
    // were, with the entity still escaped.
    load (p, blobFor ("<Parameters><PARAM id=\"width\" value=\"0.5\" colour=\"teal\"/><Extra a=\"&lt;b&gt;\"/></Parameters>"));
    EXPECT_FLOAT_EQ (plain (p, "width"), 0.5f);
    const auto xml = xmlOf (save (p));
    EXPECT_TRUE (xml.contains ("<PARAM id=\"width\" value=\"0.5\" colour=\"teal\"/><Extra a=\"&lt;b&gt;\"/>")) << xml;

    // A length field larger than the data, and a zero byte before the declared end, both cut the text.
    auto qOwner = make();
    auto& q = *qOwner;
    // The length field here lies beyond the data, yet width still loads, so the text is read only
    // up to the end of the data.
    load (q, blobFor ("<Parameters><PARAM id=\"width\" value=\"-0.75\"/></Parameters>", 5000));
    EXPECT_FLOAT_EQ (plain (q, "width"), -0.75f);

    auto rOwner = make();
    auto& r = *rOwner;
    auto blob = blobFor ("<Parameters><PARAM id=\"width\" value=\"0.6\"/></Parameters>");
    blob.append ("garbage", 7);
    // Writes the blob's size less its 8 header bytes into byte 4, so the declared text runs past
    // the zero byte into the appended "garbage", and it is the zero byte that ends it; the value
    // must fit in the single byte written.
    static_cast<char*> (blob.getData())[4] = (char) (blob.getSize() - 8);
    load (r, blob);
    EXPECT_FLOAT_EQ (plain (r, "width"), 0.6f);
}

TEST_P (StatePersistence, DeeplyNestedDocumentIsIgnoredWhole)
{
    // Deep enough to exhaust the stack of a recursive parser.
    std::string xml ("<Parameters><PARAM id=\"width\" value=\"0.5\"/>");
    // 100000 levels of nesting follow a valid width child; width must stay at its fresh default
    // 0.0, which shows the whole document was dropped and not read in part up to the nesting.
    for (int i = 0; i < 100000; ++i)
        xml += "<a>";
    for (int i = 0; i < 100000; ++i)
        xml += "</a>";
    xml += "</Parameters>";

    auto pOwner = make();
    auto& p = *pOwner;
    load (p, blobFor (xml));
    EXPECT_EQ (plain (p, "width"), 0.0f);
}

juce::String savedXml (PluginUnderTest& p)
{
    // Drops the declaration and the space after it, leaving only the root element.
    return xmlOf (save (p)).fromFirstOccurrenceOf ("?> ", false, false);
}

// What a save writes after a restore: a child without `value` for a parameter the document did not
// name (unless it changed since its value was last copied into the tree), and every restored value
// text as written while the parameter's value equals it under the ramps' equality test.
TEST_P (StatePersistence, SavedBytesAfterARestore)
{
    const juce::String widthOnly = "<Parameters><PARAM id=\"width\" value=\"0.5\"/></Parameters>";
    const juce::String widthThenBareEnabled = "<Parameters><PARAM id=\"width\" value=\"0.5\"/><PARAM id=\"enabled\"/></Parameters>";
    const juce::String narrow = "<Parameters><PARAM id=\"width\" value=\"-0.7\"/></Parameters>";
    const juce::String narrowThenBareEnabled = "<Parameters><PARAM id=\"width\" value=\"-0.7\"/><PARAM id=\"enabled\"/></Parameters>";
    // The value texts of width's grid points, as a copy into the tree writes them.
    const auto gridText = [this] (float plainValue)
    {
        auto pOwner = make();
        auto& p = *pOwner;
        set (p, "width", plainValue);
        return juce::var ((double) plain (p, "width")).toString();
    };
    const auto snapped = gridText (0.33f);

    using Step = std::function<void (PluginUnderTest&)>;
    const Step nothing = [] (PluginUnderTest&) {};
    // Where there is no periodic copy (the headless processor copies at saves only), "copied by the
    // timer" is the same as "not yet copied".
    const Step letTheTimerCopy = [] (PluginUnderTest& p) { p.letThePeriodicCopyRun(); };
    // Picks the expected text by kind: the processor's periodic copy leaves enabled bare, while
    // the headless processor, which has no such copy, still writes the changed value.
    const auto bareUnlessNoTimer = [this] (const juce::String& bare, const juce::String& withoutTimer)
    {
        return GetParam() == Kind::processor ? bare : withoutTimer;
    };

    // Each case runs before on the instance, then loads the document, then runs after, and finally
    // compares the next save without its declaration.
    const struct
    {
        const char* name;
        Step before;
        juce::String load;
        Step after;
        juce::String saved;
    } cases[] {
        { "nothing changed", nothing, widthOnly, nothing, widthThenBareEnabled },
        { "enabled changed, not yet copied", [] (auto& p) { set (p, "enabled", 0.0f); }, widthOnly, nothing,
          "<Parameters><PARAM id=\"width\" value=\"0.5\"/><PARAM id=\"enabled\" value=\"0.0\"/></Parameters>" },
        { "enabled changed, copied by a save", [] (auto& p) { set (p, "enabled", 0.0f); save (p); }, widthOnly, nothing,
          widthThenBareEnabled },
        { "enabled changed, copied by the timer", [&] (auto& p) { set (p, "enabled", 0.0f); letTheTimerCopy (p); },
          widthOnly, nothing,
          bareUnlessNoTimer (widthThenBareEnabled,
                             "<Parameters><PARAM id=\"width\" value=\"0.5\"/><PARAM id=\"enabled\" value=\"0.0\"/></Parameters>") },
        { "change and undo between two copies", [] (auto& p) { set (p, "enabled", 0.0f); set (p, "enabled", 1.0f); },
          widthOnly, nothing, widthThenBareEnabled },
        { "change and undo, then the timer",
          [&] (auto& p) { set (p, "enabled", 0.0f); set (p, "enabled", 1.0f); letTheTimerCopy (p); }, widthOnly, nothing,
          widthThenBareEnabled },
        { "enabled changed after the restore", nothing, widthOnly, [] (auto& p) { set (p, "enabled", 0.0f); },
          "<Parameters><PARAM id=\"width\" value=\"0.5\"/><PARAM id=\"enabled\" value=\"0.0\"/></Parameters>" },

        { "-0.7 stays as written", nothing, narrow, nothing, narrowThenBareEnabled },
        { "-0.7 over a present -0.70000005", [] (auto& p) { set (p, "width", -0.7f); save (p); }, narrow, nothing,
          narrowThenBareEnabled },
        { "-0.7, copied by the timer", nothing, narrow, letTheTimerCopy, narrowThenBareEnabled },
        { "-0.7, moved away and back before a copy", nothing, narrow,
          [] (auto& p) { set (p, "width", 0.5f); set (p, "width", -0.7f); }, narrowThenBareEnabled },
        { "-0.7, moved away, copied, and back", nothing, narrow,
          [] (auto& p) { set (p, "width", 0.5f); save (p); set (p, "width", -0.7f); },
          "<Parameters><PARAM id=\"width\" value=\"-0.7000000476837158\"/><PARAM id=\"enabled\"/></Parameters>" },
        { "texts as written", [] (auto& p) { set (p, "enabled", 0.0f); },
          "<Parameters><PARAM id=\"enabled\" value=\"1\"/><PARAM id=\"width\" value=\"-0.70\"/></Parameters>", nothing,
          "<Parameters><PARAM id=\"enabled\" value=\"1\"/><PARAM id=\"width\" value=\"-0.70\"/></Parameters>" },
        // width changes to the grid's 0.33; enabled reads 0.7 as on, which it already was.
        { "texts off the grid", nothing,
          "<Parameters><PARAM id=\"width\" value=\"0.333\"/><PARAM id=\"enabled\" value=\"0.7\"/></Parameters>", nothing,
          "<Parameters><PARAM id=\"width\" value=\"" + snapped + "\"/><PARAM id=\"enabled\" value=\"0.7\"/></Parameters>" },
        // The grid's float for 0.2 is further from 0.2 than the equality test allows; -0.7's is not.
        { "a text that only the grid makes equal, over a value changed since its last copy",
          [] (auto& p) { set (p, "width", 0.2f); },
          "<Parameters><PARAM id=\"width\" value=\"0.2\"/></Parameters>", nothing,
          "<Parameters><PARAM id=\"width\" value=\"" + gridText (0.2f) + "\"/><PARAM id=\"enabled\"/></Parameters>" },
        { "an equal text over a value changed since its last copy", [] (auto& p) { set (p, "width", -0.7f); },
          narrow, nothing, narrowThenBareEnabled },
        { "an off-grid text over a changed parameter", [] (auto& p) { set (p, "width", 0.33f); },
          "<Parameters><PARAM id=\"width\" value=\"0.333\"/></Parameters>", nothing,
          "<Parameters><PARAM id=\"width\" value=\"" + snapped + "\"/><PARAM id=\"enabled\"/></Parameters>" },
    };

    // Each case runs once on a fresh instance and once on an instance saved first, since an
    // earlier save already copies values into the tree. For example, moving width away from -0.7,
    // saving, and moving back writes -0.7000000476837158, which is the grid's -0.70000005 widened
    // to double, instead of the text as it was written.
    for (const auto& c : cases)
    {
        for (const auto savedBefore : { false, true })
        {
            SCOPED_TRACE (juce::String (c.name) + (savedBefore ? ", after an earlier save" : ", fresh instance"));
            auto pOwner = make();
            auto& p = *pOwner;

            // This save copies the current values into the tree before the case's own steps run.
            if (savedBefore)
                save (p);

            c.before (p);
            load (p, blobFor (c.load.toStdString()));
            c.after (p);
            EXPECT_EQ (savedXml (p), c.saved);
        }
    }
}

// Documents the parser reads without harm load whole, however they are written: a flat document
// of some 64 elements after a construct the parser reads its own way, and broken UTF-8 inside.
TEST_P (StatePersistence, LenientlyWrittenDocumentsLoadAndSaveBack)
{
    using StateBlobText::repeat;
    const std::string width = "<PARAM id=\"width\" value=\"0.5\"/>";
    const std::string flat = repeat ("<a/>", 63);   // with the width child, 64 elements after the construct
    const std::string bareEnabled = "<PARAM id=\"enabled\"/>";

    // The parser asks the C library whether a non-ASCII character is a letter, which depends on the
    // locale: in the "C" locale none is, and a name holding one is an error that fails the parse.
    // Hosts mostly run with a UTF-8 locale, as here.
    const std::string previousLocale = std::setlocale (LC_CTYPE, nullptr);
    std::setlocale (LC_CTYPE, "C.UTF-8");
    // Whether this locale counts the character 0xE6 as a letter decides which outcome the
    // non-ASCII name case expects.
    const auto nonAsciiNames = juce::CharacterFunctions::isLetterOrDigit ((juce::juce_wchar) 0xe6);

    // The unknown entity is dropped, "&<b/>;" keeps only the b element, the unquoted attribute
    // leaves a bare b, and the broken UTF-8 bytes come back as numeric character references; in
    // every case enabled is written as a bare child at the end.
    const struct { const char* name; std::string load, saved; } cases[] {   // saved empty: refused
        { "unknown entity", "<Parameters>&nbsp;" + width + flat + "</Parameters>",
          "<Parameters>" + width + flat + bareEnabled + "</Parameters>" },
        { "unknown entity with markup", "<Parameters>&<b/>;" + width + flat + "</Parameters>",
          "<Parameters><b/>" + width + flat + bareEnabled + "</Parameters>" },
        { "unquoted attribute ends its element", "<Parameters><b x=1>" + width + flat + "</Parameters>",
          "<Parameters><b/>" + width + flat + bareEnabled + "</Parameters>" },
        { "non-ASCII name", "<Parameters><b\xC3\xA6/>" + width + flat + "</Parameters>",
          nonAsciiNames ? "<Parameters><b\xC3\xA6/>" + width + flat + bareEnabled + "</Parameters>" : std::string() },
        { "broken UTF-8 in a value", "<Parameters><b a=\"\xC3x\xE2\x82y\"/>" + width + flat + "</Parameters>",
          "<Parameters><b a=\"&#3;x&#130;y\"/>" + width + flat + bareEnabled + "</Parameters>" },
    };

    for (const auto& c : cases)
    {
        for (const auto savedBefore : { false, true })
        {
            SCOPED_TRACE (juce::String (c.name) + (savedBefore ? ", after an earlier save" : ", fresh instance"));
            auto pOwner = make();
            auto& p = *pOwner;
            set (p, "width", -0.3f);

            if (savedBefore)
                save (p);

            load (p, blobFor (c.load));
            // A refused document leaves width at the -0.3 set above; an accepted one sets it to
            // the 0.5 in the width child.
            EXPECT_FLOAT_EQ (plain (p, "width"), c.saved.empty() ? -0.3f : 0.5f);

            if (! c.saved.empty())
                EXPECT_EQ (savedXml (p), juce::String::fromUTF8 (c.saved.data(), (int) c.saved.size()));
        }
    }

    // Puts back the locale found at the start; every check in the loop is an EXPECT, so the test
    // always gets this far.
    std::setlocale (LC_CTYPE, previousLocale.c_str());
}

// A restored text equal to the present value under the ramps' equality test changes nothing, so
// the host hears of nothing.
TEST_P (StatePersistence, RestoringAnEqualTextTellsTheHostNothing)
{
    auto pOwner = make();
    auto& p = *pOwner;
    set (p, "width", -0.7f);
    // ASSERT rather than EXPECT, because the rest of the test relies on this stored float.
    ASSERT_EQ (plain (p, "width"), -0.70000005f) << "the grid's float for -0.7";
    // A snapshot of the counts of changes announced to the host, compared after the load.
    const auto before = p.announcedChanges();

    load (p, blobFor ("<Parameters><PARAM id=\"width\" value=\"-0.7\"/><PARAM id=\"enabled\" value=\"1\"/></Parameters>"));
    EXPECT_EQ (p.announcedChanges(), before);
    EXPECT_EQ (plain (p, "width"), -0.70000005f);
}

TEST_P (StatePersistence, RestoringTellsTheHostOnlyOfRealChanges)
{
    auto pOwner = make();
    auto& p = *pOwner;
    set (p, "enabled", 0.0f);
    const auto before = p.announcedChanges();

    load (p, blobFor ("<Parameters><PARAM id=\"width\" value=\"0.4\"/></Parameters>"));
    // Only width changes, from 0 to 0.4, so only its count (index 0) grows, by exactly one;
    // enabled is not named in the document, so it keeps 0 and its count (index 1) stays as it was.
    EXPECT_EQ (p.announcedChanges()[0], before[0] + 1);
    EXPECT_EQ (p.announcedChanges()[1], before[1]);
    EXPECT_EQ (plain (p, "enabled"), 0.0f);
}

// Runs every StatePersistence test once for the processor and once for the headless processor,
// each named by nameOf; the reference kind is not included here.
INSTANTIATE_TEST_SUITE_P (BothUsers, StatePersistence, ::testing::Values (Kind::processor, Kind::headless),
                          [] (const auto& info) { return PluginUnderTest::nameOf (info.param); });
}
