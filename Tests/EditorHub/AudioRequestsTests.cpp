// The sound requests end to end: cAudioSource setters -> global bus -> handlers -> sound layer
// (mixed offline), and the front end's audio requests.

#include "EditorHub/AudioRequests.h"

#include "GameComponents/Core/cAudioSource.h"
#include "GameSystems/Audio/AudioEngine.h"
#include "GameSystems/Audio/AudioImplementation.h"
#include "Support/DataFileRoot.h"
#include "Support/HeadlessCore.h"
#include "Support/SoundFixtures.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using TestSupport::Render;

namespace
{
    // Builds a settings record from the values a test cares about; other fields keep the defaults
    // of AudioDataType. With the last two arguments left out, as for "Wind.wav", the record is 2D
    // and does not loop.
    AudioDataType Record(std::int32_t group, float volume, const std::string& soundFile, bool loop = false,
                         bool is3D = false)
    {
        AudioDataType record;
        record.channelGroup = group;
        record.volume = volume;
        record.audioName = soundFile;
        record.looping = loop;
        record.is3D = is3D;
        return record;
    }

    // Puts an audio engine behind the global bus, with two sounds and two records to play them by.
    // The records are named "*.audio" and the sounds "*.wav": a component holds the record name,
    // and the sound file name is found through the record.
    class AudioRequests : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // The engine is installed and initialised before AddSound, because AddSound loads each
            // file straight into it.
            AudioEngine::SetInstance(&engine);
            engine.Init();
            EditorLink::SubscribeAudioEvents();
            AddSound("Hit.wav", 0.5f);
            AddSound("Wind.wav", 0.25f);
            // Both records come out at the same level: 0.5 * 0.5 for Hit and 0.25 * 1.0 for Wind,
            // each 0.25. A test that must tell them apart therefore also looks at the group, or at
            // the silence between the two plays.
            assets.AddRecord("Hit.audio", Record(NARRATION, 0.5f, "Hit.wav", true));
            assets.AddRecord("Wind.audio", Record(BGM, 1.0f, "Wind.wav"));
        }
        void TearDown() override
        {
            // The instance pointer refers to a member of this fixture, so it is cleared here,
            // before the engine is destroyed with the fixture.
            engine.Shutdown();
            AudioEngine::SetInstance(nullptr);
        }

        // A constant-level sound file, loaded into the sound layer as the asset loader would.
        void AddSound(const std::string& name, float level)
        {
            const std::string path = root.PathOf(name);
            // A failed ASSERT returns from this helper only. The test goes on, but the file is
            // then neither entered in the asset table nor loaded.
            ASSERT_TRUE(TestSupport::WriteSoundFile(path, std::vector<float>(48000, level), 1, 48000));
            assets.AddSoundFile(name, path);
            // The sound is loaded under SFX although the records name NARRATION and BGM, so a test
            // can see that a play takes its group from the record and not from the load.
            engine.LoadSound(name, SFX, true, false);
        }

        // The files hold one constant level, so the first mixed value is already the file level
        // times the volume in force, and 0 when nothing is audible.
        float Level() { return Render(engine, 8)[0]; }

        // Members are destroyed in reverse order: the engine goes first, and the core with the
        // global bus goes last.
        TestSupport::HeadlessCore ecs;
        TestSupport::DataFileRoot root;
        TestSupport::OfflineSound offline;
        TestSupport::AudioAssetTable assets;
        AudioEngine engine;
    };
}

// The bus runs what is subscribed, so a count of 1 means that one publish leads to one action. A
// second subscription would, for example, start a sound twice.
TEST_F(AudioRequests, SubscriptionTakesEveryAudioEventOnce)
{
    EXPECT_EQ(ecs.globalBus.SubscriptionCount<Editor_UI::OnImportAudioFile>(), 1u);
    EXPECT_EQ(ecs.globalBus.SubscriptionCount<Editor_UI::OnSetAudioPlay>(), 1u);
    EXPECT_EQ(ecs.globalBus.SubscriptionCount<Editor_UI::OnToggleAudioChannelPause>(), 1u);
    EXPECT_EQ(ecs.globalBus.SubscriptionCount<Editor_UI::OnRequestAudioList>(), 1u);
}

