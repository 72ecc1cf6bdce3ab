// JSON bodies, shared names, reflection names and bad input of the game's own components.

#include "Architecture/ECS/ComponentManager.h"
#include "GameComponents/AllComponents.h"
#include "Serialization/Serializer.h"
#include "Support/GameplaySamples.h"
#include "Support/ComponentJsonText.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
#include <rttr/type>

#include <functional>
#include <string>
#include <vector>

namespace
{
    using MathLib::Vector3D;

    template <typename T>
    std::string Write(const T& component)
    {
        return TestSupport::WriteComponentText(component);
    }

    void Load(const std::string& text) { TestSupport::LoadJsonText(text); }

    // Reads body into component through the reader, as a scene load does.
    template <typename T>
    void ReadInto(T& component, const std::string& body)
    {
        // The body is wrapped in a member named C, so that the component is read from a path below
        // the root. The result of Deserialize is dropped; the tests judge by the fields and the
        // output.
        Load("{\"C\":" + body + "}");
        Deserialize<T>(component, "/C");
    }

    // The class-wide names back at their start values.
    void ResetSharedNames()
    {
        // These strings are static, so a name read in by one test would still be there in the
        // next. Tests that expect ThrowSFX.audio or Gravel2.audio get those values from here.
        cLightBall::collisionAudio = "ThrowSFX.audio";
        cPlayerAttribute::walkingAudio = "Gravel2.audio";
        cPlayerAttribute::jumpingAudio = "Jump_SFX.audio";
        cPlayerAttribute::landedAudio = "LandedSFX.audio";
        cStamina::levelUpTriggerName.clear();
        cStamina::preventRegenTriggerName.clear();
        cEpisodeLevelDirector::BGMAudio = "Beneath.audio";
        cEpisodeLevelDirector::totemName = "Totem";
        // The remaining shared names of the level director start out empty. A new static name has
        // to be added to this function, or its value leaks from test to test.
        for (std::string* name : {&cEpisodeLevelDirector::cutscene_babyTrigger_name, &cEpisodeLevelDirector::cutscene_baby_name,
                                  &cEpisodeLevelDirector::cutscene_critterTrigger_name,
                                  &cEpisodeLevelDirector::cutscene_critter_name, &cEpisodeLevelDirector::endTriggerName,
                                  &cEpisodeLevelDirector::fadeToBlackName, &cEpisodeLevelDirector::liftName,
                                  &cEpisodeLevelDirector::playerName})
            name->clear();
    }

    // Gives compact text with the members in their stored order. Comparing it therefore checks the
    // order of keys and the form of numbers, whatever white space the component's writer uses.
    std::string Text(const rapidjson::Value& value)
    {
        rapidjson::StringBuffer buffer;
        rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
        value.Accept(writer);
        return buffer.GetString();
    }

    // Hides the component type behind three functions, so one loop can run the same checks over
    // unrelated types.
    struct JsonRow
    {
        const char* type;
        bool empty; // saved as the empty object
        // Runs when called, not when the table is built, so the text carries the shared names as
        // they stand at that moment. Callers reset them first.
        std::function<std::string()> writeDefault;
        std::function<std::string()> writeSample;
        std::function<std::string(const std::string&)> readFreshAndWrite;
    };

    // The lambdas capture nothing; the type itself is built into them. Each call makes a new
    // component, so the static names are the one thing that can carry over from an earlier call.
    template <typename T>
    JsonRow Row(const char* type, bool empty = false)
    {
        return {type, empty, [] { return Write(T()); },
                [] {
                    T c;
                    TestSupport::SetSampleValues(c);
                    return Write(c);
                },
                [](const std::string& body) {
                    T c;
                    ReadInto(c, body);
                    return Write(c);
                }};
    }

