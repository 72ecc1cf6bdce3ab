#pragma once
// A world's systems: created in a fixed order, each with the signature its Init declares; every
// entity is handed to the systems whose signature its own contains. Update runs them in order
// (fixed-step systems once per step of 1/60 s), Render walks the render list.

#include "Architecture/ECS/ECSTypes.h"
#include "Architecture/ECS/System.h"
#include "Debug/Assert.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <memory>
#include <string>
#include <typeindex>
#include <type_traits>
#include <typeinfo>
#include <unordered_map>
#include <vector>

// Identifies a system class: one key per class, compared by type. `name` is the class's type
// name as type information reports it, "class " followed by the class name ("class PhysicsSystem");
// it prefixes the system's timing records.
struct SystemKey
{
    std::type_index type;
    const std::string* name;

    bool operator==(const SystemKey& other) const { return type == other.type; }
    bool operator!=(const SystemKey& other) const { return type != other.type; }
};

struct SystemKeyHash
{
    std::size_t operator()(const SystemKey& key) const { return std::hash<std::type_index>()(key.type); }
};

// "class " + the demangled class name of the type.
std::string SystemTypeName(const std::type_info& type);

template <typename T>
SystemKey SystemKeyOf()
{
    static const std::string NAME = SystemTypeName(typeid(T));
    return SystemKey{std::type_index(typeid(T)), &NAME};
}

// Name field of a 32-byte timing record: the text cut to 23 characters and NUL-terminated.
using SystemRecordName = std::array<char, 24>;

class SystemManager
{
public:
    // Fixed-step constants (seconds, single precision).
    static constexpr float FIXED_STEP_CLAMP = 0.2f;
    static constexpr float FIXED_STEP_THRESHOLD = 0.025f;
    static constexpr float FIXED_STEP = 0.016666668f;
    static constexpr std::size_t TIMING_RECORD_SIZE = 32;

    SystemManager() = default;
    SystemManager(const SystemManager&) = delete;
    SystemManager& operator=(const SystemManager&) = delete;

    // The 26 systems of the game in their fixed order, then each Init (isInitalised set right
    // after it), then the non-reactive system's Init. Called once while this world is current.
    void RegisterAllSystems();

    // Creates T and appends it to the update list (and the render list when render is set).
    // Does not call Init.
    template <typename T>
    std::shared_ptr<T> RegisterSystem(bool render)
    {
        const SystemKey systemName = SystemKeyOf<T>();
        if (!ENGINE_ASSERT(std::find(_systemMapNames.begin(), _systemMapNames.end(), systemName) == _systemMapNames.end()
                           && "Registering system more than once."))
            return nullptr;
        std::shared_ptr<T> system = std::make_shared<T>();
        _systems.push_back(system);
        _systemMapNames.push_back(systemName);
        _systemSignatures.push_back(Signature{});
        _updateRecordNames.push_back(MakeRecordName(*systemName.name, "_Update"));
        if (render)
        {
            _renderSystemNames.push_back(systemName);
            _renderSystems.push_back(system);
            _renderRecordNames.push_back(MakeRecordName(*systemName.name, "_Render"));
        }
        return system;
    }

    // Creates a system that is told of entities but never scheduled.
    template <typename T>
    std::shared_ptr<T> RegisterNonReactiveSystem()
    {
        const SystemKey systemName = SystemKeyOf<T>();
        if (!ENGINE_ASSERT(_nonReactiveSystemsMap.find(systemName) == _nonReactiveSystemsMap.end()
                           && "Registering non-reactive system more than once."))
            return nullptr;
        std::shared_ptr<T> system = std::make_shared<T>();
        _nonReactiveSystemsMap.emplace(systemName, system);
        _nonReactiveOrder.push_back(NonReactiveEntry{systemName, system.get(), Signature{}});
        return system;
    }

