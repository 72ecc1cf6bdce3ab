/*
 * Checks the scene text format in both directions: worlds are saved as JSON, read back and
 * compared by ids, links, handles, components and signatures. A load creates an entity for each
 * record it can use, maps the record's saved "Entity ID" to the new id and translates links and
 * handles through that map, so several tests pick saved ids that differ from the loaded ones. The
 * JSON writer and document are shared, so code here that reads them takes the Serializer lock
 * first. Bad input has to end in a message on standard output and a partial or empty load.
 */
#include "Architecture/ECS/SceneEntityRecords.h"

#include "Architecture/ECS/Core.h"
#include "GameComponents/Core/cEntityInfo.h"
#include "GameComponents/Core/cHeirachy.h"
#include "GameComponents/Core/cTransform.h"
#include "GameComponents/Graphics/cCamera.h"
#include "Managers/ResourceManager/PrefabResourceManager.h"
#include "Serialization/Serializer.h"
#include "Support/AssertionWatch.h"
#include "Support/HeadlessCore.h"
#include "Support/TempDir.h"

#include <gtest/gtest.h>
#include <rapidjson/pointer.h>

#include <string>

namespace
{
    // Joined without a separator, so TESTS_SOURCE_DIR has to end in a slash.
    const std::string FIXTURES = std::string(TESTS_SOURCE_DIR) + "Architecture/Fixtures/SceneRecords/";

    // Saves with an empty path and takes the text from the shared writer. The lock lives until the
    // returned string has been built, so the save and the read happen under one lock.
    std::string SavedText(World& world)
    {
        auto lock = Serializer::LockShared();
        SceneEntityRecords::SaveScene(world, "", false);
        return Serializer::GetWriter()->GetString();
    }

    // Gives null when the entity lacks the component. cEntityInfo and cHeirachy come with
    // CreateEntity, as the layout test shows, so tests dereference those two without a check.
    template <typename T>
    T* Get(World& world, Entity entity)
    {
        return world.GetComponentManager().GetComponent<T>(entity);
    }

    class SceneRecords : public ::testing::Test
    {
    protected:
        World& world() { return ecs.WorldAt(0); }

        TestSupport::HeadlessCore ecs;
        TestSupport::TempDir dir;
    };
}

// Saved ids 4 and 9 become 1 and 2, in links and handles alike.
TEST_F(SceneRecords, SavedIdsAreTranslatedIntoTheIdsTheLoadCreates)
{
    // Ids cannot be chosen, as they are handed out in order from 1. Making nine entities and
    // destroying seven leaves exactly 4 and 9 living.
    for (int i = 0; i < 9; ++i)
        world().CreateEntity("E" + std::to_string(i + 1), false);
    for (Entity id = 1; id <= 9; ++id)
        if (id != 4 && id != 9)
            world().DestroyEntity(id, false);
    // The links cross: 9 names 4 as its parent, while 4 names 9 as its child and in its camera
    // handle. The record of 4 comes first, so a load meets references to 9 before it reaches the
    // record of 9.
    Get<cHeirachy>(world(), 9)->parent = 4;
    Get<cHeirachy>(world(), 4)->leftChild = 9;
    auto camera = std::make_unique<cCamera>();
    camera->playerEntity.handleID = 9;
    world().AddComponent<cCamera>(4, std::move(camera));

    const std::string path = (dir.Path() / "Ids.scene").string();
    ASSERT_TRUE(SceneEntityRecords::SaveScene(world(), path, true));
    const std::string text = TestSupport::TempDir::ReadFile(path);
    EXPECT_NE(text.find("\"Number of Entity\":2"), std::string::npos);
    // The number in a record's key is its place in the file, not an entity id: 4 is saved as
    // "ENTITY 1" and 9 as "ENTITY 2".
    EXPECT_NE(text.find("\"ENTITY 2\""), std::string::npos);
    EXPECT_EQ(text.find("\"ENTITY 3\""), std::string::npos);

    // Emptying the world makes ids start at 1 again, which the exact list {1, 2} below depends on.
    world().DestroyAllEntities();
    const SceneEntityRecords::LoadReport report = SceneEntityRecords::LoadScene(world(), path);
    ASSERT_TRUE(report.read);
    EXPECT_EQ(report.problems, 0u);
    EXPECT_EQ(report.entities, (std::vector<Entity>{1, 2}));
    EXPECT_EQ(world().GetEntityManager().GetSavedIdMapping(4), 1u);
    EXPECT_EQ(world().GetEntityManager().GetSavedIdMapping(9), 2u);
    EXPECT_EQ(Get<cHeirachy>(world(), 2)->parent, 1u);
    EXPECT_EQ(Get<cHeirachy>(world(), 1)->leftChild, 2u);
    // A saved 0 means no link. It stays 0 and is not counted as a problem.
    EXPECT_EQ(Get<cHeirachy>(world(), 1)->parent, 0u);
    ASSERT_NE(Get<cCamera>(world(), 1), nullptr);
    EXPECT_EQ(Get<cCamera>(world(), 1)->playerEntity.handleID, 2u);
    // The name proves that this is the old entity 9, while its entityID has been replaced by the
    // new id.
    EXPECT_EQ(Get<cEntityInfo>(world(), 2)->entityName, "E9");
    EXPECT_EQ(Get<cEntityInfo>(world(), 2)->entityID, 2);
    EXPECT_TRUE(Get<cHeirachy>(world(), 1)->suppressRebuild);
    EXPECT_EQ(_currentHandleFixups, nullptr) << "no load's list outlives it";
}

