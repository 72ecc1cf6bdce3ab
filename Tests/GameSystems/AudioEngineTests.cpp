// The sound facade and its implementation over the offline mix: the tables, the most-recent-
// channel rule, groups, modes, and calls outside Init .. Shutdown.

#include "GameSystems/Audio/AudioEngine.h"
#include "GameSystems/Audio/AudioImplementation.h"

#include "Support/AssertionWatch.h"
#include "Support/SoundFixtures.h"
#include "Support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

using TestSupport::Left;
using TestSupport::Peak;
using TestSupport::Render;

namespace
{
    // Runs an engine over an offline mix, where sound advances only when a test renders it. Tests
    // load by name, play, and compare the rendered samples with the gains they expect.
    class AudioEngineTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // Constant levels make every rendered sample a direct read of the gains.
            AddSound("Steady.wav", std::vector<float>(48000, 0.5f));
            AddSound("Other.wav", std::vector<float>(48000, 0.25f));
            // At 100 frames this sound ends within one short render, while the other two last
            // 48000 frames, a full second.
            AddSound("Short.wav", std::vector<float>(100, 0.5f));
            engine.Init();
        }

        // ASSERT_TRUE returns from the enclosing function without a value, so this helper has to
        // return void. A failure leaves AddSound only; SetUp itself goes on.
        void AddSound(const std::string& name, const std::vector<float>& samples)
        {
            const std::string path = (dir.Path() / name).string();
            ASSERT_TRUE(TestSupport::WriteSoundFile(path, samples, 1, 48000));
            assets.AddSoundFile(name, path);
        }

        // GetImplementation returns null before Init and after Shutdown, so this is only for use
        // between the two.
        AudioImplementation& impl() { return *engine.GetImplementation(); }
        // Gives the first sample of a newly rendered block. Each call moves the mix on by 16
        // frames, so plays advance between two checks.
        float Level(std::uint64_t frames = 16) { return Render(engine, frames)[0]; }

        // Members are destroyed in reverse order, so the engine goes first, while the asset table,
        // the files and the offline mix still exist. Keep the engine last.
        TestSupport::OfflineSound offline;
        TestSupport::TempDir dir;
        TestSupport::AudioAssetTable assets;
        AudioEngine engine;
    };
}

TEST_F(AudioEngineTest, FirstLoadWinsAndIsAnnouncedOnce)
{
    testing::internal::CaptureStdout();
    engine.LoadSound("Steady.wav", SFX, true, false);
    // The second load asks for another group and the opposite modes. The entry read below must
    // still show SFX, 2D and looping from the first load, and the output must hold one message
    // only.
    engine.LoadSound("Steady.wav", BGM, false, true);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Created Successfully\n");
    const AudioImplementation::SoundEntry entry = impl().GetSoundEntry("Steady.wav");
    Platform::SoundMode mode = 0;
    entry.sound->getMode(&mode);
    EXPECT_EQ(mode, Platform::SOUND_2D | Platform::SOUND_LOOP_NORMAL);
    EXPECT_EQ(entry.group, SFX);

    // A name the manager has no file for loads nothing, silently.
    testing::internal::CaptureStdout();
    engine.LoadSound("Unknown.wav", SFX, false, false);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_FALSE(impl().HasSound("Unknown.wav"));
}

TEST_F(AudioEngineTest, UnknownNamesAndGroupsStartNothing)
{
    engine.LoadSound("Steady.wav", SFX, false, false);
    // Id 0 means that nothing was started. A refused play uses up no id either, so the next one is
    // still 1.
    EXPECT_EQ(engine.PlaySound("Unknown.wav", SFX, 1.0f), 0);
    EXPECT_EQ(engine.PlaySound("Steady.wav", 7, 1.0f), 0);
    EXPECT_EQ(engine.PlaySound("Steady.wav", -1, 1.0f), 0);
    EXPECT_EQ(impl().GetNextChannelId(), 1);
    EXPECT_EQ(impl().GetChannelCount(), 0u);
    engine.StopSound("Unknown.wav");
    engine.SetGroupPaused(7, true);
    engine.StopGroup(9);
    EXPECT_EQ(Peak(Render(engine, 64)), 0.0f);
}

