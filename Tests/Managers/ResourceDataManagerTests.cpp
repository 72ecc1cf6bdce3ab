// The managers of the data files: animation clips, graphs and states, timelines, audio
// settings, dialogues and the layer table. Each: load, look-up by name, its answer for an
// unknown name, what a second load of a name does to held pointers, and a malformed file.

#include "GameSystems/Audio/AudioEngine.h"
#include "Managers/ResourceManager/AnimationResourceManagers.h"
#include "Managers/ResourceManager/AudioResourceManager.h"
#include "Managers/ResourceManager/DialogueResourceManager.h"
#include "Managers/ResourceManager/LayerDataResourceManager.h"
#include "Managers/ResourceManager/ResourceFileinfoManager.h"
#include "Managers/ResourceManager/SpriteMetaDataResourceManager.h"
#include "Managers/ResourceManager/TimelineResourceManager.h"
#include "Support/AssetTreeFixture.h"
#include "Support/HeadlessCore.h"
#include "Support/SoundFixtures.h"
#include "Support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using TestSupport::WriteAsset;

namespace
{
    // A temporary asset root with its index published, as the program has it after start-up.
    class ResourceData : public ::testing::Test
    {
    protected:
        // Members are built in the order they are declared, so dir exists when index takes its
        // path, and the index is published only after ecs is built too. The managers under test
        // can then reach it through the static pointer.
        ResourceData() : index(dir.Path().string() + "/") { ResourceFileinfoManager::SetInstance(&index); }
        // This body runs before the members are destroyed, so the published pointer is cleared
        // while index is still alive and never points at a dead object, even between two tests.
        ~ResourceData() override { ResourceFileinfoManager::SetInstance(nullptr); }

        // Returns the full path of the written file. Writing the same relative path again replaces
        // the text, which the reload tests depend on. The string is a temporary: calling c_str()
        // on it is fine inside the same Load call, but a path needed later must be kept in a
        // variable.
        std::string Write(const std::string& relative, const std::string& text)
        {
            return WriteAsset(dir.Path(), relative, text).string();
        }
        // Ends in a slash like the root given to index, because callers append the relative path
        // by plain concatenation.
        std::string Root() const { return dir.Path().string() + "/"; }

        // Must stay the first member: index reads its path during construction, and being
        // destroyed last it outlives both index and ecs.
        TestSupport::TempDir dir;
        ResourceFileinfoManager index;
        TestSupport::HeadlessCore ecs; // the layer table goes to world 0's render system
    };

    // Cut off inside the word "true" and never closed, so no JSON parser can accept it. A manager
    // that reads such a file prints its path, which lets a test tell from the output whether a
    // file was opened.
    const char* const MALFORMED = "{\"Animation Looping\":tru";
}

// Clips are keyed by file name without the folder, and the first load wins. An edit goes through
// SwapAnimation, which exchanges contents inside the stored record, so a pointer obtained earlier
// shows the new values.
TEST_F(ResourceData, ClipsKeepTheFirstRecordOfAName)
{
    AnimationMetaDataResourceManager clips;
    const std::string walk = Write("Animation/Walk.anim", TestSupport::ClipText(3, true));
    // Differs from the first clip in both frame count (5 against 3) and looping, so a replaced
    // record would show up in either check.
    const std::string other = Write("Other/Walk.anim", TestSupport::ClipText(5, false));
    clips.Load("Walk.anim", walk.c_str());
    AnimMetaDataType* held = clips.GetAnimation("Walk.anim");
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(held->frameIndices.size(), 3u);
    EXPECT_TRUE(held->looping);

    clips.Load("Walk.anim", other.c_str());
    EXPECT_EQ(clips.GetAnimation("Walk.anim"), held);
    EXPECT_EQ(held->frameIndices.size(), 3u) << "the preloaded clip stays";
    EXPECT_EQ(clips.GetAnimation("Run.anim"), nullptr);

    // The swap works in both directions: the held record takes the total time 9, and edited comes
    // back with the 3 frames loaded from Walk.anim.
    AnimMetaDataType edited;
    edited.totalTime = 9.0f;
    clips.SwapAnimation("Walk.anim", edited);
    EXPECT_EQ(held->totalTime, 9.0f);
    EXPECT_EQ(edited.frameIndices.size(), 3u) << "the caller receives the previous clip";
    // With an unknown name the argument keeps its 4.0 and no record is created, so the list of
    // names still holds Walk.anim alone.
    AnimMetaDataType untouched;
    untouched.totalTime = 4.0f;
    clips.SwapAnimation("Run.anim", untouched);
    EXPECT_EQ(untouched.totalTime, 4.0f);
    EXPECT_EQ(clips.GetAnimationNames(), std::vector<std::string>{"Walk.anim"});
}

