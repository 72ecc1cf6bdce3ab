// The timeline requests over the bus: timelines made bound on an entity, keys received and
// played, timelines deleted with their files, and the packets of handles 49, 50 and 65.

#include "EditorHub/EditorSubscriptions.h"

#include "GameComponents/Core/cTimeline.h"
#include "GameComponents/Graphics/cLights.h"
#include "GameSystems/TimelineSystem.h"
#include "Managers/GameSceneManager/GameSceneManager.h"
#include "Managers/ResourceManager/ResourceFileinfoManager.h"
#include "Support/AnimationFixtures.h"
#include "Support/TimelineRecords.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace
{
    namespace fs = std::filesystem;

    // A timeline exists in three places: as a record in assets.timelines, as an entry in the
    // entity's timeline component and as a file under Timelines. The requests have to keep these
    // in step, and the tests compare them after each step.
    class TimelineRequests : public ::testing::Test
    {
    protected:
        TimelineRequests() : root(assets.dir.Path() / "Assets"), index(root.string() + "/")
        {
            // The folders are made before the first request, as the tests expect timeline files
            // and a saved scene to appear in them.
            fs::create_directories(root / "Timelines");
            fs::create_directories(root / "Data");
            fs::create_directories(root / "Scene");
            // Both instances are members of this fixture that are handed out by address; the
            // fixture goes on owning them.
            ResourceFileinfoManager::SetInstance(&index);
            GameSceneManager::SetInstance(&scenes);
            EditorLink::SubscribeEditorRequests();
        }
        // A destructor's body runs before the members are destroyed, so the global pointers are
        // cleared while the objects still exist and the next test does not meet dangling ones.
        ~TimelineRequests() override
        {
            GameSceneManager::SetInstance(nullptr);
            ResourceFileinfoManager::SetInstance(nullptr);
        }

        World& world() { return assets.ecs.WorldAt(0); }
        // Null when the entity has no timeline component, which several tests rely on. Requests
        // can add or remove the component, so call this again after one instead of keeping the
        // pointer.
        cTimeline* TimelineOf(Entity e) { return world().GetComponentManager().GetComponent<cTimeline>(e); }
        // Dereferences without a check, so it is for entities that have the light component, such
        // as those from MakeLight.
        cPointLight& LightOf(Entity e) { return *world().GetComponentManager().GetComponent<cPointLight>(e); }
        Entity MakeLight()
        {
            const Entity e = world().CreateEntity("Lamp", false);
            world().AddComponent(e, COMPONENT_POINTLIGHT);
            return e;
        }
        // A float timeline on the light's radius, as the front end asks for one.
        Editor_UI::OnAddNewTimelineData AddRadius(Entity e, const std::string& file, float* address = nullptr)
        {
            Editor_UI::OnAddNewTimelineData add;
            add.type = 3;
            // By default the target is the address of the light's own radius, matching the
            // variable name below. Passing another address makes a request whose two descriptions
            // of the target disagree.
            add.target = address != nullptr ? address : &LightOf(e).Radius;
            add.source = COMPONENT_POINTLIGHT;
            add.variableName = "Radius";
            add.entity = e;
            add.fileName = file;
            add.timelineName = "Glow";
            return add;
        }
        std::string Log() const
        {
            return TestSupport::TempDir::ReadFile(root / TimelineResourceManager::LOG_FILE);
        }

        // The order of these members matters: root is built from the asset folder and index from
        // root.
        TestSupport::AnimationAssets assets;
        fs::path root;
        ResourceFileinfoManager index;
        GameSceneManager scenes{GameScene([] {}, [] {}, "Default Scene")};
    };
}

