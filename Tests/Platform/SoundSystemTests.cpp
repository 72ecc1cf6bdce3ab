// The platform sound system through its offline render: sample values, pause, stop, loops,
// one-shots, groups, 3D roll-off, the channel pool and decoding.

#include "Platform/SoundSystem.h"

#include "Support/SoundFixtures.h"
#include "Support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

using namespace Platform;
using TestSupport::Left;
using TestSupport::Ramp;
using TestSupport::Render;

namespace
{
    constexpr int RATE = 48000;

    // Fixture with an offline system of 300 channels and two groups. TearDown releases the system
    // while the temporary folder and the offline setting still exist, because members are
    // destroyed after it, in reverse order of declaration.
    class SoundSystemTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // A fatal failure here skips the test body but not TearDown, which is why TearDown
            // checks for a null system.
            ASSERT_EQ(SoundSystem::create(&system), SoundResult::OK);
            ASSERT_EQ(system->init(300, 0, nullptr), SoundResult::OK);
            // Confirms that the offline setting took effect; without it the renders below would
            // not own the mix.
            ASSERT_EQ(system->getDriverName(), "offline");
            ASSERT_EQ(system->createChannelGroup("A", &groupA), SoundResult::OK);
            ASSERT_EQ(system->createChannelGroup("B", &groupB), SoundResult::OK);
        }
        void TearDown() override
        {
            if (system != nullptr)
                system->release();
        }

        // It returns a value, so it can use EXPECT but not ASSERT, and a failed call can hand back
        // null. Sounds share the file name s.wav by default: a test that needs two different files
        // at once must pass a second name.
        Sound* Make(const std::vector<float>& samples, SoundMode mode, int channels = 1, int rate = RATE,
                    const std::string& name = "s.wav")
        {
            const std::string path = (dir.Path() / name).string();
            EXPECT_TRUE(TestSupport::WriteSoundFile(path, samples, channels, rate));
            Sound* sound = nullptr;
            EXPECT_EQ(system->createSound(path.c_str(), mode, nullptr, &sound), SoundResult::OK);
            return sound;
        }

        // Callers may drop the returned handle; the play goes on without it, as the two stereo
        // plays in the first test show.
        Channel Play(Sound* sound, ChannelGroup* group, bool paused = false)
        {
            Channel channel;
            EXPECT_EQ(system->playSound(sound, group, paused, &channel), SoundResult::OK);
            return channel;
        }

        // Built before SetUp runs, so the setting is in place when the system is created. RATE is
        // also the default rate of the test files, which lets source and output samples be
        // compared one to one.
        TestSupport::OfflineSound offline{RATE};
        TestSupport::TempDir dir;
        SoundSystem* system = nullptr;
        ChannelGroup* groupA = nullptr;
        ChannelGroup* groupB = nullptr;
    };
}

// Same rate as the mix: every output sample is the source sample times channel x group x master.
TEST_F(SoundSystemTest, MixIsSampleExactProductOfTheGains)
{
    const std::vector<float> mono = Ramp(500);
    Sound* sound = Make(mono, SOUND_2D | SOUND_LOOP_OFF);
    ChannelGroup* master = nullptr;
    system->getMasterChannelGroup(&master);
    master->setVolume(0.5f);
    groupA->setVolume(0.5f);
    Channel channel = Play(sound, groupA);
    channel.setVolume(0.75f);
    const std::vector<float> out = Render(*system, 500);
    for (std::size_t i = 0; i < mono.size(); ++i)
    {
        // The output is interleaved, left at 2 * i and right at 2 * i + 1. Exact comparison works
        // because 0.75, 0.5 and 0.5 are sums of powers of two: their product 0.1875 has no
        // rounding error, whatever order the gains are multiplied in.
        ASSERT_EQ(out[2 * i], mono[i] * (0.75f * (0.5f * 0.5f))) << i;
        ASSERT_EQ(out[2 * i + 1], out[2 * i]) << "mono plays on both sides";
    }

    // Stereo keeps its sides apart; two channels add.
    std::vector<float> stereo(2 * 200);
    for (std::size_t i = 0; i < 200; ++i)
        stereo[2 * i] = 0.25f, stereo[2 * i + 1] = -0.125f;
    Sound* wide = Make(stereo, SOUND_2D, 2, RATE, "wide.wav");
    // The master goes back to 1 so that the sums show the bare samples: 0.25 + 0.25 on the left
    // and -0.125 - 0.125 on the right. The mono play gave its last frame in the render above and
    // adds nothing.
    master->setVolume(1.0f);
    Play(wide, groupB);
    Play(wide, groupB);
    const std::vector<float> sum = Render(*system, 200);
    EXPECT_EQ(sum[0], 0.5f);
    EXPECT_EQ(sum[1], -0.25f);
}

