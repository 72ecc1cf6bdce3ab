// The front end's entity, component, prefab, transform and tag requests, published on the
// global bus as the front end would, with their answers read from the EditorHub packets.

#include "EditorHub/EditedWorld.h"
#include "EditorHub/EditorSubscriptions.h"

#include "GameComponents/Core/cEntityInfo.h"
#include "GameComponents/Core/cTransform.h"
#include "GameComponents/Graphics/cCamera.h"
#include "GameComponents/Graphics/cSprite.h"
#include "GameComponents/Graphics/cTilemap.h"
#include "Managers/ResourceManager/PrefabResourceManager.h"
#include "Math/MathLib.h"
#include "Serialization/GameTagList.h"
#include "Support/HeadlessCore.h"
#include "Support/OutputLines.h"
#include "Support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace
{
    using MathLib::Vector3D;

    // No group subscribes a handler for this request.
    struct UnhandledRequest
    {
    };

    // Filled by the two plain handler functions below, which have no object to store into. SetUp
    // clears both lists, so nothing carries over between tests.
    std::vector<Editor_UI::OnHeirachyRecreate> g_refreshes;
    std::vector<Entity> g_selections;

    bool RecordRefresh(std::int32_t, Editor_UI::OnHeirachyRecreate* event)
    {
        g_refreshes.push_back(*event);
        return true;
    }
    bool RecordSelection(std::int32_t, Editor_UI::OnSelectedEntityHeirachy* event)
    {
        g_selections.push_back(event->entity);
        return true;
    }

    // Hosts two worlds, a prefab store in a temporary folder and a tag list behind the global bus.
    // Its members are public because the capture-free functions in the table of refused requests
    // call Send through a reference to this base class.
    class EntityRequests : public ::testing::Test
    {
    public:
        void SetUp() override
        {
            g_refreshes.clear();
            g_selections.clear();
            EditorLink::SubscribeEntityEvents();
            EditorLink::SubscribeTransformEvents();
            std::filesystem::create_directories(dir.Path() / "Assets" / "Prefabs");
            // The resolver is kept by the store after SetUp has returned, so it captures this
            // local string by value.
            const std::string root = (dir.Path() / "Assets").string() + "/";
            store.SetPathResolver([root](const std::string& fileName) { return root + "Prefabs\\" + fileName; });
            PrefabResourceManager::SetInstance(&store);
            // Each test gets a new tag list, so tags renamed or removed by one test are not seen
            // by the next.
            GameTagList::SetInstance(std::make_unique<GameTagList>());
            ASSERT_EQ(h.core.CreateWorld(), 1u);
        }
        void TearDown() override
        {
            // Both instances are withdrawn before the members go. The prefab store is a member of
            // the fixture, and its instance pointer must not outlive it.
            GameTagList::SetInstance(nullptr);
            PrefabResourceManager::SetInstance(nullptr);
        }

        // Publishes a heap copy of the event and hands back the bus's answer. The event's type
        // selects the handler, and the answer is false when no handler takes it or when the
        // handler refuses.
        template <typename E>
        bool Send(E event)
        {
            return h.globalBus.Publish(new E(std::move(event)));
        }

        // Records the hierarchy refreshes on world index's bus from now on.
        void WatchRefreshes(std::uint64_t index)
        {
            // Subscribes on one world's own bus, so a refresh sent to a different world is not
            // recorded. Tests call this after building their entities, which keeps the expected
            // counts free of setup noise.
            h.WorldAt(index).GetEventHandlerMap().Subscribe<Editor_UI::OnHeirachyRecreate>(&RecordRefresh, 0);
        }
        void WatchSelections() { h.globalBus.Subscribe<Editor_UI::OnSelectedEntityHeirachy>(&RecordSelection, 0); }

        // Returns a copy in ascending id order. Tests take the first element for the oldest entity
        // and the last for the newest, and may destroy entities while looping over it.
        std::set<Entity> Living(std::uint64_t index) { return h.WorldAt(index).GetLivingEntities(); }
        // Gives the component stored in the world itself, or null when the entity has none, so a
        // test can check both values and absence.
        template <typename T>
        T* Get(std::uint64_t index, Entity entity)
        {
            return h.WorldAt(index).GetComponentManager().GetComponent<T>(entity);
        }
        // Creates the entity directly in the core, without a request. The scope makes the given
        // world current for the two core calls and puts the previous one back on return.
        Entity MakeEntity(std::uint64_t index, const std::string& name, bool withTransform = true)
        {
            WorldScope scope(index);
            const Entity entity = h.core.CreateEntity(name, false);
            if (withTransform)
                h.core.AddComponent(entity, COMPONENT_TRANSFORM);
            return entity;
        }
        // Prefab components are kept in the store, apart from those of the worlds, and are looked
        // up by the prefab's own entity id.
        cSprite* PrefabSprite(Entity prefabEntity)
        {
            return store.GetPrefabComponents().GetComponent<cSprite, PREFAB_COMPONENT_CAPACITY>(prefabEntity);
        }
        // Only writes the index into handle 4. The current world does not change, so a test can
        // tell a handler that follows handle 4 from one that follows the current world.
        void Edit(std::uint64_t index) { EditorLink::WriteEditedWorld(index, 2); }

        // Every file below the temporary folder.
        std::vector<std::string> FilesWritten()
        {
            std::vector<std::string> files;
            for (const auto& item : std::filesystem::recursive_directory_iterator(dir.Path()))
                if (item.is_regular_file())
                    files.push_back(std::filesystem::relative(item.path(), dir.Path()).generic_string());
            return files;
        }

        TestSupport::HeadlessCore h;
        TestSupport::TempDir dir;
        PrefabResourceManager store;
    };
}

