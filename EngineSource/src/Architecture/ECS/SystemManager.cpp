/*
 * Runs a world's systems: registers and initialises them, keeps their entity sets in step with
 * component signatures, and times their Update and Render calls. _systems, _systemSignatures and
 * _updateRecordNames are parallel lists sharing one index, as are _renderSystems,
 * _renderSystemNames and _renderRecordNames, so a change to one list must be made to its whole
 * group. _systems holds shared ownership, while the render list holds weak references that Render
 * drops once they expire. Within a frame Update has to come before Render, because Update zeroes
 * the timing counter and Render appends behind its records.
 */
#include "Architecture/ECS/SystemManager.h"

#include "Architecture/ECS/Core.h"
#include "Architecture/ECS/EngineEvents.h"
#include "EditorHub/EditorHub.h"
#include "WinFramework/FrameTimer.h"

#include "EditorHub/GameSceneWindowSystem.h"
#include "GameSystems/AnimationSystem.h"
#include "GameSystems/DialogueSystem.h"
#include "GameSystems/GameGUI.h"
#include "GameSystems/MechanimSystem.h"
#include "GameSystems/Physics/PhysicsSystem.h"
#include "GameSystems/RoomSystem.h"
#include "GameSystems/StaminaBarUiSystem.h"
#include "GameSystems/TimelineSystem.h"
#include "GameSystems/TotemSystem.h"
#include "GameSystems/UiRenderSystem.h"
#include "GameSystems/UiTextSystem.h"
#include "Managers/GameSceneManager/GameHierachySystem.h"
#include "Renderer/CameraSystem.h"
#include "Renderer/DebugVisualSystem.h"
#include "Renderer/DynamicBackgroundSystem.h"
#include "Renderer/GlobalLightingSystem.h"
#include "Renderer/LightingSystem.h"
#include "Renderer/ParticleSystem.h"
#include "Renderer/RenderSystem.h"
#include "Renderer/SpotLightSystem.h"
#include "Renderer/SpriteMaskingSystem.h"
#include "Renderer/TextSystem.h"
#include "Renderer/TilemapSystem.h"
#include "Scripting/ScriptingCPPSystem.h"
#include "Scripting/ScriptingCSharpSystem.h"

#include <cxxabi.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace
{
    // One value for the whole program: every world's update takes its steps from it.
    float g_fixedStepAccumulator = 0.0f;

    // Byte positions inside the Hdl_UPDATETIME_GAMESYSTEMS packet: the counter is a 32-bit value,
    // the record start a single byte. They must agree with the packet's layout.
    constexpr std::uint64_t RECORD_COUNTER_OFFSET = 4;
    constexpr std::uint64_t RECORD_START_OFFSET = 2;

    // Goes into the packet as raw bytes, so its size is part of the format: a change to
    // SystemRecordName has to keep the total at TIMING_RECORD_SIZE.
    struct TimingRecord
    {
        SystemRecordName name;
        double seconds;
    };
    static_assert(sizeof(TimingRecord) == SystemManager::TIMING_RECORD_SIZE, "Timing records are 32 bytes.");

    // The counter and record-offset fields of the timing packet; null when it is missing.
    void TimingPacketFields(std::uint32_t*& counter, std::uint8_t*& timingArrayOffset)
    {
        // Cleared first so both stay null without a hub; the callers assert on that and
        // AppendTimingRecord tests for it.
        counter = nullptr;
        timingArrayOffset = nullptr;
        EditorHub* hub = EditorHub::Get();
        if (hub != nullptr)
        {
            hub->ModifyData(counter, RECORD_COUNTER_OFFSET, Hdl_UPDATETIME_GAMESYSTEMS);
            hub->ModifyData(timingArrayOffset, RECORD_START_OFFSET, Hdl_UPDATETIME_GAMESYSTEMS);
        }
    }

    // The counter is both the number of records written and the index of the next one. With a
    // start byte of 8 and a counter of 3, the record goes to 3 * 32 + 8 = 104 and the counter
    // becomes 4. A missing packet drops the record and nothing else.
    void AppendTimingRecord(std::uint32_t* counter, const std::uint8_t* timingArrayOffset,
                            const SystemRecordName& name, double seconds)
    {
        if (counter == nullptr || timingArrayOffset == nullptr)
            return;
        TimingRecord record{name, seconds};
        std::uint32_t index = 0;
        // memcpy reads the value without needing the packet address to be aligned for 32 bits.
        std::memcpy(&index, counter, sizeof index);
        // Widened to 64 bits before the multiplication, so the product cannot wrap at 32 bits.
        const std::uint64_t offset = static_cast<std::uint64_t>(index) * SystemManager::TIMING_RECORD_SIZE + *timingArrayOffset;
        EditorHub::Get()->AppendData(&record, sizeof record, offset, Hdl_UPDATETIME_GAMESYSTEMS);
        ++index;
        std::memcpy(counter, &index, sizeof index);
    }
}

