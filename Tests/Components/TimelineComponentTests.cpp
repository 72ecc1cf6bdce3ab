// The timeline component: its list helpers, storing a record, and its JSON body.

#include "GameComponents/Core/cTimeline.h"

#include "Managers/ResourceManager/ResourceFileinfoManager.h"
#include "Managers/ResourceManager/TimelineResourceManager.h"
#include "Serialization/Serializer.h"
#include "Support/ComponentJsonText.h"
#include "Support/AssetTreeFixture.h"
#include "Support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace
{
    // Gives each test a temporary asset folder with a file index and a timeline manager, both
    // published as global instances. Add writes a timeline file into that folder and loads it; the
    // component functions then find the record through the manager by its file name.
    class TimelineComponent : public ::testing::Test
    {
    protected:
        // The index is given the folder path with a trailing slash. It is built from dir, so dir
        // has to be declared before it.
        TimelineComponent() : index(dir.Path().string() + "/")
        {
            ResourceFileinfoManager::SetInstance(&index);
            TimelineResourceManager::SetInstance(&timelines);
        }
        // Clears both pointers before the members they refer to are destroyed.
        ~TimelineComponent() override
        {
            TimelineResourceManager::SetInstance(nullptr);
            ResourceFileinfoManager::SetInstance(nullptr);
        }

        // The record is registered under fileName, while timelineName goes only into the file's
        // text. The file is written while the arguments are evaluated, so it exists when Load
        // runs.
        void Add(const std::string& fileName, const std::string& timelineName)
        {
            timelines.Load(fileName.c_str(),
                           dir.WriteFile("Timelines/" + fileName, TestSupport::TimelineText(timelineName)).string().c_str());
        }

        TestSupport::TempDir dir;
        ResourceFileinfoManager index;
        TimelineResourceManager timelines;
    };
}

TEST_F(TimelineComponent, ListHelpersFindTheFirstEntryWithARecord)
{
    Add("Glow.timeline", "Glow");
    Add("Fade.timeline", "Fade");
    cTimeline t;
    // The lists are parallel: entry i of the names, records and reference names belongs together.
    // They are filled by hand to get a listed name with a null record in front of the same name
    // with a real one.
    t.timelineNames = {"Glow.timeline", "Glow.timeline", "Fade.timeline"};
    t.timelineRecords = {nullptr, timelines.GetTimeline("Glow.timeline"), timelines.GetTimeline("Fade.timeline")};
    t.referenceNames = {"", "Color", "Color"};

    SetTimelineLooping("Glow.timeline", true, &t);
    EXPECT_TRUE(timelines.GetTimeline("Glow.timeline")->looping) << "the null first entry is passed over";
    EXPECT_TRUE(t.looping);
    SetTimelineStartTime("Glow.timeline", 0.5f, &t);
    EXPECT_EQ(timelines.GetTimeline("Glow.timeline")->startTime, 0.5f);
    SetTimelineLooping("Missing.timeline", false, &t);
    EXPECT_TRUE(t.looping) << "a name not listed changes nothing";

    // Starts at a value no search here can return, so the check for 0 proves that the index was
    // written.
    std::size_t at = 99;
    EXPECT_TRUE(FindTimelineIndex("Glow.timeline", &t, 0, at));
    EXPECT_EQ(at, 0u);
    // The third argument is where the search starts, which lets a caller step through duplicates:
    // from 0 it finds 0, from 1 it finds 1, and from 2 only Fade.timeline is left.
    EXPECT_TRUE(FindTimelineIndex("Glow.timeline", &t, 1, at));
    EXPECT_EQ(at, 1u);
    EXPECT_FALSE(FindTimelineIndex("Glow.timeline", &t, 2, at));
    EXPECT_FALSE(FindTimelineIndex("Glow", &t, 0, at)) << "names compare whole";

    // The total is the component's: the records, shared with other components, keep theirs.
    SetTotalTime(4.0f, &t);
    EXPECT_EQ(t.totalTime, 4.0f);
    EXPECT_EQ(timelines.GetTimeline("Fade.timeline")->totalTime, 1.0f);

    float value = 0.0f;
    bool flag = false;
    // A target is identified by its address and kind together.
    t.boundTargets = {{&value, TIMELINE_TARGET_FLOAT, nullptr}, {&flag, TIMELINE_TARGET_BOOL, nullptr}};
    EXPECT_TRUE(IsTargetBound(&value, TIMELINE_TARGET_FLOAT, &t));
    EXPECT_FALSE(IsTargetBound(&value, TIMELINE_TARGET_INT, &t)) << "the kind must match too";
    EXPECT_FALSE(IsTargetBound(&t, TIMELINE_TARGET_FLOAT, &t));

    // Null components are ignored.
    SetTotalTime(1.0f, nullptr);
    SetTimelineStartTime("Glow.timeline", 1.0f, nullptr);
    SetTimelineLooping("Glow.timeline", false, nullptr);
    EXPECT_FALSE(FindTimelineIndex("Glow.timeline", nullptr, 0, at));
    EXPECT_FALSE(IsTargetBound(&value, TIMELINE_TARGET_FLOAT, nullptr));

    // Binding an empty list is the way to clear a component: all parallel lists and the bound
    // targets are emptied.
    cTimeline::BindTimelines({}, &t);
    EXPECT_TRUE(t.timelineNames.empty());
    EXPECT_TRUE(t.timelineRecords.empty());
    EXPECT_TRUE(t.referenceNames.empty());
    EXPECT_TRUE(t.boundTargets.empty());
    EXPECT_FALSE(t.binded);
}