// A second subscription for a type would carry out each request twice, for instance two clones per
// click.
TEST_F(EntityRequests, EachRequestHasExactlyOneHandlerAndAnUnhandledTypeAnswersFalse)
{
    EXPECT_EQ(h.globalBus.SubscriptionCount<Editor_UI::OnEntityCreate>(), 1u);
    EXPECT_EQ(h.globalBus.SubscriptionCount<Editor_UI::OnEntityDestroy>(), 1u);
    EXPECT_EQ(h.globalBus.SubscriptionCount<Editor_UI::OnEntityClone>(), 1u);
    EXPECT_EQ(h.globalBus.SubscriptionCount<Editor_UI::OnDestroyAllEntity>(), 1u);
    EXPECT_EQ(h.globalBus.SubscriptionCount<Editor_UI::OnComponentRemove>(), 1u);
    EXPECT_EQ(h.globalBus.SubscriptionCount<Editor_UI::OnComponentCopy>(), 1u);
    EXPECT_EQ(h.globalBus.SubscriptionCount<Editor_UI::OnComponentAdd>(), 1u);
    EXPECT_EQ(h.globalBus.SubscriptionCount<Editor_UI::OnPrefabCreate>(), 1u);
    EXPECT_EQ(h.globalBus.SubscriptionCount<Editor_UI::OnCreatePrefabEntity>(), 1u);
    EXPECT_EQ(h.globalBus.SubscriptionCount<Editor_UI::OnPrefabEdit>(), 1u);
    EXPECT_EQ(h.globalBus.SubscriptionCount<Editor_UI::OnPrefabSaveNUpdate>(), 1u);
    EXPECT_EQ(h.globalBus.SubscriptionCount<Editor_UI::OnStressTestCreate>(), 1u);
    EXPECT_EQ(h.globalBus.SubscriptionCount<Editor_UI::OnUpdateTags>(), 1u);
    EXPECT_EQ(h.globalBus.SubscriptionCount<Editor_UI::OnCameraEntityCreate>(), 1u);
    EXPECT_EQ(h.globalBus.SubscriptionCount<Editor_UI::OnTilemapEntityCreate>(), 1u);
    EXPECT_EQ(h.globalBus.SubscriptionCount<Editor_UI::OnQueryEntityPos>(), 1u);
    EXPECT_EQ(h.globalBus.SubscriptionCount<Editor_UI::OnQueryEntityScale>(), 1u);
    EXPECT_EQ(h.globalBus.SubscriptionCount<Editor_UI::OnQueryEntityRot>(), 1u);
    EXPECT_EQ(h.globalBus.SubscriptionCount<Editor_UI::OnGizmoSetEntityTransformation>(), 1u);
    EXPECT_FALSE(Send(UnhandledRequest{}));
}

// World 0 stays current while world 1 is edited, so anything that lands in world 0 shows a request
// that did not follow handle 4.
TEST_F(EntityRequests, CreateCloneAndDestroyActOnTheEditedWorldOnly)
{
    WatchRefreshes(1);
    WatchSelections();
    Edit(1);
    ASSERT_TRUE(Send(Editor_UI::OnEntityCreate{"Crate"}));
    EXPECT_EQ(h.core.GetCurrentWorldIndex(), 0u);
    EXPECT_TRUE(Living(0).empty());
    ASSERT_EQ(Living(1).size(), 1u);
    const Entity crate = *Living(1).begin();
    EXPECT_EQ(Get<cEntityInfo>(1, crate)->entityName, "Crate");
    // A created entity comes with a transform at depth 1 and with unit scale in x and y. Local and
    // global position agree, and the dirty flag is set.
    const cTransform* t = Get<cTransform>(1, crate);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->GetGlobalPosition(), Vector3D(0, 0, 1));
    EXPECT_EQ(t->localPosition, Vector3D(0, 0, 1));
    EXPECT_EQ(t->GetGlobalScale(), Vector3D(1, 1, 0));
    EXPECT_EQ(t->GetGlobalRotation(), 0.0f);
    EXPECT_TRUE(t->dirty);
    ASSERT_EQ(g_refreshes.size(), 1u);
    // Creating asks for a full refresh, with rebuild and name together. Cloning, checked below,
    // sends a name refresh for the new entity alone.
    EXPECT_TRUE(g_refreshes[0].rebuild && g_refreshes[0].nameFromEntity);

    ASSERT_TRUE(Send(Editor_UI::OnEntityClone{crate}));
    ASSERT_EQ(Living(1).size(), 2u);
    // The clone is the newer of the two and has the higher id.
    const Entity clone = *Living(1).rbegin();
    EXPECT_NE(Get<cTransform>(1, clone), nullptr);
    ASSERT_EQ(g_refreshes.size(), 2u);
    EXPECT_FALSE(g_refreshes[1].rebuild);
    EXPECT_EQ(g_refreshes[1].entity, clone);

    // A parent with two children: three entities go, the selection is cleared.
    const Entity childA = MakeEntity(1, "A");
    // The children are attached after the clone was made, so the clone has none of its own and is
    // untouched when the family is destroyed.
    const Entity childB = MakeEntity(1, "B");
    ASSERT_TRUE(Send(Editor_UI::OnModifyParentChildRelations{crate, childA, false}));
    ASSERT_TRUE(Send(Editor_UI::OnModifyParentChildRelations{crate, childB, false}));
    // Selects the entity that is about to go, so that the request has a selection to reset.
    EditorLink::WriteSelectedEntity(crate, 2);
    g_selections.clear();
    ASSERT_TRUE(Send(Editor_UI::OnEntityDestroy{crate}));
    // Destroying the parent takes both children along. The stored selection becomes 0 and the
    // change is published once, not once per entity.
    EXPECT_EQ(Living(1), std::set<Entity>{clone});
    EXPECT_EQ(h.Read<std::uint32_t>(Hdl_SELECTED_ENTITY), 0u);
    EXPECT_EQ(g_selections, std::vector<Entity>{0});
    EXPECT_EQ(h.core.GetCurrentWorldIndex(), 0u);

    // Destroy all works on the current world, not the edited one.
    MakeEntity(0, "Zero");
    // Handle 4 still names world 1 here, but world 0 is emptied and the clone in world 1 stays.
    ASSERT_TRUE(Send(Editor_UI::OnDestroyAllEntity{}));
    EXPECT_TRUE(Living(0).empty());
    EXPECT_EQ(Living(1).size(), 1u);
    EXPECT_EQ(g_selections.back(), 0u);
}

