// The prefab store: prefabs made from world entities, their files written and read back,
// instances by either name form, applying a prefab, editor component requests, bad files.

#include "Architecture/ECS/Core.h"
#include "GameComponents/Core/cEntityInfo.h"
#include "GameComponents/Core/cHeirachy.h"
#include "GameComponents/Core/cTransform.h"
#include "GameComponents/Graphics/cCamera.h"
#include "GameComponents/Graphics/cLabel.h"
#include "GameComponents/Graphics/cSprite.h"
#include "Managers/GameSceneManager/GameHierachySystem.h"
#include "Managers/ResourceManager/PrefabResourceManager.h"
#include "Serialization/Serializer.h"
#include "Support/AssertionWatch.h"
#include "Support/HeadlessCore.h"
#include "Support/TempDir.h"

#include <gtest/gtest.h>
#include <rapidjson/pointer.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/resource.h>

namespace
{
    using MathLib::Vector3D;

    // A headless world, an empty prefab folder and one store. World and store number their
    // entities separately, so an id from one means nothing in the other: Get looks in the world,
    // Stored in a store.
    class Prefabs : public ::testing::Test
    {
    protected:
        Prefabs()
        {
            // Made up front because some tests count the entries of this folder, and iterating
            // over a missing folder throws.
            std::filesystem::create_directories(dir.Path() / "Prefabs");
            UseFolder(store);
        }

        // Prefab files below the temporary asset root, reached through a "\" path as the
        // game writes them.
        void UseFolder(PrefabResourceManager& manager)
        {
            // Captured by value, so the resolver does not depend on this function's local string.
            const std::string root = dir.Path().string() + "/";
            // The backslash is no separator on this platform. FileOf looks below "Prefabs/", so
            // the tests also rely on the file layer converting such paths.
            manager.SetPathResolver([root](const std::string& fileName) { return root + "Prefabs\\" + fileName; });
        }
        std::filesystem::path FileOf(const std::string& fileName) { return dir.Path() / "Prefabs" / fileName; }
        std::string ReadPrefabFile(const std::string& fileName) { return TestSupport::TempDir::ReadFile(FileOf(fileName)); }
        void WritePrefabFile(const std::string& fileName, const std::string& text)
        {
            dir.WriteFile("Prefabs/" + fileName, text);
        }

        template <typename T>
        T* Get(Entity e)
        {
            return core.GetComponent<T>(e);
        }
        template <typename T>
        T* Stored(PrefabResourceManager& manager, Entity e)
        {
            // The store's component lists have a capacity of their own, which has to be named in
            // the lookup. The result is null for an entity without the component.
            return manager.GetPrefabComponents().GetComponent<T, PREFAB_COMPONENT_CAPACITY>(e);
        }

        // A world entity "Bush" with a transform, a sprite and a label.
        Entity MakeBush()
        {
            // Creation itself supplies cEntityInfo and cHeirachy, which is why three components
            // are added here while the written file lists five.
            const Entity bush = core.CreateEntity("Bush", false);
            core.AddComponent(bush, COMPONENT_TRANSFORM);
            core.AddComponent(bush, COMPONENT_SPRITE);
            core.AddComponent(bush, COMPONENT_LABEL);
            Get<cTransform>(bush)->SetLocalPosition(Vector3D(2, 3, 1));
            Get<cSprite>(bush)->SpriteColor = MathLib::Vector4D(1, 0.5f, 0.25f, 1);
            Get<cLabel>(bush)->Text = "Hello";
            Get<cLabel>(bush)->FontSize = 20;
            Get<cEntityInfo>(bush)->SetEntityTag("Plant", 3);
            return bush;
        }

        // The order of these members matters: core is a reference into h, so h must be constructed
        // before it and destroyed after it.
        TestSupport::HeadlessCore h;
        Core& core = h.core;
        TestSupport::TempDir dir;
        PrefabResourceManager store;
    };

