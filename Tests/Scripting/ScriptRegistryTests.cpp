// Script binding by name, the registry of the game's scripts and its factories, and the
// managed-script file record.

#include "Scripting/AmbientScripts.h"
#include "Scripting/CPPScriptResourceManager.h"
#include "Scripting/CSharpScriptResourceManager.h"
#include "Scripting/CameraScripts.h"
#include "Scripting/CritterScripts.h"
#include "Scripting/DialogueScripts.h"
#include "Scripting/Level/LevelScripts.h"
#include "Scripting/MenuScripts.h"
#include "Scripting/PlayerScripts.h"
#include "Scripting/SceneChainScripts.h"
#include "Scripting/StaminaDisplayScripts.h"
#include "Scripting/StaminaScripts.h"
#include "Scripting/TileScripts.h"
#include "Scripting/TriggerScripts.h"
#include "Scripting/VisualScripts.h"
#include "Support/HeadlessCore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <typeindex>
#include <vector>

namespace
{
    // One bit for each operation, in the order of OPERATIONS, so bit i stands for the name at
    // index i. S | F is 1 + 4 = 5, bits 0 and 2, which reads back as Start and FixedUpdate.
    enum Ops : unsigned
    {
        NONE = 0,
        S = 1,
        U = 2,
        F = 4,
        E = 8
    };
    // The order has to follow the bits of Ops, because the registry test pairs entry i with 1u <<
    // i. Swapping two names here would check the wrong operation for each row that overrides only
    // one of them.
    const char* const OPERATIONS[] = {"Start", "Update", "FixedUpdate", "End"};

    // What the tests expect of one registered name. The class is kept as a std::type_index because
    // a std::type_info can't be copied, while an index can be stored in a vector and compared.
    struct Row
    {
        // The name used for look-up, which need not be the name of the class:
        // "PreventStaminaRegenScript" makes a PreventStaminaRegenTriggerScript.
        const char* name;
        std::type_index type;
        // Ops bits joined with |. NONE is a real expectation too: such a script is registered and
        // can be made, but binds no operation.
        unsigned ops;
    };