TEST_F(EntityRequests, WithoutAnEditedWorldTheWorldRequestsChangeNothing)
{
    // World 0 gets both an entity and a prefab made from it. A request that wrongly fell back to
    // the current world would show up on this entity.
    const Entity crate = MakeEntity(0, "Crate");
    ASSERT_TRUE(store.CreatePrefabFromEntity(crate, "Crate"));
    PrefabRecord record;
    ASSERT_TRUE(store.FindRecord("Prefab_Crate.prefab", record));
    WatchRefreshes(0);
    WatchSelections();

    // Prefab mode, and two indices without a world: only 0 and 1 exist.
    for (std::uint64_t handle4 : {EditorLink::PREFAB_EDIT_MODE, std::uint64_t(7), std::uint64_t(2)})
    {
        SCOPED_TRACE(handle4);
        Edit(handle4);
        testing::internal::CaptureStdout();
        EXPECT_FALSE(Send(Editor_UI::OnEntityCreate{"New"}));
        EXPECT_FALSE(Send(Editor_UI::OnEntityClone{crate}));
        EXPECT_FALSE(Send(Editor_UI::OnEntityDestroy{crate}));
        EXPECT_FALSE(Send(Editor_UI::OnStressTestCreate{crate, 3}));
        // The request itself is sound, with a living entity in world 0 and a matching component
        // type, so the edited world is the reason for the refusal.
        EXPECT_FALSE(Send(Editor_UI::OnComponentCopy{crate, rttr::variant(Get<cTransform>(0, crate)), COMPONENT_TRANSFORM}));
        EXPECT_FALSE(Send(Editor_UI::OnQueryEntityPos{crate}));
        EXPECT_FALSE(Send(Editor_UI::OnQueryEntityScale{crate}));
        EXPECT_FALSE(Send(Editor_UI::OnQueryEntityRot{crate}));
        // Mode 1 would move the entity to (5, 5, 5); the position checked below must still be (0,
        // 0, 1).
        EXPECT_FALSE(Send(Editor_UI::OnGizmoSetEntityTransformation{crate, 1, 5, 5, 5}));
        const std::string out = testing::internal::GetCapturedStdout();
        // A bad world index is reported; prefab mode is a state, not a fault.
        EXPECT_EQ(TestSupport::CountLines(out, "[EditorLink]") > 0, handle4 != EditorLink::PREFAB_EDIT_MODE) << out;
        EXPECT_EQ(Living(0), std::set<Entity>{crate});
        EXPECT_EQ(Get<cTransform>(0, crate)->GetGlobalPosition(), Vector3D(0, 0, 1));
        // The queries write no answer packet, so an old or invented position cannot be taken for a
        // reply.
        EXPECT_FALSE(h.hub.HasHandle(Hdl_ENTITY_POSITION));
        EXPECT_EQ(h.core.GetCurrentWorldIndex(), 0u);
    }

    // In prefab mode a component request changes the prefab only, and publishes nothing.
    Edit(EditorLink::PREFAB_EDIT_MODE);
    // In prefab mode the id in a component request means an entity of the prefab store, not one of
    // a world.
    ASSERT_TRUE(Send(Editor_UI::OnComponentAdd{record.entity, COMPONENT_SPRITE}));
    EXPECT_NE(PrefabSprite(record.entity), nullptr);
    // The entity the prefab was made from is not changed along with it.
    EXPECT_EQ(Get<cSprite>(0, crate), nullptr);
    // The refusals of the world case hold here too: adding twice, removing what is absent, and
    // naming an id that does not belong to a prefab.
    EXPECT_FALSE(Send(Editor_UI::OnComponentAdd{record.entity, COMPONENT_SPRITE})); // already there
    ASSERT_TRUE(Send(Editor_UI::OnComponentRemove{record.entity, COMPONENT_SPRITE}));
    EXPECT_EQ(PrefabSprite(record.entity), nullptr);
    EXPECT_FALSE(Send(Editor_UI::OnComponentRemove{record.entity, COMPONENT_SPRITE})); // absent
    EXPECT_FALSE(Send(Editor_UI::OnComponentAdd{200, COMPONENT_SPRITE}));                // no prefab entity
    EXPECT_TRUE(g_refreshes.empty());
    EXPECT_TRUE(g_selections.empty());
}

