// The built LV2 binary as a host drives it: instantiation without features, control ports that
// become the parameters, any frame count in place or not, and the state interface. Output is
// compared bit for bit with the width-law model written from the formulas.
#include "Lv2Host.h"
#include "helpers/WidthLawModel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
constexpr double rate = 48000.0;

struct Stereo
{
    std::vector<float> l, r;
    explicit Stereo (size_t n) : l (n), r (n) {}
};

// Distinct sines on each side, so width changes show on both outputs.
Stereo testSignal (size_t n, size_t offset = 0)
{
    Stereo s (n);
    for (size_t i = 0; i < n; ++i)
    {
        const auto t = (double) (i + offset) / rate;
        s.l[i] = (float) (0.5 * std::sin (2.0 * M_PI * 440.0 * t) + 0.2 * std::sin (2.0 * M_PI * 90.0 * t));
        s.r[i] = (float) (0.4 * std::sin (2.0 * M_PI * 660.0 * t + 1.0));
    }
    return s;
}

// Runs `in` through the plug-in out of place in blocks of `block` frames, ports as they are.
Stereo runBlocks (Lv2Host& host, const Stereo& in, size_t block)
{
    Stereo out (in.l.size());
    for (size_t start = 0; start < in.l.size(); start += block)
    {
        const auto n = std::min (block, in.l.size() - start);
        host.run (in.l.data() + start, in.r.data() + start, out.l.data() + start, out.r.data() + start, (uint32_t) n);
    }
    return out;
}

// The model from a steady start at (width, enabled), in the same blocks.
Stereo modelBlocks (const Stereo& in, size_t block, float width, float enabled)
{
    WidthLawModel::Model model;
    model.prepare (rate, width, enabled);
    Stereo out = in;
    for (size_t start = 0; start < in.l.size(); start += block)
        model.block (width, enabled, out.l.data() + start, out.r.data() + start, (int) std::min (block, in.l.size() - start));
    return out;
}

::testing::AssertionResult bitExact (const Stereo& actual, const Stereo& expected)
{
    for (size_t i = 0; i < expected.l.size(); ++i)
        if (actual.l[i] != expected.l[i] || actual.r[i] != expected.r[i])
            return ::testing::AssertionFailure() << "first difference at frame " << i << ": (" << actual.l[i] << ", " << actual.r[i]
                                                 << ") instead of (" << expected.l[i] << ", " << expected.r[i] << ")";
    return ::testing::AssertionSuccess();
}
} // namespace

TEST (Lv2Plugin, DescriptorHasOurUriAndStateAndInstantiatesWithoutFeatures)
{
    const auto* d = Lv2Host::descriptor();
    ASSERT_NE (d, nullptr);
    EXPECT_STREQ (d->URI, QUELLMAR_LV2_URI);
    EXPECT_NE (d->extension_data (LV2_STATE__interface), nullptr);
    EXPECT_EQ (d->extension_data ("http://example.org/unknown"), nullptr);

    Lv2Host bare (false);
    ASSERT_TRUE (bare.valid());
    bare.width = 1.0f;
    bare.activate();
    const auto in = testSignal (2048);
    EXPECT_TRUE (bitExact (runBlocks (bare, in, 256), modelBlocks (in, 256, 1.0f, 1.0f)));

    // Without urid:map there are no keys to save under: the instance says so and saves nothing.
    EXPECT_TRUE (bare.save().items.empty());
    EXPECT_EQ (bare.restore ({}), LV2_STATE_ERR_NO_FEATURE);
}

// The ports' values at the first run are the steady start: no ramp from the defaults, whatever
// the block size, so an offline host gives what the processor gives from a fresh prepare.
TEST (Lv2Plugin, FirstRunStartsSteadyAtThePortValues)
{
    const struct { float width, enabled; size_t block; } cases[] {
        { -1.0f, 1.0f, 512 }, { 0.5f, 1.0f, 1 }, { 1.0f, 1.0f, 4096 }, { 1.0f, 0.0f, 64 }, { 0.0f, 1.0f, 100 },
    };

    for (const auto& c : cases)
    {
        Lv2Host host;
        host.width = c.width;
        host.enabled = c.enabled;
        host.activate();
        const auto in = testSignal (9000);
        EXPECT_TRUE (bitExact (runBlocks (host, in, c.block), modelBlocks (in, c.block, c.width, c.enabled)))
            << "width " << c.width << ", enabled " << c.enabled << ", block " << c.block;
    }
}

