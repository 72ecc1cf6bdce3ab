// The scriptable component: scripts made from names, the editor's slot setters, copies, its
// JSON body (also malformed ones) and its reflection.

#include "GameComponents/Core/cScriptable.h"
#include "Scripting/CPPScriptResourceManager.h"
#include "Scripting/CameraScripts.h"
#include "Scripting/VisualScripts.h"
#include "Serialization/Serializer.h"

#include <gtest/gtest.h>
#include <rttr/type>

#include <string>
#include <typeindex>
#include <vector>

namespace
{
    // Each test gets its own script registry, published through the manager's global instance
    // pointer for as long as the fixture lives. Tests build a component with WithNames, turn its
    // names into scripts with CreateScripts, and compare the resulting classes through Types. Read
    // and Write pass JSON through the Serializer's shared document and writer, so the fixture
    // holds the Serializer lock for the whole test.
    class Scriptable : public ::testing::Test
    {
    protected:
        Scriptable()
        {
            // The registry is filled before it is published, so CreateScripts can already look
            // names up when a test body starts.
            registry.Load("", "");
            CPPScriptResourceManager::SetInstance(&registry);
        }
        // The destructor body runs before the members are destroyed, so the global pointer is
        // cleared while registry still exists.
        ~Scriptable() override { CPPScriptResourceManager::SetInstance(nullptr); }

        // Fills only the name list and the entity id. MaxIndex, CPPScriptName and liveScripts keep
        // their defaults until a test calls CreateScripts or a slot setter.
        static cScriptable WithNames(std::vector<std::string> names, Entity entity = 7)
        {
            cScriptable component;
            component.entityID = entity;
            component.scriptNames = std::move(names);
            return component;
        }

        // The class of each slot (void for an empty one).
        static std::vector<std::type_index> Types(const cScriptable& component)
        {
            std::vector<std::type_index> types;
            // Dereferencing inside typeid gives the class of the object made, not the static
            // pointer type. A null slot must be tested first, because typeid on a dereferenced
            // null pointer throws.
            for (const auto& script : component.liveScripts)
                types.push_back(script ? std::type_index(typeid(*script)) : std::type_index(typeid(void)));
            return types;
        }

        // Puts the body under the key S, so the component is read from the path /S, which the
        // diagnostics then quote. Deserialize works on the component passed in, so keys absent
        // from the body leave earlier values in place.
        void Read(cScriptable& component, const std::string& body)
        {
            Serializer::ResetDocument();
            ASSERT_TRUE(Serializer::ParseJson(*Serializer::GetDocument(), "{\"S\":" + body + "}"));
            Deserialize<cScriptable>(component, "/S");
        }

        // Returns the JSON without spaces and newlines, so that expectations do not depend on
        // indentation. Spaces inside strings go too, which is why the key "Entity ID" appears as
        // "EntityID" in the expected text.
        static std::string Write(const cScriptable& component)
        {
            Serializer::ResetWriter();
            JsonWriter& writer = *Serializer::GetWriter();
            EXPECT_TRUE(Serialize<cScriptable>(writer, component));
            std::string text = writer.GetString();
            std::string compact;
            for (char c : text)
                if (c != ' ' && c != '\n')
                    compact += c;
            return compact;
        }

        // Declared before registry, so the lock is taken before the registry is built and released
        // after it is destroyed.
        std::unique_lock<Serializer::SharedJsonMutex> _lock = Serializer::LockShared();
        CPPScriptResourceManager registry;
    };

    const std::type_index SHAKE = typeid(CameraShake);
    const std::type_index SPRITE = typeid(SpriteScript);
    const std::type_index EMPTY = typeid(void);
}

