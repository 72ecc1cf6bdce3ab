#pragma once
// The scripts of an entity: their names in order (what files store and the editor edits) and
// the script objects made from them through the script registry. A current-slot model (index,
// slot count, the current slot's name) lets the editor change one slot at a time.

#include "Architecture/ECS/ComponentStorage.h"
#include "Scripting/KVR_Behaviour.h"

#include <cstdint>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>


class cScriptable : public Component
{
public:
    // Deletes through the script host, which also drops the script's bus subscriptions.
    struct ScriptDeleter
    {
        void operator()(KVR_Behaviour* script) const;
    };
    using ScriptPointer = std::unique_ptr<KVR_Behaviour, ScriptDeleter>;

    cScriptable() = default;
    // The copy takes the entity id and the names and holds no scripts: its own are made when
    // its entity joins the scripting system.
    cScriptable(const cScriptable& other) : Component(other), entityID(other.entityID), scriptNames(other.scriptNames)
    {
        isDirty = false;
    }
    cScriptable& operator=(const cScriptable&) = delete;
    // Deletes the live scripts without "End".
    ~cScriptable() override;

    // Marks a walk over the live scripts on this thread: a script's call may destroy the
    // component (its entity destroyed, the component removed or replaced), and the walk must
    // then stop without touching it.
    class Walk
    {
    public:
        explicit Walk(cScriptable& component);
        ~Walk();
        Walk(const Walk&) = delete;
        Walk& operator=(const Walk&) = delete;
        // False once the component has been destroyed.
        bool IsAlive() const { return _component != nullptr; }

    private:
        friend class cScriptable;
        cScriptable* _component;
        Walk* _outer;
    };

    static std::shared_ptr<cScriptable> CreateShared() { return std::make_shared<cScriptable>(); }

    // Deletes the live scripts (without "End") and makes one per registered name, in order,
    // each carrying entityID; unregistered names are skipped. With names, CPPScriptName becomes
    // the first and MaxIndex their count.
    void CreateScripts();
    // Puts a new script of name into the current slot, replacing (without "End") the one there.
    // False, with nothing changed, when name is already listed, or (with a diagnostic) when the
    // current slot is past the end of either list.
    bool SetCPPScript(std::string name);
    // Makes slot index current; ignored outside 0 to MaxIndex - 1, and (with a diagnostic) when
    // no name is stored at that slot.
    void SetCurrIndex(std::int32_t index);
    // Makes both lists count entries long (new names empty, new script slots empty; scripts
    // past the end deleted without "End"); counts below 1 are ignored.
    void SetMaxIndex(std::int32_t count);

    // The first live script whose class is exactly T; null when none.
    template <typename T>
    T* GetScript() const
    {
        for (const ScriptPointer& script : liveScripts)
        {
            if (!script)
                continue;
            const KVR_Behaviour& behaviour = *script;
            if (typeid(behaviour) == typeid(T))
                return static_cast<T*>(script.get());
        }
        return nullptr;
    }

    Entity entityID = 0;
    std::vector<std::string> scriptNames;
    std::vector<ScriptPointer> liveScripts; // may hold empty slots
    KVR_Behaviour* CPPScript = nullptr;      // reflected; nothing sets it
    std::string CPPScriptName = " ";
    std::int32_t CurrIndex = 0;
    std::int32_t MaxIndex = 0;
};

DECLARE_COMPONENT(cScriptable);