    // Resolves a path such as "/Prefab/Signature"; null when a step of it is missing. The value
    // belongs to the document and is valid only as long as that is.
    const rapidjson::Value* At(const rapidjson::Document& document, const char* pointer)
    {
        return rapidjson::Pointer(pointer).Get(document);
    }
}

TEST_F(Prefabs, MadeFromAnEntityWrittenReloadedInstantiatedAndApplied)
{
    const Entity bush = MakeBush();
    ASSERT_TRUE(store.CreatePrefabFromEntity(bush, "Bush"));
    ASSERT_TRUE(std::filesystem::exists(FileOf("Prefab_Bush.prefab")));
    // Kept to compare with the file that the fresh store writes further down.
    const std::string written = ReadPrefabFile("Prefab_Bush.prefab");

    // The file: signature, the prefab's own info, then the other components by id.
    const rapidjson::Document document = Serializer::ParseJson(written);
    // Checked first, because member access on anything but an object is not allowed in rapidjson.
    ASSERT_TRUE(document.IsObject());
    // The text form of a bitset puts the highest bit first, so the last character stands for
    // component id 0.
    EXPECT_EQ(std::string(At(document, "/Prefab/Signature")->GetString()), core.GetSignature(bush).to_string());
    EXPECT_STREQ(At(document, "/Prefab/class cEntityInfo/Entity Name")->GetString(), "Bush_Prefab");
    EXPECT_STREQ(At(document, "/Prefab/class cEntityInfo/Prefab Name")->GetString(), "Bush");
    EXPECT_STREQ(At(document, "/Prefab/class cEntityInfo/Entity Tags")->GetString(), "Plant");
    EXPECT_TRUE(At(document, "/Prefab/class cEntityInfo/isPrefab")->GetBool());
    // Collected in file order, which rapidjson keeps, so the comparison below tests the sequence
    // and not just the presence of the components.
    std::vector<std::string> members;
    for (const auto& member : document["Prefab"].GetObject())
        members.emplace_back(member.name.GetString());
    EXPECT_EQ(members, (std::vector<std::string>{"Signature", "class cEntityInfo", "class cHeirachy", "class cTransform",
                                                 "class cSprite", "class cLabel"}));
    EXPECT_EQ(Get<cEntityInfo>(bush)->entityName, "Bush") << "the world entity is not changed";

    // A fresh store reads it back.
    PrefabResourceManager fresh;
    // Each store has its own path resolver, which must be set before anything is loaded.
    UseFolder(fresh);
    // The first argument is the key the prefab is stored under, the second the file to read. Here
    // they are the same; a later test passes two different ones.
    fresh.Load("Prefab_Bush.prefab", "Prefab_Bush.prefab");
    const Entity prefab = fresh.GetPrefabEntity("Bush");
    ASSERT_NE(prefab, 0u);
    // Lookup accepts "Bush" as well as the full file name and must lead to the same store entity.
    EXPECT_EQ(fresh.GetPrefabEntity("Prefab_Bush.prefab"), prefab);
    EXPECT_EQ(fresh.GetPrefabEntities().GetSignature(prefab), core.GetSignature(bush));
    EXPECT_FALSE(fresh.GetPrefabComponents().GetEntityComponentVariants().empty()) << "the editor's list is filled";

    // Either name form makes an instance; the store that made the prefab holds in-memory
    // copies of every component, the fresh one what the file holds.
    const Entity byName = fresh.Instantiate("Bush");
    const Entity byFile = fresh.Instantiate("Prefab_Bush.prefab");
    const Entity fromMemory = store.Instantiate("Bush");
    ASSERT_NE(byName, 0u);
    ASSERT_NE(byFile, 0u);
    ASSERT_NE(fromMemory, 0u);
    for (Entity instance : {byName, byFile, fromMemory})
    {
        SCOPED_TRACE(instance);
        EXPECT_EQ(core.GetSignature(instance), core.GetSignature(bush));
        EXPECT_EQ(Get<cTransform>(instance)->localPosition, Vector3D(2, 3, 1));
        const cEntityInfo* info = Get<cEntityInfo>(instance);
        // The info is copied from the prefab, so its id must be overwritten with that of the new
        // entity, or the instance would carry an id of the store.
        EXPECT_EQ(info->entityID, static_cast<std::int32_t>(instance)) << "its own id, not the store's";
        EXPECT_EQ(info->prefabName, "Bush");
        EXPECT_EQ(info->entityName, "Bush_Prefab");
        EXPECT_TRUE(info->usingPrefab);
        // The hierarchy component is the fresh one its creation gave it.
        EXPECT_EQ(Get<cHeirachy>(instance)->parent, 0u);
        // The instance must also be linked into the scene tree, not merely own a hierarchy
        // component.
        EXPECT_NE(core.GetSystem<GameHierachySystem>()->FindNode(instance), nullptr);
    }
    EXPECT_EQ(Get<cLabel>(fromMemory)->Text, "Hello");
    EXPECT_EQ(Get<cSprite>(fromMemory)->SpriteColor.y, 0.5f);

    // Saving by the file name writes the same file again; the short name is not a key.
    EXPECT_EQ(fresh.SavePrefab("Bush"), "Could not find");
    // Removed so that the comparison below cannot be met by the file the creation left.
    std::filesystem::remove(FileOf("Prefab_Bush.prefab"));
    // SavePrefab answers with text: the prefab's short name on success, "Could not find" for a key
    // it does not hold.
    EXPECT_EQ(fresh.SavePrefab("Prefab_Bush.prefab"), "Bush");
    EXPECT_EQ(ReadPrefabFile("Prefab_Bush.prefab"), written);

    // Applying: the prefab's components replace the entity's, a label keeps its text, and
    // components the prefab lacks go.
    const Entity other = core.CreateEntity("Other", false);
    // The entity has a label but neither transform nor sprite, and a rigid body the prefab lacks,
    // so one call has to replace, add and remove components.
    core.AddComponent(other, COMPONENT_LABEL);
    core.AddComponent(other, COMPONENT_RIGIDBODY);
    Get<cLabel>(other)->Text = "Mine";
    // The tree node sits inside this component and other nodes point to it. Applying a prefab must
    // keep the component at its address, or those links would be left hanging.
    const cHeirachy* ownHierarchy = Get<cHeirachy>(other);
    store.ApplyPrefabToEntity(other, "Prefab_Bush.prefab");
    EXPECT_EQ(Get<cLabel>(other)->Text, "Mine");
    // Shows that the label was taken from the prefab after all, and only its text was spared.
    EXPECT_EQ(Get<cLabel>(other)->FontSize, 20u);
    EXPECT_EQ(Get<cTransform>(other)->localPosition, Vector3D(2, 3, 1));
    // Component data and signature bit have to go together; the next line checks the bit.
    EXPECT_EQ(core.GetComponentById(other, COMPONENT_RIGIDBODY), nullptr);
    EXPECT_FALSE(core.GetSignature(other).test(COMPONENT_RIGIDBODY));
    EXPECT_EQ(Get<cHeirachy>(other), ownHierarchy);

    // A prefab without a label takes the entity's label away.
    const Entity rock = core.CreateEntity("Rock", false);
    core.AddComponent(rock, COMPONENT_TRANSFORM);
    ASSERT_TRUE(store.CreatePrefabFromEntity(rock, "Rock"));
    store.ApplyPrefabToEntity(other, "Prefab_Rock.prefab");
    EXPECT_EQ(Get<cLabel>(other), nullptr);
    EXPECT_NE(Get<cTransform>(other), nullptr);
    store.ApplyPrefabToEntity(other, "Rock"); // not a key: nothing happens
    EXPECT_NE(Get<cTransform>(other), nullptr);
}

