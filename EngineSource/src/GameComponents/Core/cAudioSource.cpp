/*
 * Turns changes to a sound source into requests on the global event bus. A setter first stores its
 * value, then publishes an event that points back at the component, so a handler that reads the
 * component finds the new value. SetAudioFile differs: it sends the name in the event and leaves
 * the component unchanged. Loading and reflected property writes go straight to the fields and
 * publish nothing.
 */
#include "GameComponents/Core/cAudioSource.h"

#include "Architecture/ECS/EventHandlerMap.h"
#include "EditorHub/AudioEvents.h"
#include "GameComponents/Core/ComponentJson.h"
#include "Serialization/AudioFiles.h"

#include <rttr/registration>

namespace
{
    // Every setter publishes on the global bus, whatever world the entity lives in.
    template <typename E>
    bool PublishGlobal(E* event)
    {
        EventHandlerMap* bus = EventHandlerMap::GetGlobal();
        if (bus == nullptr)
        {
            // The event was allocated by the caller and is normally handed over to the bus. With
            // no bus nobody else would free it, so it is deleted here and the request counts as
            // not taken.
            delete event;
            return false;
        }
        return bus->Publish(event);
    }

    // Suits events that need nothing but the source. The setters ignore the result, so the stored
    // value stands even when no handler took the request.
    template <typename E>
    bool PublishFor(cAudioSource* source)
    {
        E* event = new E();
        event->component = source;
        return PublishGlobal(event);
    }
}

void cAudioSource::SetVolume(float volume)
{
    Volume = volume;
    PublishFor<Editor_UI::OnSetAudioVolume>(this);
}

// Publishes on each call, even when the value does not change: passing true twice sends two play
// requests.
void cAudioSource::SetisPlaying(bool playing)
{
    isPlaying = playing;
    if (playing)
        PublishFor<Editor_UI::OnSetAudioPlay>(this);
    else
        PublishFor<Editor_UI::OnSetAudioStop>(this);
}

void cAudioSource::SetLoop(bool loop)
{
    Loop = loop;
    PublishFor<Editor_UI::OnSetAudioLoop>(this);
}

// The stop has to go out before the mode changes. It also leaves isPlaying false, and playback is
// not resumed, so a caller that wants the sound to go on must call SetisPlaying(true) afterwards.
void cAudioSource::SetAudio3D(bool is3D)
{
    SetisPlaying(false);
    Audio3D = is3D;
    PublishFor<Editor_UI::OnSetAudio3DMode>(this);
}

void cAudioSource::SetPosition(MathLib::Vector3D position)
{
    Position = position;
    PublishFor<Editor_UI::OnSetAudio3DPos>(this);
}

// Audio still holds the old name when this code hands the event over. False covers both a missing
// bus and a request that Publish reports as not taken.
bool cAudioSource::SetAudioFile(std::string name)
{
    auto* event = new Editor_UI::OnSetComponentSoundFile();
    event->name = std::move(name);
    event->component = this;
    return PublishGlobal(event);
}

// AudioData is left out; the record is identified by its name alone.
template <>
bool Serialize<cAudioSource>(JsonWriter& writer, const cAudioSource& source)
{
    using namespace ComponentJson;
    writer.StartObject(true);
    Write(writer, "Audio Name", source.Audio);
    WriteInt(writer, "Channel Group", source.ChannelGroup);
    Write(writer, "Loop", source.Loop);
    Write(writer, "Volume", source.Volume);
    Write(writer, "isPlaying", source.isPlaying);
    Write(writer, "Audio 3D", source.Audio3D);
    Write(writer, "Position", source.Position);
    writer.EndObject(true);
    return true;
}

// Fields are set directly: reading publishes nothing, so "isPlaying" true starts no sound.
template <>
bool Deserialize<cAudioSource>(cAudioSource& source, const std::string& prefix)
{
    using namespace ComponentJson;
    ReadString(prefix, "Audio Name", source.Audio);
    ReadEnum(prefix, "Channel Group", source.ChannelGroup);
    ReadBool(prefix, "Loop", source.Loop);
    ReadFloat(prefix, "Volume", source.Volume);
    ReadBool(prefix, "isPlaying", source.isPlaying);
    ReadBool(prefix, "Audio 3D", source.Audio3D);
    ReadVec3(prefix, "Position", source.Position);
    return true;
}

COMPONENT_STORAGE_INSTANCES(cAudioSource);

// Setting a property such as "Volume" changes the field silently, while the method "SetVolume"
// also publishes the request, so an editor that wants to be heard must call the method. The
// property "Audio" is the AudioData pointer, not the name string of the same name in C++, and the
// channel group can only be read.
RTTR_REGISTRATION
{
    using namespace rttr;
    registration::enumeration<CHANNEL_GTYPE>("ChannelGroupType")(
        value("BGM", BGM), value("SFX", SFX), value("NARRATION", NARRATION), value("SFX_PAUSE", SFX_PAUSE));
    registration::class_<cAudioSource>("Audio Component")
        .constructor(&cAudioSource::CreateShared)
        .property_readonly("ChannelGroup", &cAudioSource::ChannelGroup)
        .property("Loop", &cAudioSource::Loop)(policy::prop::as_reference_wrapper)
        .property("Volume", &cAudioSource::Volume)(policy::prop::as_reference_wrapper)
        .property("isPlaying", &cAudioSource::isPlaying)(policy::prop::as_reference_wrapper)
        .property("Audio", &cAudioSource::AudioData)
        .property("Audio3D", &cAudioSource::Audio3D)(policy::prop::as_reference_wrapper)
        .property("Position", &cAudioSource::Position)(policy::prop::as_reference_wrapper)
        .method("SetVolume", &cAudioSource::SetVolume)
        .method("SetisPlaying", &cAudioSource::SetisPlaying)
        .method("SetLoop", &cAudioSource::SetLoop)
        .method("SetAudio3D", &cAudioSource::SetAudio3D)
        .method("SetPosition", &cAudioSource::SetPosition)
        .method("SetAudioFile", &cAudioSource::SetAudioFile);
}