    // Built on the first call and kept for the rest of the run. The two rows marked true save no
    // fields. A new component type needs a row here and a higher count in the round-trip test.
    const std::vector<JsonRow>& JsonRows()
    {
        static const std::vector<JsonRow> rows = {
            Row<cPlayerAttribute>("cPlayerAttribute"),
            Row<cPlayerInput>("cPlayerInput"),
            Row<cCollectibleItem>("cCollectibleItem"),
            Row<cPlayerInventory>("cPlayerInventory", true),
            Row<cStamina>("cStamina"),
            Row<cStaminaDrainAttribute>("cStaminaDrainAttribute"),
            Row<cStaminaRechargeAtrribute>("cStaminaRechargeAtrribute"),
            Row<cStaminaExpAttribute>("cStaminaExpAttribute"),
            Row<cBubblePitAttribute>("cBubblePitAttribute"),
            Row<cPushForceAttribute>("cPushForceAttribute"),
            Row<cLightBall>("cLightBall"),
            Row<cLightTrigger>("cLightTrigger"),
            Row<cLightPuffs>("cLightPuffs"),
            Row<cConditions>("cConditions"),
            Row<cGlobalLightTrigger>("cGlobalLightTrigger"),
            Row<cRockActivation>("cRockActivation"),
            Row<cTotemAttribute>("cTotemAttribute"),
            Row<cEpisodeLevelDirector>("cEpisodeLevelDirector"),
            Row<cRoom>("cRoom"),
            Row<cCameraController>("cCameraController"),
            Row<cFadeEffect>("cFadeEffect"),
            Row<cTriggerPlayerThought>("cTriggerPlayerThought"),
            Row<cBouncyAttribute>("cBouncyAttribute"),
            Row<cCrumblingAttribute>("cCrumblingAttribute"),
            Row<cLinearMovementAttribute>("cLinearMovementAttribute"),
            Row<cTriggerSwitch>("cTriggerSwitch"),
            Row<cAttachAttribute>("cAttachAttribute"),
            Row<cAITrigger>("cAITrigger", true),
            Row<cCritterAI>("cCritterAI"),
        };
        return rows;
    }

    class GameplayJson : public ::testing::Test
    {
    protected:
        GameplayJson() { ResetSharedNames(); }
        ~GameplayJson() override { ResetSharedNames(); }
        // Initialised before the constructor body and released after the destructor body, so both
        // resets of the shared names also run under the lock.
        std::unique_lock<Serializer::SharedJsonMutex> _lock = Serializer::LockShared();
    };
}

// Write, read into a new component, write again: the same text. Every key is read: a body
// lacking one key gives the sample with only that key at its default.
TEST_F(GameplayJson, EveryTypeRoundTripsAndReadsEachOfItsKeys)
{
    // Guards the table itself: a row dropped by mistake would otherwise just mean fewer checks.
    ASSERT_EQ(JsonRows().size(), 29u);
    for (const JsonRow& row : JsonRows())
    {
        SCOPED_TRACE(row.type);
        ResetSharedNames();
        // Taken before the sample, because filling a sample may change static names and those
        // would then show up in the default text.
        const std::string defaults = row.writeDefault();
        const std::string sample = row.writeSample();
        if (row.empty)
        {
            // Even a component filled with sample values writes no keys, so there is nothing to
            // read back and the row ends here.
            EXPECT_EQ(Text(Serializer::ParseJson(sample)), "{}");
            continue;
        }
        // A sample equal to the defaults would pass the round trip even if the reader did nothing.
        EXPECT_NE(sample, defaults);
        // Without this reset, a shared name left by the sample would be written again and hide a
        // key that the reader skips.
        ResetSharedNames();
        EXPECT_EQ(row.readFreshAndWrite(sample), sample);

        const rapidjson::Document written = Serializer::ParseJson(sample);
        const rapidjson::Document fresh = Serializer::ParseJson(defaults);
        ASSERT_TRUE(written.IsObject() && fresh.IsObject());
        // Together with the lookup of each key in the fresh document, the equal count shows that
        // both texts have the same keys, so no key depends on the values held.
        ASSERT_EQ(written.MemberCount(), fresh.MemberCount());
        for (auto member = written.MemberBegin(); member != written.MemberEnd(); ++member)
        {
            const std::string key = member->name.GetString();
            SCOPED_TRACE(key);
            rapidjson::Document without;
            // A deep copy with its own allocator. The loop is still walking the members of
            // written, so removing a key there would disturb the walk.
            without.CopyFrom(written, without.GetAllocator());
            without.RemoveMember(key.c_str());
            rapidjson::Document expected;
            expected.CopyFrom(written, expected.GetAllocator());
            ASSERT_TRUE(fresh.HasMember(key.c_str()));
            // Builds the expected result from the sample with one value swapped. For cRoom without
            // ZoomTime, that is the sample with ZoomTime at 2.0 and all its other keys unchanged.
            expected[key.c_str()].CopyFrom(fresh[key.c_str()], expected.GetAllocator());
            // An absent shared name keeps what the previous read left, which in this loop is a
            // sample value. The reset puts the default in place that expected asks for.
            ResetSharedNames();
            const rapidjson::Document got = Serializer::ParseJson(row.readFreshAndWrite(Text(without)));
            // Objects compare by member name and value here, not by position, so this check leaves
            // the key order to the next test.
            EXPECT_TRUE(got == expected) << Text(got);
        }
    }
}