// Turns the ABI's mangled name into readable text: "13PhysicsSystem" becomes "class
// PhysicsSystem". The prefix is fixed, so a struct gets "class " too. If demangling fails, the
// mangled name follows the prefix instead.
std::string SystemTypeName(const std::type_info& type)
{
    int status = 0;
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string name = "class ";
    name += (status == 0 && demangled != nullptr) ? demangled : type.name();
    // __cxa_demangle allocates its result with malloc, so it is released with free, which accepts
    // the null of a failed call.
    std::free(demangled);
    return name;
}

// The field starts zero-filled and takes at most size - 1 bytes, so it stays terminated and its
// unused bytes are zero in the packet. A text that is too long loses its end, suffix first.
SystemRecordName SystemManager::MakeRecordName(const std::string& name, const char* suffix)
{
    SystemRecordName field{};
    const std::string text = name + suffix;
    const std::size_t length = std::min(text.size(), field.size() - 1);
    std::memcpy(field.data(), text.data(), length);
    field[length] = '\0';
    return field;
}

// Update walks _systems by index, so a system's place in that list decides when it runs in the
// frame.
void SystemManager::RegisterAllSystems()
{
    RegisterSystem<PhysicsSystem>(false);
    RegisterSystem<ScriptingCPPSystem>(false);
    RegisterSystem<ScriptingCSharpSystem>(false);
    RegisterSystem<TimelineSystem>(false);
    RegisterSystem<MechanimSystem>(false);
    RegisterSystem<GameHierachySystem>(false);
    RegisterSystem<SpriteMaskingSystem>(false);
    RegisterSystem<AnimationSystem>(false);
    RegisterSystem<CameraSystem>(false);
    RegisterSystem<LightingSystem>(false);
    RegisterSystem<SpotLightSystem>(false);
    RegisterSystem<GlobalLightingSystem>(true);
    RegisterSystem<ParticleSystem>(false);
    RegisterSystem<UiRenderSystem>(true);
    RegisterSystem<TextSystem>(true);
    RegisterSystem<UiTextSystem>(true);
    RegisterSystem<TotemSystem>(false);
    RegisterSystem<RoomSystem>(true);
    RegisterSystem<DebugVisualSystem>(true);
    RegisterSystem<TilemapSystem>(false);
    RegisterSystem<RenderSystem>(true);
    RegisterSystem<DynamicBackgroundSystem>(false);
    RegisterSystem<DialogueSystem>(false);
    RegisterNonReactiveSystem<GameSceneWindowSystem>();
    RegisterSystem<GameGUI>(true);
    RegisterSystem<StaminaBarUiSystem>(true);

    // A second pass, so an Init call runs only after the whole set above has been registered.
    // isInitalised is set after Init because EntitySignatureChanged asserts it before handing over
    // entities.
    for (const std::shared_ptr<System>& system : _systems)
    {
        system->Init();
        system->isInitalised = true;
    }
    for (NonReactiveEntry& entry : _nonReactiveOrder)
        entry.system->Init();
}

