// The audio source component: its JSON body, a save and reload through a world, the events its
// setters publish and its reflected face.

#include "GameComponents/Core/cAudioSource.h"

#include "Architecture/ECS/EventHandlerMap.h"
#include "Architecture/ECS/SceneEntityRecords.h"
#include "EditorHub/AudioEvents.h"
#include "Serialization/Serializer.h"
#include "Support/ComponentJsonText.h"
#include "Support/HeadlessCore.h"

#include <gtest/gtest.h>
#include <rttr/type>

#include <string>
#include <vector>

using MathLib::Vector3D;

namespace
{
    // What the handlers saw: event names in order, with the field each one reads.
    std::vector<std::string> g_seen;

    // Handler for the events that carry a pointer to their component. It reads the field from the
    // component, not from the event, so the recorded text shows what was already stored when the
    // event was published. That is how the tests prove that setters store first.
    template <typename E>
    bool Record(std::int32_t, E* event)
    {
        const cAudioSource& s = *event->component;
        // The reflected event name is the fallback for a type without a branch below. The six
        // types that SubscribeAll passes here each have one.
        std::string what = rttr::type::get<E>().get_name().to_string();
        if constexpr (std::is_same_v<E, Editor_UI::OnSetAudioVolume>)
            what = "volume " + std::to_string(s.Volume);
        else if constexpr (std::is_same_v<E, Editor_UI::OnSetAudioPlay>)
            what = std::string("play ") + (s.isPlaying ? "on" : "off");
        else if constexpr (std::is_same_v<E, Editor_UI::OnSetAudioStop>)
            what = std::string("stop ") + (s.isPlaying ? "on" : "off");
        else if constexpr (std::is_same_v<E, Editor_UI::OnSetAudioLoop>)
            what = std::string("loop ") + (s.Loop ? "on" : "off");
        else if constexpr (std::is_same_v<E, Editor_UI::OnSetAudio3DMode>)
            what = std::string("3d ") + (s.Audio3D ? "on" : "off");
        else if constexpr (std::is_same_v<E, Editor_UI::OnSetAudio3DPos>)
            what = "pos " + std::to_string(static_cast<int>(s.Position.x));
        g_seen.push_back(what);
        return true;
    }

    // Kept apart from Record because this event brings the new name itself. It notes the name and
    // returns true without touching the component, so the component's Audio stays as it was.
    bool RecordFile(std::int32_t, Editor_UI::OnSetComponentSoundFile* event)
    {
        g_seen.push_back("file " + event->name);
        return true;
    }

    // Puts a bus of its own in place as the global one for each test, so the setters publish to
    // handlers the test controls.
    class AudioSourceEvents : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // The list is a global shared by the whole file, so entries from an earlier test would
            // otherwise be compared too.
            g_seen.clear();
            EventHandlerMap::SetGlobal(&bus);
        }
        void TearDown() override
        {
            bus.Clear();
            // The global pointer is cleared before the bus member is destroyed. Left in place, it
            // would dangle and the next setter call would publish through it.
            EventHandlerMap::SetGlobal(nullptr);
        }
        // Not part of SetUp, because one test needs the bus without handlers.
        void SubscribeAll()
        {
            bus.Subscribe<Editor_UI::OnSetAudioPlay>(&Record<Editor_UI::OnSetAudioPlay>, 0);
            bus.Subscribe<Editor_UI::OnSetAudioStop>(&Record<Editor_UI::OnSetAudioStop>, 0);
            bus.Subscribe<Editor_UI::OnSetAudioLoop>(&Record<Editor_UI::OnSetAudioLoop>, 0);
            bus.Subscribe<Editor_UI::OnSetAudioVolume>(&Record<Editor_UI::OnSetAudioVolume>, 0);
            bus.Subscribe<Editor_UI::OnSetAudio3DPos>(&Record<Editor_UI::OnSetAudio3DPos>, 0);
            bus.Subscribe<Editor_UI::OnSetAudio3DMode>(&Record<Editor_UI::OnSetAudio3DMode>, 0);
            bus.Subscribe<Editor_UI::OnSetComponentSoundFile>(&RecordFile, 0);
        }
        EventHandlerMap bus;
    };

    // Returns the bare component object. A caller who wants to read it back has to wrap it under
    // the key "C", which is where Read looks.
    std::string Write(const cAudioSource& source)
    {
        auto lock = Serializer::LockShared();
        return TestSupport::WriteComponentText(source);
    }

    // Reads the object under "C" into an existing component, so fields the text does not set keep
    // what the caller put there. Deserialize is expected to return true even when keys are absent
    // or have the wrong type.
    void Read(cAudioSource& source, const std::string& text)
    {
        auto lock = Serializer::LockShared();
        TestSupport::LoadJsonText(text);
        // A fatal failure inside LoadJsonText leaves only that function. This check stops the read
        // from going on with a document that did not parse.
        if (testing::Test::HasFatalFailure())
            return;
        EXPECT_TRUE(Deserialize<cAudioSource>(source, "/C"));
    }

    // Name, group and volume differ from the defaults (empty, SFX and 0), so a value lost on the
    // way shows up. The fractions, such as 0.625 and 3.25, are exact in binary, which lets the
    // round trip be compared without a tolerance.
    cAudioSource Sample()
    {
        cAudioSource s;
        s.Audio = "Beneath.audio";
        s.ChannelGroup = NARRATION;
        s.Loop = true;
        s.Volume = 0.625f;
        s.isPlaying = true;
        s.Audio3D = true;
        s.Position = Vector3D(1.5f, -2.0f, 3.25f);
        return s;
    }

    // Uses EXPECT and not ASSERT, so one run reports every field that differs. A new field of the
    // component needs a line here to be covered by the JSON tests.
    void ExpectSameFields(const cAudioSource& a, const cAudioSource& b)
    {
        EXPECT_EQ(a.Audio, b.Audio);
        EXPECT_EQ(a.ChannelGroup, b.ChannelGroup);
        EXPECT_EQ(a.Loop, b.Loop);
        EXPECT_EQ(a.Volume, b.Volume);
        EXPECT_EQ(a.isPlaying, b.isPlaying);
        EXPECT_EQ(a.Audio3D, b.Audio3D);
        EXPECT_EQ(a.Position, b.Position);
    }
}