TEST_F(SoundSystemTest, PauseFreezesAndResumesWhereItStopped)
{
    const std::vector<float> mono = Ramp(1000);
    Sound* sound = Make(mono, SOUND_2D);
    Channel channel = Play(sound, groupA);
    std::vector<float> heard = Left(Render(*system, 300));
    channel.setPaused(true);
    EXPECT_EQ(TestSupport::Peak(Render(*system, 200)), 0.0f);
    // The group is paused before the channel is resumed, with no render between, so the silence
    // that follows can come from the group alone. A channel is heard when neither it nor its group
    // is paused.
    groupA->setPaused(true);
    channel.setPaused(false);
    EXPECT_EQ(TestSupport::Peak(Render(*system, 200)), 0.0f) << "a paused group holds its channels";
    groupA->setPaused(false);
    const std::vector<float> rest = Left(Render(*system, 700));
    // 300 frames before the pauses and 700 after them make up the 1000 source frames. A position
    // that moved during the 400 silent frames would show here as a gap.
    heard.insert(heard.end(), rest.begin(), rest.end());
    EXPECT_EQ(heard, mono) << "no frame lost or repeated across the pauses";
}

TEST_F(SoundSystemTest, StoppedAndFinishedChannelsAreInert)
{
    Sound* sound = Make(Ramp(100), SOUND_2D);
    Channel stopped = Play(sound, groupA);
    EXPECT_EQ(stopped.stop(), SoundResult::OK);
    EXPECT_EQ(TestSupport::Peak(Render(*system, 100)), 0.0f);

    Channel oneShot = Play(sound, groupA);
    Render(*system, 150); // past its end
    bool playing = true;
    // The sound has 100 frames and 150 were rendered; the play reads as ended before update() is
    // called.
    oneShot.isPlaying(&playing);
    EXPECT_FALSE(playing);
    system->update();
    // The freed slots are reused; the old handles must not reach the new plays.
    Channel fresh = Play(sound, groupB);
    // A stale handle that still worked would mute, pause or stop the new play, or move it to group
    // A. The comparison below would catch the first three, the result codes catch all four.
    for (Channel* old : {&stopped, &oneShot})
    {
        EXPECT_EQ(old->setVolume(0.0f), SoundResult::INVALID_HANDLE);
        EXPECT_EQ(old->setPaused(true), SoundResult::INVALID_HANDLE);
        EXPECT_EQ(old->stop(), SoundResult::INVALID_HANDLE);
        EXPECT_EQ(old->setChannelGroup(groupA), SoundResult::INVALID_HANDLE);
    }
    EXPECT_EQ(Left(Render(*system, 100)), Ramp(100)) << "the new play is untouched";
    // All 100 frames are out, but no render has asked for a frame past the end yet, so the play
    // still counts as playing, unlike the one-shot above.
    fresh.isPlaying(&playing);
    EXPECT_TRUE(playing);
}

TEST_F(SoundSystemTest, LoopsWrapWithoutAGapAndModeAppliesToLaterPlays)
{
    const std::vector<float> mono = Ramp(100);
    Sound* sound = Make(mono, SOUND_2D | SOUND_LOOP_NORMAL);
    Play(sound, groupA);
    // Three and a half passes: output frame 100 must be source frame 0 again, and frame 349 is
    // source frame 49. A gap or a repeated frame at the seam would shift everything after it.
    const std::vector<float> out = Left(Render(*system, 350));
    for (std::size_t i = 0; i < out.size(); ++i)
        ASSERT_EQ(out[i], mono[i % 100]) << i;

    sound->setMode(SOUND_LOOP_OFF);
    SoundMode mode = 0;
    sound->getMode(&mode);
    EXPECT_EQ(mode, SOUND_LOOP_OFF | SOUND_2D) << "only the looping category changes";
    // The mode change does not reach the play already running, so the looping one has to be
    // stopped or it would be mixed into the single play.
    groupA->stop();
    Play(sound, groupA);
    const std::vector<float> single = Left(Render(*system, 150));
    EXPECT_EQ(std::vector<float>(single.begin(), single.begin() + 100), mono);
    EXPECT_EQ(TestSupport::Peak(std::vector<float>(single.begin() + 100, single.end())), 0.0f);
}