TEST_F(SceneRecords, RecordLayoutOfAnEntityWithInfoAndHierarchyOnly)
{
    world().SetName("Layout", WORLD_NAME_NO_NUMBER);
    world().CreateEntity("Only", false);
    // The whole text is compared, so key order, indentation and default values are all held fixed.
    // The signature has 64 digits with bit 0 last: 61 zeros and then 110, so bits 1 and 2 are set,
    // one for each of the two components.
    const std::string expected = "{\n"
                                 "    \"Game World\":\"Layout\",\n"
                                 "    \"Number of Entity\":1,\n"
                                 "    \"Contents\": {\n"
                                 "        \"ENTITY 1\": {\n"
                                 "            \"Signature\":\"" + std::string(61, '0') + "110\",\n"
                                 "            \"class cEntityInfo\": {\n"
                                 "                \"Entity ID\":1,\n"
                                 "                \"Entity Name\":\"Only\",\n"
                                 "                \"Entity Tags\":\"Untagged\",\n"
                                 "                \"isPrefab\":false,\n"
                                 "                \"usingPrefab\":true,\n"
                                 "                \"Prefab Name\":\"None\"\n"
                                 "            },\n"
                                 "            \"class cHeirachy\": {\n"
                                 "                \"Left Child\":0,\n"
                                 "                \"Right Sibling\":0,\n"
                                 "                \"Parent\":0\n"
                                 "            }\n"
                                 "        }\n"
                                 "    }\n"
                                 "}";
    EXPECT_EQ(SavedText(world()), expected);
}

