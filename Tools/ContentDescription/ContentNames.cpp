/*
 * Checks a scene's entities against a fixed table of the names, components and scripts that scene
 * needs, and returns the problems as text. Small builder functions make one rule set per scene,
 * and Table keys them by scene file name. Check picks the set and feeds it to a Checker, which
 * indexes the entities by name once and gathers problems as its tests run. Levels get a further
 * test against the names held in the static fields of cEpisodeLevelDirector. Those fields outlive
 * a scene, so ResetSharedNames has to run before a description is read, and Check after it.
 */
#include "Tools/ContentDescription/ContentNames.h"

#include "Architecture/ECS/World.h"
#include "GameComponents/Core/cEntityInfo.h"
#include "GameComponents/Core/cScriptable.h"
#include "GameComponents/Gameplay/cLevelComponents.h"

#include <algorithm>
#include <map>

namespace ContentNames
{
    namespace
    {
        // A name the code looks up, what the code reads on it, and whether several may carry it.
        struct Rule
        {
            // The tables fill this struct with braced lists in declaration order: name,
            // components, scripts, set. Reordering the fields would change or break those lists.
            std::string name;
            std::vector<std::string> components;
            std::vector<std::string> scripts; // in the order they must run
            // When false, a second entity with the name is reported. When true, the duplicates are
            // accepted and each of them must carry the components and scripts.
            bool set = false;
        };

        // What one scene file must satisfy. The two lists are data that Check walks, while the two
        // flags switch on tests that are written as code in Checker because a name rule cannot
        // express them.
        struct SceneRules
        {
            std::vector<Rule> names;
            std::vector<std::string> scriptsSomewhere; // each on some entity, whatever its name
            bool loadingIcon = false;
            // Turns on Checker::Level, which looks up names that are known only once the scene's
            // description has been read.
            bool level = false;
        };

        const std::vector<std::string> UI = {"cRectTransform", "cSprite", "cUiLogic"};

        // A menu slot: the menus find it by name and tween it through its cUiLogic.
        Rule Slot(const std::string& name) { return {name, {"cUiLogic"}, {}, false}; }

        // Appends to the list and does not look for names already in it, so a name given twice
        // would be checked twice and its problems reported twice.
        void AddSlots(std::vector<Rule>& rules, const std::vector<std::string>& names)
        {
            for (const std::string& name : names)
                rules.push_back(Slot(name));
        }

        // The options rows and the Yes/No block, shared by the main menu and the pause book.
        void AddOptionsAndConfirmation(std::vector<Rule>& rules)
        {
            // Each entry here becomes a requirement of both the main menu and the pause screen, so
            // a slot that only one of them has belongs in that scene's own builder.
            AddSlots(rules, {"PausedOptionsCanvas", "PausedBlackOverlayBG", "PausedOptionsText", "PausedOptionsLineDecor"});
            // Every row is joined with every part, 3 rows by 11 parts, giving 33 slots from
            // "PausedMusicText" to "PausedBrightnessIcon". A new part is therefore demanded of all
            // three rows.
            for (const char* row : {"PausedMusic", "PausedSound", "PausedBrightness"})
                for (const char* part : {"Text", "BackBar", "SliderBar", "SliderKnob", "UnShell_L", "UnShell_R", "Shell_L",
                                         "Shell_R", "Arrow_L", "Arrow_R", "Icon"})
                    rules.push_back(Slot(std::string(row) + part));
            AddSlots(rules, {"PausedBackText", "PausedBackIcon", "ConfirmationCanvas", "ConfirmationBlackOverlayBG",
                             "ConfirmationText", "ConfirmationYesText", "ConfirmationYesIcon", "ConfirmationNoText",
                             "ConfirmationNoIcon", "ConfirmationLineDecor"});
            rules.push_back({"ButtonsAudio", {"cAudioSource"}, {}, false});
        }