TEST_F(SoundSystemTest, GroupsArePausedStoppedAndScaledApart)
{
    // With constant samples the first output value tells which groups are heard: 0.5 for one at
    // full volume, 1.0 if both were.
    Sound* sound = Make(std::vector<float>(400, 0.5f), SOUND_2D);
    Play(sound, groupA);
    Play(sound, groupB);
    groupA->setPaused(true);
    EXPECT_EQ(Render(*system, 10)[0], 0.5f) << "B plays while A is paused";
    groupB->setVolume(0.5f);
    EXPECT_EQ(Render(*system, 10)[0], 0.25f);
    groupB->stop();
    // A paused channel still counts as playing, so A's one is left after B is stopped.
    EXPECT_EQ(system->getChannelsPlaying(), 1);
    groupA->setPaused(false);
    EXPECT_EQ(Render(*system, 10)[0], 0.5f);
}

TEST_F(SoundSystemTest, ThreeDimensionalGainFallsAsOneOverDistance)
{
    Sound* flat = Make(std::vector<float>(100, 0.8f), SOUND_2D, 1, RATE, "flat.wav");
    Sound* spatial = Make(std::vector<float>(100, 0.8f), SOUND_3D, 1, RATE, "spatial.wav");
    struct Case
    {
        SoundVector at;
        float gain;
    };
    // The gain is 1 / distance between two limits. Distances 0 and 0.5 both give 1, so nothing
    // gets louder inside one unit. (0, 3, 4) lies 5 away and gives 0.2. At 20000 the formula would
    // give 0.00005, but the expected 0.0001 is the gain at 10000, where the fall ends.
    const Case cases[] = {
        {{0, 0, 0}, 1.0f}, {{0.5f, 0, 0}, 1.0f}, {{2, 0, 0}, 0.5f}, {{0, 3, 4}, 0.2f}, {{20000, 0, 0}, 1e-4f},
    };
    for (const Case& c : cases)
    {
        // Each case has a play of its own, placed before its first render and stopped afterwards,
        // so no two cases add up.
        Channel channel = Play(spatial, groupA);
        channel.set3DAttributes(&c.at, nullptr);
        EXPECT_FLOAT_EQ(Render(*system, 10)[0], 0.8f * c.gain) << c.at.x << "," << c.at.y << "," << c.at.z;
        channel.stop();
    }
    Channel plain = Play(flat, groupA);
    const SoundVector far{100, 0, 0};
    // At this distance a 3D play would come out at 0.008 instead of 0.8.
    plain.set3DAttributes(&far, nullptr);
    EXPECT_EQ(Render(*system, 10)[0], 0.8f) << "a 2D play ignores positions";
}

TEST_F(SoundSystemTest, AllChannelsBusyGivesNoChannel)
{
    // Looping plays do not end by themselves, so all 300 channels requested in SetUp stay taken.
    Sound* sound = Make(std::vector<float>(50, 0.001f), SOUND_2D | SOUND_LOOP_NORMAL);
    for (int i = 0; i < 300; ++i)
        Play(sound, groupA);
    Channel none;
    EXPECT_EQ(system->playSound(sound, groupA, false, &none), SoundResult::NO_FREE_CHANNEL);
    EXPECT_TRUE(none.isNull());
    // Stopping the group frees its channels at once: the next play succeeds with no render or
    // update() in between.
    groupA->stop();
    EXPECT_EQ(system->playSound(sound, groupA, false, &none), SoundResult::OK);
}

// A 24 kHz file at a 48 kHz mix: twice as many frames, each odd one halfway between neighbours.
TEST_F(SoundSystemTest, OtherRatesAreResampledLinearly)
{
    const std::vector<float> mono = {0.0f, 0.5f, 1.0f, 0.5f};
    Sound* sound = Make(mono, SOUND_2D, 1, 24000);
    Play(sound, groupA);
    const std::vector<float> out = Left(Render(*system, 10));
    // Output frame i reads source position i / 2: frame 3 is at 1.5, halfway between 0.5 and 1.0,
    // so 0.75. Frame 7 is at 3.5, between the last sample 0.5 and the silence after it, so 0.25.
    const std::vector<float> expected = {0.0f, 0.25f, 0.5f, 0.75f, 1.0f, 0.75f, 0.5f, 0.25f, 0.0f, 0.0f};
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_FLOAT_EQ(out[i], expected[i]) << i;
}