// Save, clear, load, save: the same text, names, tags, signatures and component values.
TEST_F(SceneRecords, SaveClearLoadGivesTheSameWorld)
{
    world().SetName("RoundTrip", WORLD_NAME_NO_NUMBER);
    const Entity a = world().CreateEntity("Player", false);
    const Entity b = world().CreateEntity("Lamp", false);
    world().CreateEntity("Plain", false);
    Get<cEntityInfo>(world(), a)->entityTags.currentTag = "Player";
    Get<cEntityInfo>(world(), b)->prefabName = "LampPrefab";
    // The fields are written directly, so both ends of the family link have to be set by hand.
    Get<cHeirachy>(world(), b)->parent = a;
    Get<cHeirachy>(world(), a)->leftChild = b;
    auto transform = std::make_unique<cTransform>();
    // 0.1 has no exact binary form, which makes it a telling value for a trip through decimal
    // text.
    transform->localPosition = MathLib::Vector3D(1.5f, -2.25f, 0.1f);
    world().AddComponent<cTransform>(a, std::move(transform));
    auto camera = std::make_unique<cCamera>();
    camera->playerEntity.handleID = a;
    world().AddComponent<cCamera>(b, std::move(camera));

    // The entities are 1, 2 and 3 both before the save and after the load, so every link and
    // handle translates to itself and the two texts can be equal.
    const std::string first = SavedText(world());
    // Taken now because destroying an entity clears its signature.
    const Signature signatureOfA = world().GetSignature(a);
    world().DestroyAllEntities();
    // A name other than the one in the text, so a load that applied the saved name would be
    // noticed.
    world().SetName("Renamed", WORLD_NAME_NO_NUMBER);
    const auto report = SceneEntityRecords::LoadSceneFromString(world(), first);
    EXPECT_EQ(report.entities.size(), 3u);
    EXPECT_EQ(report.problems, 0u);
    EXPECT_STREQ(world().GetName(), "Renamed") << "a text load keeps the world's name";
    // The name is part of the saved text, so it is put back before the texts are compared.
    world().SetName("RoundTrip", WORLD_NAME_NO_NUMBER);
    EXPECT_EQ(SavedText(world()), first);
    EXPECT_EQ(world().GetSignature(1), signatureOfA);
    EXPECT_EQ(Get<cEntityInfo>(world(), 1)->entityTags.currentTag, "Player");
    EXPECT_EQ(Get<cTransform>(world(), 1)->localPosition, MathLib::Vector3D(1.5f, -2.25f, 0.1f));
}

TEST_F(SceneRecords, RecordsAreFoundByNumberAndTheFileNamesTheWorld)
{
    const std::string signature = std::string(61, '0') + "110";
    auto record = [&](int id, const std::string& name) {
        return "{\"Signature\":\"" + signature + "\",\"class cEntityInfo\":{\"Entity ID\":" + std::to_string(id) +
               ",\"Entity Name\":\"" + name + "\"}}";
    };
    // Record 2 is absent, 3 stands before 1, and "ENTITY 01" is not a key that a save would write.
    // The load goes by number, so First gets id 1, Third gets id 2 although its saved id is 3, and
    // the third record is passed over.
    const std::string text = "{\"Game World\":\"A world name of thirty characters\",\"Number of Entity\":2,"
                             "\"Contents\":{\"ENTITY 3\":" + record(3, "Third") + ",\"ENTITY 1\":" + record(1, "First") +
                             ",\"ENTITY 01\":" + record(8, "NotARecord") + "}}";
    const auto path = dir.WriteFile("Gaps.scene", text);

    testing::internal::CaptureStdout();
    const auto report = SceneEntityRecords::LoadScene(world(), path.string());
    const std::string out = testing::internal::GetCapturedStdout();
    ASSERT_EQ(report.entities.size(), 2u);
    EXPECT_EQ(Get<cEntityInfo>(world(), 1)->entityName, "First");
    EXPECT_EQ(Get<cEntityInfo>(world(), 2)->entityName, "Third");
    EXPECT_STREQ(world().GetName(), "A world name of thi") << "cut to 19 characters";
    EXPECT_NE(out.find("cut"), std::string::npos);

    // A cut never ends inside a UTF-8 character, so the next save writes valid text.
    const auto utf8 = dir.WriteFile("Utf8.scene", "{\"Game World\":\"Eighteen character\xC3\xA9s\",\"Number of Entity\":0,"
                                                  "\"Contents\":{}}");
    // Google Test allows one open stdout capture at a time, so the earlier one had to be fetched
    // first. This capture only keeps the message out of the test output.
    testing::internal::CaptureStdout();
    SceneEntityRecords::LoadScene(world(), utf8.string());
    testing::internal::GetCapturedStdout();
    // The text before the accented letter is 18 bytes long, and the letter takes bytes 19 and 20
    // (C3 A9). A plain cut at 19 would keep C3 alone, so the name ends at 18.
    EXPECT_STREQ(world().GetName(), "Eighteen character");
}