        SceneRules Splash()
        {
            SceneRules scene;
            for (const char* logo : {"Corvane", "CorvaneCopyright", "FMOD"})
                scene.names.push_back({logo, UI, {}, false});
            // The rule holds its own copy of the UI list, so adding cAnimation to it leaves the
            // logos' rules as they were.
            Rule animated{"Vell Kora", UI, {}, false};
            animated.components.push_back("cAnimation");
            scene.names.push_back(animated);
            scene.scriptsSomewhere = {"SplashScreenScript"};
            return scene;
        }

        SceneRules LoadingScreen()
        {
            SceneRules scene;
            scene.loadingIcon = true;
            scene.scriptsSomewhere = {"LoadingScreenPercentage"};
            return scene;
        }

        SceneRules MainMenu()
        {
            SceneRules scene;
            std::vector<Rule>& rules = scene.names;
            rules.push_back({"UiController", {"cUiController"}, {"UiControllerScript"}, false});
            AddSlots(rules, {"SkyBG", "TitleScreenGameLogo", "TitleScreenInfoText01", "TitleScreenInfoText02"});
            // Numbers are padded to two digits: 1 to 9 give "LightPuff01" to "LightPuff09", and 10
            // takes the prefix without the zero to give "LightPuff10".
            for (int i = 1; i <= 10; ++i)
                rules.push_back(Slot(std::string(i < 10 ? "LightPuff0" : "LightPuff") + std::to_string(i)));
            AddSlots(rules, {"CloudBG", "Cliff", "LeftMG", "GameLogo", "StartGameText", "StartGameIcon", "OptionsText",
                             "OptionsIcon", "CreditsText", "CreditsIcon", "QuitGameText", "QuitGameIcon"});
            AddOptionsAndConfirmation(rules);
            AddSlots(rules, {"HowToPlayJump", "HowToPlayLArrow", "HowToPlayRArrow", "HowToPlaySpace", "HowToPlayText",
                             "HowToPlayThrow", "HowToPlayWalk", "HowToPlayX", "HowToPlayText2", "HowToPlayIcon"});
            rules.push_back({"BGM_Music", {"cAudioSource"}, {"MainMenuBGM"}, false});
            AddSlots(rules, {"OptionsForeground", "OptionsBackground", "OptionsTransition", "OptionsVignette",
                             "HowToPlayLineDecor", "Credits_Text", "CreditsLineDecor", "QOBA_Text", "QOBA_Grp",
                             "ZUNO_Text", "ZUNO_Grp", "KEST_Text", "KEST_Grp", "PYM_Text", "PYM_Grp", "President_Text",
                             "President_Name", "Instructors_Text", "Instructors_Grp", "Executives_Text",
                             "Executives_Left", "Executives_Right", "Executive_Right", "Thanks_Text", "ThanksGrp",
                             "FMOD_Image", "MadeWithFMOD", "CorvaneCopyright", "UI_Next_1", "UI_Prev_1"});
            return scene;
        }

        SceneRules PauseScreen()
        {
            SceneRules scene;
            std::vector<Rule>& rules = scene.names;
            rules.push_back({"PausedMenuUIController", {"cPauseMenuUiController"}, {"PauseMenuUiControllerScript"}, false});
            AddSlots(rules, {"PausedMenuCanvas", "BookBlackOverlayBG", "BookText", "BookZuzLogo", "BookButtonsGroup",
                             "BookResumeText", "BookResumeIcon", "BookRestartLevelText", "BookRestartLevelIcon",
                             "BookOptionsText", "BookOptionsIcon", "BookExitToMainMenuText", "BookExitToMainMenuIcon",
                             "BookQuitGameText", "BookQuitGameIcon", "BookProgressGroup", "BookLineDecor1",
                             "BookControlsText", "BookControlsInfo", "BookLineDecor2"});
            rules.push_back({"Book", {"cUiLogic", "cTimeline"}, {}, false});
            rules.push_back({"BookOpenAudio", {"cAudioSource"}, {}, false});
            AddOptionsAndConfirmation(rules);
            scene.scriptsSomewhere = {"LampText"};
            return scene;
        }