TEST_F(EntityRequests, ComponentsAreAddedRemovedAndCopiedAndBadRequestsRefused)
{
    Edit(1);
    const Entity crate = MakeEntity(1, "Crate");
    // Created and then destroyed, so the tests have an id that was once in use but is no longer
    // living.
    const Entity dead = MakeEntity(1, "Gone");
    {
        WorldScope scope(1);
        h.core.DestroyEntity(dead, false);
    }
    WatchRefreshes(1);
    WatchSelections();

    ASSERT_TRUE(Send(Editor_UI::OnComponentAdd{crate, COMPONENT_SPRITE}));
    EXPECT_NE(Get<cSprite>(1, crate), nullptr);
    // The signature bit must be set together with the stored component; the two are kept in step.
    EXPECT_TRUE(h.WorldAt(1).GetSignature(crate).test(COMPONENT_SPRITE));
    // Adding a component publishes the entity as selected again and sends one refresh.
    EXPECT_EQ(g_selections, std::vector<Entity>{crate});
    ASSERT_EQ(g_refreshes.size(), 1u);
    ASSERT_TRUE(Send(Editor_UI::OnComponentRemove{crate, COMPONENT_SPRITE}));
    EXPECT_EQ(Get<cSprite>(1, crate), nullptr);

    // A copy stores the values of the given component.
    cTransform source;
    source.SetGlobalPosition(Vector3D(4, 5, 1), true);
    // The variant holds a pointer to a component on the stack that no entity owns. The world must
    // copy the values, as the address check below confirms.
    ASSERT_TRUE(Send(Editor_UI::OnComponentCopy{crate, rttr::variant(&source), COMPONENT_TRANSFORM}));
    EXPECT_EQ(Get<cTransform>(1, crate)->GetGlobalPosition(), Vector3D(4, 5, 1));
    EXPECT_NE(Get<cTransform>(1, crate), &source);

    cSprite sprite;
    struct Case
    {
        const char* what;
        // A plain function pointer, so each entry is a lambda without captures and receives the
        // fixture, both entities and the sprite as arguments.
        bool (*send)(EntityRequests&, Entity crate, Entity dead, cSprite& sprite);
    };
    // Each entry breaks a single rule: a component present or absent, a component id without a
    // type, a dead entity, or a mismatch of type. After each one the same checks run, so no
    // refusal may leave a partial change behind.
    const Case refused[] = {
        {"added twice", [](EntityRequests& t, Entity c, Entity, cSprite&) { return t.Send(Editor_UI::OnComponentAdd{c, COMPONENT_TRANSFORM}); }},
        {"removed when absent", [](EntityRequests& t, Entity c, Entity, cSprite&) { return t.Send(Editor_UI::OnComponentRemove{c, COMPONENT_CAMERA}); }},
        {"no such type", [](EntityRequests& t, Entity c, Entity, cSprite&) { return t.Send(Editor_UI::OnComponentAdd{c, COMPONENTID(41)}); }},
        {"dead entity add", [](EntityRequests& t, Entity, Entity d, cSprite&) { return t.Send(Editor_UI::OnComponentAdd{d, COMPONENT_SPRITE}); }},
        {"dead entity clone", [](EntityRequests& t, Entity, Entity d, cSprite&) { return t.Send(Editor_UI::OnEntityClone{d}); }},
        {"dead entity destroy", [](EntityRequests& t, Entity, Entity d, cSprite&) { return t.Send(Editor_UI::OnEntityDestroy{d}); }},
        {"dead entity prefab", [](EntityRequests& t, Entity, Entity d, cSprite&) { return t.Send(Editor_UI::OnPrefabCreate{d}); }},
        {"copy of another type", [](EntityRequests& t, Entity c, Entity, cSprite& s) {
             // The variant points to a sprite while the id says transform. Stored under that id,
             // it would later be read as the wrong type.
             return t.Send(Editor_UI::OnComponentCopy{c, rttr::variant(&s), COMPONENT_TRANSFORM}); }},
        {"copy to a dead entity", [](EntityRequests& t, Entity, Entity d, cSprite& s) {
             // Type and id agree here, so the dead entity is the only reason to refuse.
             return t.Send(Editor_UI::OnComponentCopy{d, rttr::variant(&s), COMPONENT_SPRITE}); }},
    };
    for (const Case& c : refused)
    {
        SCOPED_TRACE(c.what);
        testing::internal::CaptureStdout();
        EXPECT_FALSE(c.send(*this, crate, dead, sprite));
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_GE(TestSupport::CountLines(out, "[EditorLink]"), 1) << out;
        EXPECT_EQ(Living(1), std::set<Entity>{crate});
        // The position is still the one copied above, not the default, so no refused request reset
        // the transform.
        EXPECT_EQ(Get<cTransform>(1, crate)->GetGlobalPosition(), Vector3D(4, 5, 1));
        EXPECT_EQ(Get<cSprite>(1, crate), nullptr);
        EXPECT_EQ(Get<cCamera>(1, crate), nullptr);
        EXPECT_EQ(h.core.GetCurrentWorldIndex(), 0u);
    }
    // An empty variant does nothing.
    EXPECT_FALSE(Send(Editor_UI::OnComponentCopy{crate, rttr::variant(), COMPONENT_TRANSFORM}));
}