    // Every registered name with the class it makes and the operations that class overrides.
    const std::vector<Row>& Rows()
    {
        // Built on the first call and shared afterwards, so the returned reference stays valid for
        // the whole run. A newly registered script needs a row here, and the two tests that expect
        // 86 names need the new count.
        static const std::vector<Row> rows = {
            {"PlayerMovementScript", typeid(PlayerMovementScript), S | U | F | E},
            {"CameraFollowScript", typeid(CameraFollowScript), U},
            {"SpriteScript", typeid(SpriteScript), U},
            {"CloudScript", typeid(CloudScript), U},
            {"BounceScript", typeid(BounceScript), U},
            {"SplashScreenScript", typeid(SplashScreenScript), U},
            {"ParentScript", typeid(ParentScript), U},
            {"LampText", typeid(LampText), U},
            {"LightText", typeid(LightText), U},
            {"LoreText", typeid(LoreText), U},
            {"TransitionScript", typeid(TransitionScript), S | U},
            {"StaminaBallBaseScript", typeid(StaminaBallBaseScript), U},
            {"CameraSmoothDamp", typeid(CameraSmoothDamp), S | U},
            {"CameraShake", typeid(CameraShake), S | U},
            {"StaminaBallScript", typeid(StaminaBallScript), U},
            {"StaminaMaskScript", typeid(StaminaMaskScript), U},
            {"OptionMusicMaskScript", typeid(OptionMusicMaskScript), U},
            {"OptionDialogMaskScript", typeid(OptionDialogMaskScript), U},
            {"OptionSoundMaskScript", typeid(OptionSoundMaskScript), U},
            {"StaminaGroupFollowScript", typeid(StaminaGroupFollowScript), U},
            {"StaminaExpVFXScript", typeid(StaminaExpVFXScript), U},
            {"StaminaGroupBallFollowScript", typeid(StaminaGroupBallFollowScript), U},
            {"StaminaGlassScript", typeid(StaminaGlassScript), U},
            {"StaminaSnailScript", typeid(StaminaSnailScript), U},
            {"CameraEffectsCinematicScript", typeid(CameraEffectsCinematicScript), U},
            {"CameraEffectsFadeScript", typeid(CameraEffectsFadeScript), S | U},
            {"OptionArrowScript", typeid(OptionArrowScript), U},
            {"SpecialOptionArrowScript", typeid(SpecialOptionArrowScript), U},
            {"UiControllerScript", typeid(UiControllerScript), S},
            {"MainMenuBGM", typeid(MainMenuBGM), S},
            {"PauseMenuUiControllerScript", typeid(PauseMenuUiControllerScript), S},
            {"StaminaBarUiControllerScript", typeid(StaminaBarUiControllerScript), S},
            {"RoomScript", typeid(RoomScript), NONE},
            {"CritterAIScript", typeid(CritterAIScript), S | F},
            {"LinearMovementScript", typeid(LinearMovementScript), S | U | F},
            {"AttachedEntityScript", typeid(AttachedEntityScript), S | U},
            {"Ambience_WaterDropletsScript", typeid(Ambience_WaterDropletsScript), S | U},
            {"BouncyTileScript", typeid(BouncyTileScript), S | U | F},
            {"CrumblingTileScript", typeid(CrumblingTileScript), S | U},
            {"LightActivatedTileScript", typeid(LightActivatedTileScript), S | U},
            {"AirVentScript", typeid(AirVentScript), U},
            {"BubblePitTileScript", typeid(BubblePitTileScript), U},
            {"StaminaPlantScript", typeid(StaminaPlantScript), S | U},
            {"StaminaExpBallScript", typeid(StaminaExpBallScript), NONE},
            {"ZevScript", typeid(ZevScript), S | F},
            {"ContactTriggerScript", typeid(ContactTriggerScript), S | U},
            {"InteractionTriggerScript", typeid(InteractionTriggerScript), S | U},
            {"TriggerTextScript", typeid(TriggerTextScript), S | U},
            {"TriggerSpriteScript", typeid(TriggerSpriteScript), S | U},
            {"TriggerAudioScript", typeid(TriggerAudioScript), S | U},
            {"TriggerAnimationScript", typeid(TriggerAnimationScript), S | U},
            {"MothTorchScript", typeid(MothTorchScript), S | U},
            {"TotemScript", typeid(TotemScript), S | U},
            {"PlayerAnimTrigger", typeid(PlayerAnimTrigger), S | U},
            {"PreventJumpTriggerScript", typeid(PreventJumpTriggerScript), S | U},
            {"PreventStaminaRegenScript", typeid(PreventStaminaRegenTriggerScript), S | U},
            {"LightPuffTriggerScript", typeid(LightPuffTriggerScript), S | U},
            {"GlobalLightingTriggerScript", typeid(GlobalLightingTriggerScript), S | F},
            {"TriggerLinearMovementScript", typeid(TriggerLinearMovementScript), S | U},
            {"TriggerPlayerTextScript", typeid(TriggerPlayerTextScript), S | F},
            {"RockActivationScript", typeid(RockActivationScript), S | U},
            {"VFXInstanceScript", typeid(VFXInstanceScript), S | U | E},
            {"CollectablesItemScript", typeid(CollectablesItemScript), S | U},
            {"OneWayDialogueTriggerScript", typeid(OneWayDialogueTriggerScript), S | U},
            {"TwoWayDialogueTriggerScript", typeid(TwoWayDialogueTriggerScript), S | U},
            {"TriggerDialogueScript", typeid(TriggerDialogueScript), S | U},
            {"PreventMovementTriggerScript", typeid(PreventMovementTriggerScript), S | U},
            {"InteractableHighlightScript", typeid(InteractableHighlightScript), S | U},
            {"TriggerPlayerThoughtsScript", typeid(TriggerPlayerThoughtsScript), S | U},
            {"AirOrbsPuzzleScript", typeid(AirOrbsPuzzleScript), S | U},
            {"LightActivatedPlatformScript", typeid(LightActivatedPlatformScript), S | U},
            {"InteractablesLightPuffsScript", typeid(InteractablesLightPuffsScript), S | U},
            {"ConditionStaminaTriggerScript", typeid(ConditionStaminaTriggerScript), S | U},
            {"StaminaScript", typeid(StaminaScript), S | U | F},
            {"LightBallScript", typeid(LightBallScript), S | U | F | E},
            {"GameLevelManagerScript", typeid(GameLevelManagerScript), S | U},
            {"NPCVillageAnimScript", typeid(NPCVillageAnimScript), S | U | E},
            {"PlayerThoughtsScript", typeid(PlayerThoughtsScript), S},
            {"LevelUpEffect", typeid(LevelUpEffect), S | U | E},
            {"VillageLevelScript", typeid(VillageLevelScript), S | U},
            {"EpisodeLevelScript", typeid(EpisodeLevelScript), S | U},
            {"CaveColumnLevelScript", typeid(CaveColumnLevelScript), S | U},
            {"LoadingScreenPercentage", typeid(LoadingScreenPercentage), S | U | E},
            {"SceneTransitionTriggerScript", typeid(SceneTransitionTriggerScript), S | U},
            {"EndingLevelScript", typeid(EndingLevelScript), S | U},
            {"TestingAnimatorGraph", typeid(TestingAnimatorGraph), S | U},
        };
        return rows;
    }