// A few written forms the files rely on, in key order.
TEST_F(GameplayJson, FreshComponentsWriteTheirKeysInOrder)
{
    // The whole text is compared, which fixes the form of the values too: floats keep a fraction,
    // as in 1.0, while the enum is a bare integer.
    EXPECT_EQ(Text(Serializer::ParseJson(Write(cRoom()))),
              R"({"RoomCameraPosition":[0.0,0.0,0.0],"RoomScale":[0.0,0.0,0.0],"RoomCameraOffSet":[0.0,0.0,0.0],)"
              R"("ZoomLevel":1.0,"ZoomTime":2.0,"DelayTime":0.0,"PlayOnce":false,"NextCondition":false,"RoomType":0})");
    EXPECT_EQ(Text(Serializer::ParseJson(Write(cAttachAttribute()))),
              R"({"_attachedEntityID":0,"_offset":[0.0,0.0,0.0],"_directionModifier":0.0,"_attachMode":0,)"
              R"("_isRelativeDirection":true})");
    const std::string ball = Write(cLightBall());
    EXPECT_NE(ball.find("\"homePosition\":[0.0,0.0,1.0]"), std::string::npos) << ball;
    // The field is a float, yet a whole value is written without a fraction. The comma in the
    // searched text keeps 100.0 or 1000 from matching.
    EXPECT_NE(ball.find("\"_maxGlow\":100,"), std::string::npos) << ball;
    EXPECT_NE(ball.find("\"collisionAudio\":\"ThrowSFX.audio\""), std::string::npos) << ball;
    const std::string platform = Write(cLinearMovementAttribute());
    // The current direction belongs to the running platform and is left out, while the setting
    // beside it is saved.
    EXPECT_EQ(platform.find("currentDirection"), std::string::npos);
    EXPECT_NE(platform.find("\"isAutoReturn\":true"), std::string::npos);
    const std::string input = Write(cPlayerInput());
    // Key bindings are written as numbers, not as characters, and the second set follows the
    // first.
    EXPECT_EQ(Text(Serializer::ParseJson(input)), R"({"KEY_LEFT":37,"KEY_RIGHT":39,"KEY_UP":32,"KEY_DOWN":40,)"
                                                  R"("KEY_USE":88,"KEY_LEFT2":19,"KEY_RIGHT2":18,"KEY_UP2":20,"KEY_USE2":11})");
    const std::string thought = Write(cTriggerPlayerThought());
    // These keys contain blanks and differ in capitals. They must stay spelled this way, or files
    // already written would no longer match.
    EXPECT_EQ(Text(Serializer::ParseJson(thought)), R"({"Dialog Type":0,"attached ID":0})");
    EXPECT_NE(Write(cStamina()).find("\"staminaLevel\":1,"), std::string::npos);
    EXPECT_NE(Write(cRockActivation()).find("\"rockColliderMode\":1,"), std::string::npos);
    cTotemAttribute totem;
    EXPECT_NE(Write(totem).find("\"_activationAudio\":\"SFX02.audio\""), std::string::npos);
}