TEST_F(Scriptable, CreateScriptsMakesOnePerRegisteredNameInOrder)
{
    // Has one unregistered name and one duplicate: four names give three scripts. From the skipped
    // name on, script positions no longer match name positions: SpriteScript is name 2 but script
    // 1.
    cScriptable two = WithNames({"CameraShake", "NoSuchScript", "SpriteScript", "CameraShake"});
    two.CreateScripts();
    EXPECT_EQ(Types(two), (std::vector<std::type_index>{SHAKE, SPRITE, SHAKE})) << "unknown names are skipped";
    EXPECT_EQ(two.CPPScriptName, "CameraShake");
    // MaxIndex counts names, not scripts, so it is 4 although liveScripts holds 3.
    EXPECT_EQ(two.MaxIndex, 4);
    for (const auto& script : two.liveScripts)
    {
        EXPECT_EQ(script->entityID, 7u);
        EXPECT_FALSE(script->isStarted);
    }
    // A name listed twice gets two separate instances.
    EXPECT_NE(two.liveScripts[0].get(), two.liveScripts[2].get());
    EXPECT_EQ(two.GetScript<CameraShake>(), two.liveScripts[0].get()) << "the first of that exact class";
    EXPECT_EQ(two.GetScript<CameraSmoothDamp>(), nullptr);

    const KVR_Behaviour* old = two.liveScripts[0].get();
    // A second call replaces the list instead of appending to it: the size stays 3, not 6.
    two.CreateScripts();
    EXPECT_EQ(two.liveScripts.size(), 3u);
    EXPECT_NE(two.liveScripts[0].get(), old) << "remade, not kept";

    cScriptable unknown = WithNames({"Nope", "AlsoNope"});
    unknown.CreateScripts();
    EXPECT_TRUE(unknown.liveScripts.empty());
    EXPECT_EQ(unknown.MaxIndex, 2);

    // With no names, CreateScripts leaves the editor fields as they were instead of resetting
    // them.
    cScriptable none;
    none.CPPScriptName = "kept";
    none.MaxIndex = 3;
    none.CreateScripts();
    EXPECT_EQ(none.CPPScriptName, "kept");
    EXPECT_EQ(none.MaxIndex, 3);

    // Nothing has to be restored afterwards: the fixture is built anew for each test and its
    // destructor sets the same null pointer.
    CPPScriptResourceManager::SetInstance(nullptr);
    cScriptable noRegistry = WithNames({"CameraShake"});
    noRegistry.CreateScripts();
    EXPECT_TRUE(noRegistry.liveScripts.empty()) << "no registry: no scripts, no crash";
}