TEST_F(AudioEngineTest, IdsStartAtOneAndPerSoundCallsReachOnlyTheLatestChannel)
{
    engine.LoadSound("Steady.wav", SFX, false, false);
    EXPECT_EQ(engine.PlaySound("Steady.wav", SFX, 1.0f), 1);
    EXPECT_EQ(engine.PlaySound("Steady.wav", SFX, 0.5f), 2);
    EXPECT_EQ(impl().GetSoundEntry("Steady.wav").lastChannelId, 2);
    // Both channels sound at once: 0.5 * 1.0 + 0.5 * 0.5 = 0.75.
    EXPECT_FLOAT_EQ(Level(), 0.5f * 1.0f + 0.5f * 0.5f);
    // Reaches channel 2 only, the sound's latest, which takes away its 0.25 and leaves the first
    // channel's 0.5.
    engine.SetSoundVolume(BGM, "Steady.wav", 0.0f); // the group argument is not used
    EXPECT_FLOAT_EQ(Level(), 0.5f);
    engine.StopSound("Steady.wav");
    EXPECT_FLOAT_EQ(Level(), 0.5f) << "the first channel plays on";
    // Stopping the group also ends the first channel, which calls by the sound's name no longer
    // reach.
    engine.StopGroup(SFX);
    EXPECT_EQ(Level(), 0.0f);
    EXPECT_EQ(impl().GetChannelCount(), 2u) << "channel entries stay after their plays";
}

TEST_F(AudioEngineTest, NeverPlayedSoundsIgnoreChannelCalls)
{
    engine.LoadSound("Steady.wav", SFX, false, false);
    // Counts assertions fired from here on. A last channel id of 0 marks a sound that was never
    // played, and calls on it must be ignored quietly, without an assertion or a new channel.
    TestSupport::AssertionWatch watch;
    engine.StopSound("Steady.wav");
    engine.SetSoundVolume(SFX, "Steady.wav", 0.3f);
    engine.SetSound3DPosition("Steady.wav", MathLib::Vector3D(5, 0, 0));
    EXPECT_EQ(watch.Fired(), 0u);
    EXPECT_EQ(impl().GetChannelCount(), 0u);
    EXPECT_EQ(impl().GetSoundEntry("Steady.wav").lastChannelId, 0);
}

TEST_F(AudioEngineTest, ChannelTimesGroupVolumeIsSampleExact)
{
    engine.LoadSound("Steady.wav", NARRATION, false, false);
    engine.SetGroupVolume(NARRATION, 0.5f);
    engine.PlaySound("Steady.wav", NARRATION, 0.75f);
    const std::vector<float> out = Render(engine, 256);
    // All the factors are exact in binary and give 0.1875, so the samples are compared for
    // equality, without a tolerance.
    for (float v : out)
        ASSERT_EQ(v, 0.5f * (0.75f * 0.5f));
}

TEST_F(AudioEngineTest, ThreeDimensionalModeAppliesToLaterPlaysAtTheOrigin)
{
    engine.LoadSound("Steady.wav", SFX, false, false);
    engine.PlaySound("Steady.wav", SFX, 1.0f);
    engine.SetSound3DPosition("Steady.wav", MathLib::Vector3D(2, 0, 0));
    EXPECT_EQ(Level(), 0.5f) << "a 2D play has no position";
    // Ends the 2D play, so the levels below come from the new play alone.
    engine.StopGroup(SFX);

    // Changes the sound and not a running play, so a new play has to follow for the position to
    // count.
    engine.SetSound3D("Steady.wav", true);
    engine.PlaySound("Steady.wav", SFX, 1.0f);
    EXPECT_EQ(Level(), 0.5f) << "placed at the origin: full gain";
    engine.SetSound3DPosition("Steady.wav", MathLib::Vector3D(2, 0, 0));
    EXPECT_FLOAT_EQ(Level(), 0.25f) << "distance 2: half";
}

TEST_F(AudioEngineTest, LoopModeAppliesToLaterPlays)
{
    engine.LoadSound("Short.wav", SFX, false, false);
    engine.PlaySound("Short.wav", SFX, 1.0f);
    engine.SetSoundLoop("Short.wav", true);
    // The first play began before the loop mode was set. Its 100 frames fill indices 0 to 99, and
    // index 100 must be silent.
    const std::vector<float> first = Left(Render(engine, 300));
    EXPECT_EQ(first[99], 0.5f);
    EXPECT_EQ(first[100], 0.0f) << "the running play stays a one-shot";
    engine.PlaySound("Short.wav", SFX, 1.0f);
    EXPECT_EQ(Peak(Render(engine, 300)), 0.5f);
    // The first 300 frames could be loud without any loop. This second block ends at frame 599 of
    // the play, in its sixth pass through the 100 frames.
    EXPECT_EQ(Left(Render(engine, 300))[299], 0.5f) << "the new play loops";
}