// Whole glow values keep their integer text; fractions and values beyond 32 bits survive.
TEST_F(GameplayJson, MaxGlowKeepsWholeTextAndLosesNothing)
{
    struct Case
    {
        float value;
        const char* text;
    };
    // 3000000000 is above 2147483647, the largest signed 32-bit integer, so it takes the floating
    // form with .0 at the end. -2147483648 is exactly the smallest one and still takes the integer
    // form.
    for (const Case& c : {Case{100.0f, "\"_maxGlow\":100,"}, Case{150.75f, "\"_maxGlow\":150.75,"},
                          Case{-3.0f, "\"_maxGlow\":-3,"}, Case{3.0e9f, "\"_maxGlow\":3000000000.0,"},
                          Case{-2147483648.0f, "\"_maxGlow\":-2147483648,"}})
    {
        SCOPED_TRACE(c.text);
        cLightBall ball;
        ball._maxGlow = c.value;
        const std::string text = Write(ball);
        EXPECT_NE(text.find(c.text), std::string::npos) << text;
        cLightBall back;
        ReadInto(back, text);
        // All five values have an exact float form, so plain equality is the right test for a
        // loss.
        EXPECT_EQ(back._maxGlow, c.value);
    }
}

// Every read carrying a shared name replaces it for the whole class; an absent key keeps the
// value of the component read before; each component writes the current shared value.
TEST_F(GameplayJson, SharedNamesFollowTheLastRead)
{
    struct Case
    {
        const char* key;
        std::function<void(const std::string&)> read;
        std::function<std::string()> write;
        // Points at the static string itself, so the checks see a change whichever component
        // caused it.
        const std::string* shared;
    };
    // The returned function owns its component and reuses it on every call. It is mutable because
    // a captured copy would otherwise be const and could not be read into.
    auto read = [](auto component) {
        return [component](const std::string& body) mutable { ReadInto(component, body); };
    };
    // Holds a second component that never reads anything. If it writes the new name, that name can
    // only have come from the shared string.
    auto write = [](auto component) { return [component] { return Write(component); }; };
    const std::vector<Case> cases = {
        {"collisionAudio", read(cLightBall()), write(cLightBall()), &cLightBall::collisionAudio},
        {"walkingAudio", read(cPlayerAttribute()), write(cPlayerAttribute()), &cPlayerAttribute::walkingAudio},
        {"landedAudio", read(cPlayerAttribute()), write(cPlayerAttribute()), &cPlayerAttribute::landedAudio},
        {"preventRegenTriggerName", read(cStamina()), write(cStamina()), &cStamina::preventRegenTriggerName},
        {"totemName", read(cEpisodeLevelDirector()), write(cEpisodeLevelDirector()), &cEpisodeLevelDirector::totemName},
        {"BGMAudio", read(cEpisodeLevelDirector()), write(cEpisodeLevelDirector()), &cEpisodeLevelDirector::BGMAudio},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.key);
        // Remembered instead of spelled out, so the table need not repeat the start values.
        const std::string start = *c.shared;
        c.read("{}");
        EXPECT_EQ(*c.shared, start) << "no key, no change";
        c.read(std::string("{\"") + c.key + "\":\"First\"}");
        c.read(std::string("{\"") + c.key + "\":\"Second\"}");
        EXPECT_EQ(*c.shared, "Second");
        // After two reads, a body without the key leaves "Second" in place; it does not bring the
        // start value back.
        c.read("{}");
        EXPECT_EQ(*c.shared, "Second");
        EXPECT_NE(c.write().find(std::string("\"") + c.key + "\":\"Second\""), std::string::npos);
    }

    // Reflected as static properties over the same strings.
    const rttr::property audio = rttr::type::get<cLightBall>().get_property("collisionAudio");
    ASSERT_TRUE(audio.is_valid());
    EXPECT_TRUE(audio.is_static());
    // The empty instance is enough because the property is static. "Second" is left over from the
    // loop above, so this check has to come after it.
    EXPECT_EQ(audio.get_value(rttr::instance()).to_string(), "Second");
    // The level director mixes both kinds: playerName is shared by the class, while
    // endingCutsceneRockName belongs to the single component.
    EXPECT_TRUE(rttr::type::get<cEpisodeLevelDirector>().get_property("playerName").is_static());
    EXPECT_FALSE(rttr::type::get<cEpisodeLevelDirector>().get_property("endingCutsceneRockName").is_static());
}