// Follows one prefab through its whole life. The steps build on each other: the placed instances
// made first are the ones that the save must later update.
TEST_F(EntityRequests, APrefabIsMadePlacedEditedSavedIntoEveryWorldAndReloaded)
{
    // The file name is built from the entity name: "Bush" becomes "Prefab_Bush.prefab".
    const Entity bush = MakeEntity(0, "Bush");
    ASSERT_TRUE(Send(Editor_UI::OnPrefabCreate{bush}));
    EXPECT_TRUE(std::filesystem::exists(dir.Path() / "Assets" / "Prefabs" / "Prefab_Bush.prefab"));

    // Instances in worlds 0 and 1, the first placed.
    WatchRefreshes(0);
    // The flag says whether to use the given point. With true the instance goes to x 3 and y 4 and
    // keeps depth 1; with false, further down, the point (9, 9) is ignored and the prefab's (0, 0,
    // 1) stays.
    ASSERT_TRUE(Send(Editor_UI::OnCreatePrefabEntity{3.0f, 4.0f, "Bush", true}));
    const Entity placed = *Living(0).rbegin();
    EXPECT_EQ(Get<cTransform>(0, placed)->GetGlobalPosition(), Vector3D(3, 4, 1));
    // The info component must carry the new entity's id, not the id copied over from the prefab.
    EXPECT_EQ(Get<cEntityInfo>(0, placed)->entityID, static_cast<std::int32_t>(placed));
    ASSERT_EQ(g_refreshes.size(), 1u);
    EXPECT_EQ(g_refreshes[0].entity, placed);
    Entity other = 0;
    {
        // Placing a prefab follows the current world, not handle 4, which is still 0; hence the
        // scope.
        WorldScope scope(1);
        ASSERT_TRUE(Send(Editor_UI::OnCreatePrefabEntity{9.0f, 9.0f, "Bush", false}));
        other = *Living(1).begin();
    }
    EXPECT_EQ(Get<cTransform>(1, other)->GetGlobalPosition(), Vector3D(0, 0, 1));
    testing::internal::CaptureStdout();
    EXPECT_FALSE(Send(Editor_UI::OnCreatePrefabEntity{0.0f, 0.0f, "Tree", true}));
    testing::internal::GetCapturedStdout();

    // Editing: the prefab's own entity selected, prefab mode on; a sprite added to the prefab.
    EXPECT_FALSE(Send(Editor_UI::OnPrefabEdit{"Tree"}));
    // A failed edit request must not switch to prefab mode, so handle 4 keeps the value 0.
    EXPECT_EQ(h.Read<std::uint64_t>(Hdl_EDITOR_WORLD), 0u);
    ASSERT_TRUE(Send(Editor_UI::OnPrefabEdit{"Bush"}));
    PrefabRecord record;
    // Edit and place requests use the bare name "Bush", whereas the store's record and the save
    // request use the full file name.
    ASSERT_TRUE(store.FindRecord("Prefab_Bush.prefab", record));
    EXPECT_EQ(h.Read<std::uint32_t>(Hdl_SELECTED_ENTITY), record.entity);
    // Selected entity and prefab mode belong together: the stored id is the prefab's own and would
    // mean some other entity if read against a world.
    EXPECT_EQ(h.Read<std::uint64_t>(Hdl_EDITOR_WORLD), EditorLink::PREFAB_EDIT_MODE);
    EXPECT_EQ(h.hub.GetDataSize(Hdl_EDITOR_WORLD), 8u);
    ASSERT_TRUE(Send(Editor_UI::OnComponentAdd{record.entity, COMPONENT_SPRITE}));

    // Saved and applied in both worlds; the current world stays 1.
    Edit(0);
    {
        // Runs with world 1 current and world 0 edited. Applying the prefab visits both worlds,
        // and the current one has to be 1 again afterwards.
        WorldScope scope(1);
        ASSERT_TRUE(Send(Editor_UI::OnPrefabSaveNUpdate{"Prefab_Bush.prefab", 1}));
        EXPECT_EQ(h.core.GetCurrentWorldIndex(), 1u);
    }
    EXPECT_NE(Get<cSprite>(0, placed), nullptr);
    EXPECT_NE(Get<cSprite>(1, other), nullptr);
    // The entity the prefab was made from is not an instance of it, so the new sprite does not
    // reach it.
    EXPECT_EQ(Get<cSprite>(0, bush), nullptr);
    // The saved file names the added component, so the change is on disk and not just in memory.
    // The reload below depends on that.
    EXPECT_NE(TestSupport::TempDir::ReadFile(dir.Path() / "Assets" / "Prefabs" / "Prefab_Bush.prefab").find("cSprite"),
              std::string::npos);

    // A reload reads the file back into the prefab: a change made since is dropped.
    store.RemoveComponentFromPrefab(record.entity, COMPONENT_SPRITE);
    ASSERT_TRUE(Send(Editor_UI::OnPrefabSaveNUpdate{"Prefab_Bush.prefab", 0}));
    // With 0 instead of 1 the request reads the file, so the sprite just removed from memory comes
    // back.
    EXPECT_NE(PrefabSprite(record.entity), nullptr);

    testing::internal::CaptureStdout();
    EXPECT_FALSE(Send(Editor_UI::OnPrefabSaveNUpdate{"Prefab_Tree.prefab", 1}));
    EXPECT_FALSE(Send(Editor_UI::OnPrefabSaveNUpdate{"Prefab_Tree.prefab", 0}));
    // The prefab exists, but a name with a parent step is refused before it can be used as a path.
    EXPECT_FALSE(Send(Editor_UI::OnPrefabSaveNUpdate{"../Prefab_Bush.prefab", 1}));
    const std::string out = testing::internal::GetCapturedStdout();
    // Three refused requests, one line each.
    EXPECT_EQ(TestSupport::CountLines(out, "\n"), 3) << out;
}