TEST_F(TimelineRequests, ANewTimelineIsStoredWrittenAndBoundOnceForItsTarget)
{
    const Entity lamp = MakeLight();
    // Establishes that the component found after the request was added by it.
    ASSERT_EQ(TimelineOf(lamp), nullptr);
    EXPECT_TRUE(assets.ecs.Request(AddRadius(lamp, "Timeline_0.timeline")));

    cTimeline* timeline = TimelineOf(lamp);
    ASSERT_NE(timeline, nullptr) << "the component is added";
    EXPECT_TRUE(timeline->binded);
    ASSERT_EQ(timeline->timelineRecords.size(), 1u);
    // The pointers are compared: the component refers to the manager's record itself, so a change
    // of the stored record is seen by the entity as well.
    EXPECT_EQ(timeline->timelineRecords[0], assets.timelines.GetTimeline("Timeline_0.timeline"));
    EXPECT_EQ(timeline->timelineNames, std::vector<std::string>{"Timeline_0.timeline"});
    EXPECT_EQ(timeline->referenceNames, std::vector<std::string>{"Radius"});
    // Records, names, references and bound targets each have one entry per timeline, so each must
    // hold exactly one here.
    ASSERT_EQ(timeline->boundTargets.size(), 1u);
    EXPECT_EQ(timeline->boundTargets[0].target, &LightOf(lamp).Radius);
    EXPECT_EQ(timeline->boundTargets[0].kind, TIMELINE_TARGET_FLOAT);
    EXPECT_TRUE(fs::exists(root / "Timelines/Timeline_0.timeline"));
    EXPECT_NE(Log().find("Create Timeline"), std::string::npos);

    // The same target again: "failed", nothing added, logged as such.
    EXPECT_FALSE(assets.ecs.Request(AddRadius(lamp, "Timeline_1.timeline")));
    // The second request used a fresh file name, so the refusal goes by the target and not by the
    // name. It must leave no trace in the component, the manager or the folder.
    EXPECT_EQ(TimelineOf(lamp)->timelineRecords.size(), 1u);
    EXPECT_EQ(assets.timelines.GetTimeline("Timeline_1.timeline"), nullptr);
    EXPECT_FALSE(fs::exists(root / "Timelines/Timeline_1.timeline"));
    EXPECT_NE(Log().find("-- failed"), std::string::npos) << Log();
}

TEST_F(TimelineRequests, ReceivedKeysAreStoredExactlyAndPlayed)
{
    const Entity lamp = MakeLight();
    ASSERT_TRUE(assets.ecs.Request(AddRadius(lamp, "Timeline_0.timeline")));
    // Another entity's record keeps its total when this component's changes.
    TimelineData other = TestSupport::TimelineRecord(3, COMPONENT_POINTLIGHT, "Radius", {{0.0f, 1.0f}}, 9.0f);
    // Its total of 9 seconds is a marker that is checked again after the other timeline has been
    // given a total of 2.
    StoreTimeline(other, "Other.timeline");

    // Two keys, value 0 at 0 s and value 8 at 1 s, in a timeline of 2 s. The total is longer than
    // the last key, so it cannot be confused with the time of that key.
    TimelineData sent =
        TestSupport::TimelineRecord(3, COMPONENT_POINTLIGHT, "Radius", {{0.0f, 0.0f}, {1.0f, 8.0f}}, 2.0f);
    sent.frameIndices = {1, 2};
    sent.timelineName = "Glow";
    EXPECT_TRUE(assets.ecs.Request(Editor_UI::OnReceiveTimelineData{lamp, sent, "Timeline_0.timeline"}));

    const TimelineData* stored = assets.timelines.GetTimeline("Timeline_0.timeline");
    // The record is overwritten in place. Were it replaced by a new object, the component would be
    // left pointing at the old one.
    ASSERT_EQ(stored, TimelineOf(lamp)->timelineRecords[0]) << "the component's record stays the stored one";
    EXPECT_EQ(stored->frameIndices, sent.frameIndices);
    EXPECT_EQ(stored->frameTimings, sent.frameTimings);
    EXPECT_EQ(stored->values, sent.values);
    EXPECT_EQ(stored->frameCount, 2u);
    EXPECT_EQ(stored->totalTime, 2.0f);
    // The component carries a total of its own, which has to follow the record that was received.
    EXPECT_EQ(TimelineOf(lamp)->totalTime, 2.0f);
    EXPECT_EQ(assets.timelines.GetTimeline("Other.timeline")->totalTime, 9.0f);
    // Read back through the serializer into a fresh record, so the values must have reached the
    // file and not just memory.
    TimelineData read;
    ASSERT_TRUE(Serializer::ReadTimelineFile(read, (root / "Timelines/Timeline_0.timeline").string()));
    EXPECT_EQ(read.values, sent.values);

    testing::internal::CaptureStdout();
    EXPECT_FALSE(assets.ecs.Request(Editor_UI::OnReceiveTimelineData{lamp, sent, "Timeline_7.timeline"}));
    EXPECT_NE(testing::internal::GetCapturedStdout().find("[TimelineRequests]: No timeline"), std::string::npos);

    auto system = world().GetSystemManager().GetSystem<TimelineSystem>();
    // The time step is set before the system updates. Half a second lies midway between the keys,
    // so the radius is 0 + 0.5 * 8 = 4.
    assets.Frame(0.5);
    system->Update();
    EXPECT_FLOAT_EQ(LightOf(lamp).Radius, 4.0f) << "halfway between the keys";
}