TEST(AudioSourceJson, KeysInOrderAndEveryFieldComesBack)
{
    const std::string text = Write(Sample());
    const char* keys[] = {"\"Audio Name\"", "\"Channel Group\"", "\"Loop\"", "\"Volume\"",
                          "\"isPlaying\"", "\"Audio 3D\"", "\"Position\""};
    std::size_t at = 0;
    for (const char* key : keys)
    {
        // The search starts at the previous key, so a key that comes too early is not found. If
        // "Loop" stood before "Channel Group", the search from "Channel Group" on would reach the
        // end and fail.
        const std::size_t found = text.find(key, at);
        ASSERT_NE(found, std::string::npos) << key << " in order in " << text;
        at = found;
    }
    cAudioSource back;
    Read(back, "{\"C\":" + text + "}");
    ExpectSameFields(back, Sample());
}

TEST(AudioSourceJson, AbsentAndWrongTypedKeysLeaveFieldsAsTheyWere)
{
    // Starting from the sample and not from a new component shows that an absent key leaves the
    // old value, where a reset to the default would fail.
    cAudioSource only = Sample();
    Read(only, R"({"C":{"Audio Name":"Other.audio"}})");
    cAudioSource expected = Sample();
    expected.Audio = "Other.audio";
    ExpectSameFields(only, expected);

    cAudioSource typed = Sample();
    // Each value has the wrong type for its key: an enumerator's name for the group, numbers and a
    // word for flags, and two numbers where a position has three. The sample's NARRATION therefore
    // stays, although "BGM" is a valid enumerator name.
    Read(typed, R"({"C":{"Channel Group":"BGM","Loop":1,"isPlaying":"yes","Audio 3D":0,"Position":[1,2]}})");
    ExpectSameFields(typed, Sample());
}

TEST(AudioSourceJson, SurvivesASaveAndReloadOfItsWorld)
{
    TestSupport::HeadlessCore ecs;
    World& world = ecs.WorldAt(0);
    const Entity entity = world.CreateEntity("Speaker", false);
    world.AddComponent<cAudioSource>(entity, std::make_unique<cAudioSource>(Sample()));
    std::string saved;
    {
        auto lock = Serializer::LockShared();
        SceneEntityRecords::SaveScene(world, "", false);
        // The text is copied out while the lock is still held, since the writer is shared. The
        // block then releases the lock before the scene is loaded.
        saved = Serializer::GetWriter()->GetString();
    }
    // The world is emptied first, so the component found afterwards can only come from the saved
    // text.
    world.DestroyAllEntities();
    g_seen.clear();
    // Subscribed before the load, so a play event published while reading would be recorded. The
    // list was cleared just before because this test does not use the fixture.
    ecs.globalBus.Subscribe<Editor_UI::OnSetAudioPlay>(&Record<Editor_UI::OnSetAudioPlay>, 0);
    const auto report = SceneEntityRecords::LoadSceneFromString(world, saved);
    ASSERT_EQ(report.entities.size(), 1u);
    const cAudioSource* loaded = world.GetComponentManager().GetComponent<cAudioSource>(1);
    ASSERT_NE(loaded, nullptr);
    ExpectSameFields(*loaded, Sample());
    EXPECT_TRUE(g_seen.empty()) << "reading starts no sound, even with \"isPlaying\" true";
}

