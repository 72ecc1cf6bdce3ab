// The sound layer under the threads that call it: the asset loader inserts sounds while the
// main thread plays, mixes (offline, so no SDL audio thread runs) and updates, and the
// scene-load thread sends its own requests.

#include "GameSystems/Audio/AudioEngine.h"
#include "GameSystems/Audio/AudioImplementation.h"

#include "Support/SoundFixtures.h"
#include "Support/TempDir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

// Races loading, control requests and playback on one engine, then checks totals that hold however
// the threads interleave. The loader makes 48 LoadSound calls for 24 names, a second thread
// repeats volume, position and stop requests until the atomic flag rises, and the main thread
// plays, renders and updates. Both threads are joined before the output, the sounds and the
// channel counter are read.
TEST(AudioEngineThreads, LoaderInsertsWhileTheMainThreadPlaysAndMixes)
{
    constexpr int SOUNDS = 24;
    TestSupport::OfflineSound offline;
    TestSupport::TempDir dir;
    TestSupport::AudioAssetTable assets;
    std::vector<std::string> names;
    for (int i = 0; i < SOUNDS; ++i)
    {
        names.push_back("S" + std::to_string(i) + ".wav");
        const std::string path = (dir.Path() / names.back()).string();
        ASSERT_TRUE(TestSupport::WriteSoundFile(path, std::vector<float>(4800, 0.01f), 1, 48000));
        assets.AddSoundFile(names.back(), path);
    }
    AudioEngine engine;
    engine.Init();

    // Capture begins before either thread starts and ends after both joins, so each announcement
    // printed by the loader lands in it.
    testing::internal::CaptureStdout();
    std::atomic<bool> loaderDone{false};
    std::thread loader([&] {
        // Every name twice: the second load of a name must find the first.
        for (int pass = 0; pass < 2; ++pass)
            for (const std::string& name : names)
                engine.LoadSound(name, SFX, pass == 0, false);
        loaderDone = true;
    });
    std::thread sceneLoad([&] {
        for (int i = 0; !loaderDone; ++i)
        {
            const std::string& name = names[i % SOUNDS];
            engine.SetSoundVolume(SFX, name, 0.5f);
            engine.SetSound3DPosition(name, MathLib::Vector3D(1, 2, 0));
            engine.StopSound(name);
        }
    });
    int started = 0;
    std::vector<float> block(2 * 256);
    // Runs at least 50 frames even when the loader ends early, so plays are also tried once the
    // names are loaded.
    for (int frame = 0; !loaderDone || frame < 50; ++frame)
    {
        // Four neighbouring names per frame: frame 5 asks for 20 to 23, frame 6 wraps round to 0
        // to 3.
        for (int k = 0; k < 4; ++k)
            if (engine.PlaySound(names[(frame * 4 + k) % SOUNDS], SFX, 1.0f) != 0)
                ++started;
        engine.GetImplementation()->GetSystem()->renderOffline(block.data(), 256);
        engine.Update();
        if (frame % 16 == 0)
            engine.StopGroup(SFX);
    }
    loader.join();
    sceneLoad.join();
    const std::string out = testing::internal::GetCapturedStdout();

    std::size_t announced = 0;
    for (std::size_t at = out.find("Created Successfully"); at != std::string::npos;
         at = out.find("Created Successfully", at + 1))
        ++announced;
    EXPECT_EQ(announced, static_cast<std::size_t>(SOUNDS));
    for (const std::string& name : names)
        EXPECT_TRUE(engine.GetImplementation()->HasSound(name)) << name;
    // Ids start at 1 and each successful play takes one; a play that lost or doubled an id would
    // break the sum.
    EXPECT_EQ(engine.GetImplementation()->GetNextChannelId(), started + 1);
    EXPECT_GT(started, 0);
    engine.Shutdown();
}