TEST_F(GameplayJson, RunTimeFieldsAreNeitherWrittenNorRead)
{
    cRoom room;
    room.IsPlayerInRoom = true;
    room.RoomMin = Vector3D(1, 1, 0);
    // The body names a run-time field with the opposite value, so a reader that honoured the key
    // would turn the flag off.
    ReadInto(room, R"({"ZoomLevel":3.0,"IsPlayerInRoom":false})");
    EXPECT_EQ(room.ZoomLevel, 3.0f);
    EXPECT_TRUE(room.IsPlayerInRoom) << "a read leaves run-time state as it was";
    EXPECT_EQ(Write(room).find("IsPlayerInRoom"), std::string::npos);

    cStamina stamina;
    stamina.prevExp = 4.0f;
    stamina.isRechargedByPlant = true;
    // A default component has neither 4.0 nor true in these fields. Were they saved, this read
    // would overwrite both.
    ReadInto(stamina, Write(cStamina()));
    EXPECT_EQ(stamina.prevExp, 4.0f);
    EXPECT_TRUE(stamina.isRechargedByPlant);

    cPlayerAttribute player;
    ReadInto(player, R"({"currentState":5,"prevState":4})");
    EXPECT_EQ(player.currentState, FALLSTANDUP);
    // The read fills in currentState but not the stack built from it. That takes a call to
    // StartMovementStates.
    EXPECT_TRUE(player.movementStateStack.empty());

    cCritterAI critter;
    critter.isEnteringDefense = true;
    cCritterAI loaded;
    ReadInto(loaded, Write(critter));
    // The flag was on when the critter was written, so false shows that the text did not carry it.
    EXPECT_FALSE(loaded.isEnteringDefense);
}

// Only the handles the components name enter the load's fix-ups; plain ids keep their number.
TEST_F(GameplayJson, OnlyEntityHandlesEnterTheLoadFixups)
{
    std::vector<Entity*> fixups;
    // While this points at a list, reading an entity handle adds the address of its handleID
    // there. The components are locals of the test so that these addresses stay valid until they
    // are compared.
    _currentHandleFixups = &fixups;
    cTriggerSwitch trigger;
    // Both fields receive their number, but entityID alone is registered. Having a handleID is not
    // enough to get a field into the list.
    ReadInto(trigger, R"({"entityID":7,"contactedTriggerEntityID":8})");
    cLightBall ball;
    ReadInto(ball, R"({"_attachedPlayerID":5})");
    cTotemAttribute totem;
    ReadInto(totem, R"({"_attachedTextID":7})");
    cGlobalLightTrigger light;
    ReadInto(light, R"({"realGlobalLightID":3})");
    cAttachAttribute attach;
    ReadInto(attach, R"({"_attachedEntityID":12})");
    cConditions conditions;
    ReadInto(conditions, R"({"_targetEntityID":4})");
    cTriggerPlayerThought thought;
    ReadInto(thought, R"({"attached ID":6})");
    cEpisodeLevelDirector director;
    ReadInto(director, R"({"playerEntityID":9})");
    // Cleared before the local list goes out of scope; a later read would otherwise write through
    // a dangling pointer.
    _currentHandleFixups = nullptr;

    // The addresses stand in the order of the reads. The conditions, the thought and the director
    // are missing because their ids are plain numbers.
    EXPECT_EQ(fixups, (std::vector<Entity*>{&trigger.entityID.handleID, &ball._attachedPlayerID.handleID,
                                            &totem._attachedTextID.handleID, &light.realGlobalLightID.handleID,
                                            &attach._attachedEntityID.handleID}));
    // These four were read like the others, just without a fix-up, so they hold the numbers from
    // the text.
    EXPECT_EQ(trigger.contactedTriggerEntityID.handleID, 8u);
    EXPECT_EQ(conditions._targetEntityID, 4u);
    EXPECT_EQ(thought.attachedID, 6u);
    EXPECT_EQ(director.playerEntityID, 9u);
}