TEST_F(Scriptable, EditorSlotSetters)
{
    // Setting a script on an empty component makes the first slot.
    cScriptable empty;
    // The current slot is 0 and both lists are empty, so the call adds the name and its script
    // together and raises MaxIndex from 0 to 1.
    EXPECT_TRUE(empty.SetCPPScript("CameraShake"));
    EXPECT_EQ(empty.scriptNames, std::vector<std::string>{"CameraShake"});
    EXPECT_EQ(Types(empty), std::vector<std::type_index>{SHAKE});
    EXPECT_EQ(empty.MaxIndex, 1);
    EXPECT_EQ(empty.CPPScriptName, "CameraShake");
    EXPECT_FALSE(empty.liveScripts[0]->isStarted);

    cScriptable c = WithNames({"CameraShake", "SpriteScript", "CloudScript"});
    c.CreateScripts();
    // The current slot is 0 and CloudScript sits in slot 2. A name may be listed once when set
    // this way, whereas CreateScripts accepts duplicates.
    EXPECT_FALSE(c.SetCPPScript("CloudScript")) << "already listed, in another slot";
    EXPECT_EQ(c.scriptNames[0], "CameraShake");

    // With three slots the valid indices are 0 to 2, so both 3 and -1 are out of range.
    c.SetCurrIndex(c.MaxIndex);
    c.SetCurrIndex(-1);
    EXPECT_EQ(c.CurrIndex, 0) << "out of range: ignored";
    // Moving the current slot also copies that slot's name into CPPScriptName, which the editor
    // fields show.
    c.SetCurrIndex(1);
    EXPECT_EQ(c.CurrIndex, 1);
    EXPECT_EQ(c.CPPScriptName, "SpriteScript");
    // Unlike CreateScripts, which skips unknown names, the setter accepts one and puts a null
    // script in its slot. CloudScript therefore stays at index 2 in both lists.
    ASSERT_TRUE(c.SetCPPScript("NotRegistered"));
    EXPECT_EQ(c.scriptNames[1], "NotRegistered");
    EXPECT_EQ(Types(c), (std::vector<std::type_index>{SHAKE, EMPTY, typeid(CloudScript)})) << "the slot is left empty";
    // The slot left null by the previous call is filled in place, and the new script receives the
    // component's entity id.
    ASSERT_TRUE(c.SetCPPScript("BounceScript"));
    EXPECT_EQ(c.liveScripts[1]->entityID, 7u);
    EXPECT_TRUE(c.liveScripts[1]->HasMethod("Update")) << "bound";

    // A count of 0 is ignored, so the three slots remain.
    c.SetMaxIndex(0);
    EXPECT_EQ(c.MaxIndex, 3);
    // Growing from 3 to 5 extends both lists together, with empty names and null scripts at the
    // end.
    c.SetMaxIndex(5);
    EXPECT_EQ(c.scriptNames.size(), 5u);
    EXPECT_EQ(c.scriptNames[4], "");
    EXPECT_EQ(c.liveScripts.size(), 5u);
    EXPECT_EQ(c.liveScripts[4], nullptr);
    EXPECT_EQ(c.CurrIndex, 1) << "the current slot does not move";
    // Shrinking cuts both lists from the end, so slot 0 alone is left.
    c.SetMaxIndex(1);
    EXPECT_EQ(Types(c), std::vector<std::type_index>{SHAKE});
    EXPECT_EQ(c.scriptNames, std::vector<std::string>{"CameraShake"});
}

// A current slot past either list is refused with a diagnostic instead of indexing past it.
TEST_F(Scriptable, CurrentSlotPastTheListsIsRefused)
{
    // One unregistered name skipped: two names, one script.
    cScriptable c = WithNames({"Nope", "CameraShake"});
    c.CreateScripts();
    ASSERT_EQ(c.liveScripts.size(), 1u);
    // Accepted because two names exist, though only one script does. SetCPPScript must therefore
    // check the index against liveScripts as well.
    c.SetCurrIndex(1);
    ASSERT_EQ(c.CurrIndex, 1);
    // Diagnostics go to standard output. Each capture has to be closed with GetCapturedStdout
    // before the next begins, since gtest allows one at a time.
    testing::internal::CaptureStdout();
    EXPECT_FALSE(c.SetCPPScript("SpriteScript"));
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("[cScriptable]: The current script slot 1"), std::string::npos) << out;
    // A refused call changes neither list.
    EXPECT_EQ(c.scriptNames[1], "CameraShake");
    EXPECT_EQ(Types(c), std::vector<std::type_index>{SHAKE});

    // A larger slot count, then a smaller one: the current slot stays beyond the lists.
    cScriptable d = WithNames({"CameraShake", "SpriteScript", "CloudScript"});
    d.CreateScripts();
    d.SetCurrIndex(2);
    // Both lists now have one entry while CurrIndex is still 2.
    d.SetMaxIndex(1);
    testing::internal::CaptureStdout();
    EXPECT_FALSE(d.SetCPPScript("BounceScript"));
    out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("[cScriptable]:"), std::string::npos) << out;

    // Names shortened by a read of a component without scripts: MaxIndex stays larger.
    cScriptable e = WithNames({"A", "B", "C"});
    e.SetMaxIndex(3);
    // Without live scripts the read stores the names but does not run CreateScripts, which would
    // have set MaxIndex to the new count of 1.
    e.liveScripts.clear();
    Read(e, R"({"C++ Scripts":["CameraShake"]})");
    ASSERT_EQ(e.MaxIndex, 3);
    testing::internal::CaptureStdout();
    // Index 2 is below MaxIndex 3 but past the single name, so the check against MaxIndex alone
    // would let it through.
    e.SetCurrIndex(2);
    out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("[cScriptable]: The script slot 2 holds no name"), std::string::npos) << out;
    EXPECT_EQ(e.CurrIndex, 0);
}