// The loader's workers store runs of files at once; a run acts as Load of each file in turn. A
// name stored before keeps its clip or sheet and its file is not even read, so a bad file there
// prints nothing; of two equal names in a run the first clip or sheet stays and the second file
// is not read, while the later timeline replaces the earlier one in place, with its path.
TEST_F(ResourceData, RunsOfFilesLoadAsEachFileInTurn)
{
    // Writes the file and describes it as the loader would. The name is the last part of the path,
    // so "Other/Walk.anim" and "Animation/Walk.anim" both become "Walk.anim" and collide on
    // purpose.
    const auto entry = [&](const std::string& relative, const std::string& text) {
        return FileInfo{fs::path(relative).filename().string(), fs::path(relative).extension().string(),
                        Write(relative, text)};
    };
    // The pointers refer to elements of the vector passed in, so that vector must outlive the
    // LoadFiles call and must not grow meanwhile. The runs below are therefore named constants and
    // not temporaries.
    const auto pointers = [](const std::vector<FileInfo>& files) {
        std::vector<const FileInfo*> out;
        for (const FileInfo& file : files)
            out.push_back(&file);
        return out;
    };

    AnimationMetaDataResourceManager clips;
    clips.Load("Walk.anim", Write("Animation/Walk.anim", TestSupport::ClipText(3, true)).c_str());
    AnimMetaDataType* walk = clips.GetAnimation("Walk.anim");
    // One entry for each case: a name stored before the run, a new name, the same new name again,
    // and a new name with a bad file. The two that must be skipped hold bad text, so reading
    // either one would leave its path in the output.
    const std::vector<FileInfo> clipRun = {entry("Other/Walk.anim", MALFORMED),
                                           entry("Animation/Run.anim", TestSupport::ClipText(2, false)),
                                           entry("Again/Run.anim", MALFORMED), entry("Animation/Bad.anim", MALFORMED)};
    SpriteMetaDataResourceManager sheets;
    sheets.Load("Hero.sprite", Write("SpritesMetaData/Hero.sprite", TestSupport::SpriteText("Hero.DDS", 2)).c_str());
    const std::vector<FileInfo> sheetRun = {entry("Other/Hero.sprite", MALFORMED),
                                            entry("SpritesMetaData/Tree.sprite", TestSupport::SpriteText("Tree.DDS", 4)),
                                            entry("Again/Tree.sprite", MALFORMED)};
    // One capture spans both runs, because the check further down searches a single text for
    // skipped clips and skipped sheets alike.
    testing::internal::CaptureStdout();
    clips.LoadFiles(pointers(clipRun));
    sheets.LoadFiles(pointers(sheetRun));
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(clips.GetAnimation("Walk.anim"), walk);
    EXPECT_EQ(walk->frameIndices.size(), 3u);
    ASSERT_NE(clips.GetAnimation("Run.anim"), nullptr);
    EXPECT_EQ(clips.GetAnimation("Run.anim")->frameIndices.size(), 2u);
    EXPECT_NE(clips.GetAnimation("Bad.anim"), nullptr) << "stored with what the reader gave";
    ASSERT_NE(sheets.GetSpriteMetaData("Tree.sprite"), nullptr);
    EXPECT_EQ(sheets.GetSpriteMetaData("Tree.sprite")->uvFrames.size(), 4u);
    EXPECT_EQ(sheets.GetSpriteMetaData("Hero.sprite")->uvFrames.size(), 2u);
    // A missing path proves that the file was not read only because reading a bad file does print
    // its path. The check on Bad.anim after the loop confirms that half.
    for (const FileInfo* unread : {&clipRun[0], &clipRun[2], &sheetRun[0], &sheetRun[2]})
        EXPECT_EQ(out.find(unread->path), std::string::npos) << unread->path << " was read: " << out;
    EXPECT_NE(out.find(clipRun[3].path), std::string::npos) << out;

    TimelineResourceManager timelines;
    timelines.Load("Intro.timeline", Write("Timelines/Intro.timeline", TestSupport::TimelineText("Old")).c_str());
    TimelineData* intro = timelines.GetTimeline("Intro.timeline");
    // Here the last file wins. Intro was stored before the run and is replaced by "New"; Fade
    // occurs twice in the run, so "Second" must replace "First".
    const std::vector<FileInfo> timelineRun = {entry("Level/Intro.timeline", TestSupport::TimelineText("New")),
                                               entry("Timelines/Fade.timeline", TestSupport::TimelineText("First")),
                                               entry("Level/Fade.timeline", TestSupport::TimelineText("Second"))};
    timelines.LoadFiles(pointers(timelineRun));
    // The address is unchanged while the name is now "New": the record was overwritten in place,
    // so components that hold the pointer see the new data.
    EXPECT_EQ(timelines.GetTimeline("Intro.timeline"), intro);
    EXPECT_EQ(intro->timelineName, "New");
    EXPECT_EQ(timelines.FindFileByTimelineName("Second"), "Fade.timeline");
    // Unload removes the file whose path was stored with the record. That path moved to
    // Level/Fade.timeline together with the later contents, so the earlier file under Timelines
    // stays on disk.
    timelines.Unload("Fade.timeline");
    EXPECT_FALSE(fs::exists(timelineRun[2].path)) << "the path of the record kept is deleted";
    EXPECT_TRUE(fs::exists(timelineRun[1].path));
}