TEST_F(TimelineRequests, InsertingAKeyKeepsTheIndicesNumberedFromOne)
{
    const Entity lamp = MakeLight();
    ASSERT_TRUE(assets.ecs.Request(AddRadius(lamp, "Timeline_0.timeline")));
    // The record is filled by hand through the component's pointer. The three lists must have
    // equal length and frameCount must state it, as the insertion works on all four.
    TimelineData* record = TimelineOf(lamp)->timelineRecords[0];
    record->frameIndices = {1, 2};
    record->frameTimings = {0.5f, 1.0f};
    record->values = {TimelineKeyValue(1.0f), TimelineKeyValue(2.0f)};
    record->frameCount = 2;
    // The new key goes to position 0, in front of the keys at 0.5 and 1.0. The indices are
    // numbered again as 1, 2, 3; merely adding one for the new key would leave a duplicate.
    EXPECT_TRUE(EditorLink::InsertTimelineKey("Timeline_0.timeline", TimelineOf(lamp), 0.0f, 0, TimelineKeyValue(7.0f)));
    EXPECT_EQ(record->frameIndices, (std::vector<std::int32_t>{1, 2, 3}));
    EXPECT_EQ(record->frameTimings, (std::vector<float>{0.0f, 0.5f, 1.0f}));
    EXPECT_EQ(record->values.front(), TimelineKeyValue(7.0f));
    EXPECT_EQ(record->frameCount, 3u);

    testing::internal::CaptureStdout();
    // Position 9 lies beyond the three keys, and the next call names a timeline that is not
    // stored. Both return false and leave the record alone; their output is captured and dropped.
    EXPECT_FALSE(EditorLink::InsertTimelineKey("Timeline_0.timeline", TimelineOf(lamp), 0.0f, 9, TimelineKeyValue(1.0f)));
    EXPECT_FALSE(EditorLink::InsertTimelineKey("Nothing.timeline", TimelineOf(lamp), 0.0f, 0, TimelineKeyValue(1.0f)));
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(record->frameCount, 3u);
}