    // An override inherited from an intermediate class counts as the class's own, as its table
    // of virtual operations would show.
    class StartingBase : public KVR_Behaviour
    {
    public:
        // Not declared again in InheritsStart, so a bound "Start" on that class can only come from
        // here.
        void Start() override { ++starts; }
        int starts = 0;
    };
    // Overrides only End itself. With the inherited Start it must bind two operations and leave
    // Update unbound.
    class InheritsStart : public StartingBase
    {
    public:
        void End() override { ++ends; }
        int ends = 0;
    };

    // Counts its own calls, so a call reaching another instance shows.
    class CountingScript : public KVR_Behaviour
    {
    public:
        // The counter is the only effect of a call, so a test can tell exactly how often, and on
        // which object, Update ran.
        void Update() override { ++updates; }
        int updates = 0;
    };
}

// The same script goes through unbound, bound and bound twice, and its counter carries over from
// step to step, so the order of the checks matters.
TEST(ScriptBinding, BindsExactlyTheOverriddenOperationsByExactName)
{
    CountingScript script;
    EXPECT_EQ(script.GetBoundMethodCount(), 0u) << "a new script's map is empty";
    // Calling a name on an empty map is allowed and does nothing. Making a script does not bind
    // it: until BindScriptMethods runs, even an operation its class overrides can't be reached by
    // name.
    script.InvokeMethod("Update");
    EXPECT_EQ(script.updates, 0) << "nothing bound yet";

    // Only Update is overridden, so the count is 1 and not 4: operations left at the base class's
    // version get no entry.
    BindScriptMethods(script);
    EXPECT_EQ(script.GetBoundMethodCount(), 1u);
    // These cover real operations the class does not override and near misses of the bound name in
    // case and trailing space. One loose match would raise the counter above 0.
    for (const char* name : {"Start", "FixedUpdate", "End", "update", "Update ", "", "UPDATE"})
        script.InvokeMethod(name);
    // A null name is accepted and calls nothing. It stands outside the list because nullptr among
    // string literals would leave the braced list without a single element type.
    script.InvokeMethod(nullptr);
    EXPECT_EQ(script.updates, 0) << "only the exact bound name runs";
    script.InvokeMethod("Update");
    EXPECT_EQ(script.updates, 1);

    // The second binding must not add a second entry for Update, so the count stays at 1.
    BindScriptMethods(script);
    EXPECT_EQ(script.GetBoundMethodCount(), 1u) << "binding again changes nothing";

    // A script without overrides still has an empty map after binding, which is a valid state and
    // not a failed binding.
    RoomScript none;
    BindScriptMethods(none);
    EXPECT_EQ(none.GetBoundMethodCount(), 0u);
    for (const char* name : OPERATIONS)
        none.InvokeMethod(name); // nothing to call, no error

    InheritsStart derived;
    BindScriptMethods(derived);
    EXPECT_TRUE(derived.HasMethod("Start"));
    EXPECT_TRUE(derived.HasMethod("End"));
    EXPECT_FALSE(derived.HasMethod("Update"));
    // Being listed is not enough: the calls must also reach the inherited Start and the class's
    // own End, once each.
    derived.InvokeMethod("Start");
    derived.InvokeMethod("End");
    EXPECT_EQ(derived.starts, 1);
    EXPECT_EQ(derived.ends, 1);

    EXPECT_FALSE(script.IsDestroyRequested());
    // The request only sets a mark. The script object lives on and can still be called, and a
    // later call does not take the mark back.
    script.RequestDestroy();
    script.InvokeMethod("Update");
    EXPECT_TRUE(script.IsDestroyRequested()) << "the request stays";
}

