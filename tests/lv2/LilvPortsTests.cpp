// The bundle keeps the URI of the earlier builds for the sessions they saved, so by LV2's rules the
// plug-in under it must keep the first of them's ports (the framework's LV2 client): each of its
// symbols with at least its types, every port it did not require connection-optional, and a higher
// version. That build's Turtle is a fixture (tests/lv2/earlier-build/Quellmar.lv2, as generated).
#include "LilvHost.h"

#include <gtest/gtest.h>

#include <lv2/atom/atom.h>
#include <lv2/atom/util.h>
#include <lv2/ui/ui.h>

#include <set>
#include <string>
#include <utility>

namespace
{
    /** The earlier build's description, in a world of its own (one URI, two versions). */
    struct EarlierBuild
    {
        EarlierBuild()
        {
            world = lilv_world_new();
            auto* bundle = lilv_new_file_uri (world, nullptr, QUELLMAR_LV2_EARLIER_BUNDLE_PATH "/");
            lilv_world_load_specifications (world);
            lilv_world_load_bundle (world, bundle);
            lilv_node_free (bundle);
            auto* uri = lilv_new_uri (world, QUELLMAR_LV2_EARLIER_URI);
            plugin = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (world), uri);
            lilv_node_free (uri);
        }

        ~EarlierBuild()  { lilv_world_free (world); }

        LilvWorld* world = nullptr;
        const LilvPlugin* plugin = nullptr;
    };

    std::set<std::string> classesOf (const LilvPlugin* plugin, const LilvPort* port)
    {
        std::set<std::string> classes;
        const auto* nodes = lilv_port_get_classes (plugin, port);
        LILV_FOREACH (nodes, i, nodes)
            classes.insert (lilv_node_as_uri (lilv_nodes_get (nodes, i)));
        return classes;
    }

    std::string symbolOf (const LilvPlugin* plugin, const LilvPort* port)
    {
        return lilv_node_as_string (lilv_port_get_symbol (plugin, port));
    }

    std::pair<int, int> versionOf (LilvWorld* world, const LilvPlugin* plugin)
    {
        const auto number = [&] (const char* property)
        {
            auto* predicate = lilv_new_uri (world, property);
            auto* value = lilv_world_get (world, lilv_plugin_get_uri (plugin), predicate, nullptr);
            const auto result = value != nullptr ? lilv_node_as_int (value) : -1;
            lilv_node_free (value);
            lilv_node_free (predicate);
            return result;
        };
        return { number (LV2_CORE__minorVersion), number (LV2_CORE__microVersion) };
    }
}

TEST (Lv2EarlierBuild, EveryPortOfTheEarlierBuildIsKept)
{
    LilvHost host (QUELLMAR_LV2_EARLIER_URI);
    EarlierBuild earlier;
    ASSERT_NE (host.plugin(), nullptr);
    ASSERT_NE (earlier.plugin, nullptr);

    for (uint32_t i = 0; i < lilv_plugin_get_num_ports (earlier.plugin); ++i)
    {
        const auto* old = lilv_plugin_get_port_by_index (earlier.plugin, i);
        const auto symbol = symbolOf (earlier.plugin, old);
        auto* symbolNode = lilv_new_string (host.world(), symbol.c_str());
        const auto* now = lilv_plugin_get_port_by_symbol (host.plugin(), symbolNode);
        lilv_node_free (symbolNode);

        ASSERT_NE (now, nullptr) << "port " << symbol << " of the earlier build is gone";
        const auto oldClasses = classesOf (earlier.plugin, old);
        const auto newClasses = classesOf (host.plugin(), now);

        for (const auto& c : oldClasses)
            EXPECT_EQ (newClasses.count (c), 1u) << "port " << symbol << " lost the type " << c;
    }
}

TEST (Lv2EarlierBuild, PortsTheEarlierBuildLackedAreOptionalAndTheVersionRises)
{
    LilvHost host (QUELLMAR_LV2_EARLIER_URI);
    EarlierBuild earlier;
    ASSERT_NE (host.plugin(), nullptr);
    ASSERT_NE (earlier.plugin, nullptr);
    auto* optional = lilv_new_uri (host.world(), LV2_CORE__connectionOptional);
    auto* earlierOptional = lilv_new_uri (earlier.world, LV2_CORE__connectionOptional);
    std::set<std::string> added;

    for (uint32_t i = 0; i < lilv_plugin_get_num_ports (host.plugin()); ++i)
    {
        const auto* port = lilv_plugin_get_port_by_index (host.plugin(), i);
        const auto symbol = symbolOf (host.plugin(), port);
        auto* symbolNode = lilv_new_string (earlier.world, symbol.c_str());
        const auto* old = lilv_plugin_get_port_by_symbol (earlier.plugin, symbolNode);
        lilv_node_free (symbolNode);

        // New since the earlier build, or optional there: a host that knows only the earlier
        // description may leave it unconnected.
        if (old == nullptr || lilv_port_has_property (earlier.plugin, old, earlierOptional))
        {
            added.insert (symbol);
            EXPECT_TRUE (lilv_port_has_property (host.plugin(), port, optional))
                << "port " << symbol << " is mandatory here but the earlier build did not require it";
        }
    }

    lilv_node_free (optional);
    lilv_node_free (earlierOptional);
    EXPECT_EQ (added, (std::set<std::string> { "width", "enabled", "latency", "freeWheeling" }));

    // The earlier build's indices are kept as they were.
    for (uint32_t i = 0; i < lilv_plugin_get_num_ports (earlier.plugin); ++i)
        EXPECT_EQ (symbolOf (host.plugin(), lilv_plugin_get_port_by_index (host.plugin(), i)),
                   symbolOf (earlier.plugin, lilv_plugin_get_port_by_index (earlier.plugin, i))) << "index " << i;

    const auto before = versionOf (earlier.world, earlier.plugin), now = versionOf (host.world(), host.plugin());
    EXPECT_EQ (before, (std::pair { 1, 1 }));
    EXPECT_GT (now, before) << "an added port needs a higher minor version";
    EXPECT_EQ (now.first % 2, 0);
    EXPECT_EQ (now.second % 2, 0);
}

