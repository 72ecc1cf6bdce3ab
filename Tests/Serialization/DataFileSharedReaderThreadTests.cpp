// The animation-graph and layer readers share the one JSON document and current reader; loader
// threads run them at once, with a user of the shared writer beside them.

#include "Serialization/AnimationFiles.h"
#include "Serialization/Serializer.h"
#include "Serialization/SpriteFiles.h"
#include "Support/DataFileRoot.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

// Five threads run 40 rounds each: two read the graph, two read the layers and one writes. Every
// read fills a record local to its round, so a wrong count of states, edges or layers means the
// shared document held another file's content while it was being read.
TEST(DataFileSharedReaders, GraphAndLayerReadsOnSeveralThreadsEachGetTheirOwnFile)
{
    TestSupport::DataFileRoot root;
    const std::string golden = std::string(TESTS_SOURCE_DIR) + "Serialization/Golden/";
    constexpr int ROUNDS = 40;
    // Atomic because all threads count into it; the check itself runs on the main thread.
    std::atomic<int> wrong{0};

    std::vector<std::thread> threads;
    for (int t = 0; t < 2; ++t)
    {
        threads.emplace_back([&] {
            for (int i = 0; i < ROUNDS; ++i)
            {
                AnimationGraph graph;
                if (!Serializer::ReadAnimGraphFile(graph, golden + "Boss.animgraph") || graph.StateNames().size() != 3 ||
                    graph.EdgeConditions().size() != 4)
                    ++wrong;
            }
        });
        threads.emplace_back([&] {
            for (int i = 0; i < ROUNDS; ++i)
            {
                std::set<LayerValueRange> layers;
                if (!Serializer::ReadLayerFile(layers, golden + "LayerData.layers") || layers.size() != 3)
                    ++wrong;
            }
        });
    }
    // Only this thread touches "Mine.layers", so the text read back must be its own.
    threads.emplace_back([&] {
        for (int i = 0; i < ROUNDS; ++i)
        {
            std::set<LayerValueRange> layers = {{0, 1, 0.5f}};
            if (Serializer::WriteLayerFile(layers, "Mine.layers").empty() ||
                root.Read("Mine.layers").find("\"From\":0") == std::string::npos)
                ++wrong;
        }
    });
    // The lambdas refer to locals of this test, so all threads must end before it returns.
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(wrong.load(), 0);
}
