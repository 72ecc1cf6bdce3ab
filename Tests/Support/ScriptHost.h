#pragma once
// The script host as the resource set-up leaves it, over a headless Core: the registry with the
// game's scripts plus two tracing scripts, provided for the object's life. The tracing scripts
// write "<operation> <entity> <script>" lines and run a hook that tests set (to destroy
// entities, request destruction or subscribe handlers from inside a script).

#include "Architecture/ECS/Core.h"
#include "Architecture/ECS/EngineEvents.h"
#include "GameComponents/Core/cScriptable.h"
#include "Scripting/CPPScriptResourceManager.h"
#include "Support/HeadlessCore.h"

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace TestSupport
{
    class ScriptTrace
    {
    public:
        using Hook = std::function<void(KVR_Behaviour& script, const std::string& operation, const std::string& name)>;

        static void Record(KVR_Behaviour& script, const char* operation, const char* name)
        {
            Hook hook;
            {
                std::lock_guard<std::mutex> lock(Mutex());
                Lines().push_back(std::string(operation) + " " + std::to_string(script.entityID) + " " + name);
                hook = Current();
            }
            if (hook)
                hook(script, operation, name);
        }
        static std::vector<std::string> Take()
        {
            std::lock_guard<std::mutex> lock(Mutex());
            std::vector<std::string> lines;
            lines.swap(Lines());
            return lines;
        }
        static void SetHook(Hook hook)
        {
            std::lock_guard<std::mutex> lock(Mutex());
            Current() = std::move(hook);
        }

    private:
        static std::mutex& Mutex()
        {
            static std::mutex mutex;
            return mutex;
        }
        static std::vector<std::string>& Lines()
        {
            static std::vector<std::string> lines;
            return lines;
        }
        static Hook& Current()
        {
            static Hook hook;
            return hook;
        }
    };

    // Overrides all four operations.
    class TraceAllScript : public KVR_Behaviour
    {
    public:
        void Start() override { ScriptTrace::Record(*this, "Start", "TraceAll"); }
        void Update() override { ScriptTrace::Record(*this, "Update", "TraceAll"); }
        void FixedUpdate() override { ScriptTrace::Record(*this, "FixedUpdate", "TraceAll"); }
        void End() override { ScriptTrace::Record(*this, "End", "TraceAll"); }
        // A bus handler a test may subscribe from inside the script.
        bool OnRebind(std::int32_t, Events_Engine::OnTimelineRebind*)
        {
            ScriptTrace::Record(*this, "Handled", "TraceAll");
            return true;
        }
    };

    // Overrides Update only.
    class TraceUpdateScript : public KVR_Behaviour
    {
    public:
        void Update() override { ScriptTrace::Record(*this, "Update", "TraceUpdate"); }
    };

    // The registry with the game's scripts and the two tracing scripts, provided while it lives.
    class ScriptRegistryScope
    {
    public:
        ScriptRegistryScope()
        {
            registry.Load("", "");
            registry.Register<TraceAllScript>("TraceAll");
            registry.Register<TraceUpdateScript>("TraceUpdate");
            CPPScriptResourceManager::SetInstance(&registry);
            ScriptTrace::Take();
            ScriptTrace::SetHook({});
        }
        ~ScriptRegistryScope()
        {
            CPPScriptResourceManager::SetInstance(nullptr);
            ScriptTrace::SetHook({});
        }
        ScriptRegistryScope(const ScriptRegistryScope&) = delete;
        ScriptRegistryScope& operator=(const ScriptRegistryScope&) = delete;

        CPPScriptResourceManager registry;
    };

    // A new entity of the core's current world given a cScriptable with the names.
    inline Entity MakeScriptedEntity(Core& core, const std::vector<std::string>& names, const std::string& entityName)
    {
        const Entity entity = core.CreateEntity(entityName, false);
        auto component = std::make_unique<cScriptable>();
        component->scriptNames = names;
        core.AddComponent<cScriptable>(entity, std::move(component));
        return entity;
    }

    class ScriptHost
    {
    public:
        ScriptHost() = default;
        // The worlds (and their scripts) go before the registry is withdrawn.
        ~ScriptHost() { ecs.core.Shutdown(); }
        ScriptHost(const ScriptHost&) = delete;
        ScriptHost& operator=(const ScriptHost&) = delete;

        Entity MakeScripted(const std::vector<std::string>& names, const std::string& entityName = "Scripted")
        {
            return MakeScriptedEntity(ecs.core, names, entityName);
        }
        cScriptable* Scripts(Entity entity) { return ecs.core.GetComponent<cScriptable>(entity); }

        ScriptRegistryScope scripts;
        CPPScriptResourceManager& registry = scripts.registry;
        HeadlessCore ecs;
    };
}