TEST(ScriptRegistry, EveryNameMakesItsClassBoundToItsOverrides)
{
    // The operations are called on an empty world: a script finds none of its entities.
    TestSupport::HeadlessCore ecs;
    // A new registry knows no scripts. Load registers the names, so it has to come before any
    // look-up of a game script.
    CPPScriptResourceManager registry;
    EXPECT_TRUE(registry.GetScriptNames().empty()) << "empty before Load";
    registry.Load("", "");
    // Guards the table itself. If a row and its registration were dropped together, the two name
    // lists would still match, and only this count would fail.
    ASSERT_EQ(Rows().size(), 86u);
    std::vector<std::string> names = registry.GetScriptNames();
    // Both lists are sorted so that the comparison doesn't depend on the order of registration.
    // Comparing whole lists catches a name too many as well as one too few.
    std::sort(names.begin(), names.end());
    std::vector<std::string> expected;
    for (const Row& row : Rows())
        expected.push_back(row.name);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names, expected);

    for (const Row& row : Rows())
    {
        CPPWrapperBase* wrapper = registry.GetScriptWrapper(row.name);
        // ASSERT stops the test here, since the lines below dereference the wrapper and then its
        // prototype.
        ASSERT_NE(wrapper, nullptr) << row.name;
        ASSERT_NE(wrapper->GetPrototype(), nullptr) << row.name;
        // typeid on the dereferenced pointer gives the class of the actual object, not
        // KVR_Behaviour, so a name registered with the wrong class fails even if that class is
        // derived from the right one.
        EXPECT_EQ(std::type_index(typeid(*wrapper->GetPrototype())), row.type) << row.name;
        // The caller owns the new script. The unique_ptr deletes it at the end of each round,
        // while the prototype stays with the wrapper.
        std::unique_ptr<KVR_Behaviour> script(wrapper->NewBoundScript());
        EXPECT_EQ(std::type_index(typeid(*script)), row.type) << row.name;
        // Checks both directions, so an operation bound without being overridden fails as well.
        // For ZevScript, ops is 5: 5 & 1 and 5 & 4 are nonzero, so Start and FixedUpdate must be
        // bound, while 5 & 2 and 5 & 8 are 0, so Update and End must not.
        for (unsigned bit = 0; bit < 4; ++bit)
            EXPECT_EQ(script->HasMethod(OPERATIONS[bit]), (row.ops & (1u << bit)) != 0) << row.name << " " << OPERATIONS[bit];
        // The initial state is read before any operation is called, because the calls below may
        // change it. Entity id 0 means the script has not been given to an entity.
        EXPECT_EQ(script->entityID, 0u);
        EXPECT_FALSE(script->isStarted);
        EXPECT_FALSE(script->IsDestroyRequested());
        // All four names are called on every script in life-cycle order, on the same instance, so
        // End also runs after whatever Start left behind. Names that are not bound do nothing.
        for (const char* name : OPERATIONS)
            script->InvokeMethod(name); // with nothing to work on, any call returns
    }
}

TEST(ScriptRegistry, LookUpIsExactAndTheAliasMakesTheTriggerClass)
{
    CPPScriptResourceManager registry;
    registry.Load("", "");
    std::unique_ptr<KVR_Behaviour> alias(registry.GetScriptWrapper("PreventStaminaRegenScript")->NewBoundScript());
    // dynamic_cast gives null for an object of another class, so this proves which class the alias
    // makes, not merely that it makes one.
    EXPECT_NE(dynamic_cast<PreventStaminaRegenTriggerScript*>(alias.get()), nullptr);
    // The class's own name comes first: the class is registered under the alias only. The others
    // differ from a registered name in case or in a space at either end, or match none, and each
    // must give null instead of the nearest script.
    for (const char* name : {"PreventStaminaRegenTriggerScript", "playermovementscript", "PlayerMovementScript ", "",
                             " PlayerMovementScript", "NoSuchScript"})
        EXPECT_EQ(registry.GetScriptWrapper(name), nullptr) << '"' << name << '"';
    EXPECT_EQ(registry.GetScriptWrapper(nullptr), nullptr);
}

