// A scene holding every component type with values other than their defaults survives a save
// through the temporary file (the world is destroyed and reloaded, its ids renumbered): what each
// component stores comes back, and entity handles point at the same entities, by name.

#include "Managers/GameSceneManager/GameScene.h"

#include "Architecture/ECS/Core.h"
#include "EditorHub/EditorEvents.h"
#include "GameComponents/AllComponents.h"
#include "Managers/ResourceManager/DialogueResourceManager.h"
#include "Serialization/Serializer.h"
#include "Support/ComponentJsonText.h"
#include "Support/GameplaySamples.h"
#include "Support/HeadlessCore.h"
#include "Support/SceneTestAssets.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace
{
    using MathLib::Vector3D;

    // What the test asks of a type's saved form.
    enum class Saved
    {
        Fields,      // every stored field comes back
        EmptyObject, // saved as {}: the component comes back with its defaults
        StillOpen,   // its JSON is not built yet: only its presence is checked
    };

    constexpr const char* TARGET_NAME = "Handle Target";

    // The dialogues the dialogue row names, for the reload to find.
    struct DialogueAssets
    {
        // The resource manager is made the current instance before anything is loaded, and both
        // files are written into the given directory with the text "Hello". Their names must stay
        // the same as those the cDialogue row stores. The directory is used during construction
        // only.
        explicit DialogueAssets(const TestSupport::TempDir& dir)
        {
            DialogueResourceManager::SetInstance(&dialogues);
            for (const char* name : {"Intro.dialog", "Again.dialog"})
                dialogues.Load(name, dir.WriteFile(name, "Hello").string().c_str());
        }
        // A destructor's body runs before its members are destroyed, so the global instance is
        // cleared while the manager still exists and never points at a dead object.
        ~DialogueAssets() { DialogueResourceManager::SetInstance(nullptr); }
        DialogueResourceManager dialogues;
    };

    // Two of these, taken before and after the save, are compared for equality. The text must
    // match character by character and the names in the same order, so a snapshot function has to
    // list its handles in a fixed order and leave out whatever the reload may renumber.
    struct Snapshot
    {
        std::string text;                 // the component's JSON, handles and ids taken out
        std::vector<std::string> targets; // names of the entities its handles name
    };

    std::string NameOf(Core& core, Entity entity)
    {
        const cEntityInfo* info = core.GetComponent<cEntityInfo>(entity);
        return info ? info->entityName : "<none>";
    }

    template <typename T>
    std::string WriteText(const T& component)
    {
        // The lock object lives until the returned string has been built, so the whole write
        // happens under it. Callers therefore must not hold the lock already; the snapshot
        // functions call this without one.
        auto lock = Serializer::LockShared();
        return TestSupport::WriteComponentText(component);
    }

    // One row drives one holder entity: id selects the component to add, type gives the holder its
    // name ("Holder cSprite") and finds it again after the reload, and saved picks the checks made
    // then. An empty fill leaves the component as it was added, while snapshot must be set, since
    // it is called for each row before the save.
    struct SceneRow
    {
        COMPONENTID id;
        const char* type;
        Saved saved;
        // Gives the holder's component values other than its defaults (target: a handle target).
        std::function<void(Component&, Entity target)> fill;
        // Called on the live component both before the save and after the reload, so it must not
        // change what it is given. The ones that blank out ids work on a copy for that reason.
        std::function<Snapshot(Core&, Component&)> snapshot;
    };

    // A row whose snapshot is the JSON of a copy with its handles (listed by handles) zeroed.
    template <typename T>
    SceneRow Row(COMPONENTID id, const char* type, Saved saved, std::function<void(T&, Entity)> fill,
                 std::function<std::vector<ENTITYHANDLE*>(T&)> handles = nullptr)
    {
        // Both functions start empty; fill stays so when the row passes none, and the test checks
        // for that before calling it.
        SceneRow row{id, type, saved, nullptr, nullptr};
        // An empty fill must not be wrapped: the wrapper itself would count as set, and calling it
        // would throw std::bad_function_call. The dynamic_cast to a reference throws std::bad_cast
        // if the component made for this id is not a T, so a row pairing the wrong id and type
        // cannot pass.
        if (fill)
            row.fill = [fill](Component& c, Entity target) { fill(dynamic_cast<T&>(c), target); };
        // The handle lister is captured by value because the parameter is gone once Row has
        // returned, long before the test calls the snapshot.
        row.snapshot = [handles](Core& core, Component& c) {
            // The handles are zeroed in a copy; doing it in the component itself would wipe them
            // before they are saved. The lister is given this copy too, so the pointers it returns
            // lead into the copy and are valid only while it lives.
            T copy(dynamic_cast<T&>(c));
            Snapshot snap;
            if (handles)
                for (ENTITYHANDLE* handle : handles(copy))
                {
                    // The name has to be read before the next step clears the id.
                    snap.targets.push_back(NameOf(core, handle->handleID));
                    // A handle to the target holds 4 before the save and 1 after it. Left in, that
                    // number would make two otherwise equal texts differ, so each id becomes 0 and
                    // the link is checked through its name instead.
                    handle->handleID = 0;
                }
            snap.text = WriteText(copy);
            return snap;
        };
        return row;
    }

    template <typename T>
    SceneRow Gameplay(COMPONENTID id, const char* type, std::function<std::vector<ENTITYHANDLE*>(T&)> handles = nullptr)
    {
        // The values come from SetSampleValues, which also receives the handle target so that a
        // component with handles can point at it. A component with an entity handle needs a lister
        // here as well, or its raw id stays in the text and differs after the reload.
        return Row<T>(id, type, Saved::Fields, [](T& c, Entity target) { TestSupport::SetSampleValues(c, target); },
                      handles);
    }

    // The scriptable's "Entity ID" is its owner, renumbered by the reload: the snapshot names the owner.
    SceneRow ScriptableRow()
    {
        // The row is built as usual for its fill, then its snapshot is replaced below, because the
        // id to take out is a plain member that belongs to the owner and not a handle to the
        // target.
        SceneRow row = Row<cScriptable>(COMPONENT_SCRIPTABLE, "cScriptable", Saved::Fields, [](cScriptable& c, Entity) {
            c.scriptNames = {"PlayerMovementScript", "CameraFollowScript"};
        });
        row.snapshot = [](Core& core, Component& c) {
            cScriptable copy(dynamic_cast<cScriptable&>(c));
            // The names are assigned on their own, so the snapshot holds the component's script
            // names whatever the copy constructor does with them.
            copy.scriptNames = dynamic_cast<cScriptable&>(c).scriptNames;
            Snapshot snap;
            snap.targets.push_back(NameOf(core, copy.entityID) == "Holder cScriptable" ? "<none>" : "owner lost");
            // The owner has been checked by now, and its id would differ in the text after the
            // reload.
            copy.entityID = 0;
            snap.text = WriteText(copy);
            return snap;
        };
        return row;
    }

    // The order matters at one place: the test takes holders[1] as the hierarchy's holder, so
    // cHeirachy must remain the second row. The number of rows must equal
    // REGISTERED_COMPONENT_COUNT, so a newly registered component type needs a row here too. Rows
    // with an empty-object form are given values, where they have any, to show that these do not
    // come back.
    std::vector<SceneRow> SceneRows()
    {
        using S = Saved;
        std::vector<SceneRow> rows = {
            Row<cEntityInfo>(COMPONENT_ENTITYINFO, "cEntityInfo", S::Fields, [](cEntityInfo& c, Entity) { c.usingPrefab = false; }),
            Row<cHeirachy>(COMPONENT_HEIRACHY, "cHeirachy", S::Fields, nullptr),
            Row<cTransform>(COMPONENT_TRANSFORM, "cTransform", S::Fields,
                            [](cTransform& c, Entity) {
                                // The transform is filled through its setters, unlike the
                                // cRectTransform row below, which writes the fields directly.
                                c.SetLocalPosition(Vector3D(3, 4, 1));
                                c.SetLocalRotation(0.5f);
                                c.SetLocalScale(Vector3D(2, 3, 0));
                            }),
            Row<cRectTransform>(COMPONENT_RECTTRANSFORM, "cRectTransform", S::Fields,
                                [](cRectTransform& c, Entity) {
                                    c.Position = Vector3D(3, 4, 0);
                                    c.Scale = Vector3D(2, 0.5f, 1);
                                    c.Pivot = Vector3D(0.25f, 0.75f, 0);
                                    c.Anchor = Vector3D(0.1f, 0.9f, 0.5f);
                                    c.Rotation = 0.3f;
                                }),
            Row<cSprite>(COMPONENT_SPRITE, "cSprite", S::Fields,
                        [](cSprite& c, Entity) {
                            c.layer = 3;
                            c.TextureName = "Hero.png";
                            c.SetSpriteColor(MathLib::Vector4D(0.5f, 0.25f, 1.0f, 0.75f));
                            // The two UV corners differ from each other, so a load that swapped
                            // them would change the text.
                            c.SetMinUV(MathLib::Vector2D(0.25f, 0.5f));
                            c.SetMaxUV(MathLib::Vector2D(0.5f, 1.0f));
                            c.SpriteOffset = MathLib::Vector2D(3.0f, -4.0f);
                            c.position = Vector3D(10.0f, 20.0f, 0.5f);
                            c.size = MathLib::Vector2D(64.0f, 32.0f);
                            c.Dimension = MathLib::Vector2D(256.0f, 64.0f);
                            c.mirrored = true;
                            c.shaderName = "Custom";
                        }),
            Row<cLabel>(COMPONENT_LABEL, "cLabel", S::Fields,
                       [](cLabel& c, Entity) {
                           // The doubled backslash puts a backslash and the letter n in the text,
                           // two characters and not a line break, so the save also has to carry a
                           // backslash through JSON escaping.
                           c.SetText("Hello\\nthere");
                           c.Layer = 4;
                           c.Alignment = CENTER;
                           c.SetFontColor(MathLib::Vector4D(1.0f, 0.5f, 0.0f, 1.0f));
                           c.FontName = "Other.ttf";
                           c.FontSize = 24;
                           c.CharPerLine = 30;
                           c.TextOffset = MathLib::Vector2D(10.0f, -5.0f);
                           c.Visible = false;
                       }),
            Row<cMask>(COMPONENT_MASK, "cMask", S::Fields,
                      [](cMask& c, Entity) {
                          c.TextureName = "Mask_Cloud.png";
                          c.SetMaxUV(MathLib::Vector2D(0.5f, 0.5f));
                      }),
            Row<cCamera>(COMPONENT_CAMERA, "cCamera", S::Fields, [](cCamera& c, Entity) { c.SetOrthographicSize(2.0f); }),
            Row<cAnimation>(COMPONENT_ANIMATION, "cAnimation", S::Fields,
                            [](cAnimation& c, Entity) {
                                c.frameCounter = 2;
                                c.currentAnimationDuration = 0.5f;
                                c.totalDuration = 1.5f;
                                c.Loop = true;
                                c.playInReverse = true;
                                c.animationDataName = "Zuz_Run.anim";
                            }),
            Row<cTimeline>(COMPONENT_TIMELINE, "cTimeline", S::Fields,
                           [](cTimeline& c, Entity) {
                               c.currentTime = 0.5f;
                               c.looping = true;
                               c.isPlaying = false;
                               // Names the scene's assets do not hold: the entries are kept all the same.
                               c.timelineNames = {"Timeline_1.timeline", "Glow.timeline"};
                               c.referenceNames = {"Color", "Radius"};
                               // Two null records keep this list as long as the two name lists
                               // above it.
                               c.timelineRecords = {nullptr, nullptr};
                           }),
            Row<cRigidBody>(COMPONENT_RIGIDBODY, "cRigidBody", S::Fields, [](cRigidBody& c, Entity) { c.GravityScale = 2.0f; }),
            Row<cCollider>(COMPONENT_COLLIDER, "cCollider", S::Fields, [](cCollider& c, Entity) { c.isTrigger = true; }),
            ScriptableRow(),
            Gameplay<cCritterAI>(COMPONENT_CRITTERAI, "cCritterAI"),
            Gameplay<cPlayerAttribute>(COMPONENT_PLAYERATTRIBUTE, "cPlayerAttribute"),
            Gameplay<cStamina>(COMPONENT_STAMINA, "cStamina"),
            Row<cUiLogic>(COMPONENT_UILOGIC, "cUiLogic", S::Fields,
                          [](cUiLogic& c, Entity) {
                              // The numbers and vectors in this row differ from field to field,
                              // including between a field and its partner ending in 2. A value
                              // loaded into the wrong one, such as 0.25 into DelayTime in place of
                              // 1.5, therefore shows up in the text.
                              c.DelayTime = 1.5f;
                              c.AnimateTime = 2.5f;
                              c.DelayTime2 = 0.25f;
                              c.AnimateTime2 = 0.75f;
                              c.RegenTime = 3.0f;
                              c.ActivateFlag = c.ResetFlag = c.ActivateFlag2 = c.ResetFlag2 = c.LevelUpFlag = true;
                              c.OriginalPosition = Vector3D(1, 2, 3);
                              c.NewPosition = Vector3D(4, 5, 6);
                              c.OriginalScale = Vector3D(0.5f, 0.5f, 1);
                              c.NewScale = Vector3D(2, 2, 1);
                              c.OriginalColor = MathLib::Vector4D(0.1f, 0.2f, 0.3f, 0.4f);
                              c.NewColor = MathLib::Vector4D(0.5f, 0.6f, 0.7f, 0.8f);
                              c.OriginalAnchor = Vector3D(0.1f, 0.2f, 0);
                              c.NewAnchor = Vector3D(0.8f, 0.9f, 0);
                              c.OriginalPosition2 = Vector3D(7, 8, 9);
                              c.NewPosition2 = Vector3D(-1, -2, -3);
                              c.OriginalScale2 = Vector3D(3, 3, 0);
                              c.NewScale2 = Vector3D(4, 4, 0);
                              c.OriginalColor2 = MathLib::Vector4D(0.9f, 0.8f, 0.7f, 0.6f);
                              c.NewColor2 = MathLib::Vector4D(0.0f, 0.25f, 0.5f, 0.75f);
                          }),
            Gameplay<cBouncyAttribute>(COMPONENT_BOUNCYATTRIBUTE, "cBouncyAttribute"),
            Gameplay<cCrumblingAttribute>(COMPONENT_CRUMBLINGATTRIBUTE, "cCrumblingAttribute"),
            Row<cPointLight>(COMPONENT_POINTLIGHT, "cPointLight", S::Fields, [](cPointLight& c, Entity) { c.SetRadius(5.0f); }),
            Row<cUiController>(COMPONENT_UICONTROLLER, "cUiController", S::EmptyObject, nullptr),
            Gameplay<cLinearMovementAttribute>(COMPONENT_LINEARMOVEMENTATTRIBUTE, "cLinearMovementAttribute"),
            Gameplay<cStaminaRechargeAtrribute>(COMPONENT_STAMINARECHARGEATTRIBUTE, "cStaminaRechargeAtrribute"),
            Row<cAITrigger>(COMPONENT_AITRIGGER, "cAITrigger", S::EmptyObject, [](cAITrigger& c, Entity) { c.a = 5.0f; }),
            Row<cMechanim>(COMPONENT_MECHANIM, "cMechanim", S::Fields,
                           [](cMechanim& c, Entity) {
                               // The lock is held over both steps, since Deserialize reads by the
                               // path "/M" from the text that was loaded just before. It ends with
                               // this function, so WriteText can take its own lock later.
                               const auto lock = Serializer::LockShared();
                               // The state is set by loading JSON instead of by assigning members.
                               // The two adjacent literals join into one string, which makes the
                               // key "Curr Anim State Index"; the space before the break is part
                               // of it.
                               TestSupport::LoadJsonText("{\"M\":{\"Curr Anim State Name\":\"Walk\",\"Curr Anim State "
                                                         "Index\":2,\"Anim Graph Name\":\"Villager.animgraph\"}}");
                               Deserialize<cMechanim>(c, "/M");
                           }),
            Gameplay<cPlayerInput>(COMPONENT_PLAYERINPUT, "cPlayerInput"),
            Gameplay<cTriggerSwitch>(COMPONENT_TRIGGERSWITCH, "cTriggerSwitch",
                                     [](cTriggerSwitch& c) { return std::vector<ENTITYHANDLE*>{&c.entityID}; }),
            Gameplay<cStaminaDrainAttribute>(COMPONENT_STAMINADRAINATTRIBUTE, "cStaminaDrainAttribute"),
            Gameplay<cLightBall>(COMPONENT_LIGHTBALL, "cLightBall",
                                 [](cLightBall& c) { return std::vector<ENTITYHANDLE*>{&c._attachedPlayerID}; }),
            Gameplay<cLightTrigger>(COMPONENT_LIGHTTRIGGER, "cLightTrigger"),
            Gameplay<cAttachAttribute>(COMPONENT_ATTACHATTRIBUTE, "cAttachAttribute",
                                       [](cAttachAttribute& c) { return std::vector<ENTITYHANDLE*>{&c._attachedEntityID}; }),
            Gameplay<cStaminaExpAttribute>(COMPONENT_STAMINAEXPATTRIBUTE, "cStaminaExpAttribute"),
            Gameplay<cPushForceAttribute>(COMPONENT_PUSHFORCEATTRIBUTE, "cPushForceAttribute"),
            Row<cAudioSource>(COMPONENT_AUDIOSOURCE, "cAudioSource", S::Fields, [](cAudioSource& c, Entity) { c.Loop = true; }),
            Gameplay<cBubblePitAttribute>(COMPONENT_BUBBLEPITATTRIBUTE, "cBubblePitAttribute"),
            // Only the class-wide sound names are saved: the handles and the count are not.
            Row<cStaminaBarUiController>(COMPONENT_STAMINABARUICONTROLLER, "cStaminaBarUiController", S::Fields,
                                         [](cStaminaBarUiController& c, Entity) {
                                             c.segmentCount = 3;
                                             c.ballList = {1, 2};
                                             cStaminaBarUiController::fillAudioOneThird = "FillOne.audio";
                                             cStaminaBarUiController::fillAudioTwoThird = "FillTwo.audio";
                                             cStaminaBarUiController::fillAudioThreeThird = "FillThree.audio";
                                         }),
            Row<cPauseMenuUiController>(COMPONENT_PAUSEMENUUICONTROLLER, "cPauseMenuUiController", S::EmptyObject, nullptr),
            Row<cGlobalLight>(COMPONENT_GLOBALLIGHT, "cGlobalLight", S::Fields,
                              [](cGlobalLight& c, Entity) { c.SetAmbienceIntensity(2.0f); }),
            Gameplay<cEpisodeLevelDirector>(COMPONENT_EPISODELEVELDIRECTOR, "cEpisodeLevelDirector"),
            Row<cTilemap>(COMPONENT_TILEMAP, "cTilemap", S::Fields,
                         [](cTilemap& c, Entity) {
                             c.gridDimension = 128.0f;
                             c.layer = 2;
                             const MathLib::Vector2D o;
                             // The three tiles cover two with the same texture name, one with
                             // another, and a negative coordinate, so the saved form has to keep
                             // several tiles per texture as well as several textures.
                             c.PaintTile(o, {1, 0}, {0, 0}, {0.5f, 0.5f}, "Ground.png");
                             c.PaintTile(o, {0, 2}, {0.5f, 0}, {1, 0.5f}, "Ground.png");
                             c.PaintTile(o, {-3, 1}, {0, 0}, {1, 1}, "Rock.png");
                         }),
            Gameplay<cCameraController>(COMPONENT_CAMERACONTROLLER, "cCameraController"),
            Row<cDialogue>(COMPONENT_DIALOGUE, "cDialogue", S::Fields,
                           [](cDialogue& c, Entity) {
                               // Both names must be among those that DialogueAssets loads, or the
                               // reload has no dialogue to find for them.
                               c.FirstDialog = "Intro.dialog";
                               c.RepeatDialog = "Again.dialog";
                               c.Transition = POP_UP_DOWN;
                               c.Animation = FADE_IN_OUT;
                               c.TransitionDuration = 0.25f;
                               c.TransitionOffset = MathLib::Vector2D(0.5f, -1.0f);
                               c.AutoplayInterval = MathLib::Vector2D(2.0f, 3.0f);
                           }),
            Gameplay<cRoom>(COMPONENT_ROOM, "cRoom"),
            Gameplay<cFadeEffect>(COMPONENT_FADEEFFECT, "cFadeEffect"),
            Row<cParticleEmitter>(COMPONENT_PARTICLEEMITTER, "cParticleEmitter", S::Fields,
                                 [](cParticleEmitter& c, Entity) {
                                     c.EmissionShape = EmissionShape::BOX;
                                     c.BoxDimensions = MathLib::Vector2D(2.0f, 3.0f);
                                     // Both velocities get the same pair (1, 2), so the text shows
                                     // that each was kept but would not tell the two apart.
                                     c.Velocity = c.FinalVelocity = MathLib::Vector2D(1.0f, 2.0f);
                                     c.EmissionRate = MathLib::Vector2D(5.0f, 0.25f);
                                     c.Boomerang = true;
                                     c.SetColorStart(MathLib::Vector4D(1.0f, 0.5f, 0.25f, 1.0f));
                                     c.Layer = 5;
                                     c.TextureName = "Spark.png";
                                     c.UseSpawnLimit = true;
                                     c.SpawnLimitPos = MathLib::Vector2D(1.0f, -1.0f);
                                 }),
            Row<cSpotLight>(COMPONENT_SPOTLIGHT, "cSpotLight", S::Fields, [](cSpotLight& c, Entity) { c.SetUpperLimit(0.5f); }),
            Gameplay<cTotemAttribute>(COMPONENT_TOTEMATTRIBUTE, "cTotemAttribute",
                                      [](cTotemAttribute& c) { return std::vector<ENTITYHANDLE*>{&c._attachedTextID}; }),
            Row<cDynamicBackground>(COMPONENT_DYNAMICBACKGROUND, "cDynamicBackground", S::Fields,
                                    [](cDynamicBackground& c, Entity) {
                                        c.Visible = true;
                                        c.SetTextPadding(MathLib::Vector2D(10.0f, 5.0f));
                                        c.TextureName = "Bubble.png";
                                        // Not in the texture table: the name must still be saved.
                                        c.TailTextureName = "Tail.png";
                                        c.SetMinUV(MathLib::Vector2D(0.5f, 0.0f));
                                    }),
            Row<cAnimationAttribute>(COMPONENT_ANIMATIONATTRIBUTE, "cAnimationAttribute", S::Fields,
                                     [](cAnimationAttribute& c, Entity) {
                                         c.lockUntilFinish = true;
                                         c.looping = true;
                                         c.spriteName = "Zuz.sprite";
                                         c.animationClip = "Zuz_Run.anim";
                                         c.animatorCondition = "Running";
                                     }),
            Row<cPlayerInventory>(COMPONENT_PLAYERINVENTORY, "cPlayerInventory", S::EmptyObject,
                                  [](cPlayerInventory& c, Entity target) { c.AddItem(nullptr, target); }),
            Gameplay<cCollectibleItem>(COMPONENT_COLLECTIBLEITEM, "cCollectibleItem"),
            Gameplay<cRockActivation>(COMPONENT_ROCKACTIVATION, "cRockActivation"),
            Gameplay<cGlobalLightTrigger>(COMPONENT_GLOBALLIGHTTRIGGER, "cGlobalLightTrigger",
                                          [](cGlobalLightTrigger& c) { return std::vector<ENTITYHANDLE*>{&c.realGlobalLightID}; }),
            Gameplay<cTriggerPlayerThought>(COMPONENT_TRIGGERPLAYERTHOUGHT, "cTriggerPlayerThought"),
            Gameplay<cLightPuffs>(COMPONENT_LIGHTPUFFS, "cLightPuffs"),
            Gameplay<cConditions>(COMPONENT_CONDITIONS, "cConditions"),
        };
        return rows;
    }

    // The entity info's saved fields but its id, which the reload renumbers.
    Snapshot InfoSnapshot(Core&, Component& c)
    {
        // Reads the live component without a copy, since nothing has to be blanked. The parts are
        // joined with "|" in a fixed order and the flags print as 0 or 1, so the usingPrefab =
        // false set by the row appears as "0" in fourth place. The target list is empty, which
        // leaves the text as the only thing compared.
        const cEntityInfo& info = dynamic_cast<cEntityInfo&>(c);
        return {info.entityName + "|" + info.entityTags.currentTag + "|" + std::to_string(info.isPrefab) + "|" +
                    std::to_string(info.usingPrefab) + "|" + info.prefabName,
                {}};
    }

    // The hierarchy's links, by name.
    Snapshot LinkSnapshot(Core& core, Component& c)
    {
        const cHeirachy& links = dynamic_cast<cHeirachy&>(c);
        return {"", {NameOf(core, links.parent), NameOf(core, links.leftChild), NameOf(core, links.rightSibling)}};
    }
}