// A port that changes between runs becomes the parameter before the next block and ramps there;
// values beyond the range are clamped and snapped as the parameter does it; `enabled` is on above
// 0, as lv2:enabled means.
TEST (Lv2Plugin, ChangedPortsRampAsTheModelDoes)
{
    Lv2Host host;
    host.activate();
    WidthLawModel::Model model;
    model.prepare (rate, 0.0f, 1.0f);

    const struct { float portWidth, portEnabled, expectedWidth, expectedEnabled; } steps[] {
        { 0.0f, 1.0f, 0.0f, 1.0f }, { 1.0f, 1.0f, 1.0f, 1.0f }, { 7.0f, 1.0f, 1.0f, 1.0f }, { -3.0f, 1.0f, -1.0f, 1.0f },
        { -1.0f, 0.0f, -1.0f, 0.0f }, { -1.0f, 0.2f, -1.0f, 1.0f }, { -1.0f, -0.2f, -1.0f, 0.0f },
        { 0.5f, 0.7f, 0.5f, 1.0f }, { NAN, 1.0f, 0.5f, 1.0f },
    };
    size_t offset = 0;
    for (const auto& s : steps)
    {
        host.width = s.portWidth;
        host.enabled = s.portEnabled;
        for (int block = 0; block < 10; ++block, offset += 480)
        {
            auto in = testSignal (480, offset);
            Stereo out (480);
            host.run (in.l.data(), in.r.data(), out.l.data(), out.r.data(), 480);
            model.block (s.expectedWidth, s.expectedEnabled, in.l.data(), in.r.data(), 480);
            ASSERT_TRUE (bitExact (out, in)) << "port width " << s.portWidth << ", enabled " << s.portEnabled << ", block " << block;
        }
    }
}

// Any frame count: 0, 1, odd sizes and blocks far longer than any host announces, in place or
// not, give the same output as one steady run.
TEST (Lv2Plugin, AnyFrameCountInPlaceOrNot)
{
    const auto in = testSignal (20000);
    const size_t pattern[] { 0, 1, 17, 0, 8192, 3, 11787 };

    for (const bool inPlace : { false, true })
    {
        Lv2Host host;
        host.width = -0.5f;
        host.activate();
        Stereo out = in;
        size_t start = 0;
        for (const auto n : pattern)
        {
            const auto* srcL = inPlace ? out.l.data() + start : in.l.data() + start;
            const auto* srcR = inPlace ? out.r.data() + start : in.r.data() + start;
            host.run (srcL, srcR, out.l.data() + start, out.r.data() + start, (uint32_t) n);
            start += n;
        }
        ASSERT_EQ (start, in.l.size());
        EXPECT_TRUE (bitExact (out, modelBlocks (in, in.l.size(), -0.5f, 1.0f))) << (inPlace ? "in place" : "out of place");
    }
}

//==============================================================================
namespace
{
std::string savedXml (Lv2Host& host)
{
    const auto saved = host.save();
    const auto it = saved.items.find (host.map (QUELLMAR_LV2_URI "#state"));
    if (it == saved.items.end() || host.unmap (it->second.first) != "http://lv2plug.in/ns/ext/atom#Chunk")
        return "no chunk under the state key";
    return xmlOfBlob (it->second.second);
}

std::string xmlFor (const char* enabled, const char* width)
{
    return std::string ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <Parameters><PARAM id=\"enabled\" value=\"") + enabled
           + "\"/><PARAM id=\"width\" value=\"" + width + "\"/></Parameters>";
}

void runOnce (Lv2Host& host)
{
    float l[64] {}, r[64] {};
    host.run (l, r, l, r, 64);
}
} // namespace