// Every value expected here is nonzero or non-empty, so an object that was merely zeroed by {}
// would fail. The values have to come from the classes' own initialisers.
TEST(ScriptRegistry, InstancesStartWithTheirInitialValues)
{
    PlayerMovementScript player{};
    EXPECT_TRUE(player._jumpArmed);
    EXPECT_TRUE(player._wasStunned);
    EXPECT_EQ(player._idleVariationDelayMin, 3.0f);
    EXPECT_EQ(player._idleVariationDelayMax, 7.0f);
    LightBallScript ball{};
    // The light ball has the same pair of fields as the player but a shorter range, 2 to 4 instead
    // of 3 to 7, so the two can't share one set of defaults.
    EXPECT_EQ(ball._idleVariationDelayMin, 2.0f);
    EXPECT_EQ(ball._idleVariationDelayMax, 4.0f);
    CameraSmoothDamp damp{};
    EXPECT_EQ(damp._shakeDuration, 4.0f);
    EXPECT_TRUE(damp._isShaking);
    EXPECT_EQ(damp._shakeStrength, 1.0f);
    CameraShake shake{};
    EXPECT_EQ(shake._shakeDuration, 4.0f);
    EXPECT_TRUE(shake._isShaking);
    EXPECT_TRUE(SplashScreenScript{}.logoAnimationPending);
    ZevScript zev{};
    EXPECT_EQ(zev._line, "HOWDY ZUZ !");
    EXPECT_EQ(zev._lineDuration, 3.0f);
    StaminaPlantScript plant{};
    // The f suffix matters: 0.6 has no exact binary form, so 0.6f and the double 0.6 are different
    // values and an exact comparison between them fails.
    EXPECT_EQ(plant._replayPause, 0.6f);
    EXPECT_EQ(plant._effectReplayPeriod, 3.5f);
    EpisodeLevelScript episode{};
    EXPECT_TRUE(episode._isSetUp);
    EXPECT_EQ(episode._debugKeyCooldown, 1.0f);
    EXPECT_TRUE(CaveColumnLevelScript{}._isSetUp);
    NPCVillageAnimScript npc{};
    EXPECT_EQ(npc._state, 1);
    EXPECT_EQ(npc._stateAfterDialogue, 1);
    EXPECT_EQ(BouncyTileScript{}._savedIsRotatable, 1);
    CritterAIScript critter{};
    EXPECT_TRUE(critter._animation.playAnimationFlag) << "the animation record's defaults";
    EXPECT_EQ(critter._sprite.SpriteColor.w, 1.0f) << "the sprite record's defaults";
    EXPECT_EQ(GlobalLightingTriggerScript{}._startLight.AmbienceIntensity, 1.0f);
}

// Uses a registry that was never loaded, holding one test class, so the counts depend on the
// wrapper alone and not on a game script.
TEST(ScriptRegistry, InstancesAreDistinctAndEachBoundToItself)
{
    CPPScriptResourceManager registry;
    registry.Register<CountingScript>("Counting");
    CPPWrapperBase* wrapper = registry.GetScriptWrapper("Counting");
    ASSERT_NE(wrapper, nullptr);
    // Binds the prototype only. NewBoundScript binds each new instance by itself, as the registry
    // test shows by never calling BindScript.
    wrapper->BindScript();
    std::unique_ptr<KVR_Behaviour> first(wrapper->NewBoundScript());
    std::unique_ptr<KVR_Behaviour> second(wrapper->NewBoundScript());
    ASSERT_NE(first.get(), second.get());
    // The uneven calls, two and one, tell the instances apart. Were both bound to the same object,
    // one counter would read 3 and the other 0.
    first->InvokeMethod("Update");
    first->InvokeMethod("Update");
    second->InvokeMethod("Update");
    EXPECT_EQ(static_cast<CountingScript*>(first.get())->updates, 2);
    EXPECT_EQ(static_cast<CountingScript*>(second.get())->updates, 1);
    // The prototype must stay untouched by its instances. If they carried bindings that point at
    // it, the three calls would have been counted here.
    auto* prototype = static_cast<CountingScript*>(wrapper->GetPrototype());
    EXPECT_EQ(prototype->updates, 0);
    EXPECT_EQ(prototype->entityID, 0u);
    EXPECT_FALSE(prototype->isStarted);
    EXPECT_TRUE(prototype->HasMethod("Update")) << "BindScript bound the prototype";

    // Drops the prototype but not the wrapper, which can still be used. The pointer taken above
    // must not be used after this, while the two instances belong to their unique_ptrs and are
    // unaffected.
    wrapper->DestroyScript();
    EXPECT_EQ(wrapper->GetPrototype(), nullptr);
    wrapper->BindScript(); // nothing to bind
    // CreateScript and BindScript are separate steps, unlike NewBoundScript, which does both. The
    // earlier binding went with the old prototype, so the new one starts with an empty map.
    wrapper->CreateScript();
    ASSERT_NE(wrapper->GetPrototype(), nullptr);
    EXPECT_EQ(wrapper->GetPrototype()->GetBoundMethodCount(), 0u) << "a new prototype is not bound";
}

