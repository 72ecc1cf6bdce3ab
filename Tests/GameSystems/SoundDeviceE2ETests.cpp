// The sound layer on real SDL audio drivers: the disk driver's file holds the mix, and a
// driver that cannot open falls back to the dummy driver with every call still working.

#include "GameSystems/Audio/AudioEngine.h"
#include "GameSystems/Audio/AudioImplementation.h"

#include "Support/AssertionWatch.h"
#include "Support/SoundFixtures.h"
#include "Support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace
{
    // Sets an environment variable for the scope and puts the old value back.
    class ScopedEnv
    {
    public:
        // The name is kept as a pointer, so it must outlive this object; the tests pass string
        // literals.
        ScopedEnv(const char* name, const std::string& value) : _name(name)
        {
            // The old value is copied before setenv runs, because the pointer from getenv may not
            // stay valid after the environment changes.
            if (const char* old = std::getenv(name))
                _old = old;
            setenv(name, value.c_str(), 1);
        }
        ~ScopedEnv()
        {
            // An empty optional means the variable was not set at all, which is different from set
            // but empty, so it is removed instead of being given a value.
            if (_old)
                setenv(_name, _old->c_str(), 1);
            else
                unsetenv(_name);
        }

    private:
        const char* _name;
        std::optional<std::string> _old;
    };

    std::vector<float> ReadFloats(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::vector<float> out;
        float value = 0.0f;
        // A file that cannot be opened gives an empty vector, and a cut-off float at the end is
        // dropped because its read fails.
        while (in.read(reinterpret_cast<char*>(&value), sizeof value))
            out.push_back(value);
        return out;
    }
}

TEST(SoundDevice, TheDiskDriverWritesTheMix)
{
    TestSupport::TempDir dir;
    TestSupport::AudioAssetTable assets;
    const std::string raw = (dir.Path() / "mix.raw").string();
    // SDL takes its driver from the environment when audio starts, so both variables are in place
    // before Init. They are also declared before the engine and so outlive it.
    ScopedEnv driver("SDL_AUDIODRIVER", "disk");
    ScopedEnv file("SDL_DISKAUDIOFILE", raw);
    const std::string wav = (dir.Path() / "Level.wav").string();
    // One second of mono sound at a constant 0.3, longer than the 400 ms it is played for.
    ASSERT_TRUE(TestSupport::WriteSoundFile(wav, std::vector<float>(48000, 0.3f), 1, 48000));
    assets.AddSoundFile("Level.wav", wav);

    AudioEngine engine;
    engine.Init();
    ASSERT_EQ(engine.GetImplementation()->GetSystem()->getDriverName(), "disk");
    const int rate = engine.GetImplementation()->GetSystem()->getOutputRate();
    engine.LoadSound("Level.wav", SFX, true, false);
    engine.SetGroupVolume(SFX, 0.5f);
    EXPECT_EQ(engine.PlaySound("Level.wav", SFX, 0.8f), 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    // The engine is shut down before the file is read, so the device has stopped writing to it.
    engine.Shutdown();

    const std::vector<float> samples = ReadFloats(raw);
    // A frame is two floats, left and right: at 48000 Hz the least accepted size is 2 * 48000 / 10
    // = 9600 floats.
    ASSERT_GE(samples.size(), 2u * static_cast<std::size_t>(rate) / 10) << "at least 0.1 s was written";
    // The two volumes are multiplied first, as the comparison below is exact and float products
    // can differ in the last bit when grouped otherwise. The result is about 0.12.
    const float expected = 0.3f * (0.8f * 0.5f);
    std::size_t loud = 0;
    for (std::size_t i = 0; i + 1 < samples.size(); i += 2)
    {
        // A mono sound played without panning must reach both sides equally.
        ASSERT_EQ(samples[i], samples[i + 1]) << "frame " << i / 2;
        if (samples[i] != 0.0f)
        {
            // At the device's own rate the level is exact; at another rate only the edges blend.
            if (rate == 48000)
            {
                ASSERT_EQ(samples[i], expected) << "frame " << i / 2;
            }
            ++loud;
        }
    }
    EXPECT_GE(loud, static_cast<std::size_t>(rate) / 10) << "the sound was heard for at least 0.1 s";
}

TEST(SoundDevice, NoDeviceFallsBackToTheDummyDriver)
{
    TestSupport::TempDir dir;
    TestSupport::AudioAssetTable assets;
    ScopedEnv driver("SDL_AUDIODRIVER", "no-such-driver");
    const std::string wav = (dir.Path() / "A.wav").string();
    ASSERT_TRUE(TestSupport::WriteSoundFile(wav, std::vector<float>(4800, 0.3f), 1, 48000));
    assets.AddSoundFile("A.wav", wav);

    // The watch exists before Init so that it counts assertions raised while the engine starts.
    TestSupport::AssertionWatch watch;
    AudioEngine engine;
    engine.Init();
    EXPECT_EQ(watch.Fired(), 0u) << "every channel group was created";
    EXPECT_EQ(engine.GetImplementation()->GetSystem()->getDriverName(), "dummy");
    engine.LoadSound("A.wav", SFX, false, false);
    // PlaySound must report 1 here too, the same result as with the disk driver.
    EXPECT_EQ(engine.PlaySound("A.wav", SFX, 1.0f), 1);
    engine.SetGroupPaused(SFX, true);
    engine.StopGroup(SFX, true);
    engine.Update();
    engine.Shutdown();
    engine.Init(); // the driver starts again after a shut-down
    EXPECT_EQ(engine.GetImplementation()->GetSystem()->getDriverName(), "dummy");
    engine.Shutdown();
}