TEST_F(Prefabs, NamesThatCannotBeUsed)
{
    const Entity bush = MakeBush();
    // One capture spans all refusals, so the messages are searched for in the joined output.
    testing::internal::CaptureStdout();
    // A short name is expanded before the lookup, so the message names Prefab_Missing.prefab. The
    // return value 0 stands for no entity.
    EXPECT_EQ(store.Instantiate("Missing"), 0u);
    for (const char* name : {"../Bush", "Sub/Bush", "Sub\\Bush", ".."})
        EXPECT_FALSE(store.CreatePrefabFromEntity(bush, name)) << name;
    EXPECT_FALSE(store.CreatePrefabFromEntity(2999, "Ghost")) << "no such entity";
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_NE(printed.find("Missing Prefab: Prefab_Missing.prefab\n"), std::string::npos) << printed;
    EXPECT_NE(printed.find("no prefab was made"), std::string::npos) << printed;
    EXPECT_EQ(store.GetPrefabCount(), 0u);
    // A refusal must not leave a store entity behind either: without a record no name would lead
    // to it.
    EXPECT_EQ(store.GetPrefabEntities().GetActiveEntityCount(), 0u);
    EXPECT_FALSE(std::filesystem::exists(dir.Path() / "Bush.prefab"));
    EXPECT_FALSE(std::filesystem::exists(dir.Path() / "Prefab_..prefab"));
    // A default-constructed iterator marks the end, so the distance is the number of entries in
    // the folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path() / "Prefabs"), {}), 0);

    // The same name again replaces the prefab.
    ASSERT_TRUE(store.CreatePrefabFromEntity(bush, "Bush"));
    // Holds the first store entity's id, which can no longer be looked up by name once the prefab
    // is replaced.
    PrefabRecord first;
    ASSERT_TRUE(store.FindRecord("Prefab_Bush.prefab", first));
    // The changed position tells the second copy from the first.
    Get<cTransform>(bush)->SetLocalPosition(Vector3D(9, 9, 1));
    ASSERT_TRUE(store.CreatePrefabFromEntity(bush, "Bush"));
    PrefabRecord second;
    ASSERT_TRUE(store.FindRecord("Prefab_Bush.prefab", second));
    EXPECT_EQ(store.GetPrefabCount(), 1u);
    // The replaced entity must be released, or each new creation under one name would use up
    // another slot of the store.
    EXPECT_FALSE(store.GetPrefabEntities().IsLiving(first.entity));
    EXPECT_EQ(store.GetPrefabEntities().GetActiveEntityCount(), 1u);
    EXPECT_EQ(Stored<cTransform>(store, second.entity)->localPosition, Vector3D(9, 9, 1));
    EXPECT_EQ(Stored<cTransform>(store, first.entity), nullptr);
    EXPECT_EQ(Stored<cHeirachy>(store, second.entity)->node.parentNode, nullptr)
        << "the stored copy holds no link into the world's tree";
}