TEST_F(AudioEngineTest, PausedGroupsHoldTheirPlaysAndSfxPauseStaysAudible)
{
    engine.LoadSound("Steady.wav", SFX, false, false);
    engine.LoadSound("Other.wav", SFX_PAUSE, false, false);
    // SFX_PAUSE is left out of the list on purpose: its sounds must stay audible while the other
    // groups are held.
    for (std::int32_t group : {BGM, SFX, NARRATION})
        engine.SetGroupPaused(group, true);
    // Played into a paused group: it must stay silent from its first frame.
    engine.PlaySound("Steady.wav", SFX, 1.0f);
    engine.PlaySound("Other.wav", SFX_PAUSE, 1.0f);
    EXPECT_EQ(Level(), 0.25f) << "only SFX_PAUSE is heard";
    engine.SetGroupPaused(SFX, false);
    // The released play adds its 0.5 to the 0.25 that was already sounding.
    EXPECT_EQ(Level(), 0.75f);

    // Nothing plays in BGM, so the silence can only come from the second argument, which widens
    // the stop to all groups.
    engine.StopGroup(BGM, true);
    EXPECT_EQ(Level(), 0.0f) << "all: SFX_PAUSE stops too";
}

TEST_F(AudioEngineTest, OneShotEndsAndLaterCallsOnItDoNothing)
{
    engine.LoadSound("Short.wav", SFX, false, false);
    const std::int32_t id = engine.PlaySound("Short.wav", SFX, 1.0f);
    // 200 frames are twice the sound's length, so the play is over before Update looks at it.
    Render(engine, 200);
    engine.Update();
    Platform::Channel channel = impl().GetChannel(id);
    // Starts as true, so the check passes only if isPlaying writes false.
    bool playing = true;
    channel.isPlaying(&playing);
    EXPECT_FALSE(playing);
    engine.SetSoundVolume(SFX, "Short.wav", 1.0f);
    engine.SetSound3DPosition("Short.wav", MathLib::Vector3D(1, 1, 1));
    engine.StopSound("Short.wav");
    EXPECT_EQ(Level(), 0.0f);
    EXPECT_EQ(engine.PlaySound("Short.wav", SFX, 1.0f), id + 1);
}

TEST_F(AudioEngineTest, UpdateDropsFinishedChannelsAndTheirIdsAnswerAsStopped)
{
    engine.LoadSound("Short.wav", SFX, false, false);
    engine.LoadSound("Steady.wav", BGM, true, false);
    const std::int32_t held = engine.PlaySound("Steady.wav", BGM, 1.0f);
    engine.SetGroupPaused(BGM, true); // paused, not over: it keeps its entry
    std::int32_t first = 0;
    std::int32_t last = 0;
    for (int play = 0; play < 1000; ++play)
    {
        last = engine.PlaySound("Short.wav", SFX, 1.0f);
        // The held play has id 1, so the loop sees ids 2 to 1001, although each finished channel
        // was dropped before the next play.
        ASSERT_EQ(last, held + 1 + play) << "ids are never handed out again";
        first = first == 0 ? last : first;
        Render(engine, 200);
        engine.Update();
        // The one entry left is the paused play. Being paused must not count as finished.
        ASSERT_EQ(impl().GetChannelCount(), 1u) << "after play " << play;
    }
    bool playing = true;
    // The handle for a dropped id is null. It answers with an error but still writes false, so a
    // caller that ignores the result does not read a stale true.
    EXPECT_EQ(impl().GetChannel(first).isPlaying(&playing), Platform::SoundResult::INVALID_HANDLE);
    EXPECT_FALSE(playing);
    EXPECT_TRUE(impl().GetChannel(last).isNull());
    // The sound keeps the id of its latest play even after that channel is gone, so calls through
    // the sound have to cope with an id that finds nothing.
    EXPECT_EQ(impl().GetSoundEntry("Short.wav").lastChannelId, last);

    // The last play's id is gone: calls through the sound reach no other channel.
    TestSupport::AssertionWatch watch;
    engine.SetGroupPaused(BGM, false);
    engine.SetSoundVolume(SFX, "Short.wav", 0.0f);
    engine.StopSound("Short.wav");
    EXPECT_EQ(watch.Fired(), 0u);
    EXPECT_EQ(Level(), 0.5f) << "the held play goes on at its own volume";
    // playing was last set to false, so a true here was written by this call.
    impl().GetChannel(held).isPlaying(&playing);
    EXPECT_TRUE(playing);
}