TEST_F(Scriptable, CopyTakesNamesAndIdButNoScripts)
{
    cScriptable source = WithNames({"CameraShake", "SpriteScript"}, 12);
    source.CreateScripts();
    // The index and the dirty flag are given values other than the defaults, so the checks below
    // can tell a reset field from a copied one.
    source.SetCurrIndex(1);
    source.isDirty = true;
    const KVR_Behaviour* first = source.liveScripts[0].get();
    const cScriptable copy(source);
    EXPECT_EQ(copy.entityID, 12u);
    EXPECT_EQ(copy.scriptNames, source.scriptNames);
    EXPECT_TRUE(copy.liveScripts.empty());
    EXPECT_EQ(copy.CPPScript, nullptr);
    // The default name is a single space, not an empty string.
    EXPECT_EQ(copy.CPPScriptName, " ");
    EXPECT_EQ(copy.CurrIndex, 0);
    EXPECT_EQ(copy.MaxIndex, 0);
    EXPECT_FALSE(copy.isDirty);
    EXPECT_EQ(source.liveScripts[0].get(), first) << "the source keeps its scripts";
}

TEST_F(Scriptable, JsonBodyWrittenAndRead)
{
    EXPECT_EQ(Write(cScriptable()), R"({"EntityID":0,"C++Scripts":[]})");
    cScriptable named = WithNames({"CameraShake", "Second"}, 3000);
    EXPECT_EQ(Write(named), R"({"EntityID":3000,"C++Scripts":["CameraShake","Second"]})");

    cScriptable fresh;
    // Unknown keys are passed over without affecting the others.
    Read(fresh, R"({"Entity ID":5,"C++ Scripts":["CameraShake","SpriteScript"],"Unknown":1})");
    EXPECT_EQ(fresh.entityID, 5u);
    EXPECT_EQ(fresh.scriptNames, (std::vector<std::string>{"CameraShake", "SpriteScript"}));
    EXPECT_TRUE(fresh.liveScripts.empty()) << "a fresh component gets its scripts from the system";

    // Read again into a component with scripts: remade from the new names.
    fresh.CreateScripts();
    // The component now has live scripts, and that is what makes the read rebuild them.
    Read(fresh, R"({"C++ Scripts":["SpriteScript"]})");
    EXPECT_EQ(Types(fresh), std::vector<std::type_index>{SPRITE});
    EXPECT_EQ(fresh.entityID, 5u) << "absent key: unchanged";
    // An empty array clears both lists, but CPPScriptName and MaxIndex keep the values of the
    // previous read, "SpriteScript" and 1.
    Read(fresh, R"({"C++ Scripts":[]})");
    EXPECT_TRUE(fresh.liveScripts.empty());
    EXPECT_TRUE(fresh.scriptNames.empty());
    EXPECT_EQ(fresh.CPPScriptName, "SpriteScript");
    EXPECT_EQ(fresh.MaxIndex, 1);
}