        SceneRules Level()
        {
            SceneRules scene;
            scene.level = true;
            // Checker::Level looks the director up by this same literal, so the two must be
            // changed together.
            scene.names.push_back({"Episode_LevelDirector_Prefab", {"cEpisodeLevelDirector"}, {"EpisodeLevelScript"}, false});
            scene.names.push_back({"Game Camera Entity", {"cTransform", "cCamera"}, {"CameraSmoothDamp"}, false});
            scene.names.push_back({"ZuzLevelUpRoom", {"cTransform", "cRoom"}, {}, false});
            scene.scriptsSomewhere = {"GameLevelManagerScript"};
            return scene;
        }

        SceneRules Ending()
        {
            // Level returns a fresh value, so the additions below affect the ending alone. The
            // ending keeps all the level's rules, including the level flag and
            // GameLevelManagerScript.
            SceneRules scene = Level();
            std::vector<Rule>& rules = scene.names;
            rules.push_back({"EndingTrigger", {"cCollider", "cTriggerSwitch"}, {"ContactTriggerScript"}, false});
            rules.push_back({"Statue", {"cSprite", "cAnimation"}, {}, false});
            rules.push_back({"Moth", {"cSprite", "cAnimation"}, {}, false});
            // The dialogue trigger reads the switch before the driver turns it back off.
            rules.push_back({"Grandmoth",
                             {"cTransform", "cCollider", "cTriggerSwitch", "cDialogue", "cLabel", "cDynamicBackground",
                              "cAudioSource"},
                             {"TwoWayDialogueTriggerScript", "ContactTriggerScript"},
                             false});
            // ContactTriggerScript comes first here and last on Grandmoth. The list order is what
            // Carries enforces, so swapping the two entries would reverse the demand.
            rules.push_back({"RockHeap",
                             {"cTransform", "cCollider", "cTriggerSwitch", "cRockActivation"},
                             {"ContactTriggerScript", "RockActivationScript"},
                             false});
            scene.scriptsSomewhere.push_back("EndingLevelScript");
            return scene;
        }

        const std::map<std::string, SceneRules>& Table()
        {
            // Built on the first call and kept for the rest of the run. Being local to the
            // function, it is not built during start-up ahead of the UI list that Splash copies,
            // unless some other start-up code calls Check. Scenes that share a builder each hold
            // their own copy of its rules.
            static const std::map<std::string, SceneRules> table = {
                {"Splash_Screen.scene", Splash()},   {"LoadingScreenScene.scene", LoadingScreen()},
                {"LoadingScreen2.scene", LoadingScreen()}, {"MainMenu.scene", MainMenu()},
                {"PauseScreen.scene", PauseScreen()}, {"Village.scene", Level()},
                {"CaveColumn2.scene", Level()},       {"UndergroundL1.scene", Level()},
                {"EndingLevel.scene", Ending()},
            };
            return table;
        }

        // Runs the tests for one scene and collects their messages in the order the tests are
        // called. It keeps references to the world, the entities and the places, so all three must
        // outlive it and stay unchanged while it is in use. Entities are handled by their index in
        // the list, because that index also finds their place.
        class Checker
        {
        public:
            Checker(World& world, const std::vector<Entity>& entities, const std::vector<std::string>& places,
                    const std::string& source)
                : _world(world), _entities(entities), _places(places), _source(source)
            {
                // Indexes are added in rising order, so the first one under a name is the earliest
                // entity and the second is the one reported as a duplicate. An entity without
                // cEntityInfo gets no name entry, but the tests that walk all entities still see
                // it.
                for (std::size_t i = 0; i < entities.size(); ++i)
                    if (const cEntityInfo* info = world.GetComponentManager().GetComponent<cEntityInfo>(entities[i]))
                        _byName[info->entityName].push_back(i);
            }

            std::vector<std::string>& Problems() { return _problems; }