TEST(GameplayReflection, NamesAndSharedFields)
{
    struct Case
    {
        rttr::type type;
        const char* name;
    };
    for (const Case& c : {Case{rttr::type::get<cTotemAttribute>(), "cTotemAttribute Component"},
                          Case{rttr::type::get<cEpisodeLevelDirector>(), "cEpisodeLevelDirector Component"},
                          Case{rttr::type::get<cStaminaRechargeAtrribute>(), "StaminaRechargeAttribute Component"},
                          Case{rttr::type::get<cCritterAI>(), "Critter AI Component"},
                          Case{rttr::type::get<cTriggerPlayerThought>(), "TriggerPlayerThought Component"},
                          Case{rttr::type::get<cLinearMovementAttribute>(), "LinearMovementAttribute Component"}})
        EXPECT_EQ(c.type.get_name().to_string(), c.name);
    // This name differs from the reflected one above in its prefix and its spelling. Saved scenes
    // use this form as the key of a component, as in "class cRoom" further down, so the two must
    // not be mixed up.
    EXPECT_EQ(GetComponentTypeName<cStaminaRechargeAtrribute>(), "class cStaminaRechargeAtrribute");

    // Two display names over one field.
    cLinearMovementAttribute platform;
    rttr::type linear = rttr::type::get<cLinearMovementAttribute>();
    float distance = 9.0f;
    // This property is reflected by reference, so the setter wants a reference to a float
    // variable. The state below is reflected by value and takes the enum directly.
    EXPECT_TRUE(linear.get_property("triggerDistance").set_value(platform, std::ref(distance)));
    EXPECT_EQ(platform._triggerDistance, 9.0f);
    EXPECT_TRUE(linear.get_property("LinearMovementState").set_value(platform, END_POS));
    EXPECT_EQ(platform.currentState, END_POS);
    cLightBall ball;
    // The reflected name lacks the ID at the end of the field's own name, yet it writes the same
    // handle.
    EXPECT_TRUE(rttr::type::get<cLightBall>().get_property("_attachedPlayer").set_value(ball, ENTITYHANDLE{12}));
    EXPECT_EQ(ball._attachedPlayerID.handleID, 12u);
    cRoom room;
    EXPECT_TRUE(rttr::type::get<cRoom>().get_property("RoomEnum").set_value(room, SwipeUp));
    float zoom = 4.0f;
    EXPECT_TRUE(rttr::type::get<cRoom>().get_property("RoomZoomLevel").set_value(room, std::ref(zoom)));
    EXPECT_EQ(room.ZoomLevel, 4.0f);
    EXPECT_EQ(room.RoomType, SwipeUp);
    // 11 is also the highest RoomType a read accepts; the range test below refuses 12.
    EXPECT_EQ(rttr::type::get_by_name("RoomType").get_enumeration().name_to_value("LevelUpBlur").to_int(), 11);

    // The player input reflects "a" only; its 8-bit bindings are not reflected.
    rttr::type input = rttr::type::get<cPlayerInput>();
    EXPECT_TRUE(input.get_property("a").is_valid());
    EXPECT_FALSE(input.get_property("KEY_LEFT").is_valid());
    EXPECT_EQ(rttr::type::get_by_name("InputKeycode").get_enumeration().name_to_value("KeyCode_W").to_int(), 87);
    EXPECT_EQ(rttr::type::get_by_name("ConditionComparator").get_enumeration().name_to_value("EQUAL_TO").to_int(), 0);
    EXPECT_EQ(rttr::type::get_by_name("DialogueType").get_enumeration().name_to_value("STAMINA_THOUGHTS").to_int(), 2);
    EXPECT_FALSE(rttr::type::get<cPlayerAttribute>().get_property("prevState").is_valid()) << "saved, not reflected";
    EXPECT_FALSE(rttr::type::get<cCritterAI>().get_property("_maxSpeed").is_valid()) << "saved, not reflected";
}