TEST_F(SceneRecords, MissingFileLoadsNothingAndClearsTheName)
{
    world().CreateEntity("Stays", false);
    testing::internal::CaptureStdout();
    const auto report = SceneEntityRecords::LoadScene(world(), (dir.Path() / "Missing.scene").string());
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_FALSE(report.read);
    EXPECT_TRUE(report.entities.empty());
    EXPECT_STREQ(world().GetName(), "");
    EXPECT_EQ(world().GetEntityCount(), 1u) << "a failed load empties nothing";
    EXPECT_NE(out.find("Missing.scene"), std::string::npos);
}

// Saved ids of an earlier load never translate links of a later one.
TEST_F(SceneRecords, IdsOfAnEarlierLoadDoNotLeakIntoTheNext)
{
    const std::string signature = std::string(61, '0') + "110";
    const std::string first = "{\"Number of Entity\":1,\"Contents\":{\"ENTITY 1\":{\"Signature\":\"" + signature +
                              "\",\"class cEntityInfo\":{\"Entity ID\":7}}}}";
    const std::string second = "{\"Number of Entity\":1,\"Contents\":{\"ENTITY 1\":{\"Signature\":\"" + signature +
                               "\",\"class cEntityInfo\":{\"Entity ID\":2},\"class cHeirachy\":{\"Parent\":7}}}}";
    // Maps saved id 7 to entity 1. The world is not emptied afterwards, so entity 1 still lives
    // during the second load, and a stale mapping would give a link that looks valid.
    SceneEntityRecords::LoadSceneFromString(world(), first);
    ASSERT_EQ(world().GetEntityManager().GetSavedIdMapping(7), 1u);
    testing::internal::CaptureStdout();
    // The third argument is the name that messages use for a text that came from no file.
    const auto report = SceneEntityRecords::LoadSceneFromString(world(), second, "second.scene");
    const std::string out = testing::internal::GetCapturedStdout();
    ASSERT_EQ(report.entities.size(), 1u);
    // The second text has a record for saved id 2 only. Its parent 7 names nothing there, so the
    // link becomes 0 and is counted in the message.
    EXPECT_EQ(Get<cHeirachy>(world(), report.entities[0])->parent, 0u);
    EXPECT_NE(out.find("\"second.scene\": 1 saved entity ids name no record"), std::string::npos) << out;
}

// A prefab instance takes the record's name, and the record's members are read over it.
TEST_F(SceneRecords, PrefabReferenceYieldsTheInstanceWithTheRecordReadOverIt)
{
    PrefabResourceManager store;
    // The load takes no store as an argument, so it has to reach this one through the instance.
    PrefabResourceManager::SetInstance(&store);
    store.SetPathResolver([&](const std::string& file) { return (dir.Path() / file).string(); });
    const Entity source = world().CreateEntity("Lamp Source", false);
    // The camera is only in the prefab and the transform only in the record, so each shows that
    // its source was used.
    world().AddComponent<cCamera>(source, std::make_unique<cCamera>());
    ASSERT_TRUE(store.CreatePrefabFromEntity(source, "Lamp"));
    world().DestroyAllEntities();

    const std::string text = R"({"Game World":"Prefabs","Number of Entity":1,"Contents":{"ENTITY 1":{"Signature":")" +
                             std::string(61, '0') + R"(110","Prefab Reference":"Prefab_Lamp.prefab",)"
                             R"("class cEntityInfo":{"Entity ID":4,"Entity Name":"Lamp 1","Entity Tags":"Untagged",)"
                             R"("isPrefab":true,"usingPrefab":true,"Prefab Name":"Prefab_Lamp.prefab"},)"
                             R"("class cTransform":{"Position":[3.0,4.0,0.0]}}}})";
    testing::internal::CaptureStdout();
    const auto report = SceneEntityRecords::LoadSceneFromString(world(), text);
    const std::string out = testing::internal::GetCapturedStdout();
    // Taken back before the ASSERT lines below, which can leave the test early and destroy the
    // local store.
    PrefabResourceManager::SetInstance(nullptr);
    ASSERT_EQ(report.entities, (std::vector<Entity>{1}));
    EXPECT_EQ(world().GetEntityCount(), 1u) << "the instance is the record's entity";
    EXPECT_EQ(Get<cEntityInfo>(world(), 1)->entityName, "Lamp 1");
    // The record says 4, and reading it over the instance must not leave that value behind: the
    // entity's real id wins.
    EXPECT_EQ(Get<cEntityInfo>(world(), 1)->entityID, 1);
    EXPECT_NE(Get<cCamera>(world(), 1), nullptr) << "from the prefab";
    ASSERT_NE(Get<cTransform>(world(), 1), nullptr) << "from the record";
    EXPECT_EQ(Get<cTransform>(world(), 1)->localPosition, MathLib::Vector3D(3.0f, 4.0f, 0.0f));
    // The text's signature sets bits 1 and 2 only. Camera and transform are set all the same, so
    // the final signature follows the components present and not the text.
    EXPECT_TRUE(world().GetSignature(1).test(COMPONENT_CAMERA));
    EXPECT_TRUE(world().GetSignature(1).test(COMPONENT_TRANSFORM));
    EXPECT_NE(out.find("does not match its components"), std::string::npos) << "the text named only two";
}