    // Records T's signature; a second call for the same system keeps the first signature.
    template <typename T>
    void SetSignature(Signature signature)
    {
        const SystemKey key = SystemKeyOf<T>();
        const auto normalSystemIter = std::find(_systemMapNames.begin(), _systemMapNames.end(), key);
        const auto nonreactiveSystemIter = _nonReactiveSystemsMap.find(key);
        if (!ENGINE_ASSERT((normalSystemIter != _systemMapNames.end() || nonreactiveSystemIter != _nonReactiveSystemsMap.end())
                           && "Using system before registering."))
            return;
        if (!_signatures.emplace(key, signature).second)
            return;
        if (normalSystemIter != _systemMapNames.end())
        {
            const std::size_t index = static_cast<std::size_t>(normalSystemIter - _systemMapNames.begin());
            if (index < _systemSignatures.size())
                _systemSignatures[index] = signature;
        }
        for (NonReactiveEntry& entry : _nonReactiveOrder)
            if (entry.key == key)
                entry.signature = signature;
    }

    // The signature recorded for T; empty when none was set.
    template <typename T>
    Signature GetSignature() const
    {
        const auto found = _signatures.find(SystemKeyOf<T>());
        return found == _signatures.end() ? Signature{} : found->second;
    }

    // The registered (scheduled) system of type T; null after the assertion when there is none.
    template <typename T>
    std::shared_ptr<T> GetSystem()
    {
        const SystemKey key = SystemKeyOf<T>();
        const auto it = std::find(_systemMapNames.begin(), _systemMapNames.end(), key);
        if (!ENGINE_ASSERT(it != _systemMapNames.end() && "Cannot find specifed system"))
            return nullptr;
        const std::size_t index = static_cast<std::size_t>(it - _systemMapNames.begin());
        if (index >= _systems.size())
            return nullptr;
        if constexpr (std::is_base_of_v<System, T>)
            return std::static_pointer_cast<T>(_systems[index]);
        else
            return nullptr; // a non-reactive system is never in the update list
    }

    // After every change of an entity's signature: systems that still match get the entity and
    // OnEntityAdded (also when already members); systems that matched the old signature only
    // get OnEntityRemoved and then lose it.
    void EntitySignatureChanged(Entity entity, Signature newSignature, Signature oldSignature);
    // Before the entity's components are removed: OnEntityRemoved on each system holding it.
    void EntityDestroyed(Entity entity);

    void SetPaused(bool paused);
    // Systems in the update list and in the render list.
    void GetSystemCounts(std::size_t& systems, std::size_t& renderSystems) const;

    // Runs the update list once (fixed-step systems once per fixed step) and appends one timing
    // record per system to the editor hub's timing packet.
    void Update(bool paused);
    // Renders the render list in order, dropping entries whose system no longer exists.
    void Render();

    // Drops the manager's reference to every scheduled system, first to last.
    void Clear();

    // Every system object of this manager, scheduled and non-reactive (for unsubscribing them).
    std::vector<const void*> GetSystemObjects() const;
    // Keys of the update list in order.
    const std::vector<SystemKey>& GetSystemKeys() const { return _systemMapNames; }
    const std::vector<SystemKey>& GetRenderSystemKeys() const { return _renderSystemNames; }
    // The scheduled system at position index of the update list; null past the end.
    System* GetSystemAt(std::size_t index) const { return index < _systems.size() ? _systems[index].get() : nullptr; }

    // The fixed-step accumulator shared by every world's manager (seconds).
    static float GetFixedStepAccumulator();
    static void SetFixedStepAccumulator(float seconds);
    // Adds frameSeconds to the accumulator and takes the fixed steps it allows; returns their count.
    static int TakeFixedSteps(float frameSeconds);

private:
    struct NonReactiveEntry
    {
        SystemKey key;
        NonReactiveSystem* system;
        Signature signature;
    };

    static SystemRecordName MakeRecordName(const std::string& name, const char* suffix);

    std::unordered_map<SystemKey, Signature, SystemKeyHash> _signatures;
    std::vector<std::shared_ptr<System>> _systems;
    std::vector<SystemKey> _systemMapNames;
    std::vector<SystemKey> _renderSystemNames;
    std::vector<std::weak_ptr<System>> _renderSystems;
    std::unordered_map<SystemKey, std::shared_ptr<NonReactiveSystem>, SystemKeyHash> _nonReactiveSystemsMap;

    // Parallel to _systems: each system's signature, so a signature change needs no look-up.
    std::vector<Signature> _systemSignatures;
    std::vector<SystemRecordName> _updateRecordNames;
    // Parallel to _renderSystems.
    std::vector<SystemRecordName> _renderRecordNames;
    // The non-reactive systems in registration order.
    std::vector<NonReactiveEntry> _nonReactiveOrder;
};