// A system wants an entity when all bits of its own signature are set in the entity's: a system
// with 0110 accepts 0111 but not 0101. An empty system signature accepts any entity. OnEntityAdded
// runs on each change that leaves the entity matching, even if it was already in the set, so the
// hook has to cope with repeats.
void SystemManager::EntitySignatureChanged(Entity entity, Signature newSignature, Signature oldSignature)
{
    for (std::size_t i = 0; i < _systems.size(); ++i)
    {
        System* system = _systems[i].get();
        ENGINE_ASSERT(system->isInitalised && "Trying to add component to uninitalised system");
        const Signature& systemSignature = _systemSignatures[i];
        if ((newSignature & systemSignature) == systemSignature)
        {
            // The set is updated before OnEntityAdded but after OnEntityRemoved, so in both hooks
            // the system still finds the entity in its own set.
            system->entities.insert(entity);
            system->OnEntityAdded(entity);
        }
        else if ((oldSignature & systemSignature) == systemSignature)
        {
            system->OnEntityRemoved(entity);
            system->entities.erase(entity);
        }
    }
    for (NonReactiveEntry& entry : _nonReactiveOrder)
    {
        if ((newSignature & entry.signature) == entry.signature)
        {
            entry.system->entities.insert(entity);
            entry.system->OnEntityAdded(entity);
        }
        else if ((oldSignature & entry.signature) == entry.signature)
        {
            entry.system->OnEntityRemoved(entity);
            entry.system->entities.erase(entity);
        }
    }
}

// Goes by set membership instead of signatures, because World::DestroyEntity has already removed
// the entity from the entity manager by now. Systems that never held the entity get no call.
void SystemManager::EntityDestroyed(Entity entity)
{
    for (const std::shared_ptr<System>& system : _systems)
    {
        if (system->entities.count(entity) == 0)
            continue;
        system->OnEntityRemoved(entity);
        system->entities.erase(entity);
    }
    for (NonReactiveEntry& entry : _nonReactiveOrder)
    {
        if (entry.system->entities.count(entity) == 0)
            continue;
        entry.system->OnEntityRemoved(entity);
        entry.system->entities.erase(entity);
    }
}

// Update overwrites this flag with its own argument, so a value set here lasts until the next
// Update.
void SystemManager::SetPaused(bool paused)
{
    for (const std::shared_ptr<System>& system : _systems)
        system->paused = paused;
}

// The render count includes expired entries until Render next removes them.
void SystemManager::GetSystemCounts(std::size_t& systems, std::size_t& renderSystems) const
{
    systems = _systems.size();
    renderSystems = _renderSystems.size();
}

float SystemManager::GetFixedStepAccumulator()
{
    return g_fixedStepAccumulator;
}

void SystemManager::SetFixedStepAccumulator(float seconds)
{
    g_fixedStepAccumulator = seconds;
}

// Adds the frame time and returns how many fixed steps are due. Below the threshold nothing is
// taken and the time waits for a later frame. Otherwise at least one step is taken, and what
// remains below the threshold is carried over. The clamp bounds the number of steps after a long
// frame.
int SystemManager::TakeFixedSteps(float frameSeconds)
{
    g_fixedStepAccumulator += frameSeconds;
    float x = 0.0f;
    if (g_fixedStepAccumulator > FIXED_STEP_CLAMP)
        x = FIXED_STEP_CLAMP; // the excess is dropped
    else if (g_fixedStepAccumulator >= FIXED_STEP_THRESHOLD)
        x = g_fixedStepAccumulator;
    else
        return 0;

    int steps = 0;
    do
    {
        x += -FIXED_STEP;
        ++steps;
    } while (x >= FIXED_STEP_THRESHOLD);
    g_fixedStepAccumulator = x;
    return steps;
}