TEST(SceneRecordSignature, TextFormFollowsTheBitSetRule)
{
    Signature signature;
    EXPECT_TRUE(SceneEntityRecords::SignatureFromText("110", signature));
    EXPECT_EQ(signature, Signature(0b110));
    EXPECT_TRUE(SceneEntityRecords::SignatureFromText("", signature));
    EXPECT_TRUE(signature.none());
    // Of a longer text only the first 64 characters count.
    EXPECT_TRUE(SceneEntityRecords::SignatureFromText(std::string(63, '0') + "1" + "0000", signature));
    // The 1 is character 64, the last that counts, so it lands in bit 0. Were the four zeros after
    // it read as well, it would move to bit 4.
    EXPECT_EQ(signature, Signature(1));
    signature = Signature(5);
    EXPECT_FALSE(SceneEntityRecords::SignatureFromText("10x1", signature));
    EXPECT_EQ(signature, Signature(5)) << "unchanged on a bad character";
    EXPECT_EQ(SceneEntityRecords::SignatureToText(Signature(0b110)), std::string(61, '0') + "110");
}

// Hostile files: one diagnostic naming the file, no assertion, no crash, no hang; the load
// keeps what it can use and the world's other entities stay.
TEST(SceneRecordHostileInput, FilesAreReportedAndLoadWhatTheyCan)
{
    // entities is the number of records that must still load, and message is a piece of the
    // expected diagnostic.
    struct Case
    {
        const char* file;
        std::size_t entities;
        const char* message;
    };
    // A count above the records present is reported and the records there still load, so
    // huge-count must not make the load try two billion keys. A negative count loads nothing.
    const Case cases[] = {
        {"truncated.scene", 0, "json parse error"},
        {"not-json.scene", 0, "json parse error"},
        {"no-entity-id.scene", 2, "has no \"Entity ID\""},
        {"unknown-prefab.scene", 1, "unknown prefab \"NoSuchPrefab\""},
        {"negative-count.scene", 0, "\"Number of Entity\" is negative (-3)"},
        {"ids-out-of-range.scene", 2, "\"Entity ID\" 5000, which is no id from 1 to 3000"},
        {"short-file.scene", 2, "\"Number of Entity\" is 5, but the file holds 2 records"},
        {"huge-count.scene", 2, "\"Number of Entity\" is 2000000000, but the file holds 2 records"},
        {"wrong-types.scene", 1, "\"Signature\" that is not a string"},
        {"bad-signature.scene", 0, "characters other than '0' and '1'"},
        {"absent-components.scene", 1, "does not match its components"},
        {"no-entity-info.scene", 1, "has no \"class cEntityInfo\" object"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.file);
        // A new core for each file, so that nothing left by one bad load can affect the next case.
        TestSupport::HeadlessCore fresh;
        World& target = fresh.WorldAt(0);
        // Takes id 1 before the load, so loaded entities get other ids. A link left at 1 would
        // point to this entity and fail the link check below.
        const Entity bystander = target.CreateEntity("Bystander", false);
        const std::string path = FIXTURES + c.file;
        TestSupport::AssertionWatch watch;
        testing::internal::CaptureStdout();
        const auto report = SceneEntityRecords::LoadScene(target, path);
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(report.entities.size(), c.entities);
        EXPECT_NE(out.find(c.message), std::string::npos) << out;
        EXPECT_NE(out.find(path), std::string::npos) << "the diagnostic names the file: " << out;
        EXPECT_EQ(watch.Fired(), 0u) << watch.LastCondition();
        EXPECT_TRUE(target.GetEntityManager().IsLiving(bystander));
        EXPECT_EQ(target.GetEntityCount(), 1 + c.entities);
        for (const Entity entity : report.entities)
        {
            // Links hold only ids of this load, or 0.
            const cHeirachy* links = Get<cHeirachy>(target, entity);
            ASSERT_NE(links, nullptr);
            for (const Entity link : {links->parent, links->leftChild, links->rightSibling})
                EXPECT_TRUE(link == 0 || std::count(report.entities.begin(), report.entities.end(), link) == 1);
            // The signature names exactly the components present.
            EXPECT_EQ(target.GetSignature(entity).count(), 2u);
        }
        EXPECT_EQ(_currentHandleFixups, nullptr);
    }
}