// Unlike clips, graphs and states take the contents of a second load, but inside the existing
// record, so pointers handed out before stay valid and show the new data.
TEST_F(ResourceData, GraphAndStateReloadsUpdateTheHeldRecord)
{
    AnimGraphResourceManager graphs;
    const std::string path = Write("Mechanim/Boss.animgraph", TestSupport::AnimGraphText({"Idle", "Attack"}));
    graphs.Load("Boss.animgraph", path.c_str());
    AnimationGraph* held = graphs.GetGraph("Boss.animgraph");
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(held->StateNames(), (std::vector<std::string>{"Idle", "Attack"}));
    // Rewrites the same file with three states. If the reader added to the old record and did not
    // replace it, the held graph would end up with 2 + 3 = 5 names.
    Write("Mechanim/Boss.animgraph", TestSupport::AnimGraphText({"Idle", "Attack", "Flee"}));
    graphs.Load("Boss.animgraph", path.c_str());
    EXPECT_EQ(graphs.GetGraph("Boss.animgraph"), held);
    EXPECT_EQ(held->StateNames().size(), 3u) << "only the second graph is stored, in the same record";

    // The index 5 marks this graph, so the check below can tell that a swap under an unknown name
    // left the caller's object alone.
    AnimationGraph outside;
    outside.SetStartingIndex(5);
    graphs.SwapGraph("Unknown.animgraph", outside);
    // Both sides of the swap are the same object here. An exchange that emptied one side before
    // reading the other would lose the three states.
    graphs.SwapGraph("Boss.animgraph", *held);
    EXPECT_EQ(outside.StartingIndex(), 5u);
    EXPECT_EQ(held->StateNames().size(), 3u) << "swapping the stored record with itself changes nothing";

    AnimStateResourceManager states;
    const std::string statePath = Write("Mechanim/States/Run.animstate", TestSupport::AnimStateText("Run.anim"));
    states.Load("Run.animstate", statePath.c_str());
    AnimState* state = states.GetState("Run.animstate");
    ASSERT_NE(state, nullptr);
    // A freshly loaded state has no edge pending, which is written as -1 because 0 is a usable
    // index.
    EXPECT_EQ(state->pendingEdge, -1);
    EXPECT_EQ(state->spriteSheetAnimation, "Run.anim");
    Write("Mechanim/States/Run.animstate", TestSupport::AnimStateText("Sprint.anim"));
    states.Load("Run.animstate", statePath.c_str());
    EXPECT_EQ(states.GetState("Run.animstate"), state);
    EXPECT_EQ(state->spriteSheetAnimation, "Sprint.anim");
    states.Unload("Run.animstate");
    EXPECT_EQ(states.GetState("Run.animstate"), nullptr);
    EXPECT_TRUE(fs::exists(statePath)) << "a state's file stays";
}