TEST_F(AudioSourceEvents, SettersStoreFirstThenPublish)
{
    SubscribeAll();
    cAudioSource s;
    s.SetVolume(0.5f);
    s.SetisPlaying(true);
    s.SetisPlaying(false);
    s.SetLoop(true);
    s.SetPosition(Vector3D(7, 0, 0));
    // Set directly and not through the setter, so no "play on" is added to the list. SetAudio3D
    // then clears the flag and publishes a stop before its own event, which gives "stop off" and
    // then "3d on".
    s.isPlaying = true;
    s.SetAudio3D(true);
    // The result tells whether a handler took the event: true with RecordFile subscribed, false in
    // the next test, where none is.
    EXPECT_TRUE(s.SetAudioFile("Next.audio"));
    const std::vector<std::string> expected = {"volume 0.500000", "play on", "stop off", "loop on",
                                               "pos 7",           "stop off", "3d on",   "file Next.audio"};
    EXPECT_EQ(g_seen, expected);
    EXPECT_TRUE(s.Audio.empty()) << "the handler stores the name, not the setter";
}

TEST_F(AudioSourceEvents, WithoutHandlersNothingChangesButTheField)
{
    cAudioSource s;
    s.Audio = "Kept.audio";
    EXPECT_FALSE(s.SetAudioFile("Next.audio"));
    EXPECT_EQ(s.Audio, "Kept.audio");
    // The first half had a bus without subscribers, and from here there is no bus at all. Setters
    // have to accept both: SetAudioFile returns false and SetVolume still stores its value.
    EventHandlerMap::SetGlobal(nullptr);
    EXPECT_FALSE(s.SetAudioFile("Next.audio"));
    s.SetVolume(0.25f);
    EXPECT_EQ(s.Volume, 0.25f);
}

TEST(AudioSourceReflection, NamesPropertiesAndMethods)
{
    // Looked up by name and not by C++ type, so the test fails if the registered name changes.
    const rttr::type type = rttr::type::get_by_name("Audio Component");
    ASSERT_TRUE(type.is_valid());
    EXPECT_TRUE(type.create().is_valid());
    const rttr::enumeration groups = rttr::type::get_by_name("ChannelGroupType").get_enumeration();
    ASSERT_TRUE(groups.is_valid());
    // The numbers are checked along with the names, because reordering the enumerators would keep
    // the names and change the values.
    EXPECT_EQ(groups.name_to_value("BGM").to_int(), 1);
    EXPECT_EQ(groups.name_to_value("SFX").to_int(), 0);
    EXPECT_EQ(groups.name_to_value("NARRATION").to_int(), 2);
    EXPECT_EQ(groups.name_to_value("SFX_PAUSE").to_int(), 3);

    std::vector<std::string> properties;
    for (const rttr::property& p : type.get_properties())
        properties.push_back(p.get_name().to_string());
    // The order differs from the JSON body: Audio comes fifth here, while its key is the first one
    // written.
    EXPECT_EQ(properties, (std::vector<std::string>{"ChannelGroup", "Loop", "Volume", "isPlaying", "Audio",
                                                     "Audio3D", "Position"}));
    EXPECT_TRUE(type.get_property("ChannelGroup").is_readonly());
    std::vector<std::string> methods;
    for (const rttr::method& m : type.get_methods())
        methods.push_back(m.get_name().to_string());
    EXPECT_EQ(methods, (std::vector<std::string>{"SetVolume", "SetisPlaying", "SetLoop", "SetAudio3D",
                                                  "SetPosition", "SetAudioFile"}));

    cAudioSource s;
    // The variant holds a pointer, so reads and calls through it reach s itself and not a copy.
    rttr::variant target(&s);
    rttr::variant volume = type.get_property("Volume").get_value(target);
    // The property hands out a reference to the field, not a value. Writing 0.75 through it
    // changes s.Volume directly, without running SetVolume.
    ASSERT_TRUE(volume.is_type<std::reference_wrapper<float>>());
    volume.get_value<std::reference_wrapper<float>>().get() = 0.75f;
    EXPECT_EQ(s.Volume, 0.75f);
    ASSERT_TRUE(type.get_method("SetPosition").invoke(target, Vector3D(1, 2, 3)).is_valid());
    EXPECT_EQ(s.Position, Vector3D(1, 2, 3));
}