TEST_F(Prefabs, NamesReachingOutsideTheFolderAreRefusedByEveryOperation)
{
    // A prefab beside the prefab folder, reachable only through "..".
    const std::string outsideText = R"({"Prefab":{"Signature":"11"}})";
    const auto outside = dir.WriteFile("outside/Prefab_X.prefab", outsideText);
    // Leads from the prefab folder to a file that does exist, so a refusal cannot be mistaken for
    // a missing file.
    const std::string escaping = "../outside/Prefab_X.prefab";

    testing::internal::CaptureStdout();
    store.Load(escaping.c_str(), escaping.c_str());
    // The key is harmless and only the file name escapes, so the two have to be checked
    // separately.
    store.Load("Prefab_Y.prefab", escaping.c_str());
    store.Reload(escaping);
    EXPECT_EQ(store.SavePrefab(escaping), "Could not find");
    // ".Hidden" does not leave the folder but is refused as well. Each round makes a new world
    // entity, which does not matter because only the store is counted.
    for (const char* name : {".Hidden", "../Bush", "Sub/Bush", "Sub\\Bush"})
        EXPECT_FALSE(store.CreatePrefabFromEntity(MakeBush(), name)) << name;
    const std::string printed = testing::internal::GetCapturedStdout();

    EXPECT_EQ(store.GetPrefabCount(), 0u);
    EXPECT_EQ(store.GetPrefabEntities().GetActiveEntityCount(), 0u);
    // The file outside must be neither overwritten nor removed.
    EXPECT_EQ(TestSupport::TempDir::ReadFile(outside), outsideText);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path() / "Prefabs"), {}), 0);
    for (const char* action : {"nothing was read", "nothing was written", "no prefab was made"})
        EXPECT_NE(printed.find(action), std::string::npos) << action << "\n" << printed;
}