// Whether a graph is stored decides if anything is deleted, and the index supplies the path. Spare
// is in the index but was never loaded, so unloading it leaves its file; Boss is in both, so its
// record and its file go.
TEST_F(ResourceData, GraphUnloadDeletesTheIndexedFileOnly)
{
    const std::string path = Write("Mechanim/Boss.animgraph", TestSupport::AnimGraphText({"Idle"}));
    const std::string unstored = Write("Mechanim/Spare.animgraph", TestSupport::AnimGraphText({"Idle"}));
    // The scan has to follow the two writes, since the index can only know files that exist when
    // it runs.
    index.ScanAssetTree();
    AnimGraphResourceManager graphs;
    graphs.Load("Boss.animgraph", path.c_str());
    graphs.Unload("Spare.animgraph");
    EXPECT_TRUE(fs::exists(unstored)) << "a graph not stored deletes nothing";
    graphs.Unload("Boss.animgraph");
    EXPECT_EQ(graphs.GetGraph("Boss.animgraph"), nullptr);
    EXPECT_FALSE(fs::exists(path));
}

// RebuildFreeNumbers works out from the stored file names which numbers are unused and where
// counting goes on. NextTimelineFileName then uses up the free numbers before it moves the
// counter. In the first case 0, 1 and 3 are taken, so 2 is free and the counter is 4: the names
// handed out are Timeline_2, then Timeline_4.
TEST_F(ResourceData, TimelineNumbersFollowTheStoredNames)
{
    const struct
    {
        std::vector<std::string> files;
        // Ascending, but handed out from the back: in the last case 0, 1 and 2 are free and the
        // first name given is Timeline_2.
        std::vector<std::uint32_t> free;
        // The next number once no free one is left. In the last case it stays at 3 despite
        // Timeline_999999999, so one huge number does not produce a huge list of free ones.
        std::uint32_t counter;
        // Expected results of successive calls. Each call uses up a number, so the order matters.
        std::vector<std::string> next;
    } cases[] = {
        {{"Timeline_0.timeline", "Timeline_1.timeline", "Timeline_3.timeline"},
         {2},
         4,
         {"Timeline_2.timeline", "Timeline_4.timeline"}},
        {{"Timeline_0.timeline", "Timeline_1.timeline", "Timeline_2.timeline", "Timeline_3.timeline",
          "Timeline_4.timeline"},
         {},
         5,
         {"Timeline_5.timeline"}},
        {{"Intro.timeline", "Timeline_1.timeline"}, {0}, 2, {"Timeline_0.timeline", "Timeline_2.timeline"}},
        {{"Intro.timeline", "Timeline_x.timeline", "Timeline_999999999.timeline"}, {0, 1, 2}, 3, {"Timeline_2.timeline"}},
    };
    for (const auto& c : cases)
    {
        // A new manager for each case. Files of earlier cases are still on disk, but the numbering
        // follows the names loaded into this manager.
        TimelineResourceManager timelines;
        for (const std::string& file : c.files)
            timelines.Load(file.c_str(), Write("Timelines/" + file, TestSupport::TimelineText(file)).c_str());
        // Needed after the loads and before the first name is requested, as the free list and
        // counter are derived from the names stored at that moment.
        timelines.RebuildFreeNumbers();
        EXPECT_EQ(timelines.GetFreeNumbers(), c.free) << c.files.size();
        EXPECT_EQ(timelines.GetNumberCounter(), c.counter);
        for (const std::string& next : c.next)
            EXPECT_EQ(timelines.NextTimelineFileName(), next);
    }
}