TEST (Lv2PluginState, SavesTheBlobUnchangedAndRestoresItIntoAnotherInstance)
{
    Lv2Host first;
    first.activate();
    runOnce (first);
    EXPECT_EQ (savedXml (first), xmlFor ("1.0", "0.0")) << "a fresh instance saves the default blob";

    first.width = -0.5f;
    first.enabled = 0.0f;
    runOnce (first);
    const auto saved = first.save();
    EXPECT_EQ (savedXml (first), xmlFor ("0.0", "-0.5"));

    // The restored blob is saved again byte for byte.
    Lv2Host second;
    second.activate();
    ASSERT_EQ (second.restore (saved), LV2_STATE_SUCCESS);
    EXPECT_EQ (savedXml (second), xmlFor ("0.0", "-0.5"));
}

// A host that restores its saved port values and the blob agrees in either order. (Every order,
// ports that disagree with the blob included: Lv2PortsAndStateTests.cpp.)
TEST (Lv2PluginState, PortsAndRestoredStateAgreeInEitherOrder)
{
    Lv2Host source;
    source.width = -0.5f;
    source.enabled = 0.0f;
    source.activate();
    runOnce (source);
    const auto saved = source.save();

    const struct { const char* name; bool portsFirst; } orders[] { { "ports, then state", true }, { "state, then ports", false } };
    for (const auto& order : orders)
    {
        Lv2Host host;
        host.activate();
        runOnce (host);   // the ports' defaults have been seen

        if (order.portsFirst)
        {
            host.width = -0.5f;
            host.enabled = 0.0f;
            ASSERT_EQ (host.restore (saved), LV2_STATE_SUCCESS);
        }
        else
        {
            ASSERT_EQ (host.restore (saved), LV2_STATE_SUCCESS);
            host.width = -0.5f;
            host.enabled = 0.0f;
        }
        runOnce (host);
        EXPECT_EQ (savedXml (host), xmlFor ("0.0", "-0.5")) << order.name;
    }

    // The ports are what the host shows: at the next run they are the parameters again.
    Lv2Host host;
    host.activate();
    runOnce (host);
    ASSERT_EQ (host.restore (saved), LV2_STATE_SUCCESS);
    EXPECT_EQ (savedXml (host), xmlFor ("0.0", "-0.5")) << "before the next run";
    runOnce (host);
    EXPECT_EQ (savedXml (host), xmlFor ("1.0", "0.0")) << "ports left at their defaults";
}

TEST (Lv2PluginState, ReadsTheFrameworkClientsBase64StateAndRefusesWrongTypes)
{
    Lv2Host host;
    host.activate();
    runOnce (host);

    // The framework's client stored the same blob as its own base64 text under "<URI>:StateString".
    const auto xml = xmlFor ("1.0", "1.0");
    std::vector<unsigned char> blob { 'V', 'C', '2', '!', (unsigned char) xml.size(), 0, 0, 0 };
    blob.insert (blob.end(), xml.begin(), xml.end());
    blob.push_back (0);
    static const char table[] = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+";
    std::string text = std::to_string (blob.size()) + ".";
    for (size_t bit = 0; bit < blob.size() * 8; bit += 6)
    {
        unsigned value = 0;
        for (size_t b = 0; b < 6 && bit + b < blob.size() * 8; ++b)
            value |= ((blob[(bit + b) / 8] >> ((bit + b) % 8)) & 1u) << b;
        text += table[value];
    }

    Lv2Host::SavedState legacy;
    legacy.items[host.map (QUELLMAR_LV2_URI ":StateString")] = { host.map ("http://lv2plug.in/ns/ext/atom#String"),
                                                                 std::vector<char> (text.begin(), text.end() + 1) };
    ASSERT_EQ (host.restore (legacy), LV2_STATE_SUCCESS);
    EXPECT_EQ (savedXml (host), xml);

    Lv2Host::SavedState wrongType;
    wrongType.items[host.map (QUELLMAR_LV2_URI "#state")] = { host.map ("http://lv2plug.in/ns/ext/atom#String"), { 'x' } };
    EXPECT_EQ (host.restore (wrongType), LV2_STATE_ERR_BAD_TYPE);
    EXPECT_EQ (savedXml (host), xml) << "a refused state changes nothing";
}