// A host finds one editor per plug-in, an X11 UI in the UI binary: under the earlier builds' URI,
// the UI URI their Turtle gave, which a host may have stored with a session.
TEST (Lv2EarlierBuild, BothPluginsBringTheEditorTheEarlierOneUnderItsFormerUiUri)
{
    EarlierBuild earlier;
    ASSERT_NE (earlier.plugin, nullptr);
    auto* earlierUis = lilv_plugin_get_uis (earlier.plugin);
    ASSERT_EQ (lilv_uis_size (earlierUis), 1u);
    const std::string earlierUiUri = lilv_node_as_uri (lilv_ui_get_uri (lilv_uis_get (earlierUis, lilv_uis_begin (earlierUis))));
    lilv_uis_free (earlierUis);

    for (const auto& [pluginUri, uiUri] : { std::pair<const char*, std::string> { QUELLMAR_LV2_URI, QUELLMAR_LV2_URI ":UI" },
                                            std::pair<const char*, std::string> { QUELLMAR_LV2_EARLIER_URI, earlierUiUri } })
    {
        SCOPED_TRACE (pluginUri);
        LilvHost host (pluginUri);
        ASSERT_NE (host.plugin(), nullptr);
        auto* uis = lilv_plugin_get_uis (host.plugin());
        ASSERT_EQ (lilv_uis_size (uis), 1u);
        const auto* ui = lilv_uis_get (uis, lilv_uis_begin (uis));
        EXPECT_EQ (lilv_node_as_uri (lilv_ui_get_uri (ui)), uiUri);

        auto* x11 = lilv_new_uri (host.world(), LV2_UI__X11UI);
        EXPECT_TRUE (lilv_ui_is_a (ui, x11));
        lilv_node_free (x11);

        auto* binary = lilv_file_uri_parse (lilv_node_as_uri (lilv_ui_get_binary_uri (ui)), nullptr);
        EXPECT_EQ (std::string (binary), QUELLMAR_LV2_BUNDLE_PATH "/QuellmarUI.so");
        lilv_free (binary);
        lilv_uis_free (uis);
    }
}

// A host that connects the earlier build's ports gets a latency of 0 and a valid, empty event
// sequence at every run; one that connects none of them gets the same audio. The current plug-in
// has none of them: every one of its ports is one that all LV2 hosts handle.
TEST (Lv2EarlierBuild, ItsPortsReportAndChangeNothing)
{
    LilvHost host (QUELLMAR_LV2_EARLIER_URI);
    ASSERT_NE (host.plugin(), nullptr);
    std::vector<float> outputs[2];

    for (const bool connectAll : { false, true })
    {
        LilvPluginInstance p (host, 48000.0);
        ASSERT_TRUE (p.valid());
        auto* instance = p.lilvInstance();
        float latency = -1.0f, freeWheeling = 1.0f;
        alignas (8) uint8_t events[256] {}, eventsOut[256] {};
        auto* in = reinterpret_cast<LV2_Atom_Sequence*> (events);
        auto* out = reinterpret_cast<LV2_Atom_Sequence*> (eventsOut);

        if (connectAll)
        {
            lilv_instance_connect_port (instance, 4, events);
            lilv_instance_connect_port (instance, 5, eventsOut);
            lilv_instance_connect_port (instance, 6, &latency);
            lilv_instance_connect_port (instance, 7, &freeWheeling);
        }

        p.activate();
        *p.control ("width") = 0.6f;

        for (uint32_t i = 0; i < 256; ++i)
        {
            p.inLeft[i] = (float) (i % 17) / 17.0f - 0.5f;
            p.inRight[i] = (float) (i % 5) / 10.0f - 0.2f;
        }

        for (int block = 0; block < 3; ++block)
        {
            in->atom = { sizeof (LV2_Atom_Sequence_Body), host.map()->map (host.map()->handle, LV2_ATOM__Sequence) };
            out->atom = { sizeof (eventsOut) - sizeof (LV2_Atom), host.map()->map (host.map()->handle, LV2_ATOM__Chunk) };
            p.run (256);

            if (connectAll)
            {
                EXPECT_EQ (latency, 0.0f);
                EXPECT_EQ (out->atom.type, host.map()->map (host.map()->handle, LV2_ATOM__Sequence));
                EXPECT_EQ (out->atom.size, sizeof (LV2_Atom_Sequence_Body));
            }
        }

        outputs[connectAll ? 1 : 0] = p.outLeft;
        outputs[connectAll ? 1 : 0].insert (outputs[connectAll ? 1 : 0].end(), p.outRight.begin(), p.outRight.end());
    }

    EXPECT_EQ (outputs[0], outputs[1]);

    LilvHost current;
    ASSERT_NE (current.plugin(), nullptr);
    EXPECT_EQ (lilv_plugin_get_num_ports (current.plugin()), 6u);
}