// SetAudioFile then SetisPlaying(true): the record's sound plays in its group at its volume.
TEST_F(AudioRequests, AComponentPlaysItsRecordsSoundInItsGroupAtItsVolume)
{
    // The component belongs to no entity; its setters alone must reach the sound layer.
    cAudioSource source;
    EXPECT_TRUE(source.SetAudioFile("Hit.audio"));
    EXPECT_EQ(source.Audio, "Hit.audio");
    EXPECT_EQ(source.ChannelGroup, NARRATION);
    EXPECT_EQ(source.Volume, 0.5f);
    EXPECT_TRUE(source.Loop);
    EXPECT_EQ(Level(), 0.0f) << "choosing a file plays nothing";

    source.SetisPlaying(true);
    // File level 0.5 times record volume 0.5 gives 0.25. The factors are powers of two, so the
    // float comparison can be exact.
    EXPECT_EQ(Level(), 0.5f * 0.5f);
    // Pausing NARRATION silences a sound that was loaded under SFX, which shows that the record
    // chose the group.
    engine.SetGroupPaused(NARRATION, true);
    EXPECT_EQ(Level(), 0.0f) << "it plays in the record's group";
    engine.SetGroupPaused(NARRATION, false);

    // The level rises from 0.25 to 0.5 * 1.0 without a new SetisPlaying call.
    source.SetVolume(1.0f);
    EXPECT_EQ(Level(), 0.5f) << "the running play takes the new volume at once";
    source.SetisPlaying(false);
    EXPECT_EQ(Level(), 0.0f);
}

// Changing the file during a play must stop that play while the component still knows the old
// name. isPlaying drops to false, so the new sound needs its own SetisPlaying(true).
TEST_F(AudioRequests, ANewFileStopsTheOldSoundAndWaitsForThePlay)
{
    cAudioSource source;
    source.SetAudioFile("Hit.audio");
    source.SetisPlaying(true);
    source.SetAudioFile("Wind.audio");
    EXPECT_FALSE(source.isPlaying);
    EXPECT_EQ(Level(), 0.0f) << "the old sound was stopped under its own name";
    EXPECT_EQ(source.ChannelGroup, BGM);
    source.SetisPlaying(true);
    EXPECT_EQ(Level(), 0.25f);
}

// Covers two ways to meet a missing record: switching a playing component to it, and using a
// component that already holds its name.
TEST_F(AudioRequests, AnUnknownRecordChangesNothingAndPlaysNothing)
{
    cAudioSource source;
    source.SetAudioFile("Hit.audio");
    source.SetisPlaying(true);
    testing::internal::CaptureStdout();
    // The setter answers true even though the record is missing; the refusal shows in the printed
    // line and in the unchanged Audio field.
    EXPECT_TRUE(source.SetAudioFile("Missing.audio"));
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("[AudioRequests]: No audio settings record \"Missing.audio\""), std::string::npos);
    // The first newline is also the last character, so exactly one line was printed.
    EXPECT_EQ(out.find('\n'), out.size() - 1) << "one line";
    EXPECT_EQ(source.Audio, "Hit.audio");
    EXPECT_TRUE(source.isPlaying);
    EXPECT_EQ(Level(), 0.25f) << "the old sound plays on";

    cAudioSource unknown;
    // Audio is assigned directly, past SetAudioFile, so the component really holds a name that has
    // no record.
    unknown.Audio = "Missing.audio";
    unknown.Volume = 1.0f;
    // The next channel id serves as a play counter: if it is the same after all five setters, none
    // of them started a channel.
    const std::int32_t before = engine.GetImplementation()->GetNextChannelId();
    unknown.SetisPlaying(true);
    unknown.SetLoop(true);
    unknown.SetPosition(MathLib::Vector3D(1, 0, 0));
    unknown.SetAudio3D(true);
    unknown.SetisPlaying(false);
    EXPECT_EQ(engine.GetImplementation()->GetNextChannelId(), before);
}