// The entity name becomes part of a file name, so a parent step, a slash and a leading dot are
// refused.
TEST_F(EntityRequests, APrefabFromAnEntityWithoutAPlainNameIsRefused)
{
    for (const char* name : {"../x", "a/b", ".x"})
    {
        SCOPED_TRACE(name);
        const Entity entity = MakeEntity(0, name);
        testing::internal::CaptureStdout();
        EXPECT_FALSE(Send(Editor_UI::OnPrefabCreate{entity}));
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(TestSupport::CountLines(out, "\n"), 1) << out;
        // Looks through the whole temporary folder, so a file written outside the prefab directory
        // but below the root would be noticed as well.
        EXPECT_TRUE(FilesWritten().empty());
        EXPECT_EQ(store.GetPrefabCount(), 0u);
        // A refusal concerns the prefab alone; the entity stays in its world.
        EXPECT_TRUE(h.WorldAt(0).GetEntityManager().IsLiving(entity));
    }
}

TEST_F(EntityRequests, CameraAndTilemapEntitiesGetTheirComponents)
{
    {
        // These two requests create in the current world, so the test sets that and leaves handle
        // 4 alone.
        WorldScope scope(1);
        ASSERT_TRUE(Send(Editor_UI::OnCameraEntityCreate{}));
        ASSERT_TRUE(Send(Editor_UI::OnTilemapEntityCreate{}));
    }
    EXPECT_TRUE(Living(0).empty());
    ASSERT_EQ(Living(1).size(), 2u);
    // The camera was requested first and has the lower id, the tilemap the higher.
    const Entity camera = *Living(1).begin();
    const Entity tilemap = *Living(1).rbegin();
    EXPECT_EQ(Get<cEntityInfo>(1, camera)->entityName, "Game Camera Entity");
    EXPECT_NE(Get<cCamera>(1, camera), nullptr);
    EXPECT_NE(Get<cTransform>(1, camera), nullptr);
    EXPECT_EQ(Get<cEntityInfo>(1, tilemap)->entityName, "Default Tilemap");
    EXPECT_NE(Get<cTilemap>(1, tilemap), nullptr);
    EXPECT_NE(Get<cTransform>(1, tilemap), nullptr);
}