// The path given to Load is remembered with the record and used for both saving and deleting. A
// file of the same name in the plain Timelines folder shows whether the path was instead put
// together from the name.
TEST_F(ResourceData, TimelineDeletionUsesTheRecordedPathAndFreesItsNumber)
{
    const std::string nested = Write("Timelines/Level1/Timeline_2.timeline", TestSupport::TimelineText("Glow"));
    const std::string decoy = Write("Timelines/Timeline_2.timeline", TestSupport::TimelineText("Other"));
    TimelineResourceManager timelines;
    timelines.Load("Timeline_2.timeline", nested.c_str());
    timelines.Load("Timeline_3.timeline", Write("Timelines/Timeline_3.timeline", TestSupport::TimelineText("Fade")).c_str());
    timelines.RebuildFreeNumbers();
    EXPECT_EQ(timelines.FindFileByTimelineName("Fade"), "Timeline_3.timeline");
    EXPECT_EQ(timelines.FindFileByTimelineName("Nothing"), "INVALID");
    EXPECT_EQ(timelines.GetTimelineNames(), (std::vector<std::string>{"Glow", "Fade"}));

    // Saved where it was read from: no second copy under "Timelines/" for the next scan.
    TimelineData changed = *timelines.GetTimeline("Timeline_2.timeline");
    // The edit is made on a copy. SaveTimeline brings it into the stored record and writes the
    // file.
    changed.timelineName = "Glow Again";
    timelines.SaveTimeline("Timeline_2.timeline", changed);
    EXPECT_NE(TestSupport::TempDir::ReadFile(nested).find("\"Glow Again\""), std::string::npos);
    EXPECT_EQ(TestSupport::TempDir::ReadFile(decoy).find("Glow Again"), std::string::npos);

    timelines.Unload("Timeline_2.timeline");
    EXPECT_FALSE(fs::exists(nested));
    EXPECT_TRUE(fs::exists(decoy));
    EXPECT_EQ(timelines.GetTimeline("Timeline_2.timeline"), nullptr);
    // The number freed by the Unload is handed out next, ahead of 0 and 1, which no stored
    // timeline uses either.
    EXPECT_EQ(timelines.NextTimelineFileName(), "Timeline_2.timeline");

    // With the file already gone the deletion fails. That is reported, but the record must still
    // be removed, or the name would stay in use with no file behind it.
    fs::remove(Root() + "Timelines/Timeline_3.timeline");
    testing::internal::CaptureStdout();
    timelines.Unload("Timeline_3.timeline");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Timeline Not Deleted successfully\n");
    EXPECT_EQ(timelines.GetTimeline("Timeline_3.timeline"), nullptr) << "removed all the same";
}