TEST_F(TimelineRequests, DeletingTheOnlyTimelineRemovesComponentRecordAndFile)
{
    const Entity lamp = MakeLight();
    ASSERT_TRUE(assets.ecs.Request(AddRadius(lamp, "Timeline_0.timeline")));
    // With its only timeline gone the component goes too, and record, file and log are updated by
    // the same request.
    EXPECT_TRUE(assets.ecs.Request(Editor_UI::OnDeleteTimelineData{lamp, "Timeline_0.timeline"}));
    EXPECT_EQ(TimelineOf(lamp), nullptr);
    // The signature is checked apart from the component, since a bit left set would claim a
    // component that is no longer there.
    EXPECT_FALSE(world().GetSignature(lamp).test(COMPONENT_TIMELINE));
    EXPECT_EQ(assets.timelines.GetTimeline("Timeline_0.timeline"), nullptr);
    EXPECT_FALSE(fs::exists(root / "Timelines/Timeline_0.timeline"));
    EXPECT_TRUE(fs::exists(root / "Scene/Hardcoded_Scene.scene")) << "the scene is saved";
    EXPECT_NE(Log().find("Deleted Timeline: ] "), std::string::npos);
    EXPECT_NE(Log().find("-- Timeline_0.timeline"), std::string::npos);

    // A missing timeline's entry goes by its name without the prefix; no file is deleted.
    ASSERT_TRUE(assets.ecs.Request(AddRadius(lamp, "Timeline_1.timeline")));
    // Belongs to another light and stands as a witness: its file must outlast the deletions asked
    // for on the first one.
    ASSERT_TRUE(assets.ecs.Request(AddRadius(MakeLight(), "Timeline_2.timeline")));
    // Without the prefix "Missing_" the name is Timeline_1.timeline, which matches the lamp's only
    // entry. Entry and component go, while the stored record and the file stay.
    EXPECT_TRUE(assets.ecs.Request(Editor_UI::OnDeleteTimelineData{lamp, "Missing_Timeline_1.timeline"}));
    EXPECT_EQ(TimelineOf(lamp), nullptr);
    EXPECT_NE(assets.timelines.GetTimeline("Timeline_1.timeline"), nullptr);
    EXPECT_TRUE(fs::exists(root / "Timelines/Timeline_1.timeline"));

    // Neither listed nor held: false and a line.
    testing::internal::CaptureStdout();
    // The lamp has no timeline component any more, and no record has this name, so there is
    // nothing to remove by either route.
    EXPECT_FALSE(assets.ecs.Request(Editor_UI::OnDeleteTimelineData{lamp, "Timeline_9.timeline"}));
    EXPECT_NE(testing::internal::GetCapturedStdout().find("[TimelineRequests]: No timeline"), std::string::npos);
    EXPECT_TRUE(fs::exists(root / "Timelines/Timeline_2.timeline"));
}

