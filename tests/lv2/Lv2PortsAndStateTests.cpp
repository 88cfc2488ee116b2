// The sound follows what the host shows: at every run the parameters are the control ports'
// values, whatever order of port writes, restores and runs came before; and any arrangement of
// buffers LV2 allows gives the bits separate buffers give. Through the built binary.
#include "Lv2Host.h"
#include "helpers/WidthLawModel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

namespace
{
constexpr double rate = 48000.0;
constexpr uint32_t blockSize = 480;

struct Stereo
{
    std::vector<float> l, r;
    explicit Stereo (size_t n = blockSize) : l (n), r (n) {}
};

Stereo signalAt (size_t offset, size_t n = blockSize)
{
    Stereo s (n);
    for (size_t i = 0; i < n; ++i)
    {
        const auto t = (double) (i + offset) / rate;
        s.l[i] = (float) (0.5 * std::sin (2.0 * M_PI * 440.0 * t) + 0.3 * std::sin (2.0 * M_PI * 70.0 * t));
        s.r[i] = (float) (0.4 * std::sin (2.0 * M_PI * 660.0 * t + 1.0) - 0.2 * std::sin (2.0 * M_PI * 95.0 * t));
    }
    return s;
}

bool sameBits (const std::vector<float>& a, const std::vector<float>& b)
{
    return a.size() == b.size() && std::memcmp (a.data(), b.data(), a.size() * sizeof (float)) == 0;
}

Lv2Host::SavedState stateWith (float width, float enabled)
{
    Lv2Host source;
    source.width = width;
    source.enabled = enabled;
    source.activate();
    float l[16] {}, r[16] {};
    source.run (l, r, l, r, 16);
    return source.save();
}

// Runs blocks through the plug-in and the model side by side; the model is told the values the
// plug-in must be playing. Fails at the first block that differs.
struct Session
{
    Lv2Host host;
    WidthLawModel::Model model;
    size_t offset = 0;
    bool modelPrepared = false;

    void activate()
    {
        host.activate();
        modelPrepared = false;
    }

    ::testing::AssertionResult run (float expectedWidth, float expectedEnabled, int blocks = 4)
    {
        if (! modelPrepared)
        {
            model.prepare (rate, expectedWidth, expectedEnabled);
            modelPrepared = true;
        }

        for (int b = 0; b < blocks; ++b, offset += blockSize)
        {
            auto in = signalAt (offset);
            Stereo out;
            host.run (in.l.data(), in.r.data(), out.l.data(), out.r.data(), blockSize);
            model.block (expectedWidth, expectedEnabled, in.l.data(), in.r.data(), (int) blockSize);

            if (! sameBits (out.l, in.l) || ! sameBits (out.r, in.r))
                return ::testing::AssertionFailure() << "block " << b << " differs from width " << expectedWidth
                                                     << ", enabled " << expectedEnabled;
        }
        return ::testing::AssertionSuccess();
    }
};
} // namespace