// AddTimeline stores and writes a new name, and does neither when the name is taken. SaveTimeline
// is the way to change a stored record.
TEST_F(ResourceData, AddingATimelineWritesOnlyWhatWasStored)
{
    // Nothing in this test has created the folder yet, because no asset is written through the
    // fixture first.
    fs::create_directories(dir.Path() / "Timelines");
    TimelineResourceManager timelines;
    TimelineData first;
    first.timelineName = "First";
    EXPECT_EQ(timelines.AddTimeline(first, "Timeline_0.timeline"), "Timeline_0.timeline");
    const std::string file = Root() + "Timelines/Timeline_0.timeline";
    const std::string written = TestSupport::TempDir::ReadFile(file);
    EXPECT_NE(written.find("\"First\""), std::string::npos);

    // The name is taken, so the record remains "First". The whole file text is compared, which
    // would also catch a rewrite that changed something other than the name.
    TimelineData second;
    second.timelineName = "Second";
    timelines.AddTimeline(second, "Timeline_0.timeline");
    EXPECT_EQ(timelines.GetTimeline("Timeline_0.timeline")->timelineName, "First");
    EXPECT_EQ(TestSupport::TempDir::ReadFile(file), written) << "the kept record's file is not overwritten";

    // Saving exchanges the contents: the held record becomes "Second" and the caller's object
    // receives "First", the same arrangement as SwapAnimation.
    TimelineData* held = timelines.GetTimeline("Timeline_0.timeline");
    timelines.SaveTimeline("Timeline_0.timeline", second);
    EXPECT_EQ(held->timelineName, "Second");
    EXPECT_EQ(second.timelineName, "First");
    EXPECT_NE(TestSupport::TempDir::ReadFile(file).find("\"Second\""), std::string::npos);
    // Saving under a name that is not stored neither swaps nor writes, so no stray file appears
    // for a later scan to pick up.
    TimelineData unknown;
    unknown.timelineName = "Unknown";
    timelines.SaveTimeline("Timeline_9.timeline", unknown);
    EXPECT_EQ(unknown.timelineName, "Unknown");
    EXPECT_FALSE(fs::exists(Root() + "Timelines/Timeline_9.timeline"));

    // An added timeline has its path recorded just as a loaded one does, so Unload finds the file
    // to delete.
    timelines.Unload("Timeline_0.timeline");
    EXPECT_FALSE(fs::exists(file));
}

TEST_F(ResourceData, TimelineChangesAreLoggedLineByLine)
{
    fs::create_directories(dir.Path() / "Data");
    TimelineResourceManager timelines;
    timelines.LogTimelineChange(true, 7, 0, "X");
    timelines.LogTimelineChange(false, 7, 2, "X");
    // The entire file is compared, so the second call has to append after the first. The flag
    // picks the wording, 7 is the entity, and the worlds are 0 and 2.
    EXPECT_EQ(TestSupport::TempDir::ReadFile(dir.Path() / "Data/GameTimelineManager.txt"),
              " [Create Timeline: ]  ENTITY:  7 World:  0  -- X\n"
              " [Deleted Timeline: ]  7 ENTITY:  7 World:  2  -- X\n");
}

// Two tables are covered: sound files, mapping a name to a path, and settings, mapping a name to a
// record. In both a later entry under the same name wins, and Clear empties the settings alone.
TEST_F(ResourceData, AudioSettingsAndSoundFiles)
{
    AudioResourceManager audio;
    audio.AddSoundFile("Throw.wav", "first/Throw.wav");
    audio.AddSoundFile("Throw.wav", "second/Throw.wav");
    ASSERT_NE(audio.GetSoundFile("Throw.wav"), nullptr);
    EXPECT_EQ(*audio.GetSoundFile("Throw.wav"), "second/Throw.wav");
    EXPECT_EQ(audio.GetSoundFile("Missing.wav"), nullptr);

    audio.Load("Throw.audio", Write("AudioMetaData/Throw.audio", TestSupport::AudioText("Throw.wav", 2)).c_str());
    AudioDataType* held = audio.GetAudio("Throw.audio");
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(held->channelGroup, 2);
    EXPECT_FLOAT_EQ(held->volume, 0.5f);
    EXPECT_EQ(audio.GetAudioFileName("Throw.audio"), "Throw.wav");
    EXPECT_EQ(audio.GetAudioFileName("Missing.audio"), "INVALID");
    EXPECT_EQ(audio.GetAudio("Missing.audio"), nullptr);

    // No "Volume" key: 1.0; loading the name again replaces the record in place.
    audio.Load("Throw.audio",
               Write("AudioMetaData/Throw.audio", "{\"Meta Data Type\":\"Audio Data\",\"Audio Name\":\"Other.wav\",\"Channel Group\":1}").c_str());
    // Same address, new contents: whoever holds the pointer sees the volume go from 0.5 to 1.0 and
    // the sound name change.
    EXPECT_EQ(audio.GetAudio("Throw.audio"), held);
    EXPECT_FLOAT_EQ(held->volume, 1.0f);
    EXPECT_EQ(held->audioName, "Other.wav");

    audio.Clear();
    EXPECT_EQ(audio.GetAudioNames().size(), 0u);
    EXPECT_NE(audio.GetSoundFile("Throw.wav"), nullptr) << "the sound-file table stays";
}