// Loads reuse one memory pool: a file larger than the pool held, then a smaller one from disk,
// each read whole, and the shared document holds the last file afterwards.
TEST_F(SceneRecords, LoadsOfGrowingAndShrinkingSizeReuseTheirMemorySafely)
{
    // Builds count entities, returns their saved text and leaves the world empty. Each x position
    // is the loop index, so after a load of n records the last entity has x = n - 1; for 1500
    // records that is 1499.
    auto textOf = [&](int count) {
        world().DestroyAllEntities();
        for (int i = 0; i < count; ++i)
        {
            const Entity e = world().CreateEntity("Entity " + std::to_string(i), true);
            world().AddComponent(e, COMPONENT_TRANSFORM);
            Get<cTransform>(world(), e)->SetLocalPosition(MathLib::Vector3D(static_cast<float>(i), 1, 1));
        }
        const std::string text = SavedText(world());
        world().DestroyAllEntities();
        return text;
    };
    const std::string small = textOf(3);
    const std::string large = textOf(1500); // a document of several MiB
    const auto smallFile = dir.WriteFile("Small.scene", small);

    struct Step
    {
        const std::string* text; // null: the small file from disk
        std::size_t entities;
    };
    // The large text comes again after the small file, so memory last used for a small document
    // has to serve a large one too.
    for (const Step& step : {Step{&small, 3}, Step{&large, 1500}, Step{nullptr, 3}, Step{&large, 1500}})
    {
        // Without this the steps would add up to 3 + 1500 + 3 + 1500 = 3006 entities, more than
        // the ids 1 to 3000 can cover.
        world().DestroyAllEntities();
        const auto report = step.text != nullptr ? SceneEntityRecords::LoadSceneFromString(world(), *step.text)
                                                 : SceneEntityRecords::LoadScene(world(), smallFile.string());
        ASSERT_EQ(report.entities.size(), step.entities);
        EXPECT_EQ(report.problems, 0u);
        const Entity last = report.entities.back();
        EXPECT_EQ(Get<cTransform>(world(), last)->localPosition.x, static_cast<float>(step.entities - 1));
        // count points into the shared document, so the lock is held until the last check. It is
        // released at the end of each pass, before the next load begins.
        auto lock = Serializer::LockShared();
        const rapidjson::Value* count = rapidjson::Pointer("/Number of Entity").Get(*Serializer::GetDocument());
        ASSERT_NE(count, nullptr);
        EXPECT_EQ(count->GetUint(), step.entities) << "the shared document holds the file just read";
    }
}