// Every order a host may use around a restore. The state holds width -0.6 and off.
TEST (Lv2PortsAndState, EveryRunPlaysThePortValues)
{
    const auto saved = stateWith (-0.6f, 0.0f);

    const struct
    {
        const char* name;
        std::function<void (Session&)> before;       // runs and port writes before the restore
        std::function<void (Session&)> afterRestore;  // port writes between the restore and the next run
        float width, enabled;                         // what the next runs must play
    } orders[] {
        { "lilv's restore: state, then the state's port values, first run",
          [] (Session& s) { s.activate(); }, [] (Session& s) { s.host.width = -0.6f; s.host.enabled = 0.0f; }, -0.6f, 0.0f },
        { "state, then other port values, first run: steady at the ports",
          [] (Session& s) { s.activate(); }, [] (Session& s) { s.host.width = 0.25f; s.host.enabled = 1.0f; }, 0.25f, 1.0f },
        { "ports, then state, first run: the ports",
          [] (Session& s) { s.host.width = 0.3f; s.activate(); }, [] (Session&) {}, 0.3f, 1.0f },
        { "ports untouched since before the restore, first run: the ports",
          [] (Session& s) { s.activate(); }, [] (Session&) {}, 0.0f, 1.0f },
        { "restore between runs, ports untouched: the sound goes on unchanged",
          [] (Session& s) { s.host.width = 0.5f; s.activate(); ASSERT_TRUE (s.run (0.5f, 1.0f)); }, [] (Session&) {}, 0.5f, 1.0f },
        { "restore between runs, then the state's ports: ramps to them",
          [] (Session& s) { s.host.width = 0.5f; s.activate(); ASSERT_TRUE (s.run (0.5f, 1.0f)); },
          [] (Session& s) { s.host.width = -0.6f; s.host.enabled = 0.0f; }, -0.6f, 0.0f },
    };

    for (const auto& order : orders)
    {
        SCOPED_TRACE (order.name);
        Session session;
        order.before (session);
        ASSERT_EQ (session.host.restore (saved), LV2_STATE_SUCCESS);
        order.afterRestore (session);
        EXPECT_TRUE (session.run (order.width, order.enabled, 12));
    }
}

// Until the next run the restored values are the parameters: a save right after a restore gives
// back what was restored, whatever the ports hold; after the run, what the ports hold.
TEST (Lv2PortsAndState, ARestoreWithNoRunBeforeTheNextSaveSavesWhatWasRestored)
{
    const auto saved = stateWith (-0.6f, 0.0f);
    const auto key = [] (Lv2Host& h) { return h.map (QUELLMAR_LV2_URI "#state"); };

    Session session;
    session.host.width = 0.25f;
    session.activate();
    ASSERT_TRUE (session.run (0.25f, 1.0f));
    ASSERT_EQ (session.host.restore (saved), LV2_STATE_SUCCESS);

    const auto again = session.host.save();
    EXPECT_EQ (xmlOfBlob (again.items.at (key (session.host)).second), xmlOfBlob (saved.items.at (key (session.host)).second));

    ASSERT_TRUE (session.run (0.25f, 1.0f));
    const auto afterRun = xmlOfBlob (session.host.save().items.at (key (session.host)).second);
    EXPECT_NE (afterRun.find ("id=\"width\" value=\"0.25\""), std::string::npos) << afterRun;
    EXPECT_NE (afterRun.find ("id=\"enabled\" value=\"1.0\""), std::string::npos) << afterRun;
}

// lv2:enabled: the plug-in is on when the port is above 0 (a NaN changes nothing).
TEST (Lv2PortsAndState, EnabledIsOnAboveZero)
{
    const struct { float port, expected; } cases[] {
        { 0.3f, 1.0f }, { 1e-30f, 1.0f }, { 1.0f, 1.0f }, { 0.0f, 0.0f }, { -0.0f, 0.0f }, { -0.5f, 0.0f }, { 0.5f, 1.0f },
    };

    for (const auto& c : cases)
    {
        Session session;
        session.host.width = 0.7f;
        session.host.enabled = c.port;
        session.activate();
        EXPECT_TRUE (session.run (0.7f, c.expected)) << "port " << c.port;
    }

    Session session;
    session.host.width = 0.7f;
    session.host.enabled = 0.0f;
    session.activate();
    ASSERT_TRUE (session.run (0.7f, 0.0f));
    session.host.enabled = NAN;
    EXPECT_TRUE (session.run (0.7f, 0.0f)) << "NaN";
}

