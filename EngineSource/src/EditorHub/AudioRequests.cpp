/*
 * Turns sound requests from the bus into AudioEngine calls, settings files and hub packets.
 * SubscribeAudioEvents ties each event type to its handler, and the playback handlers take their
 * values from the cAudioSource and find its sound file through SoundFileOf. A change of sound goes
 * through GiveSoundFile, which needs the old name in place while it stops the old sound. The
 * handlers keep no state of their own and return true even when a component, the engine or the hub
 * is absent.
 */
#include "EditorHub/AudioRequests.h"

#include "Architecture/ECS/Core.h"
#include "Architecture/ECS/EventHandlerMap.h"
#include "Debug/Diagnostics.h"
#include "EditorHub/EditorHub.h"
#include "GameComponents/Core/cAudioSource.h"
#include "GameSystems/Audio/AudioAssets.h"
#include "GameSystems/Audio/AudioEngine.h"
#include "Platform/FileSystem.h"
#include "Serialization/AudioFiles.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace EditorLink
{
    namespace
    {
        constexpr const char* SOURCE = "AudioRequests";
        constexpr std::uint8_t WRITER_TAG = 1;
        // The entity's sound name packet is at least this large (the front end reads 32 bytes).
        constexpr std::uint64_t ENTITY_SOUND_PACKET_SIZE = 32;

        // Each mode is a value of its own, not a bit: 0 | 1 gives 1, which is SFX alone, so the
        // pause handler compares for equality.
        constexpr std::int32_t PAUSE_MODE_BGM = 0;
        constexpr std::int32_t PAUSE_MODE_SFX = 1;
        constexpr std::int32_t PAUSE_MODE_BOTH = 2;

        std::string SoundFileOf(const cAudioSource& source)
        {
            return AudioAssets::GetAudioFileName(source.Audio);
        }

        // E must be spelled out at each call, because the handler's type is nested in
        // EventsWrapper<E> and the language cannot deduce E from it.
        template <typename E>
        void Subscribe(EventHandlerMap& bus, typename EventsWrapper<E>::Handler handler)
        {
            bus.Subscribe<E>(handler, 0);
        }

        // Gives source the record of name: stops the old sound while Audio still names it,
        // then stores the name and copies the record's settings without telling the sound layer.
        void GiveSoundFile(cAudioSource& source, const std::string& name)
        {
            AudioDataType record;
            if (!AudioAssets::GetAudio(name, record))
            {
                // Nothing stops and the name stays: without the record there are no settings.
                Debug::Diagnostic(SOURCE, "No audio settings record \"" + name + "\"; the sound is not changed.");
                return;
            }
            // OnSetAudioStop finds the sound through Audio. With the new name already stored, the
            // stop would go to the new file and the old sound would play on.
            source.SetisPlaying(false);
            source.Audio = name;
            // These are plain field writes, so the engine hears nothing yet; Volume and
            // ChannelGroup reach it with the next OnSetAudioPlay.
            source.Volume = record.volume;
            source.ChannelGroup = static_cast<CHANNEL_GTYPE>(record.channelGroup);
            source.Audio3D = record.is3D;
            source.Loop = record.looping;
        }
    }

    void SubscribeAudioEvents()
    {
        // The bus must exist before this call: without it nothing is subscribed, and there is no
        // later retry here.
        EventHandlerMap* bus = EventHandlerMap::GetGlobal();
        if (bus == nullptr)
            return;
        // The template argument is the event in Editor_UI; the address is that of the handler with
        // the same name in this namespace.
        Subscribe<Editor_UI::OnImportAudioFile>(*bus, &OnImportAudioFile);
        Subscribe<Editor_UI::OnReqEntitySoundSelectedFile>(*bus, &OnReqEntitySoundSelectedFile);
        Subscribe<Editor_UI::OnSetEntitySoundFile>(*bus, &OnSetEntitySoundFile);
        Subscribe<Editor_UI::OnSetComponentSoundFile>(*bus, &OnSetComponentSoundFile);
        Subscribe<Editor_UI::OnSetAudioVolume>(*bus, &OnSetAudioVolume);
        Subscribe<Editor_UI::OnSetAudioPlay>(*bus, &OnSetAudioPlay);
        Subscribe<Editor_UI::OnSetAudioStop>(*bus, &OnSetAudioStop);
        Subscribe<Editor_UI::OnSetAudioLoop>(*bus, &OnSetAudioLoop);
        Subscribe<Editor_UI::OnSetAudio3DPos>(*bus, &OnSetAudio3DPos);
        Subscribe<Editor_UI::OnSetAudio3DMode>(*bus, &OnSetAudio3DMode);
        Subscribe<Editor_UI::OnRequestAudioList>(*bus, &OnRequestAudioList);
        Subscribe<Editor_UI::OnToggleAudioChannelPause>(*bus, &OnToggleAudioChannelPause);
    }

    bool OnImportAudioFile(std::int32_t, Editor_UI::OnImportAudioFile* event)
    {
        // The settings file is written at this name: it must stay inside the asset folder.
        std::string why;
        if (!Platform::IsPlainFileName(event->audioFileName, why))
        {
            Debug::Diagnostic(SOURCE, "Audio import refused: \"" + event->audioFileName +
                                          "\" is not a plain file name (" + why + ").");
            // A refusal ends the import before the engine is asked to load, so neither a sound nor
            // a settings file results from it.
            return true;
        }
        // The engine is optional: without it the sound is not loaded, yet the settings file is
        // still written and its record loaded.
        if (AudioEngine* engine = AudioEngine::Get())
            engine->LoadSound(event->soundFileName, event->channelGroup, event->loop, event->is3D);
        // An empty path means the write failed. Otherwise the record is loaded under
        // audioFileName, the name a component stores in Audio to refer to it.
        const std::string path = Serializer::WriteAudioMetaFile(event->channelGroup, event->soundFileName,
                                                                event->audioFileName, event->loop, event->volume,
                                                                event->is3D);
        // The writer reported its failure; no record is read from a file that was not written.
        if (!path.empty())
            AudioAssets::LoadRecord(event->audioFileName, path);
        return true;
    }

    bool OnReqEntitySoundSelectedFile(std::int32_t, Editor_UI::OnReqEntitySoundSelectedFile* event)
    {
        // For an entity without a cAudioSource nothing is written to handle 51, so a packet from
        // an earlier request is not replaced.
        cAudioSource* source = Core::Get().GetComponent<cAudioSource>(event->entity);
        EditorHub* hub = EditorHub::Get();
        if (source == nullptr || hub == nullptr)
            return true;
        // The name's text with its terminating zero, never the bytes of a string object.
        const std::uint64_t size = source->Audio.size() + 1;
        // The "jump.audio" name has 10 characters, so 11 bytes are copied into a 32-byte packet; a
        // name of 40 characters gives 41 for both sizes. An empty name still sends its terminating
        // zero.
        hub->WriteData(source->Audio.c_str(), size, std::max(size, ENTITY_SOUND_PACKET_SIZE), Hdl_ENTITY_SOUND,
                       WRITER_TAG);
        return true;
    }

    bool OnSetEntitySoundFile(std::int32_t, Editor_UI::OnSetEntitySoundFile* event)
    {
        // An entity without a cAudioSource is skipped silently, while an unknown record name gets
        // a diagnostic from GiveSoundFile.
        if (cAudioSource* source = Core::Get().GetComponent<cAudioSource>(event->entity))
            GiveSoundFile(*source, event->name);
        return true;
    }

    bool OnSetComponentSoundFile(std::int32_t, Editor_UI::OnSetComponentSoundFile* event)
    {
        // Only null is tested, so the component must still exist when the event is handled.
        if (event->component != nullptr)
            GiveSoundFile(*event->component, event->name);
        return true;
    }

    bool OnSetAudioVolume(std::int32_t, Editor_UI::OnSetAudioVolume* event)
    {
        // SetSoundVolume takes the channel group as well as the file, unlike the stop, loop and 3D
        // calls, so ChannelGroup must be current too.
        AudioEngine* engine = AudioEngine::Get();
        if (event->component != nullptr && engine != nullptr)
            engine->SetSoundVolume(event->component->ChannelGroup, SoundFileOf(*event->component),
                                   event->component->Volume);
        return true;
    }

    bool OnSetAudioPlay(std::int32_t, Editor_UI::OnSetAudioPlay* event)
    {
        // Settings that GiveSoundFile copied silently take effect here as far as volume and group
        // go; Loop and Audio3D have handlers of their own.
        AudioEngine* engine = AudioEngine::Get();
        if (event->component != nullptr && engine != nullptr)
            engine->PlaySound(SoundFileOf(*event->component), event->component->ChannelGroup,
                              event->component->Volume);
        return true;
    }

    bool OnSetAudioStop(std::int32_t, Editor_UI::OnSetAudioStop* event)
    {
        AudioEngine* engine = AudioEngine::Get();
        if (event->component != nullptr && engine != nullptr)
            engine->StopSound(SoundFileOf(*event->component));
        return true;
    }

    bool OnSetAudioLoop(std::int32_t, Editor_UI::OnSetAudioLoop* event)
    {
        AudioEngine* engine = AudioEngine::Get();
        if (event->component != nullptr && engine != nullptr)
            engine->SetSoundLoop(SoundFileOf(*event->component), event->component->Loop);
        return true;
    }

    bool OnSetAudio3DPos(std::int32_t, Editor_UI::OnSetAudio3DPos* event)
    {
        // The position is passed on whatever Audio3D says; the mode is switched separately by
        // OnSetAudio3DMode.
        AudioEngine* engine = AudioEngine::Get();
        if (event->component != nullptr && engine != nullptr)
            engine->SetSound3DPosition(SoundFileOf(*event->component), event->component->Position);
        return true;
    }

    bool OnSetAudio3DMode(std::int32_t, Editor_UI::OnSetAudio3DMode* event)
    {
        AudioEngine* engine = AudioEngine::Get();
        if (event->component != nullptr && engine != nullptr)
            engine->SetSound3D(SoundFileOf(*event->component), event->component->Audio3D);
        return true;
    }

    bool OnRequestAudioList(std::int32_t, Editor_UI::OnRequestAudioList*)
    {
        // An import does not publish this list, so a new record shows in handle 15 after the list
        // is requested again.
        if (EditorHub* hub = EditorHub::Get())
            hub->PublishNameList(Hdl_LIST_AUDIO, AudioAssets::GetAudioNames());
        return true;
    }

    bool OnToggleAudioChannelPause(std::int32_t, Editor_UI::OnToggleAudioChannelPause* event)
    {
        AudioEngine* engine = AudioEngine::Get();
        if (engine == nullptr)
            return true;
        // Two separate tests rather than an else-if, so that mode 2 passes both and sets both
        // groups. Mode 0 reaches BGM alone, and a value such as 3 passes neither and changes
        // nothing.
        if (event->mode == PAUSE_MODE_BGM || event->mode == PAUSE_MODE_BOTH)
            engine->SetGroupPaused(BGM, event->paused);
        if (event->mode == PAUSE_MODE_SFX || event->mode == PAUSE_MODE_BOTH)
            engine->SetGroupPaused(SFX, event->paused);
        return true;
    }
}