// The order matters: the engine must be initialised and published, and the sound's path
// registered, before the setting is loaded, since that load is what passes the sound to the
// engine.
TEST_F(ResourceData, LoadingAnAudioSettingLoadsItsSoundIntoTheSoundLayer)
{
    TestSupport::OfflineSound offline;
    AudioEngine engine;
    AudioEngine::SetInstance(&engine);
    engine.Init();
    AudioResourceManager audio;
    AudioResourceManager::SetInstance(&audio);

    const fs::path wav = dir.Path() / "Audio/Throw.wav";
    fs::create_directories(wav.parent_path());
    ASSERT_TRUE(TestSupport::WriteSoundFile(wav.string(), TestSupport::Ramp(480), 2, 48000));
    audio.AddSoundFile("Throw.wav", wav.string());
    // Registering the path does not load the sound, so PlaySound answers 0, its result when
    // nothing was started.
    EXPECT_EQ(engine.PlaySound("Throw.wav", 1, 1.0f), 0) << "not loaded before its setting";
    audio.Load("Throw.audio", Write("AudioMetaData/Throw.audio", TestSupport::AudioText("Throw.wav", 1)).c_str());
    EXPECT_NE(engine.PlaySound("Throw.wav", 1, 1.0f), 0);
    // A nonzero result alone would not show that the samples arrived; rendering 256 frames and
    // finding a peak above zero does.
    EXPECT_GT(TestSupport::Peak(TestSupport::Render(engine, 256)), 0.0f);

    // The sound requests find the record through the same manager.
    AudioDataType record;
    EXPECT_TRUE(AudioAssets::GetAudio("Throw.audio", record));
    EXPECT_EQ(record.audioName, "Throw.wav");

    // With no manager published the look-up returns false. Both static pointers are cleared before
    // the local objects they refer to are destroyed, and the engine is shut down while still
    // published.
    AudioResourceManager::SetInstance(nullptr);
    EXPECT_FALSE(AudioAssets::GetAudio("Throw.audio", record));
    engine.Shutdown();
    AudioEngine::SetInstance(nullptr);
}

// Text is split at each newline and one carriage return directly before it is dropped. What
// follows the last newline is a line as well, so "Hello\n" gives "Hello" and an empty line, and an
// empty file gives one empty line. A carriage return inside a line is kept.
TEST_F(ResourceData, DialogueFilesAreReadLineByLine)
{
    const struct
    {
        const char* text;
        std::vector<std::string> lines;
    } cases[] = {
        {"Hello\nWhere are you? Where.audio\nBye\n", {"Hello", "Where are you? Where.audio", "Bye", ""}},
        {"Hello\r\nWhere are you? Where.audio\r\nBye\r\n", {"Hello", "Where are you? Where.audio", "Bye", ""}},
        {"One\nTwo", {"One", "Two"}},
        {"", {""}},
        {"\r\n\r\n", {"", "", ""}},
        {"Keep\rinner", {"Keep\rinner"}},
    };
    for (const auto& c : cases)
    {
        // The list starts with an old entry to show that reading replaces the contents and does
        // not add to them.
        DialogueLines lines{"stale"};
        DialogueResourceManager::ReadDialogFile(Write("Dialog/Case.dialog", c.text), lines);
        EXPECT_EQ(lines, c.lines) << c.text;
    }

    DialogueResourceManager dialogues;
    dialogues.Load("A.dialog", Write("Dialog/A.dialog", "abc\ndefg\n").c_str());
    dialogues.Load("A.dialog", Write("Dialog/B.dialog", "changed").c_str());
    ASSERT_NE(dialogues.GetDialogue("A.dialog"), nullptr);
    EXPECT_EQ(*dialogues.GetDialogue("A.dialog"), (DialogueLines{"abc", "defg", ""})) << "the first lines stay";
    // Counts the characters of the stored lines: 3 for "abc", 4 for "defg" and 0 for the empty
    // last line.
    EXPECT_EQ(dialogues.GetMemoryUsage(), 7u);
    EXPECT_EQ(dialogues.GetDialogue("Missing.dialog"), nullptr);

    // A missing file is reported but still stored, with no lines at all. That differs from an
    // empty file, which yields one empty line.
    testing::internal::CaptureStdout();
    dialogues.Load("Gone.dialog", (Root() + "Dialog/Gone.dialog").c_str());
    EXPECT_NE(testing::internal::GetCapturedStdout().find("Dialog file does not exist! File given: " + Root() +
                                                          "Dialog/Gone.dialog"),
              std::string::npos);
    ASSERT_NE(dialogues.GetDialogue("Gone.dialog"), nullptr);
    EXPECT_TRUE(dialogues.GetDialogue("Gone.dialog")->empty());
}