// Every way the host may share buffers between the ports gives the bits of separate buffers,
// over blocks that widen, narrow (the filtered path), ramp and switch off.
TEST (Lv2PortsAndState, EveryBufferLayoutGivesWhatSeparateBuffersGive)
{
    // Buffers 0 and 1 hold the left and right input; 2 and 3 are spare. Where both inputs share
    // buffer 0, the right input is the left one.
    const struct { const char* name; int inL, inR, outL, outR; } layouts[] {
        { "separate", 0, 1, 2, 3 },
        { "each output on its own input", 0, 1, 0, 1 },
        { "crossed: each output on the other input", 0, 1, 1, 0 },
        { "left in place, right apart", 0, 1, 0, 3 },
        { "right in place, left apart", 0, 1, 2, 1 },
        { "left output on the right input", 0, 1, 1, 3 },
        { "right output on the left input", 0, 1, 2, 0 },
        { "both inputs on one buffer, outputs apart", 0, 0, 2, 3 },
        { "both inputs on one buffer, left output on it", 0, 0, 0, 3 },
        { "both inputs on one buffer, right output on it", 0, 0, 2, 0 },
    };

    const struct { float width, enabled; } steps[] { { 0.9f, 1.0f }, { -1.0f, 1.0f }, { -0.3f, 1.0f }, { -0.3f, 0.0f }, { 0.4f, 1.0f } };

    for (const auto& layout : layouts)
    {
        Lv2Host separate, shared;
        for (auto* h : { &separate, &shared })
            h->activate();

        size_t offset = 0;
        int mismatches = 0;

        for (const auto& step : steps)
        {
            for (auto* h : { &separate, &shared })
            {
                h->width = step.width;
                h->enabled = step.enabled;
            }

            for (int block = 0; block < 6; ++block, offset += blockSize)
            {
                const auto in = signalAt (offset);
                const auto& inR = layout.inR == layout.inL ? in.l : in.r;

                Stereo expected;
                separate.run (in.l.data(), inR.data(), expected.l.data(), expected.r.data(), blockSize);

                std::vector<float> buffers[] { in.l, inR, std::vector<float> (blockSize), std::vector<float> (blockSize) };
                shared.run (buffers[layout.inL].data(), buffers[layout.inR].data(),
                            buffers[layout.outL].data(), buffers[layout.outR].data(), blockSize);

                mismatches += ! sameBits (buffers[layout.outL], expected.l);
                mismatches += ! sameBits (buffers[layout.outR], expected.r);
            }
        }

        EXPECT_EQ (mismatches, 0) << layout.name;
        RecordProperty (layout.name, mismatches);
    }
}

// Sessions of the earlier build carry no port values for these controls: after such a restore
// the blob's values play until the host writes a port.
TEST (Lv2PortsAndState, AnEarlierBuildsSessionKeepsItsSettingsUntilThePortsAreWritten)
{
    // The earlier build's blob (width -0.6, off) as its base64 text under its own key.
    const auto modern = stateWith (-0.6f, 0.0f);
    Lv2Host probe;
    const auto& blob = modern.items.at (probe.map (QUELLMAR_LV2_URI "#state")).second;
    static const char table[] = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+";
    std::string text = std::to_string (blob.size()) + ".";
    for (size_t bit = 0; bit < blob.size() * 8; bit += 6)
    {
        unsigned value = 0;
        for (size_t b = 0; b < 6 && bit + b < blob.size() * 8; ++b)
            value |= (((unsigned char) blob[(bit + b) / 8] >> ((bit + b) % 8)) & 1u) << b;
        text += table[value];
    }

    Session session;
    Lv2Host::SavedState legacy;
    legacy.items[session.host.map (QUELLMAR_LV2_URI ":StateString")] = { session.host.map ("http://lv2plug.in/ns/ext/atom#String"),
                                                                         std::vector<char> (text.begin(), text.end() + 1) };
    session.activate();
    ASSERT_EQ (session.host.restore (legacy), LV2_STATE_SUCCESS);
    EXPECT_TRUE (session.run (-0.6f, 0.0f)) << "ports at their defaults, untouched";
    session.host.width = 0.25f;
    EXPECT_TRUE (session.run (0.25f, 0.0f, 12)) << "width written by the host";
}