void SystemManager::Update(bool paused)
{
    std::uint32_t* counter = nullptr;
    std::uint8_t* timingArrayOffset = nullptr;
    TimingPacketFields(counter, timingArrayOffset);
    ENGINE_ASSERT(counter && "Editor Hub data is nullptr");
    ENGINE_ASSERT(timingArrayOffset && "Editor Hub data is nullptr");
    // Starts a new frame of records. Render leaves the counter alone so that its records follow
    // these.
    if (counter != nullptr)
        std::memset(counter, 0, sizeof(std::uint32_t));

    // Taken even while paused, so paused time is used up and does not turn into a burst of steps
    // on resuming.
    const int steps = TakeFixedSteps(FrameTimer::GetDeltaTime());
    bool fixedStepSystemDone = false;

    for (std::size_t i = 0; i < _systems.size(); ++i)
    {
        // A local reference keeps the system alive even if its Update clears this manager.
        const std::shared_ptr<System> system = _systems[i];
        // Copied, not referenced, because Clear also empties _updateRecordNames while a system's
        // Update is running.
        const SystemRecordName recordName = _updateRecordNames[i];
        const double t0 = FrameTimer::GetTimeSinceStartDouble();
        system->paused = paused;
        // While paused, a fixed-step system gets one plain Update per frame, whatever the step
        // count, and no fixed-update event.
        if (!system->fixedUpdate || paused)
        {
            system->Update();
        }
        else
        {
            for (int step = 0; step < steps; ++step)
            {
                // The event belongs to the step, not to the system, so only the first fixed-step
                // system in the list triggers it. With two steps and systems A and B the order is
                // event, A, event, A, B, B.
                if (!fixedStepSystemDone)
                    Core::Get().Publish(new Events_Engine::OnCPPScriptFixedUpdate());
                system->Update();
            }
            fixedStepSystemDone = true;
        }
        const double t1 = FrameTimer::GetTimeSinceStartDouble();
        AppendTimingRecord(counter, timingArrayOffset, recordName, t1 - t0);
        if (i >= _systems.size())
            break;
    }
}

void SystemManager::Render()
{
    std::uint32_t* counter = nullptr;
    std::uint8_t* timingArrayOffset = nullptr;
    TimingPacketFields(counter, timingArrayOffset);
    ENGINE_ASSERT(counter && "Editor Hub data is nullptr");
    ENGINE_ASSERT(timingArrayOffset && "Editor Hub data is nullptr");

    std::size_t i = 0;
    while (i < _renderSystems.size())
    {
        const std::shared_ptr<System> system = _renderSystems[i].lock();
        if (!system)
        {
            // The three render lists lose the same index together. i stays put, since the next
            // entry has moved into this slot.
            _renderSystems.erase(_renderSystems.begin() + static_cast<std::ptrdiff_t>(i));
            _renderSystemNames.erase(_renderSystemNames.begin() + static_cast<std::ptrdiff_t>(i));
            _renderRecordNames.erase(_renderRecordNames.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        const SystemRecordName recordName = _renderRecordNames[i];
        const double t0 = FrameTimer::GetTimeSinceStartDouble();
        system->Render();
        const double t1 = FrameTimer::GetTimeSinceStartDouble();
        AppendTimingRecord(counter, timingArrayOffset, recordName, t1 - t0);
        ++i;
    }
}

// Releases the systems front to back before the lists are emptied. The render lists are not
// touched here: their weak references expire with the last owner, and Render then removes them. A
// system whose Update is running survives until that call's local reference goes.
void SystemManager::Clear()
{
    for (std::shared_ptr<System>& system : _systems)
        system.reset();
    _systems.clear();
    _systemSignatures.clear();
    _updateRecordNames.clear();
}

// Must be called before Clear, which empties _systems. The pointers serve as identities for
// unsubscribing and carry no ownership.
std::vector<const void*> SystemManager::GetSystemObjects() const
{
    std::vector<const void*> objects;
    objects.reserve(_systems.size() + _nonReactiveOrder.size());
    for (const std::shared_ptr<System>& system : _systems)
        objects.push_back(system.get());
    for (const NonReactiveEntry& entry : _nonReactiveOrder)
        objects.push_back(entry.system);
    return objects;
}
