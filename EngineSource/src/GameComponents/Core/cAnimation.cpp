/*
 * Runs the playback state of an entity's sprite clip and moves it to and from JSON and reflection.
 * SetAnimation looks the name up with the clip manager and hands the record to BindClip, which
 * takes over its length and looping and rewinds. Play and PlayReversed then choose the starting
 * frame and direction, so a clip has to be bound before PlayReversed has any effect. Loading goes
 * another way: it binds the clip directly, because BindClip would overwrite the progress just
 * read.
 */
#include "GameComponents/Core/cAnimation.h"

#include "GameComponents/Core/ComponentJson.h"
#include "Managers/ResourceManager/AnimationResourceManagers.h"

#include <rttr/registration>

#include <cstring>

namespace
{
    // Names of four characters or fewer are placeholders (the new component's NUL, " ").
    constexpr std::size_t MIN_BOUND_NAME_LENGTH = 5;

    // Gives null when there is no clip manager as well as when the manager returns no clip, so
    // callers test one pointer for both cases.
    AnimMetaDataType* FindClip(const std::string& name)
    {
        AnimationMetaDataResourceManager* clips = AnimationMetaDataResourceManager::Get();
        return clips ? clips->GetAnimation(name) : nullptr;
    }
}

// Restarts whichever clip is bound; clip, totalDuration and Loop stay as they are. Clearing
// playInReverse matters after PlayReversed, which would otherwise leave the restarted clip running
// backward.
void cAnimation::Play()
{
    frameCounter = 0;
    currentAnimationDuration = 0.0f;
    playAnimationFlag = true;
    finishedAnimationFlag = false;
    playInReverse = false;
}

void cAnimation::PlayReversed()
{
    // Without a clip there is no last frame to start from.
    if (clip == nullptr)
        return;
    const std::size_t frames = FrameCount();
    // A bound clip may hold no frame timings. Subtracting 1 from an unsigned 0 would wrap to a
    // huge value, so such a clip starts at 0; a clip of 8 frames starts at 7.
    frameCounter = frames > 0 ? static_cast<std::int32_t>(frames - 1) : 0;
    currentAnimationDuration = 0.0f;
    playAnimationFlag = true;
    playInReverse = true;
}

void cAnimation::SetAnimation(std::string name)
{
    if (AnimMetaDataType* found = FindClip(name))
        BindClip(name, *found);
}

// The caller may pass this component's own animationDataName as the name. The address test sends
// that case to the string assignment, which copes with itself, while memcpy must not be given
// overlapping ranges. The play and direction flags are not touched, so a component that was
// playing in reverse still has playInReverse set, although its frame is now 0.
void cAnimation::BindClip(const std::string& name, AnimMetaDataType& found)
{
    clip = &found;
    // A graph's states often name clips of one length: those are copied in place, without the
    // library's general assignment.
    if (animationDataName.size() == name.size() && &animationDataName != &name)
        std::memcpy(&animationDataName[0], name.data(), name.size());
    else
        animationDataName = name;
    frameCounter = 0;
    currentAnimationDuration = 0.0f;
    totalDuration = found.totalTime;
    Loop = found.looping;
}

void cAnimation::SetAnimationDataName(std::string name) { animationDataName = std::move(name); }
void cAnimation::SetFrameCounter(std::int32_t frame) { frameCounter = frame; }
void cAnimation::SetLoopAnimationFlag(bool loop) { Loop = loop; }
void cAnimation::SetCurrentAnimationDuration(float seconds) { currentAnimationDuration = seconds; }
void cAnimation::SetTotalAnimationDuration(float seconds) { totalDuration = seconds; }

std::size_t cAnimation::FrameCount() const { return clip ? clip->frameTimings.size() : 0; }

// The clip pointer means nothing outside this run, so the name stands in for it. The play and
// finished flags are not saved either; a loaded component keeps the values it already had.
template <>
bool Serialize<cAnimation>(JsonWriter& writer, const cAnimation& animation)
{
    using namespace ComponentJson;
    writer.StartObject(true);
    WriteInt(writer, "Frame Counter", animation.frameCounter);
    Write(writer, "Current Animation Duration", animation.currentAnimationDuration);
    Write(writer, "Total Animation Duration", animation.totalDuration);
    Write(writer, "Loop", animation.Loop);
    Write(writer, "Play In Reverse", animation.playInReverse);
    Write(writer, "Animation Data Name", animation.animationDataName);
    writer.EndObject(true);
    return true;
}

template <>
bool Deserialize<cAnimation>(cAnimation& animation, const std::string& prefix)
{
    using namespace ComponentJson;
    ReadInt(prefix, "Frame Counter", animation.frameCounter);
    ReadFloat(prefix, "Current Animation Duration", animation.currentAnimationDuration);
    ReadFloat(prefix, "Total Animation Duration", animation.totalDuration);
    ReadBool(prefix, "Loop", animation.Loop);
    ReadBool(prefix, "Play In Reverse", animation.playInReverse);
    // A name of five characters or more replaces the clip even when the lookup fails, leaving it
    // null, whereas SetAnimation would keep the old one. A shorter name is stored but leaves the
    // clip pointer alone.
    if (ReadString(prefix, "Animation Data Name", animation.animationDataName) &&
        animation.animationDataName.size() >= MIN_BOUND_NAME_LENGTH)
        animation.clip = FindClip(animation.animationDataName);
    return true;
}

COMPONENT_STORAGE_INSTANCES(cAnimation);

// The quoted names are the keys by which reflection finds these members, so changing one breaks
// lookups by the old text. Writing the name property changes only the string; the SetAnimation
// method is the entry that also binds the clip.
RTTR_REGISTRATION
{
    using namespace rttr;
    registration::class_<cAnimation>("Animation Component")
        .constructor(&cAnimation::CreateShared)
        .property("Animation", &cAnimation::clip)
        .property("Animation Data Name", &cAnimation::animationDataName)
        .property("Frame Counter", &cAnimation::frameCounter)(policy::prop::as_reference_wrapper)
        .property("Current Animation Duration", &cAnimation::currentAnimationDuration)(policy::prop::as_reference_wrapper)
        .property("Total Animation Duration", &cAnimation::totalDuration)(policy::prop::as_reference_wrapper)
        .property("Loop Animation Flag", &cAnimation::Loop)(policy::prop::as_reference_wrapper)
        .property("Play Animation Flag", &cAnimation::playAnimationFlag)(policy::prop::as_reference_wrapper)
        .property("Finished Animation Flag", &cAnimation::finishedAnimationFlag)(policy::prop::as_reference_wrapper)
        .property("Play In Reverse", &cAnimation::playInReverse)(policy::prop::as_reference_wrapper)
        .method("SetAnimation", &cAnimation::SetAnimation)
        .method("SetFrame Counter", &cAnimation::SetFrameCounter)
        .method("SetCurrent Animation Duration", &cAnimation::SetCurrentAnimationDuration)
        .method("SetTotal Animation Duration", &cAnimation::SetTotalAnimationDuration)
        .method("SetLoop Animation Flag", &cAnimation::SetLoopAnimationFlag)
        .method("SetAnimation Data Name", &cAnimation::SetAnimationDataName);
}