TEST_F(AudioEngineTest, AFullChannelPoolHandsOutNoId)
{
    // The sound loops and nothing is rendered, so no channel finishes and frees a place while the
    // pool fills up.
    engine.LoadSound("Steady.wav", SFX, true, false);
    for (int i = 0; i < AudioImplementation::MAX_CHANNELS; ++i)
        ASSERT_EQ(engine.PlaySound("Steady.wav", SFX, 0.001f), i + 1);
    EXPECT_EQ(engine.PlaySound("Steady.wav", SFX, 1.0f), 0);
    // The refused play takes no id and does not replace the sound's last channel, so per-sound
    // calls still reach the last play that started.
    EXPECT_EQ(impl().GetNextChannelId(), AudioImplementation::MAX_CHANNELS + 1);
    EXPECT_EQ(impl().GetSoundEntry("Steady.wav").lastChannelId, AudioImplementation::MAX_CHANNELS);
}

TEST_F(AudioEngineTest, BadSoundFilesAreReportedOncePerNameAndNeverPlay)
{
    const auto text = dir.WriteFile("Broken.wav", "RIFF....WAVEfmt not really");
    // Three different failures: content that is not a sound, a real file cut to a third of its
    // bytes, and a path with no file behind it.
    assets.AddSoundFile("Broken.wav", text.string());
    const std::string good = (dir.Path() / "Steady.wav").string();
    std::ifstream in(good, std::ios::binary);
    // The parentheses around the first argument keep this from being parsed as a function
    // declaration.
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    assets.AddSoundFile("Cut.wav", dir.WriteFile("Cut.wav", bytes.substr(0, bytes.size() / 3)).string());
    assets.AddSoundFile("Gone.wav", (dir.Path() / "Gone.wav").string());

    testing::internal::CaptureStdout();
    for (int round = 0; round < 2; ++round)
        for (const char* name : {"Broken.wav", "Cut.wav", "Gone.wav"})
            engine.LoadSound(name, SFX, false, false);
    const std::string out = testing::internal::GetCapturedStdout();
    for (const char* name : {"Broken.wav", "Cut.wav", "Gone.wav"})
    {
        // The closing quote is part of the searched text, so only the message for exactly this
        // name matches.
        const std::string line = std::string("[AudioImplementation]: Sound \"") + name + "\"";
        const auto first = out.find(line);
        EXPECT_NE(first, std::string::npos) << name;
        EXPECT_EQ(out.find(line, first + 1), std::string::npos) << name << " reported twice";
        EXPECT_EQ(engine.PlaySound(name, SFX, 1.0f), 0);
    }
    EXPECT_EQ(out.find("Created Successfully"), std::string::npos);
    EXPECT_EQ(Peak(Render(engine, 64)), 0.0f);
}

// Does not use the fixture, whose SetUp would already have called Init.
TEST(AudioEngineLifetime, CallsOutsideInitAndShutdownDoNothing)
{
    TestSupport::OfflineSound offline;
    TestSupport::TempDir dir;
    TestSupport::AudioAssetTable assets;
    const std::string path = (dir.Path() / "A.wav").string();
    ASSERT_TRUE(TestSupport::WriteSoundFile(path, std::vector<float>(100, 0.5f), 1, 48000));
    assets.AddSoundFile("A.wav", path);

    AudioEngine engine;
    EXPECT_EQ(engine._bgmVolume, 1.0f);
    EXPECT_EQ(engine._sfxVolume, 1.0f);
    EXPECT_EQ(engine._narrationVolume, 1.0f);
    // The same calls run before Init and after Shutdown. Each must return without an
    // implementation to work on, and a play must answer 0.
    auto everything = [&] {
        engine.LoadSound("A.wav", SFX, false, false);
        EXPECT_EQ(engine.PlaySound("A.wav", SFX, 1.0f), 0);
        engine.StopSound("A.wav");
        engine.SetSoundVolume(SFX, "A.wav", 1.0f);
        engine.SetSoundLoop("A.wav", true);
        engine.SetSound3D("A.wav", true);
        engine.SetSound3DPosition("A.wav", MathLib::Vector3D(1, 2, 3));
        engine.SetGroupVolume(SFX, 0.5f);
        engine.SetGroupPaused(SFX, true);
        engine.StopGroup(SFX, true);
        engine.Update();
        EXPECT_EQ(engine.GetImplementation(), nullptr);
    };
    everything();
    engine.Init();
    engine.LoadSound("A.wav", SFX, false, false);
    EXPECT_EQ(engine.PlaySound("A.wav", SFX, 1.0f), 1);
    // A second Init replaces the implementation: fresh tables.
    engine.Init();
    // The sound loaded before the second Init is gone, so callers have to load their sounds again
    // after it.
    EXPECT_FALSE(engine.GetImplementation()->HasSound("A.wav"));
    engine.Shutdown();
    everything();
    // A second Shutdown finds no implementation and must be harmless.
    engine.Shutdown();
}