TEST(ScriptRegistry, FirstRegistrationWinsAndClearKeepsTheNames)
{
    CPPScriptResourceManager registry;
    registry.Load("", "");
    // Kept to compare addresses: an equal pointer after the second Load shows that the wrapper was
    // not replaced by an identical new one.
    CPPWrapperBase* before = registry.GetScriptWrapper("CameraShake");
    registry.Load("", "");
    EXPECT_EQ(registry.GetScriptWrapper("CameraShake"), before) << "a second Load changes nothing";
    // A taken name is refused with false and the existing wrapper stays. The next checks confirm
    // it: the prototype is still a CameraShake and the count is 86, not 87.
    EXPECT_FALSE(registry.Register<CountingScript>("CameraShake"));
    EXPECT_NE(dynamic_cast<CameraShake*>(registry.GetScriptWrapper("CameraShake")->GetPrototype()), nullptr);
    EXPECT_EQ(registry.GetScriptNames().size(), 86u);
    EXPECT_EQ(registry.GetMemoryUsage(), 0u);

    // Clear empties every entry but keeps its name, so a look-up gives null for a name that is
    // still listed. Wrapper pointers taken earlier, such as before, must not be used from here on.
    registry.Clear();
    for (const Row& row : Rows())
        EXPECT_EQ(registry.GetScriptWrapper(row.name), nullptr) << row.name;
    EXPECT_EQ(registry.GetScriptNames().size(), 86u) << "cleared names are still listed";
    // The names still count as taken after Clear, so Load registers nothing anew. Loading again
    // does not bring a cleared registry back into use; a new registry is needed.
    registry.Load("", "");
    EXPECT_EQ(registry.GetScriptWrapper("CameraShake"), nullptr) << "a cleared name keeps its empty entry";
}

TEST(CSharpScripts, RecordsSourcesAndAssembliesByExactExtension)
{
    CSharpScriptResourceManager manager;
    // Pairs of file name and path. Only the first Player.cs and Game.dll are recorded. The rest
    // differ in case, have another extension, repeat a name, carry .cs only on a folder, or have
    // .cs before the final extension. A search for ".cs" anywhere in the path would wrongly accept
    // the last two.
    const char* const files[][2] = {
        {"Player.cs", "Assets/Scripts/Player.cs"},   {"Game.dll", "Assets/Bin/Game.dll"},
        {"Upper.CS", "Assets/Scripts/Upper.CS"},     {"Upper.Dll", "Assets/Bin/Upper.Dll"},
        {"notes.txt", "Assets/notes.txt"},           {"Player.cs", "Assets/Other/Player.cs"},
        {"NoDot", "Assets/folder.cs/NoDot"},         {"Tool.cs.bak", "Assets/Tool.cs.bak"},
    };
    for (const auto& file : files)
        manager.Load(file[0], file[1]);
    // A null name is ignored even though the path has a matching extension.
    manager.Load(nullptr, "x.cs");
    // Nine calls to Load leave one source and one assembly, each kept in its own list.
    EXPECT_EQ(manager.GetSourceCount(), 1u);
    EXPECT_EQ(manager.GetAssemblyCount(), 1u);
    EXPECT_EQ(manager.GetSourcePath("Player.cs"), "Assets/Scripts/Player.cs") << "the first path stays";
    EXPECT_EQ(manager.GetAssemblyPath("Game.dll"), "Assets/Bin/Game.dll");
    EXPECT_EQ(manager.GetSourcePath("Upper.CS"), "");
    // Neither call removes a record, so the source loaded above must still be counted afterwards.
    manager.Unload("Player.cs");
    manager.Clear();
    EXPECT_EQ(manager.GetSourceCount(), 1u) << "Unload and Clear do nothing";
    EXPECT_EQ(manager.GetMemoryUsage(), 0u);
}