TEST_F(EntityRequests, StressTestScattersSeededClonesAndStopsAtTheFreeIds)
{
    Edit(1);
    const Entity crate = MakeEntity(1, "Crate");
    WatchRefreshes(1);

    // A count of 0 is accepted: no clones, the answer true, and still one refresh that rebuilds
    // without naming an entity.
    ASSERT_TRUE(Send(Editor_UI::OnStressTestCreate{crate, 0}));
    EXPECT_EQ(Living(1).size(), 1u);
    ASSERT_EQ(g_refreshes.size(), 1u);
    EXPECT_TRUE(g_refreshes[0].rebuild);
    EXPECT_FALSE(g_refreshes[0].nameFromEntity);

    // Seeds the generator, asks for five clones and collects their positions in id order, leaving
    // out the original. The result can be compared between runs because the order does not depend
    // on how the clones were stored.
    const auto scatter = [&](std::uint32_t seed) {
        MathLib::SeedRandom(seed);
        EXPECT_TRUE(Send(Editor_UI::OnStressTestCreate{crate, 5}));
        std::vector<Vector3D> positions;
        for (Entity e : Living(1))
            if (e != crate)
                positions.push_back(Get<cTransform>(1, e)->GetGlobalPosition());
        return positions;
    };
    const std::vector<Vector3D> first = scatter(7);
    ASSERT_EQ(first.size(), 5u);
    for (const Vector3D& p : first)
    {
        // The clones spread over x from -50 to 50 and y from 0 to 50, at depth 0 rather than the
        // original's 1.
        EXPECT_GE(p.x, -50.0f);
        EXPECT_LE(p.x, 50.0f);
        EXPECT_GE(p.y, 0.0f);
        EXPECT_LE(p.y, 50.0f);
        EXPECT_EQ(p.z, 0.0f);
    }
    {
        // The first five clones must go before the second run, or it would return ten positions
        // instead of five. The loop walks a copy of the id set, so destroying entities does not
        // disturb it.
        WorldScope scope(1);
        for (Entity e : Living(1))
            if (e != crate)
                h.core.DestroyEntity(e, true);
    }
    // The same seed gives the same scatter.
    EXPECT_EQ(scatter(7), first);

    // Beyond the free ids: as many as there are, one line, false.
    {
        WorldScope scope(1);
        // Fills the world until exactly three ids are free. A world holds at most MAX_ENTITIES - 1
        // living entities.
        while (Living(1).size() < MAX_ENTITIES - 1 - 3)
            h.core.CreateEntity("Filler", true);
    }
    testing::internal::CaptureStdout();
    // Of a million requested clones three can be made. The request then stops with a single line
    // and answers false, while the three it made stay.
    EXPECT_FALSE(Send(Editor_UI::OnStressTestCreate{crate, 1000000}));
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(TestSupport::CountLines(out, "[EditorLink]"), 1) << out;
    EXPECT_EQ(Living(1).size(), MAX_ENTITIES - 1);
    EXPECT_EQ(h.core.GetCurrentWorldIndex(), 0u);
}

TEST_F(EntityRequests, TransformsAreQueriedAndMovedByTheGizmo)
{
    Edit(1);
    const Entity crate = MakeEntity(1, "Crate");
    // Has no transform, so there is nothing to query or to move.
    const Entity bare = MakeEntity(1, "Bare", false);
    // All the values differ from the defaults and from each other, so an answer written to the
    // wrong handle would not match.
    Get<cTransform>(1, crate)->SetGlobalTransform(Vector3D(1, 2, 1), 0.5f, Vector3D(3, 4, 0));

    ASSERT_TRUE(Send(Editor_UI::OnQueryEntityPos{crate}));
    ASSERT_TRUE(Send(Editor_UI::OnQueryEntityScale{crate}));
    ASSERT_TRUE(Send(Editor_UI::OnQueryEntityRot{crate}));
    EXPECT_EQ(h.Read<Vector3D>(Hdl_ENTITY_POSITION), Vector3D(1, 2, 1));
    EXPECT_EQ(h.Read<Vector3D>(Hdl_ENTITY_SCALE), Vector3D(3, 4, 0));
    EXPECT_EQ(h.Read<float>(Hdl_ENTITY_ROTATION), 0.5f);
    // Position and scale are sent as three floats, 12 bytes, and rotation as one, 4 bytes.
    EXPECT_EQ(h.hub.GetDataSize(Hdl_ENTITY_POSITION), 12u);
    EXPECT_EQ(h.hub.GetDataSize(Hdl_ENTITY_ROTATION), 4u);

    // No transform: false, handle 17 as it was.
    testing::internal::CaptureStdout();
    EXPECT_FALSE(Send(Editor_UI::OnQueryEntityPos{bare}));
    EXPECT_FALSE(Send(Editor_UI::OnGizmoSetEntityTransformation{bare, 1, 7, 7, 7}));
    testing::internal::GetCapturedStdout();
    // The refused query leaves the previous answer in the packet, so the false result is the sign
    // that it does not belong to this entity.
    EXPECT_EQ(h.Read<Vector3D>(Hdl_ENTITY_POSITION), Vector3D(1, 2, 1));

    ASSERT_TRUE(Send(Editor_UI::OnGizmoSetEntityTransformation{crate, 1, 6, 7, 1}));
    // Mode 2 is rotation and takes its angle from the first value, 1.25; the two 99s are ignored.
    // Mode 1 sets the position and mode 3 the scale.
    ASSERT_TRUE(Send(Editor_UI::OnGizmoSetEntityTransformation{crate, 2, 1.25f, 99, 99}));
    // The reference is kept across the next request, because the gizmo changes the component in
    // place and does not replace it.
    const cTransform& t = *Get<cTransform>(1, crate);
    EXPECT_EQ(t.GetGlobalPosition(), Vector3D(6, 7, 1));
    EXPECT_EQ(t.GetGlobalRotation(), 1.25f);
    EXPECT_EQ(t.GetGlobalScale(), Vector3D(3, 4, 0));
    ASSERT_TRUE(Send(Editor_UI::OnGizmoSetEntityTransformation{crate, 3, 2, 2, 0}));
    EXPECT_EQ(t.GetGlobalScale(), Vector3D(2, 2, 0));
    // Each mode changes one part: after the scale request the position is still the one set by the
    // first.
    EXPECT_EQ(t.GetGlobalPosition(), Vector3D(6, 7, 1));
}