TEST_F(Prefabs, AFailedWriteKeepsTheOldPrefabInTheStoreAndOnDisk)
{
    const Entity bush = MakeBush();
    ASSERT_TRUE(store.CreatePrefabFromEntity(bush, "Bush"));
    // Record and file content from before the failure; both must be found again unchanged.
    PrefabRecord before;
    ASSERT_TRUE(store.FindRecord("Prefab_Bush.prefab", before));
    const std::string fileBefore = ReadPrefabFile("Prefab_Bush.prefab");

    // The second write is cut short by a file size limit.
    Get<cTransform>(bush)->SetLocalPosition(Vector3D(9, 9, 1));
    // Writing past the limit raises SIGXFSZ, which ends the process by default. Ignored, it lets
    // the write fail with an error that the store can handle.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Only the soft limit is lowered. The hard limit stays, so the process may raise the soft one
    // again without special rights.
    rlimit small = saved;
    small.rlim_cur = 512; // room for the diagnostic line, which goes to a captured file
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    testing::internal::CaptureStdout();
    // The result is only stored here and checked after the limit is restored, since the report of
    // a failed check might itself be cut short.
    const bool made = store.CreatePrefabFromEntity(bush, "Bush");
    testing::internal::GetCapturedStdout();
    setrlimit(RLIMIT_FSIZE, &saved);

    EXPECT_FALSE(made);
    PrefabRecord after;
    ASSERT_TRUE(store.FindRecord("Prefab_Bush.prefab", after));
    // The new copy may take over the name only once its file is written. After a failure the name
    // still leads to the old entity.
    EXPECT_EQ(after.entity, before.entity);
    EXPECT_EQ(store.GetPrefabEntities().GetActiveEntityCount(), 1u) << "the new store entity is dropped";
    // The old position, not the (9, 9, 1) that was about to be saved.
    EXPECT_EQ(Stored<cTransform>(store, after.entity)->localPosition, Vector3D(2, 3, 1));
    EXPECT_EQ(ReadPrefabFile("Prefab_Bush.prefab"), fileBefore);
}