TEST_F(SoundSystemTest, BadFilesCreateNoSound)
{
    const std::string wav = (dir.Path() / "good.wav").string();
    ASSERT_TRUE(TestSupport::WriteSoundFile(wav, Ramp(4000), 1, RATE, TestSupport::SoundFileKind::WAV_PCM16));
    EXPECT_FALSE(std::filesystem::exists(wav + ".tmp")); // written beside it, then renamed
    std::ifstream in(wav, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    struct Case
    {
        const char* name;
        std::string bytes;
        SoundResult expected;
    };
    // The first two cases are cut from a valid file, so they start like a real WAV and fail later
    // in decoding than the text does.
    const Case cases[] = {
        {"truncated.wav", bytes.substr(0, bytes.size() / 2), SoundResult::BAD_FILE},
        {"header-only.wav", bytes.substr(0, 30), SoundResult::BAD_FILE},
        {"text.wav", "this is not a sound", SoundResult::BAD_FILE},
        {"empty.mp3", "", SoundResult::BAD_FILE},
    };
    for (const Case& c : cases)
    {
        const auto path = dir.WriteFile(c.name, c.bytes).string();
        // The non-null start value shows that a failed createSound writes null itself instead of
        // leaving the caller's pointer alone.
        Sound* sound = reinterpret_cast<Sound*>(1);
        EXPECT_EQ(system->createSound(path.c_str(), SOUND_2D, nullptr, &sound), c.expected) << c.name;
        EXPECT_EQ(sound, nullptr) << c.name;
    }
    Sound* sound = nullptr;
    EXPECT_EQ(system->createSound((dir.Path() / "missing.wav").string().c_str(), SOUND_2D, nullptr, &sound),
              SoundResult::FILE_NOT_FOUND);
    Channel channel;
    // A null sound is refused with a result code, and the render after it shows that no channel
    // was started.
    EXPECT_EQ(system->playSound(nullptr, groupA, false, &channel), SoundResult::INVALID_HANDLE);
    EXPECT_EQ(TestSupport::Peak(Render(*system, 64)), 0.0f);
}

TEST_F(SoundSystemTest, WindowsStylePathsOpen)
{
    const std::string path = (dir.Path() / "Sub" / "x.wav").string();
    std::filesystem::create_directories(dir.Path() / "Sub");
    ASSERT_TRUE(TestSupport::WriteSoundFile(path, Ramp(10), 1, RATE));
    // On a POSIX system a backslash is an ordinary character in a file name, so this opens only if
    // createSound translates it to a separator.
    std::string windows = (dir.Path() / "Sub").string() + "\\x.wav";
    Sound* sound = nullptr;
    EXPECT_EQ(system->createSound(windows.c_str(), SOUND_2D, nullptr, &sound), SoundResult::OK);
}

// MP3 adds encoder delay and padding: the decoded length is the source's within two frames of 1152.
TEST_F(SoundSystemTest, Mp3DecodesToTheSourceLength)
{
    const std::size_t frames = 48000;
    const std::string path = (dir.Path() / "tone.mp3").string();
    ASSERT_TRUE(TestSupport::WriteSoundFile(path, TestSupport::Sine(frames, 440.0f, 0.5f, RATE), 1, RATE,
                                            TestSupport::SoundFileKind::MP3));
    Sound* sound = nullptr;
    ASSERT_EQ(system->createSound(path.c_str(), SOUND_2D, nullptr, &sound), SoundResult::OK);
    std::uint64_t decoded = 0;
    int channels = 0;
    int rate = 0;
    sound->getFormat(&decoded, &channels, &rate);
    EXPECT_EQ(channels, 1);
    EXPECT_EQ(rate, RATE);
    // The allowance is 2304 sample frames. Both lengths are cast to signed first, since an
    // unsigned difference would wrap to a huge number when the decoded sound is the shorter one.
    EXPECT_LE(std::llabs(static_cast<long long>(decoded) - static_cast<long long>(frames)), 2 * 1152);
    Play(sound, groupA);
    // Half a second of a sine with amplitude 0.5. MP3 is lossy, so the peak gets a margin of 0.1
    // to each side.
    const float peak = TestSupport::Peak(Render(*system, 24000));
    EXPECT_GT(peak, 0.4f);
    EXPECT_LT(peak, 0.6f);
}

// A plain TEST, because the fixture would already have called init.
TEST(SoundSystemLifetime, CallsBeforeInitAreRefused)
{
    SoundSystem* system = nullptr;
    ASSERT_EQ(SoundSystem::create(&system), SoundResult::OK);
    Sound* sound = nullptr;
    ChannelGroup* group = nullptr;
    Channel channel;
    float out[4];
    EXPECT_EQ(system->createSound("x.wav", SOUND_2D, nullptr, &sound), SoundResult::NOT_INITIALISED);
    EXPECT_EQ(system->createChannelGroup("G", &group), SoundResult::NOT_INITIALISED);
    // Both pointers are still null here. The missing init has to be noticed before the null sound,
    // which would give INVALID_HANDLE instead.
    EXPECT_EQ(system->playSound(sound, group, false, &channel), SoundResult::NOT_INITIALISED);
    EXPECT_EQ(system->renderOffline(out, 2), SoundResult::NOT_INITIALISED);
    EXPECT_EQ(system->update(), SoundResult::NOT_INITIALISED);
    EXPECT_EQ(channel.stop(), SoundResult::INVALID_HANDLE);
    system->release();
}