TEST_F(ResourceData, LayerRangesMergeKeepingTheFirstValue)
{
    LayerDataResourceManager layers;
    layers.Load("", Write("Layers/LayerData.layers", TestSupport::LayersText({{0, 5, 0.5}, {-3, -1, 1.0}})).c_str());
    layers.Load("", Write("Layers/More.layers", TestSupport::LayersText({{0, 5, 0.9}, {6, 10, 0.25}})).c_str());
    // A copy of the table, ordered by where the ranges start: -3 comes first although it was
    // listed second in its file.
    const std::set<LayerValueRange> table = layers.GetLayers();
    ASSERT_EQ(table.size(), 3u);
    EXPECT_EQ(table.begin()->from, -3);
    EXPECT_FLOAT_EQ(std::next(table.begin())->value, 0.5f);
    layers.Clear();
    EXPECT_TRUE(layers.GetLayers().empty());
}

// Every manager stores or keeps what a bad file gives, reports the file once, and later loads
// go on.
TEST_F(ResourceData, MalformedFilesAreReportedAndTheNextLoadGoesOn)
{
    AnimationMetaDataResourceManager clips;
    AnimGraphResourceManager graphs;
    AnimStateResourceManager states;
    TimelineResourceManager timelines;
    AudioResourceManager audio;
    LayerDataResourceManager layers;
    const std::string bad = Write("Bad/bad.txt", MALFORMED);
    // Well-formed JSON whose values have the wrong type, such as text for a volume, so the failure
    // comes while fields are read and not while parsing. The same text goes to every manager in
    // the list.
    const std::string wrongType = Write("Bad/wrong.txt", "{\"Frame Index\":\"zero\",\"Timeline NumOfFrame\":\"x\","
                                                         "\"All Layer Information\":7,\"Volume\":\"loud\"}");
    // The position in this array is the number printed when a check fails: 0 is clips, 5 is
    // layers.
    IResourceManager* managers[] = {&clips, &graphs, &states, &timelines, &audio, &layers};
    for (std::size_t m = 0; m < std::size(managers); ++m)
        for (const std::string& path : {bad, wrongType})
        {
            // Captured anew for each load, so a message from one manager or file cannot satisfy
            // the check for another.
            testing::internal::CaptureStdout();
            managers[m]->Load(fs::path(path).filename().string().c_str(), path.c_str());
            const std::string out = testing::internal::GetCapturedStdout();
            EXPECT_NE(out.find(path), std::string::npos) << "manager " << m << ", a line naming the file: " << out;
        }
    // Uses the clip manager that has just taken both bad files, to show that they left it able to
    // load.
    clips.Load("Good.anim", Write("Animation/Good.anim", TestSupport::ClipText(2, false)).c_str());
    ASSERT_NE(clips.GetAnimation("Good.anim"), nullptr);
    EXPECT_EQ(clips.GetAnimation("Good.anim")->frameIndices.size(), 2u);
    ASSERT_NE(audio.GetAudio("wrong.txt"), nullptr) << "stored with what the reader gave";
    // The unusable "loud" leaves the volume at 1.0, the same value a setting without that key
    // gets.
    EXPECT_FLOAT_EQ(audio.GetAudio("wrong.txt")->volume, 1.0f);
}