// Covers 3D, position and loop requests. The 3D flag is set before the play, the position while it
// runs, and the loop flag is then read back from the sound itself.
TEST_F(AudioRequests, ModeRequestsReachLaterPlays)
{
    cAudioSource source;
    source.SetAudioFile("Wind.audio");
    source.SetAudio3D(true);
    source.SetisPlaying(true);
    source.SetPosition(MathLib::Vector3D(0, 2, 0));
    // The source is 2 units from the origin and its level is halved: 0.25 * 0.5 = 0.125.
    EXPECT_FLOAT_EQ(Level(), 0.25f * 0.5f);
    source.SetLoop(false);
    Platform::SoundMode mode = 0;
    engine.GetImplementation()->GetSoundEntry("Wind.wav").sound->getMode(&mode);
    // The mode is read from the sound entry, not from the running channel, which is why it counts
    // for later plays. Equality also rules out any further mode bit.
    EXPECT_EQ(mode, Platform::SOUND_3D | Platform::SOUND_LOOP_OFF);
}

TEST_F(AudioRequests, ChannelPauseTogglesBgmSfxOrBoth)
{
    engine.LoadSound("Hit.wav", SFX, true, false);
    struct Case
    {
        std::int32_t mode;
        bool bgm, sfx;
    };
    // Mode 0 pauses BGM, 1 pauses SFX and 2 pauses both. Any other number, here 5, must leave both
    // running.
    const Case cases[] = {{0, true, false}, {1, false, true}, {2, true, true}, {5, false, false}};
    for (const Case& c : cases)
    {
        ecs.globalBus.Publish(new Editor_UI::OnToggleAudioChannelPause{c.mode, true});
        bool paused = false;
        engine.GetImplementation()->GetChannelGroup(BGM)->getPaused(&paused);
        EXPECT_EQ(paused, c.bgm) << c.mode;
        engine.GetImplementation()->GetChannelGroup(SFX)->getPaused(&paused);
        EXPECT_EQ(paused, c.sfx) << c.mode;
        // These groups must stay unpaused in each case, mode 2 included.
        for (std::int32_t group : {NARRATION, SFX_PAUSE})
        {
            engine.GetImplementation()->GetChannelGroup(group)->getPaused(&paused);
            EXPECT_FALSE(paused) << c.mode;
        }
        // Releases both groups again; otherwise the BGM pause of the first case would still be set
        // when the second case expects BGM to run.
        ecs.globalBus.Publish(new Editor_UI::OnToggleAudioChannelPause{2, false});
    }
}

TEST_F(AudioRequests, ImportLoadsOnceWritesTheRecordAndRefusesPathNames)
{
    AddSound("New.wav", 0.5f); // the file is known; the sound layer already holds it from AddSound
    engine.Init();             // fresh tables, so the import is the first load
    testing::internal::CaptureStdout();
    // The same import is sent twice, yet the success line may appear once: the second request
    // finds the sound already loaded.
    for (int i = 0; i < 2; ++i)
        ecs.globalBus.Publish(new Editor_UI::OnImportAudioFile{BGM, "New.wav", true, 0.75f, "New.audio", false});
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Created Successfully\n");
    const std::string text = root.Read("New.audio");
    // The parts are searched for one by one, so the order and layout of the written record are not
    // fixed by this test.
    for (const char* part : {"\"Meta Data Type\"", "\"Audio Data\"", "\"New.wav\"", "\"Is Looping\"", "0.75",
                             "\"Channel Group\"", "\"3D Audio\""})
        EXPECT_NE(text.find(part), std::string::npos) << part;
    // The import also puts the record in the loaded table, so it can be used at once by name.
    ASSERT_EQ(assets.LoadedRecords().count("New.audio"), 1u);
    AudioDataType record;
    ASSERT_TRUE(AudioAssets::GetAudio("New.audio", record));
    EXPECT_EQ(record.audioName, "New.wav");
    EXPECT_EQ(record.channelGroup, BGM);
    EXPECT_EQ(record.volume, 0.75f);

    // A record name must be a plain file name: a parent step, either kind of slash and the empty
    // name are each refused, and no record is entered.
    for (const char* bad : {"../Escape.audio", "Sub/In.audio", "Sub\\In.audio", ""})
    {
        testing::internal::CaptureStdout();
        ecs.globalBus.Publish(new Editor_UI::OnImportAudioFile{SFX, "New.wav", false, 1.0f, bad, false});
        EXPECT_NE(testing::internal::GetCapturedStdout().find("refused"), std::string::npos) << bad;
        EXPECT_EQ(assets.LoadedRecords().count(bad), 0u) << bad;
    }
    // "../Escape.audio" would land one level above the data root, so that is where the test looks.
    EXPECT_FALSE(std::filesystem::exists(root.Dir().Path().parent_path() / "Escape.audio"));
}