TEST_F(Prefabs, FilesThatAreReadAndFilesThatAreRefused)
{
    struct Case
    {
        const char* name;
        const char* text; // null: no file
        bool stored;
        const char* printed;
    };
    // A signature that is absent, not a string or holds a digit other than 0 and 1 gives the same
    // message, while text that is not JSON stops earlier with the parser's. A signature shorter
    // than the full set of bits is accepted. Where printed is empty the output is not restricted.
    const std::vector<Case> cases = {
        {"missing file", nullptr, false, ""},
        {"no signature", R"({"Prefab":{"class cEntityInfo":{}}})", false, "File Deserialization error...cant find pointer\n"},
        {"signature not a string", R"({"Prefab":{"Signature":110}})", false, "File Deserialization error...cant find pointer\n"},
        {"signature with a 2", R"({"Prefab":{"Signature":"1210"}})", false, "File Deserialization error...cant find pointer\n"},
        {"not JSON", R"({"Prefab":)", false, "json parse error"},
        {"short signature", R"({"Prefab":{"Signature":"1000001011","class cEntityInfo":{"isPrefab":false}}})", true, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A store of its own for each case, so the counts below are 0 or 1 for this file alone.
        PrefabResourceManager manager;
        UseFolder(manager);
        // The case's index in the table, found by pointer difference. This works only because c is
        // a reference into the vector and not a copy. Each case thus has its own file name, and
        // the missing file is really missing.
        const std::string fileName = std::string("Prefab_") + std::to_string(&c - cases.data()) + ".prefab";
        if (c.text != nullptr)
            WritePrefabFile(fileName, c.text);
        testing::internal::CaptureStdout();
        manager.Load(fileName.c_str(), fileName.c_str());
        const std::string printed = testing::internal::GetCapturedStdout();
        EXPECT_NE(printed.find(c.printed), std::string::npos) << printed;
        EXPECT_EQ(manager.GetPrefabCount(), c.stored ? 1u : 0u);
        // A refused file must not leave a half-built entity in the store.
        EXPECT_EQ(manager.GetPrefabEntities().GetActiveEntityCount(), c.stored ? 1u : 0u);
    }

    // Ten characters: bits 0 to 9, last character first; the info keeps the file's flags.
    WritePrefabFile("Prefab_Short.prefab",
                    R"({"Prefab":{"Signature":"1000001011","class cEntityInfo":{"isPrefab":false,"usingPrefab":true,)"
                    R"("Entity Name":"Short"},"class cCamera":{"playerEntity":7}}})");
    store.Load("Prefab_Short.prefab", "Prefab_Short.prefab");
    const Entity prefab = store.GetPrefabEntity("Short");
    ASSERT_NE(prefab, 0u);
    // Read from the right, "1000001011" sets bits 0, 1, 3 and 9; the bits beyond its ten
    // characters stay 0.
    EXPECT_EQ(store.GetPrefabEntities().GetSignature(prefab), Signature(0b1000001011));
    const cEntityInfo* info = Stored<cEntityInfo>(store, prefab);
    EXPECT_FALSE(info->isPrefab);
    EXPECT_TRUE(info->usingPrefab);
    EXPECT_EQ(info->entityName, "Short");
    // The file gives no id; the store fills in its own.
    EXPECT_EQ(info->entityID, static_cast<std::int32_t>(prefab));
    // Handles in a prefab keep the ids of its file.
    EXPECT_EQ(Stored<cCamera>(store, prefab)->playerEntity.handleID, 7u);
    EXPECT_EQ(_currentHandleFixups, nullptr) << "the collector is not left pointing into the store";

    // A second file under a loaded name does not make a second, unreachable store entity.
    WritePrefabFile("Other.prefab", R"({"Prefab":{"Signature":"110"}})");
    testing::internal::CaptureStdout();
    store.Load("Prefab_Short.prefab", "Other.prefab");
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_NE(printed.find("already loaded"), std::string::npos) << printed;
    EXPECT_EQ(store.GetPrefabEntities().GetActiveEntityCount(), 1u);
    EXPECT_EQ(store.GetPrefabEntity("Short"), prefab);
    // Still the first file's bits, not the "110" of Other.prefab, so the refused load did not
    // change the existing entity.
    EXPECT_EQ(store.GetPrefabEntities().GetSignature(prefab), Signature(0b1000001011));
}

TEST_F(Prefabs, ReloadAndEditorComponentRequests)
{
    // "101110" sets bits 1, 2, 3 and 5. The shorter "1110" written later drops bit 5, the
    // sprite's.
    WritePrefabFile("Prefab_Lamp.prefab", R"({"Prefab":{"Signature":"101110","class cEntityInfo":{"Entity Name":"Lamp"},)"
                                          R"("class cTransform":{"Position":[1.0,2.0,1.0]},"class cSprite":{}}})");
    store.Load("Prefab_Lamp.prefab", "Prefab_Lamp.prefab");
    const Entity prefab = store.GetPrefabEntity("Lamp");
    ASSERT_NE(prefab, 0u);
    // Made before the file changes, to show that the sprite was copied while its bit was set.
    const Entity before = store.Instantiate("Lamp");
    EXPECT_NE(Get<cSprite>(before), nullptr);

    // The file loses its sprite: the stored sprite stays but is no longer copied.
    WritePrefabFile("Prefab_Lamp.prefab", R"({"Prefab":{"Signature":"1110","class cEntityInfo":{"Entity Name":"Lamp 2"},)"
                                          R"("class cTransform":{"Position":[4.0,5.0,1.0]}}})");
    store.Reload("Prefab_Lamp.prefab");
    EXPECT_EQ(store.GetPrefabEntity("Lamp"), prefab) << "reloaded in place";
    // Reloading does not remove stored components. What an instance receives follows from the
    // signature, so the leftover sprite does no more than occupy its place.
    EXPECT_NE(Stored<cSprite>(store, prefab), nullptr);
    EXPECT_EQ(Stored<cEntityInfo>(store, prefab)->entityName, "Lamp 2");
    const Entity after = store.Instantiate("Lamp");
    EXPECT_EQ(Get<cSprite>(after), nullptr);
    EXPECT_EQ(Get<cTransform>(after)->localPosition, Vector3D(4, 5, 1));
    store.Reload("Prefab_Unknown.prefab"); // unknown: nothing
    EXPECT_EQ(store.GetPrefabCount(), 1u);

    // An editor request has to change the signature and the storage together: a bit without data,
    // or data without a bit, would make instances differ from what the store shows.
    store.AddComponentToPrefab(prefab, COMPONENT_RIGIDBODY);
    EXPECT_TRUE(store.GetPrefabEntities().GetSignature(prefab).test(COMPONENT_RIGIDBODY));
    EXPECT_NE(store.GetPrefabComponents().GetStorage(COMPONENT_RIGIDBODY)->GetData(prefab), nullptr);
    // The prefab must still make instances after a component was added that its file does not
    // know.
    EXPECT_NE(Get<cEntityInfo>(store.Instantiate("Lamp")), nullptr);
    store.RemoveComponentFromPrefab(prefab, COMPONENT_RIGIDBODY);
    EXPECT_FALSE(store.GetPrefabEntities().GetSignature(prefab).test(COMPONENT_RIGIDBODY));
    EXPECT_EQ(store.GetPrefabComponents().GetStorage(COMPONENT_RIGIDBODY)->GetData(prefab), nullptr);
    {
        TestSupport::AssertionWatch watch;
        store.RemoveComponentFromPrefab(prefab, COMPONENT_RIGIDBODY); // absent: quietly nothing
        EXPECT_EQ(watch.Fired(), 0u);
    }
    {
        TestSupport::AssertionWatch watch;
        // The id lies beyond the store's entity range. It must be caught before it is used as an
        // index, and the assert is expected exactly once.
        store.AddComponentToPrefab(300, COMPONENT_RIGIDBODY);
        EXPECT_EQ(watch.Fired(), 1u);
        EXPECT_EQ(watch.LastCondition(), "prefabEntity < PREFAB_ENTITYCOUNT && \"Entity is out of range.\"");
    }

    // Unloading has to end the record, the store entity and its components. If only the record
    // went, the entity would keep its slot with no name left to reach it.
    store.Unload("Prefab_Lamp.prefab");
    EXPECT_EQ(store.GetPrefabCount(), 0u);
    EXPECT_FALSE(store.GetPrefabEntities().IsLiving(prefab));
    EXPECT_EQ(Stored<cTransform>(store, prefab), nullptr);
    EXPECT_EQ(store.Instantiate("Lamp"), 0u);
}