TEST_F(TimelineRequests, PacketsOfTheListTheNextNameAndTheComponent)
{
    const Entity lamp = MakeLight();
    ASSERT_TRUE(assets.ecs.Request(AddRadius(lamp, "Timeline_0.timeline")));
    auto& ecs = assets.ecs;

    EXPECT_TRUE(ecs.Request(Editor_UI::OnRequestTimelineList{}));
    // The list carries the name given to the timeline, "Glow", and not the name of its file.
    EXPECT_EQ(ecs.ReadNames(Hdl_LIST_TIMELINES), std::vector<std::string>{"Glow"});

    EXPECT_TRUE(ecs.Request(Editor_UI::OnFetchNextTimelineName{}));
    void* block = nullptr;
    // Hands out the address of the hub's own block. The pointer is kept and read again after the
    // next request, which relies on that request writing into the same block.
    ASSERT_TRUE(ecs.hub.ModifyData(block, 0, Hdl_TIMELINE));
    EXPECT_EQ(ecs.hub.GetDataSize(Hdl_TIMELINE), sizeof(std::string)) << "a string object";
    // Copied out, because the second request puts another name into the block, and a reference
    // would then compare the new name with itself.
    const std::string next = *static_cast<const std::string*>(block);
    EXPECT_EQ(next.rfind("Timeline_", 0), 0u) << next;
    ASSERT_TRUE(ecs.Request(Editor_UI::OnFetchNextTimelineName{}));
    EXPECT_NE(*static_cast<const std::string*>(block), next) << "each name is taken for good";

    EXPECT_TRUE(ecs.Request(Editor_UI::OnRequestTimelineData{"Timeline_0.timeline"}));
    // The same handle held a string a moment ago and now holds a pointer to the stored record. A
    // reader must know which request came last before choosing the type.
    EXPECT_EQ(ecs.Read<TimelineData*>(Hdl_TIMELINE), assets.timelines.GetTimeline("Timeline_0.timeline"));
    EXPECT_FALSE(ecs.Request(Editor_UI::OnRequestTimelineData{"Timeline_8.timeline"}));
    // A failed request invalidates the entry, so the pointer of the earlier success cannot be
    // taken for its answer.
    EXPECT_FALSE(ecs.hub.GetEntry(Hdl_TIMELINE).valid);

    // A value no other step sets, so finding it in the packet shows that the component's present
    // state was published.
    TimelineOf(lamp)->totalTime = 3.5f;
    EXPECT_TRUE(ecs.Request(Editor_UI::OnRequestTimelineComponentData{lamp}));
    EXPECT_EQ(ecs.hub.GetDataSize(Hdl_TIMELINE_COMPONENT), sizeof(cTimeline));
    const cTimeline* component = TimelineOf(lamp);
    // The packet is the component's bytes, so a field is read at its distance from the start. It
    // is measured on a live object, as offsetof is only conditionally supported for types that are
    // not standard-layout.
    const auto totalAt = static_cast<std::uint64_t>(reinterpret_cast<const char*>(&component->totalTime) -
                                                    reinterpret_cast<const char*>(component));
    EXPECT_EQ(ecs.Read<float>(Hdl_TIMELINE_COMPONENT, totalAt), 3.5f);
    // The component stays but has no records. The request must then fail, and the handle is kept
    // and marked invalid instead of being freed.
    TimelineOf(lamp)->timelineRecords.clear();
    EXPECT_FALSE(ecs.Request(Editor_UI::OnRequestTimelineComponentData{lamp}));
    EXPECT_TRUE(ecs.hub.HasHandle(Hdl_TIMELINE_COMPONENT));
    EXPECT_FALSE(ecs.hub.GetEntry(Hdl_TIMELINE_COMPONENT).valid);
}

TEST_F(TimelineRequests, BadRequestsChangeNothingAndSayWhy)
{
    const Entity lamp = MakeLight();
    // A perfectly usable float that is not a field of the light, so the request has to be refused
    // by comparing addresses.
    float elsewhere = 0.0f;
    struct Case
    {
        const char* name;
        Editor_UI::OnAddNewTimelineData add;
    };
    // The last two entries start out as good requests and are spoiled by index below, so adding or
    // moving a case means adjusting those indices.
    std::vector<Case> cases = {
        {"up", AddRadius(lamp, "../x")},
        {"down", AddRadius(lamp, "a/b")},
        {"hidden", AddRadius(lamp, ".x")},
        {"another address", AddRadius(lamp, "Timeline_5.timeline", &elsewhere)},
        {"no entity", AddRadius(lamp, "Timeline_5.timeline")},
        {"no such field", AddRadius(lamp, "Timeline_5.timeline")},
    };
    cases[4].add.entity = 999;
    cases[5].add.variableName = "Brightness";
    // Counts every entry, folders included, from the temporary root. A file written for "../x" or
    // a folder made for "a/b" would both show.
    const auto filesBefore = std::distance(fs::recursive_directory_iterator(assets.dir.Path()), {});
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        testing::internal::CaptureStdout();
        EXPECT_FALSE(assets.ecs.Request(c.add));
        // Ends the capture as well as reading it, so the next round can start its own.
        EXPECT_NE(testing::internal::GetCapturedStdout().find("[TimelineRequests]: "), std::string::npos);
    }
    // Checked after all the cases, which share one lamp: a file, component or record left by one
    // of them would still be there.
    EXPECT_EQ(std::distance(fs::recursive_directory_iterator(assets.dir.Path()), {}), filesBefore);
    EXPECT_EQ(TimelineOf(lamp), nullptr) << "no component is added for a refused timeline";
    EXPECT_TRUE(assets.timelines.GetTimelineNames().empty());
}