TEST(WholeSceneSave, EveryComponentTypeSurvivesASaveThroughTheTemporaryFile)
{
    TestSupport::HeadlessCore ecs;
    TestSupport::SceneTestAssets assets;
    // Built after the assets because it writes into their directory. Locals are destroyed in
    // reverse order, so the dialogue instance is cleared before the assets and the core go away.
    const DialogueAssets dialogues(assets.dir);
    // The stamina bar row changes its class-wide sound names; they go back afterwards.
    struct SoundNames
    {
        // The current names are stored when the object is declared, which has to come before any
        // fill runs. Restoring them in the destructor also covers the early return of a failed
        // ASSERT, so later tests in the same process see the original names.
        std::string one = cStaminaBarUiController::fillAudioOneThird, two = cStaminaBarUiController::fillAudioTwoThird,
                    three = cStaminaBarUiController::fillAudioThreeThird;
        ~SoundNames()
        {
            cStaminaBarUiController::fillAudioOneThird = one;
            cStaminaBarUiController::fillAudioTwoThird = two;
            cStaminaBarUiController::fillAudioThreeThird = three;
        }
    } const restoreSoundNames;
    Core& core = ecs.core;
    World& world = ecs.WorldAt(0);
    std::vector<SceneRow> rows = SceneRows();
    // Stops here if a registered type has no row or a row is surplus, since the later checks would
    // silently miss that type.
    ASSERT_EQ(rows.size(), REGISTERED_COMPONENT_COUNT) << "one row per type";
    for (SceneRow& row : rows)
    {
        // The snapshot made by Row would write this component's own id, and for the hierarchy the
        // ids of its links, into the text. Both are replaced before the first snapshot is taken,
        // so the two sides of the comparison use the same function.
        if (row.id == COMPONENT_ENTITYINFO)
            row.snapshot = InfoSnapshot;
        if (row.id == COMPONENT_HEIRACHY)
            row.snapshot = LinkSnapshot;
    }

    // Ids 1 to 3 are used and freed first, so every id changes in the reload.
    for (int i = 0; i < 3; ++i)
        world.CreateEntity("Filler", false);
    // Relies on the three fillers having received ids 1 to 3; the check that the target gets 4
    // confirms that these ids were used up and not handed out again.
    for (Entity id = 1; id <= 3; ++id)
        world.DestroyEntity(id, false);
    const Entity target = world.CreateEntity(TARGET_NAME, false);
    ASSERT_EQ(target, 4u);

    // Runs parallel to rows: holders[i] owns the component described by rows[i]. Its ids are valid
    // only until the save reloads the world.
    std::vector<Entity> holders;
    for (const SceneRow& row : rows)
    {
        const Entity holder = world.CreateEntity(std::string("Holder ") + row.type, false);
        holders.push_back(holder);
        world.AddComponent(holder, row.id);
        Component* component = world.GetComponentById(holder, row.id);
        ASSERT_NE(component, nullptr) << row.type;
        // Every component is filled with the same target, which was created before the holders so
        // that its id is known here.
        if (row.fill)
            row.fill(*component, target);
    }
    // The hierarchy's holder is a child of the handle target.
    const Entity child = holders[1];
    // The link is made through the editor's event and not by writing the fields, so the parent's
    // and the child's side are set by the code that handles it. It has to happen before the
    // snapshots below, or they would record a hierarchy without a parent.
    ASSERT_TRUE(ecs.globalBus.Publish(new Editor_UI::OnModifyParentChildRelations{target, child, false}));

    // All snapshots are taken before the save, because SaveWorld destroys these components. Each
    // one is fetched again by holder and id.
    std::vector<Snapshot> before;
    for (std::size_t i = 0; i < rows.size(); ++i)
        before.push_back(rows[i].snapshot(core, *world.GetComponentById(holders[i], rows[i].id)));

    GameScene scene(assets.ScenePath("Whole.scene"), "Whole");
    testing::internal::CaptureStdout();
    // Saving and reloading happen inside this one call. Afterwards the ids in target and holders
    // are out of date, so entities are looked up by name from here on.
    ASSERT_TRUE(scene.SaveWorld(true));
    const std::string printed = testing::internal::GetCapturedStdout();
    // The output is captured around the save alone, and the search is for "[c", the start of a
    // message tagged with a component's type name.
    EXPECT_EQ(printed.find("[c"), std::string::npos) << "no component reported bad input: " << printed;
    // One holder per row plus the handle target. The fillers were destroyed before the save and
    // must not come back.
    ASSERT_EQ(world.GetEntityCount(), rows.size() + 1);
    EXPECT_EQ(core.FindEntityByNameInWorld(TARGET_NAME, 0), 1u) << "the reload renumbers from 1";

    for (std::size_t i = 0; i < rows.size(); ++i)
    {
        const SceneRow& row = rows[i];
        SCOPED_TRACE(row.type);
        const Entity holder = core.FindEntityByNameInWorld(std::string("Holder ") + row.type, 0);
        // An id of 0 is the lookup's answer for a name it did not find; real ids start at 1.
        ASSERT_NE(holder, 0u);
        Component* component = world.GetComponentById(holder, row.id);
        ASSERT_NE(component, nullptr) << "the component comes back";
        if (row.saved == Saved::StillOpen)
            continue;
        // Compared with a literal "{}" and not with the earlier snapshot, as the point is that
        // nothing is stored. Whether the values fell back to their defaults is checked after the
        // loop for the two types that were given some.
        if (row.saved == Saved::EmptyObject)
        {
            EXPECT_EQ(row.snapshot(core, *component).text, "{}");
            continue;
        }
        const Snapshot after = row.snapshot(core, *component);
        // Both texts come from the same writer, so number formatting cannot cause a difference. A
        // field that is not restored falls back to its default and shows up here, as long as the
        // row gave it another value.
        EXPECT_EQ(after.text, before[i].text);
        EXPECT_EQ(after.targets, before[i].targets);
        // Equality alone would also pass if both snapshots held the same wrong name, so the names
        // themselves are checked too.
        for (const std::string& name : after.targets)
            EXPECT_TRUE(name == TARGET_NAME || name == "<none>") << name;
    }
    // Checks the loaded link by its number as well: the child's parent was 4 and must now be the
    // target's new id, 1.
    EXPECT_EQ(dynamic_cast<cHeirachy*>(world.GetComponentById(core.FindEntityByNameInWorld("Holder cHeirachy", 0),
                                                              COMPONENT_HEIRACHY))
                  ->parent,
              1u);
    // Loaded empty-object components start from their defaults.
    const cAITrigger* marker = core.GetComponent<cAITrigger>(core.FindEntityByNameInWorld("Holder cAITrigger", 0));
    ASSERT_NE(marker, nullptr);
    // The row set this to 5 before the save. Since {} carries no value, 0 shows that the component
    // was built afresh and kept nothing from the old one.
    EXPECT_EQ(marker->a, 0.0f);
    const cPlayerInventory* inventory =
        core.GetComponent<cPlayerInventory>(core.FindEntityByNameInWorld("Holder cPlayerInventory", 0));
    ASSERT_NE(inventory, nullptr);
    // The row added an entry with a null item before the save, so both the list and the count have
    // something to lose.
    EXPECT_TRUE(inventory->collectedItems.empty());
    EXPECT_EQ(inventory->InventoryCount, 0);
}