TEST_F(TimelineComponent, StoringARecordWritesItsFile)
{
    // The folder is made first, because this test does not call Add and StoreTimeline needs a
    // place for its file.
    std::filesystem::create_directories(dir.Path() / "Timelines");
    TimelineData record;
    record.timelineName = "Made";
    record.timelineType = 3;
    EXPECT_EQ(StoreTimeline(record, "Timeline_4.timeline"), "Timeline_4.timeline");
    // The stored record is found under the file name, not under its own timelineName "Made".
    ASSERT_NE(GetTimelineByName("Timeline_4.timeline"), nullptr);
    EXPECT_EQ(GetTimelineByName("Timeline_4.timeline")->timelineName, "Made");
    const std::string written = TestSupport::TempDir::ReadFile(dir.Path() / "Timelines/Timeline_4.timeline");
    EXPECT_NE(written.find("\"Made\""), std::string::npos);
}

TEST_F(TimelineComponent, TheListAndClockSurviveTheJsonBody)
{
    Add("Glow.timeline", "Glow");
    // Held to the end of the test, because the loaded text and Deserialize meet in the
    // Serializer's shared document.
    auto lock = Serializer::LockShared();
    cTimeline t;
    // A name without a record keeps its place with a null record and an empty reference name, and
    // duplicates stay, so three names give three entries.
    cTimeline::BindTimelines({"Glow.timeline", "Gone.timeline", "Glow.timeline"}, &t);
    t.currentTime = 0.75f;
    t.looping = true;
    t.isPlaying = false;
    const std::string text = TestSupport::WriteComponentText(t);
    EXPECT_NE(text.find("\"Reference Name\""), std::string::npos);

    TestSupport::LoadJsonText(text);
    cTimeline back;
    // Set to true so that the later check shows the read itself cleared it.
    back.binded = true;
    ASSERT_TRUE(Deserialize<cTimeline>(back, ""));
    // Writing the component that was read must give the same text, which also covers the clock and
    // the flags.
    EXPECT_EQ(TestSupport::WriteComponentText(back), text);
    EXPECT_EQ(back.timelineNames, t.timelineNames);
    EXPECT_EQ(back.referenceNames, (std::vector<std::string>{"Color", "", "Color"}));
    // Records are looked up again by name during the read, so both Glow entries point to the
    // manager's one record and the unknown name gives null.
    EXPECT_EQ(back.timelineRecords,
              (std::vector<TimelineData*>{timelines.GetTimeline("Glow.timeline"), nullptr, timelines.GetTimeline("Glow.timeline")}));
    EXPECT_FALSE(back.binded) << "read lists are bound again";

    // A list of the wrong type keeps the old one; entries without a timeline name are left out.
    TestSupport::LoadJsonText(R"({"Curr Time":"1","Timeline Info":{"Timeline Name":"Glow.timeline"}})");
    // The clock is a string and the list an object, so both are passed over, yet Deserialize still
    // returns true.
    ASSERT_TRUE(Deserialize<cTimeline>(back, ""));
    EXPECT_EQ(back.timelineNames.size(), 3u);
    EXPECT_EQ(back.currentTime, 0.75f);
    // The first element has no timeline name and the second is not an object, so both are dropped.
    // The third has a usable name but a numeric reference name.
    TestSupport::LoadJsonText(R"({"Timeline Info":[{"Reference Name":"Color"},7,)"
                              R"({"Reference Name":2,"Timeline Name":"Glow.timeline"}]})");
    ASSERT_TRUE(Deserialize<cTimeline>(back, ""));
    EXPECT_EQ(back.timelineNames, std::vector<std::string>{"Glow.timeline"});
    // The wrong reference name becomes empty; it is not replaced by "Color", which binding the
    // same timeline gave earlier.
    EXPECT_EQ(back.referenceNames, std::vector<std::string>{""});
}
