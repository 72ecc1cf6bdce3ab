#pragma once
// The base of every script. The script host calls a script only by operation name through
// InvokeMethod; the per-object method map holds exactly the operations ("Start", "Update",
// "FixedUpdate", "End") that the script's class overrides, so a name the class leaves to the
// base is absent and calling it does nothing.

#include "Architecture/ECS/ECSTypes.h"

#include <cstdint>
#include <map>
#include <string>
#include <type_traits>

class KVR_Behaviour;
class World;

// One entry of a method map: the class's own implementation, called on object.
struct BoundMethod
{
    void (*function)(KVR_Behaviour* object) = nullptr;
    KVR_Behaviour* object = nullptr;
};

class KVR_Behaviour
{
public:
    KVR_Behaviour();
    // Deleting a script never calls its "End".
    virtual ~KVR_Behaviour() = default;
    // Scripts are never copied: a copy's map would point at the original.
    KVR_Behaviour(const KVR_Behaviour&) = delete;
    KVR_Behaviour& operator=(const KVR_Behaviour&) = delete;

    virtual void Start() {}
    virtual void Update() {}
    virtual void FixedUpdate() {}
    virtual void End() {}

    // Runs the operation bound under name (exact, case-sensitive); nothing when it is not bound.
    void InvokeMethod(const char* name);
    // True when name is bound in this script's map.
    bool HasMethod(const char* name) const { return name != nullptr && _methodMap.find(name) != _methodMap.end(); }
    std::size_t GetBoundMethodCount() const { return _methodMap.size(); }

    // Asks the scripting system to destroy this script's entity after the current call.
    void RequestDestroy() { _destroyRequested = true; }
    bool IsDestroyRequested() const { return _destroyRequested; }

    // The world of the scripting system that first ran one of its operations (the world whose
    // bus it may have subscribed to); null while no system has run it.
    World* GetWorldRunIn() const { return _worldRunIn; }
    // A number no other script of the run has or had: unlike an address, never reused.
    std::uint64_t GetSerial() const { return _serial; }

    Entity entityID = 0;
    bool isStarted = false;

private:
    template <typename T>
    friend void BindScriptMethods(T& script);
    friend class ScriptingCPPSystem;

    // Inserts name unless it is bound already: the first binding of a name wins.
    void BindMethod(const char* name, void (*function)(KVR_Behaviour*));

    std::map<std::string, BoundMethod, std::less<>> _methodMap;
    // The same four entries by operation (Start, Update, FixedUpdate, End) for the per-frame
    // calls; an unbound operation has a null function.
    BoundMethod _operations[4];
    bool _destroyRequested = false;
    World* _worldRunIn = nullptr;
    const std::uint64_t _serial;
};

namespace ScriptBinding
{
    // Calls T's own implementation (not the virtual slot) on the object.
    template <typename T>
    void CallStart(KVR_Behaviour* object) { static_cast<T*>(object)->T::Start(); }
    template <typename T>
    void CallUpdate(KVR_Behaviour* object) { static_cast<T*>(object)->T::Update(); }
    template <typename T>
    void CallFixedUpdate(KVR_Behaviour* object) { static_cast<T*>(object)->T::FixedUpdate(); }
    template <typename T>
    void CallEnd(KVR_Behaviour* object) { static_cast<T*>(object)->T::End(); }

    // A class that does not declare the operation names the base's member, whose pointer
    // type is that of KVR_Behaviour: the override test needs no particular compiler's tables.
    template <typename MemberPointer>
    constexpr bool IsOverride = !std::is_same_v<MemberPointer, void (KVR_Behaviour::*)()>;
}

// Fills the script's method map with the operations its class T overrides, bound to script.
template <typename T>
void BindScriptMethods(T& script)
{
    static_assert(std::is_base_of_v<KVR_Behaviour, T>, "Scripts derive from KVR_Behaviour.");
    if constexpr (ScriptBinding::IsOverride<decltype(&T::Start)>)
        script.BindMethod("Start", &ScriptBinding::CallStart<T>);
    if constexpr (ScriptBinding::IsOverride<decltype(&T::Update)>)
        script.BindMethod("Update", &ScriptBinding::CallUpdate<T>);
    if constexpr (ScriptBinding::IsOverride<decltype(&T::FixedUpdate)>)
        script.BindMethod("FixedUpdate", &ScriptBinding::CallFixedUpdate<T>);
    if constexpr (ScriptBinding::IsOverride<decltype(&T::End)>)
        script.BindMethod("End", &ScriptBinding::CallEnd<T>);
}

// Deletes a script made by the script host. A script that has run may hold member handlers on
// its world's bus or the global bus (subscribed in "Start", removed in "End"); they are removed
// here so no handler outlives its object. "End" is not called.
void DeleteScriptObject(KVR_Behaviour* script);