            void Name(const Rule& rule)
            {
                const auto found = _byName.find(rule.name);
                if (found == _byName.end())
                    return Report(_source, "no entity named \"" + rule.name + "\"");
                // A duplicate ends the test for this rule: with three entities of one name, only
                // the second is reported, and none has its components or scripts checked until the
                // name is unique.
                if (!rule.set && found->second.size() > 1)
                    return Report(Place(found->second[1]), "a second entity named \"" + rule.name + "\" (the first at " +
                                                               Place(found->second[0]) + ")");
                for (const std::size_t index : found->second)
                    Carries(index, rule);
            }

            void ScriptSomewhere(const std::string& script)
            {
                // One entity running the script is enough, and further ones are not reported.
                for (std::size_t i = 0; i < _entities.size(); ++i)
                    if (ScriptIndex(_entities[i], script) >= 0)
                        return;
                Report(_source, "no entity runs " + script);
            }

            // Entity 2, the second written, is the icon the loader's end animates.
            void LoadingIcon()
            {
                // The size is tested first so that index 1 is read only when it exists. With fewer
                // than two entities there is no place to blame, and the report falls back to the
                // source.
                const bool carries = _entities.size() > 1 && Has(_entities[1], "cSprite") && Has(_entities[1], "cAnimation");
                if (!carries)
                    Report(_entities.size() > 1 ? Place(1) : _source,
                           "the second entity must be the loading icon, with a cSprite and a cAnimation");
            }

            // The player, every entity the director names, and an exit.
            void Level()
            {
                // The player is checked under this literal name, apart from the director's
                // playerName below, which only has to name some entity.
                Name({"PlayerZuz", {"cTransform", "cRigidBody", "cCollider", "cPlayerAttribute"}, {"PlayerMovementScript"}, false});
                const auto director = _byName.find("Episode_LevelDirector_Prefab");
                // The missing director was already reported by its own rule in the table, so
                // nothing is added here. The search for an exit is skipped as well.
                if (director == _byName.end())
                    return;
                const struct
                {
                    const char* field;
                    // Refers to the director's static string instead of copying it, so the value
                    // compared is whatever the last description read, or the reset, left there.
                    const std::string& value;
                    bool set;
                } names[] = {
                    {"playerName", cEpisodeLevelDirector::playerName, false},
                    {"totemName", cEpisodeLevelDirector::totemName, true},
                    {"endTriggerName", cEpisodeLevelDirector::endTriggerName, true},
                    {"fadeToBlackName", cEpisodeLevelDirector::fadeToBlackName, false},
                };
                const std::string where = Place(director->second[0]);
                for (const auto& named : names)
                {
                    // Emptiness is tested before the lookup, since an entity whose own name is
                    // empty would otherwise match. The at calls further down rely on the count
                    // test having found the name.
                    if (named.value.empty())
                        Report(where, std::string("the director's \"") + named.field + "\" is empty");
                    else if (_byName.count(named.value) == 0)
                        Report(where, std::string("the director's \"") + named.field + "\" names \"" + named.value +
                                          "\", which no entity is");
                    else if (!named.set && _byName.at(named.value).size() > 1)
                        Report(Place(_byName.at(named.value)[1]), "a second entity named \"" + named.value + "\"");
                }
                bool exit = false;
                // Both conditions must hold on the same entity. A switch on one and the transition
                // script on another do not make an exit, and the loop stops at the first entity
                // that has both.
                for (std::size_t i = 0; i < _entities.size() && !exit; ++i)
                    exit = Has(_entities[i], "cTriggerSwitch") &&
                           ScriptIndex(_entities[i], "SceneTransitionTriggerScript") >= 0;
                if (!exit)
                    Report(_source, "no exit: an entity with a cTriggerSwitch and SceneTransitionTriggerScript");
            }

        private:
            void Carries(std::size_t index, const Rule& rule)
            {
                const Entity entity = _entities[index];
                for (const std::string& component : rule.components)
                    if (!Has(entity, component))
                        Report(Place(index), "\"" + rule.name + "\" has no " + component);
                // Holds the furthest position found so far. If Grandmoth runs ContactTriggerScript
                // at 0 and TwoWayDialogueTriggerScript at 1, the first listed script sets this to
                // 1, and the next is found at 0, which is less, so the order is reported.
                int last = -1;
                for (const std::string& script : rule.scripts)
                {
                    const int at = ScriptIndex(entity, script);
                    if (at < 0)
                        Report(Place(index), "\"" + rule.name + "\" does not run " + script);
                    else if (at < last)
                        Report(Place(index), "\"" + rule.name + "\" runs " + script + " before " + rule.scripts.front());
                    // A missing script gives -1, and taking the larger value keeps the earlier
                    // position, so one absent script is not also reported as an ordering problem.
                    last = std::max(last, at);
                }
            }