// Bad values of the right JSON type are refused with one line naming the key; the field keeps
// its value.
TEST_F(GameplayJson, OutOfRangeValuesAreRefusedWithOneLine)
{
    struct Case
    {
        const char* body;
        const char* key; // null: no line from the reader
        // Creates its component inside the call, so each case starts from the defaults and a
        // refused value must leave exactly those.
        std::function<void(const std::string&)> readAndCheck;
    };
    // Takes the expected value and returns the function that reads and checks, which keeps the
    // table rows to one line each.
    auto room = [](RoomEnum expected) {
        return [expected](const std::string& body) {
            cRoom r;
            ReadInto(r, body);
            EXPECT_EQ(r.RoomType, expected);
        };
    };
    auto input = [](int left) {
        return [left](const std::string& body) {
            cPlayerInput i;
            ReadInto(i, body);
            EXPECT_EQ(int(i.KEY_LEFT), left);
        };
    };
    auto player = [](PlayerMovementState expected) {
        return [expected](const std::string& body) {
            cPlayerAttribute p;
            ReadInto(p, body);
            EXPECT_EQ(p.currentState, expected);
        };
    };
    // The rows sit on both sides of each limit. RoomType accepts 11 and refuses 12. KEY_LEFT
    // accepts 255 but not 256, which in 8 bits would wrap to 0; the field stays at 37 instead. The
    // states 7, 8 and 9 are refused although 5 is accepted.
    const std::vector<Case> cases = {
        {R"({"RoomType":11})", nullptr, room(LevelUpBlur)},
        {R"({"RoomType":12})", "RoomType", room(Zoom)},
        {R"({"RoomType":4000000000})", "RoomType", room(Zoom)},
        {R"({"KEY_LEFT":255})", nullptr, input(255)},
        {R"({"KEY_LEFT":256})", "KEY_LEFT", input(37)},
        {R"({"KEY_LEFT":-1})", "KEY_LEFT", input(37)},
        {R"({"currentState":5})", nullptr, player(FALLSTANDUP)},
        {R"({"currentState":7})", "currentState", player(WALKING)},
        {R"({"currentState":8})", "currentState", player(WALKING)},
        {R"({"currentState":9})", "currentState", player(WALKING)},
        {R"({"toggleBackMode":4})", "toggleBackMode",
         [](const std::string& body) {
             cTriggerSwitch t;
             ReadInto(t, body);
             EXPECT_EQ(t.toggleBackMode, ON_EXIT);
         }},
        {R"({"_conditionComparator":-1})", "_conditionComparator",
         [](const std::string& body) {
             cConditions c;
             ReadInto(c, body);
             EXPECT_EQ(c._conditionComparator, MORE_THAN);
         }},
        {R"({"NumOfRocks":3000000000})", "NumOfRocks",
         [](const std::string& body) {
             cRockActivation r;
             // Set to 4 because the default is 0, and a refused value must be told apart from a
             // reset. 3000000000 is too large for a signed 32-bit integer.
             r.NumOfRocks = 4;
             ReadInto(r, body);
             EXPECT_EQ(r.NumOfRocks, 4u);
         }},
        {R"({"attached ID":-5})", "attached ID",
         [](const std::string& body) {
             cTriggerPlayerThought t;
             ReadInto(t, body);
             // A negative id must not turn into a huge unsigned number, so the field stays at 0.
             EXPECT_EQ(t.attachedID, 0u);
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.body);
        // Failed checks print to stdout as well, so a wrong field inside readAndCheck also upsets
        // the output checks below.
        testing::internal::CaptureStdout();
        c.readAndCheck(c.body);
        const std::string out = testing::internal::GetCapturedStdout();
        if (!c.key)
        {
            EXPECT_TRUE(out.empty()) << out;
            continue;
        }
        // Counting line ends catches both a missing message and a second one for the same value.
        EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
        // The slash and the closing quote enclose the key, so the line has to give the end of its
        // path and not just a similar word.
        EXPECT_NE(out.find(std::string("/") + c.key + "\""), std::string::npos) << out;
        EXPECT_EQ(out.rfind("[c", 0), 0u) << out;
    }
}

// Values of another JSON type leave their fields as they were and nothing breaks.
TEST_F(GameplayJson, WrongTypedValuesKeepTheField)
{
    cPlayerAttribute player;
    // Some of these could be half applied by a careless reader: two numbers for a three-part
    // vector, 1 for a bool, or 1.5 for an enum. The checks below expect none of that.
    ReadInto(player, R"({"moveForce":"fast","canMove":1,"maxVelocity":[1,2],"walkingAudio":5,"currentState":1.5,)"
                     R"("jumpTime":null,"prevState":{"a":1}})");
    EXPECT_EQ(player.moveForce, 2.0f);
    EXPECT_TRUE(player.canMove);
    EXPECT_EQ(player.maxVelocity, Vector3D(10, 10, 0));
    EXPECT_EQ(cPlayerAttribute::walkingAudio, "Gravel2.audio");
    EXPECT_EQ(player.currentState, WALKING);
    EXPECT_EQ(player.jumpTime, 0.35f);
    EXPECT_EQ(player.prevState, IDLING);

    cAttachAttribute attach;
    // Set to something other than the value in the body, so that -3 can be seen to leave the old
    // handle alone.
    attach._attachedEntityID.handleID = 3;
    ReadInto(attach, R"({"_attachedEntityID":-3,"_offset":"here","_isRelativeDirection":"yes"})");
    EXPECT_EQ(attach._attachedEntityID.handleID, 3u);
    EXPECT_EQ(attach._offset, Vector3D());
    EXPECT_TRUE(attach._isRelativeDirection);

    cRockActivation rocks;
    // A single number does not fill a vector, and the name of an enum value is no substitute for
    // its number.
    ReadInto(rocks, R"({"NumOfRocks":-1,"minSizeMultiplier":0.5,"rockColliderMode":"None"})");
    EXPECT_EQ(rocks.NumOfRocks, 0u);
    EXPECT_EQ(rocks.minSizeMultiplier, Vector3D());
    EXPECT_EQ(rocks.rockColliderMode, RockColliderMode::ActivateRocks);

    cRoom room;
    ReadInto(room, R"({"RoomType":-1,"ZoomLevel":"near"})");
    EXPECT_EQ(room.RoomType, Zoom);
    EXPECT_EQ(room.ZoomLevel, 1.0f);
}

// The storage's read names each wrong-typed key once (the component readers report nothing).
TEST(GameplayJsonStorage, WrongTypedKeyIsNamedOnceByTheStorageRead)
{
    // This test does not use the fixture, so it has to take the lock itself before it loads its
    // text.
    auto lock = Serializer::LockShared();
    ComponentManager manager;
    manager.RegisterAllComponents(COMPONENT_MODE_WORLD);
    Load(R"({"E":{"class cRoom":{"ZoomLevel":"near","RoomType":2}}})");
    testing::internal::CaptureStdout();
    // The path ends in a slash because the storage adds the component's type name to it. The empty
    // signature means that the entity brings no components of its own.
    manager.DeserializeEntity(4, "/E/", Signature());
    const std::string out = testing::internal::GetCapturedStdout();
    cRoom* room = manager.GetComponent<cRoom>(4);
    ASSERT_NE(room, nullptr);
    EXPECT_EQ(room->ZoomLevel, 1.0f);
    // The bad zoom level does not stop the read: the room is still created and the next key still
    // takes effect.
    EXPECT_EQ(room->RoomType, CinematicCamera);
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
    EXPECT_NE(out.find("ZoomLevel"), std::string::npos) << out;
}