TEST_F(AudioRequests, TheAudioListAndTheEntitySoundAreWrittenToTheStore)
{
    {
        // Takes the place of the fixture's table for this block. The list is then just its 8-byte
        // count, which is 0.
        TestSupport::AudioAssetTable empty; // no records while it lives
        ecs.globalBus.Publish(new Editor_UI::OnRequestAudioList{});
        EXPECT_EQ(ecs.hub.GetDataSize(Hdl_LIST_AUDIO), 8u);
        EXPECT_EQ(ecs.Read<std::uint64_t>(Hdl_LIST_AUDIO), 0u);
    }
    // A new table again hides the fixture's records: the count is 2 and does not include Hit.audio
    // and Wind.audio.
    TestSupport::AudioAssetTable two;
    two.AddRecord("A.audio", Record(SFX, 1.0f, "A.wav"));
    two.AddRecord("B.audio", Record(SFX, 1.0f, "B.wav"));
    ecs.globalBus.Publish(new Editor_UI::OnRequestAudioList{});
    EXPECT_EQ(ecs.Read<std::uint64_t>(Hdl_LIST_AUDIO), 2u);
    void* block = nullptr;
    // The packet is an 8-byte count followed by fixed-size name slots, so this offset skips the
    // count and slot 0 ("A.audio") and lands on slot 1.
    ASSERT_TRUE(ecs.hub.ModifyData(block, 8 + EditorHub::NAME_SLOT_SIZE, Hdl_LIST_AUDIO));
    EXPECT_STREQ(static_cast<const char*>(block), "B.audio");

    World& world = ecs.WorldAt(0);
    const Entity speaker = world.CreateEntity("Speaker", false);
    const Entity mute = world.CreateEntity("Mute", false);
    auto source = std::make_unique<cAudioSource>();
    // The name is only read back here, so it needs no record in the current table.
    source->Audio = "Hit.audio";
    world.AddComponent<cAudioSource>(speaker, std::move(source));
    ecs.globalBus.Publish(new Editor_UI::OnReqEntitySoundSelectedFile{mute});
    // An entity without a cAudioSource gets no answer packet at all, rather than an empty one.
    EXPECT_FALSE(ecs.hub.HasHandle(Hdl_ENTITY_SOUND));
    ecs.globalBus.Publish(new Editor_UI::OnReqEntitySoundSelectedFile{speaker});
    ASSERT_TRUE(ecs.hub.ModifyData(block, 0, Hdl_ENTITY_SOUND));
    EXPECT_STREQ(static_cast<const char*>(block), "Hit.audio");
    EXPECT_EQ(ecs.hub.GetEntry(Hdl_ENTITY_SOUND).writerTag, 1);

    // The record has to exist before the request below, because a component refuses a file name
    // without one.
    two.AddRecord("Wind.audio", Record(BGM, 1.0f, "Wind.wav"));
    ecs.globalBus.Publish(new Editor_UI::OnSetEntitySoundFile{speaker, "Wind.audio"});
    EXPECT_EQ(world.GetComponentManager().GetComponent<cAudioSource>(speaker)->Audio, "Wind.audio");
    // A target without the component, or a null component, changes nothing, but the request still
    // counts as handled and answers true.
    EXPECT_TRUE(ecs.globalBus.Publish(new Editor_UI::OnSetEntitySoundFile{mute, "Wind.audio"}));
    EXPECT_TRUE(ecs.globalBus.Publish(new Editor_UI::OnSetComponentSoundFile{"Wind.audio", nullptr}));
}