            bool Has(Entity entity, const std::string& className)
            {
                const auto& ids = _world.GetComponentManager()._componentTypeIds;
                // The type ids are looked up with "class " in front, so "cSprite" is sought as
                // "class cSprite". A name that is not registered counts as not carried, so a
                // misspelt component in the table shows up as a missing one on the entity.
                const auto type = ids.find("class " + className);
                if (type == ids.end())
                    return false;
                return _world.GetSignature(entity).test(type->second);
            }

            // The script's position in the entity's run order; -1 when the entity does not run it.
            int ScriptIndex(Entity entity, const std::string& script)
            {
                const cScriptable* scripts = _world.GetComponentManager().GetComponent<cScriptable>(entity);
                if (scripts == nullptr)
                    return -1;
                // The match is on the exact script name, and if it is listed twice the first
                // position counts.
                const auto found = std::find(scripts->scriptNames.begin(), scripts->scriptNames.end(), script);
                if (found == scripts->scriptNames.end())
                    return -1;
                return static_cast<int>(found - scripts->scriptNames.begin());
            }

            // Falls back to the source when the list of places is shorter than the list of
            // entities, so a message always has something in front of it.
            std::string Place(std::size_t index) const { return index < _places.size() ? _places[index] : _source; }

            void Report(const std::string& where, const std::string& message) { _problems.push_back(where + ": " + message); }

            World& _world;
            const std::vector<Entity>& _entities;
            const std::vector<std::string>& _places;
            const std::string _source;
            std::map<std::string, std::vector<std::size_t>> _byName;
            std::vector<std::string> _problems;
        };
    }

    std::vector<std::string> Check(World& world, const std::string& sceneFile, const std::vector<Entity>& entities,
                                   const std::vector<std::string>& places, const std::string& source)
    {
        // The key is the exact file name with no folder, such as "Village.scene". Any other
        // spelling finds no rules and gives the same empty result as a scene that passes.
        const auto found = Table().find(sceneFile);
        if (found == Table().end())
            return {};
        const SceneRules& rules = found->second;
        Checker checker(world, entities, places, source);
        for (const Rule& rule : rules.names)
            checker.Name(rule);
        for (const std::string& script : rules.scriptsSomewhere)
            checker.ScriptSomewhere(script);
        if (rules.loadingIcon)
            checker.LoadingIcon();
        if (rules.level)
            checker.Level();
        // Problems returns a reference to the checker's own list, so without the move the list
        // would be copied. The checker is not used again after this.
        return std::move(checker.Problems());
    }

    // These strings are static and keep their values from one description to the next. Without the
    // reset, a level that leaves out playerName would be checked against the previous level's
    // player instead of being told the field is empty.
    void ResetSharedNames()
    {
        cEpisodeLevelDirector::BGMAudio = "Beneath.audio";
        cEpisodeLevelDirector::cutscene_babyTrigger_name.clear();
        cEpisodeLevelDirector::cutscene_baby_name.clear();
        cEpisodeLevelDirector::cutscene_critterTrigger_name.clear();
        cEpisodeLevelDirector::cutscene_critter_name.clear();
        cEpisodeLevelDirector::endTriggerName.clear();
        cEpisodeLevelDirector::fadeToBlackName.clear();
        cEpisodeLevelDirector::liftName.clear();
        cEpisodeLevelDirector::playerName.clear();
        // This default is not empty, so a level that gives no totem name is still required to have
        // at least one entity named "Totem".
        cEpisodeLevelDirector::totemName = "Totem";
    }
}