TEST_F(EntityRequests, UserTagsAreRenamedAndRemovedOnTheListAndOnEveryEntity)
{
    GameTagList& tags = *GameTagList::Get();
    // User tag u sits in list slot u + 3, behind the fixed slots. Naming each tag after its slot
    // makes any shift readable: index 0 gives "T3" in slot 3.
    for (std::size_t u = 0; u < GameTagList::USER_TAG_COUNT; ++u)
        tags.SetTag("T" + std::to_string(u + 3), u);
    const Entity a = MakeEntity(0, "A");
    const Entity b = MakeEntity(0, "B");
    const Entity c = MakeEntity(0, "C");
    const Entity d = MakeEntity(0, "D");
    // An entity stores both the tag's name and its slot, so a rename or a removal has to update
    // the entities as well as the list.
    Get<cEntityInfo>(0, a)->SetEntityTag("T3", 3);
    Get<cEntityInfo>(0, b)->SetEntityTag("T4", 4);
    Get<cEntityInfo>(0, c)->SetEntityTag("T5", 5);
    Get<cEntityInfo>(0, d)->SetEntityTag("T31", 31);
    // Returns name and slot together, so each check below catches one being updated without the
    // other.
    const auto tagOf = [&](Entity e) {
        const EntityTagWrapper& w = Get<cEntityInfo>(0, e)->entityTags;
        return std::make_pair(w.currentTag, w.bitsetIndex);
    };

    ASSERT_TRUE(Send(Editor_UI::OnUpdateTags{"Enemy", 3, false}));
    EXPECT_EQ(tags.GetTagName(3), "Enemy");
    EXPECT_EQ(tagOf(a), std::make_pair(std::string("Enemy"), std::uint64_t(3)));
    // A rename touches only entities in the renamed slot; the one in slot 4 keeps its tag.
    EXPECT_EQ(tagOf(b), std::make_pair(std::string("T4"), std::uint64_t(4)));
    EXPECT_TRUE(h.hub.HasHandle(Hdl_TAG_LIST));

    // Removing slot 4: later tags move down, and the entities' tags with them.
    ASSERT_TRUE(Send(Editor_UI::OnUpdateTags{"", 4, true}));
    // T5 moves from slot 5 to 4 and T31 from 31 to 30, which leaves the last slot empty.
    EXPECT_EQ(tags.GetTagName(4), "T5");
    EXPECT_EQ(tags.GetTagName(30), "T31");
    EXPECT_EQ(tags.GetTagName(31), "");
    EXPECT_EQ(tagOf(a), std::make_pair(std::string("Enemy"), std::uint64_t(3)));
    // The entity that had the removed tag falls back to "MissingTag" in slot 1. Without that it
    // would silently take on T5, which now occupies slot 4.
    EXPECT_EQ(tagOf(b), std::make_pair(std::string("MissingTag"), std::uint64_t(1)));
    EXPECT_EQ(tagOf(c), std::make_pair(std::string("T5"), std::uint64_t(4)));
    EXPECT_EQ(tagOf(d), std::make_pair(std::string("T31"), std::uint64_t(30)));
    // After the move, the slot stored on the entity still leads to its own name in the list.
    EXPECT_EQ(tags.GetTagName(tagOf(c).second), tagOf(c).first);

    // Fixed slots and slots past the list are refused.
    for (std::uint64_t slot : {std::uint64_t(0), std::uint64_t(2), std::uint64_t(32), std::uint64_t(1000)})
        for (bool remove : {false, true})
        {
            // Slots 0 and 2 are fixed and 32 is the first past the end. Each is tried as a rename
            // and as a removal.
            SCOPED_TRACE(slot);
            testing::internal::CaptureStdout();
            EXPECT_FALSE(Send(Editor_UI::OnUpdateTags{"X", slot, remove}));
            EXPECT_EQ(TestSupport::CountLines(testing::internal::GetCapturedStdout(), "[EditorLink]"), 1);
            for (std::size_t s = 0; s < GameTagList::TAG_COUNT; ++s)
                EXPECT_NE(tags.GetTagName(s), "X");
            // A refused removal must not shift the list either, so slot 4 still holds T5.
            EXPECT_EQ(tags.GetTagName(4), "T5");
        }
}

// The front end publishes this event on the global bus, and its handler sends it on to the edited
// world's bus, where the recorder listens.
TEST_F(EntityRequests, HierarchyRequestIsPassedOnToTheEditedWorld)
{
    WatchRefreshes(1);
    Edit(1);
    ASSERT_TRUE(Send(Editor_UI::OnHeirachyRecreate{false, false, true, 9}));
    ASSERT_EQ(g_refreshes.size(), 1u);
    EXPECT_FALSE(g_refreshes[0].rebuild);
    EXPECT_TRUE(g_refreshes[0].nameToEntity);
    // The flags are passed on unchanged, but the entity 9 is not: the world receives 0.
    EXPECT_EQ(g_refreshes[0].entity, 0u);
    Edit(EditorLink::PREFAB_EDIT_MODE);
    // In prefab mode there is no world to pass the request to, so the count stays at 1.
    Send(Editor_UI::OnHeirachyRecreate{true, false, false, 0});
    EXPECT_EQ(g_refreshes.size(), 1u);
}