// Values of the wrong type are reported and leave what was stored.
TEST_F(Scriptable, MalformedBodiesKeepWhatWasStored)
{
    // A body, a part of the diagnostic it must cause, and the names and entity id expected
    // afterwards.
    struct Case
    {
        const char* body;
        const char* message;
        std::vector<std::string> names;
        Entity entity;
    };
    // A value that is not an array keeps the whole old list. A wrong element inside an array does
    // not: the new list is stored with an empty name at that position, so the later names keep
    // their index.
    const Case cases[] = {
        {R"({"C++ Scripts":"CameraShake"})", "\"C++ Scripts\" at \"/S\" is not an array", {"Old"}, 9},
        {R"({"C++ Scripts":{"0":"CameraShake"}})", "is not an array", {"Old"}, 9},
        {R"({"C++ Scripts":null})", "is not an array", {"Old"}, 9},
        {R"({"C++ Scripts":["CameraShake",4,"SpriteScript"]})", "Element 1 of \"C++ Scripts\"",
         {"CameraShake", "", "SpriteScript"}, 9},
        {R"({"Entity ID":-3})", "\"Entity ID\" at \"/S\" is not an unsigned integer", {"Old"}, 9},
        {R"({"Entity ID":"5"})", "is not an unsigned integer", {"Old"}, 9},
        {R"({"Entity ID":5.5})", "is not an unsigned integer", {"Old"}, 9},
    };
    for (const Case& c : cases)
    {
        // Starts from values that none of the bodies contain, so an unchanged field is
        // recognisable.
        cScriptable component = WithNames({"Old"}, 9);
        testing::internal::CaptureStdout();
        Read(component, c.body);
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_NE(out.find("[cScriptable]: "), std::string::npos) << c.body;
        EXPECT_NE(out.find(c.message), std::string::npos) << c.body << "\n" << out;
        EXPECT_EQ(component.scriptNames, c.names) << c.body;
        EXPECT_EQ(component.entityID, c.entity) << c.body;
    }

    // A wrong element in a component with scripts: the slot stays empty, the others are made.
    cScriptable live = WithNames({"CameraShake"});
    live.CreateScripts();
    testing::internal::CaptureStdout();
    Read(live, R"({"C++ Scripts":[true,"SpriteScript"]})");
    // Ends the capture; the text is dropped because the table above already checks the messages.
    testing::internal::GetCapturedStdout();
    // The wrong element gives no script and no null placeholder, so liveScripts has one entry for
    // two array elements.
    EXPECT_EQ(Types(live), std::vector<std::type_index>{SPRITE});
}

TEST_F(Scriptable, Reflection)
{
    // The lookup uses the registered display name, which differs from the class name.
    const rttr::type type = rttr::type::get_by_name("C++ Scripting Component");
    ASSERT_TRUE(type.is_valid());
    rttr::variant made = type.create();
    ASSERT_TRUE(made.is_valid());
    // The reflected constructor hands out a shared_ptr, so the variant must be read as exactly
    // that type.
    auto shared = made.get_value<std::shared_ptr<cScriptable>>();
    ASSERT_NE(shared, nullptr);
    cScriptable& c = *shared;
    c.entityID = 4;

    EXPECT_TRUE(type.get_method("SetCPPScript").invoke(c, std::string("CameraShake")).to_bool());
    EXPECT_EQ(type.get_property("CPPScriptName").get_value(c).to_string(), "CameraShake");
    // rttr does not convert arguments on invoke, so the integer is passed as the exact parameter
    // type.
    type.get_method("SetMaxIndex").invoke(c, std::int32_t(2));
    // The property yields a wrapper around the field, hence get_wrapped_value instead of
    // get_value.
    EXPECT_EQ(type.get_property("MaxIndex").get_value(c).get_wrapped_value<std::int32_t>(), 2);
    type.get_method("SetCurrIndex").invoke(c, std::int32_t(1));
    EXPECT_EQ(type.get_property("CurrIndex").get_value(c).get_wrapped_value<std::int32_t>(), 1);
    // Slot 1 was added empty by SetMaxIndex(2). The variant is still valid: it holds a null
    // pointer, which is different from a failed property read.
    EXPECT_TRUE(type.get_property("CPPScript").get_value(c).is_valid());
    EXPECT_EQ(type.get_property("CPPScript").get_value(c).get_value<KVR_Behaviour*>(), nullptr);
    EXPECT_TRUE(type.get_property("CPPScriptName").set_value(c, std::string("shown")));
    EXPECT_EQ(c.CPPScriptName, "shown");
}
