/*
 * Plays an entity's two dialogues line by line. The setters copy a dialogue's lines from the
 * resource manager, cut the voice-sound names off into a parallel list and reset playback.
 * NextLine then puts one text and its sound name into lineText and AudioName per call, and turns
 * to the repeat dialogue once the active one has run out. Lines must be taken before Reset, which
 * picks the active dialogue by whether first lines exist. Saving stores names and settings;
 * loading runs the setters to fetch the lines again.
 */
#include "GameComponents/Core/cDialogue.h"

#include "Debug/Diagnostics.h"
#include "GameComponents/Core/ComponentJson.h"
#include "Managers/ResourceManager/DialogueResourceManager.h"

#include <rttr/registration>

namespace
{
    const char* const AUDIO_SUFFIX = ".audio";

    // The manager's lines of that name, split into own texts and names; nothing when unknown.
    void TakeLines(const std::string& name, std::optional<DialogueLines>& lines, std::vector<std::string>& audioNames)
    {
        const DialogueResourceManager* dialogues = DialogueResourceManager::Get();
        const DialogueLines* found = dialogues ? dialogues->GetDialogue(name) : nullptr;
        // SplitAudioNames appends, so names left from an earlier dialogue would put this list out
        // of step with the new lines.
        audioNames.clear();
        if (found == nullptr)
        {
            if (!name.empty())
                Debug::Diagnostic("cDialogue", "No dialogue \"" + name + "\" is loaded; it shows nothing.");
            lines.reset();
            return;
        }
        lines = *found;
        cDialogue::SplitAudioNames(*lines, audioNames);
    }

    // An enumeration read as an integer, taken only when it names one of its count values.
    template <typename E>
    void ReadEffect(const std::string& prefix, const char* key, std::int32_t count, E& out)
    {
        std::int32_t value = 0;
        if (!ComponentJson::ReadInt(prefix, key, value))
            return;
        // count is exclusive: with a count of 3 the values 0 to 2 pass, while 3 is reported and
        // out keeps the effect it had.
        if (value < 0 || value >= count)
        {
            Debug::Diagnostic("cDialogue", "\"" + std::string(key) + "\" " + std::to_string(value) +
                                               " is not one of 0 to " + std::to_string(count - 1) + "; it stays " +
                                               std::to_string(static_cast<std::int32_t>(out)) + ".");
            return;
        }
        out = static_cast<E>(value);
    }
}

cDialogue::cDialogue()
{
    SetFirstDialog(FirstDialog);
    SetRepeatDialog(RepeatDialog);
    Reset();
}

void cDialogue::SetFirstDialog(std::string name)
{
    FirstDialog = std::move(name);
    TakeLines(FirstDialog, firstLines, firstAudioNames);
    Reset();
    // Tested after the cut, so a first line of just "Voice.audio" counts as empty too: its text
    // went to the name list.
    if (firstLines && !firstLines->empty() && firstLines->front().empty())
        firstLineEmpty = true;
}

void cDialogue::SetRepeatDialog(std::string name)
{
    RepeatDialog = std::move(name);
    TakeLines(RepeatDialog, repeatLines, repeatAudioNames);
    Reset();
}

void cDialogue::SetAutoplay(bool on)
{
    Autoplay = on;
    if (!on)
        autoplayCountdown = 0.0f;
}

// Leaves ended and the other status flags alone because NextLine sets them just before it calls
// this at the end of a dialogue, and they must still be readable afterwards.
void cDialogue::Reset()
{
    shown = false;
    lineIndex = 0;
    firstActive = firstLines.has_value();
    lineText.clear();
    AudioName.clear();
    transitionPosition = MathLib::Vector2D(0.0f, 0.0f);
    positionInPlace = false;
    fadedOut = true;
    positionRunning = false;
    fadeRunning = false;
    fadeLevel = 0.0f;
    positionTimer = 0.0f;
    fadeTimer = 0.0f;
    advancePending = false;
}

void cDialogue::NextLine()
{
    const bool useFirst = firstActive && firstLines.has_value();
    if (!useFirst && !repeatLines.has_value())
        return;
    const DialogueLines& lines = useFirst ? *firstLines : *repeatLines;
    const std::vector<std::string>& names = useFirst ? firstAudioNames : repeatAudioNames;
    const std::uint64_t n = lines.size();
    const std::uint64_t i = lineIndex;
    ended = i >= n;
    // n >= 1 comes first because n is unsigned and n - 1 would wrap for an empty dialogue. With
    // two lines, i = 0 gives false, i = 1 shows the final line and gives true, and i = 2 gives
    // true with ended set and shows nothing.
    atLastLine = n >= 1 && i >= n - 1;
    if (i < n)
    {
        shown = true;
        lineText = lines[i];
        AudioName = i < names.size() ? names[i] : std::string();
        lineIndex = i + 1;
        // Testing for the final line first keeps lines[i + 1] inside the list. An empty line
        // closes a part: with "A", "", "B", showing "A" sets endOfPart.
        endOfPart = i + 1 == n || lines[i + 1].empty();
        return;
    }
    // Past the end: the first dialogue has played; every later pass plays the repeat one.
    Reset();
    // Has to follow Reset, which makes the first dialogue active again whenever it is set. The
    // repeat dialogue's first line appears on the next call, not on this one.
    firstActive = false;
}

void cDialogue::SplitAudioNames(DialogueLines& lines, std::vector<std::string>& audioNames)
{
    for (std::string& line : lines)
    {
        // Left in place, the carriage return would end up in the sound name and would keep a blank
        // line from counting as empty.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const std::size_t at = line.find(AUDIO_SUFFIX);
        if (at == std::string::npos)
        {
            audioNames.emplace_back();
            continue;
        }
        // For a suffix at position 0, at - 1 would wrap and rfind would search the whole line. In
        // "Hello there Voice.audio" the suffix is at 17 and the blank at 11, so the name starts at
        // 12 and the text keeps 11 characters.
        const std::size_t blank = at == 0 ? std::string::npos : line.rfind(' ', at - 1);
        if (blank == std::string::npos)
        {
            audioNames.push_back(line);
            line.clear();
            continue;
        }
        audioNames.push_back(line.substr(blank + 1));
        line.resize(blank);
    }
}

template <>
bool Serialize<cDialogue>(JsonWriter& writer, const cDialogue& dialogue)
{
    using namespace ComponentJson;
    writer.StartObject(true);
    Write(writer, "First Dialog", dialogue.FirstDialog);
    Write(writer, "Repeat Dialog", dialogue.RepeatDialog);
    WriteInt(writer, "Position Effect", dialogue.Transition);
    WriteInt(writer, "Color Effect", dialogue.Animation);
    Write(writer, "Transition Duration", dialogue.TransitionDuration);
    Write(writer, "Transition Offset", dialogue.TransitionOffset);
    Write(writer, "Autoplay Interval", dialogue.AutoplayInterval);
    writer.EndObject(true);
    return true;
}

template <>
bool Deserialize<cDialogue>(cDialogue& dialogue, const std::string& prefix)
{
    using namespace ComponentJson;
    std::string name;
    if (ReadString(prefix, "First Dialog", name))
        dialogue.SetFirstDialog(name);
    if (ReadString(prefix, "Repeat Dialog", name))
        dialogue.SetRepeatDialog(name);
    // The counts 3 and 2 are the sizes of PositionEffect and ColorEffect; a new enumerator is
    // refused here until its count is raised.
    ReadEffect(prefix, "Position Effect", 3, dialogue.Transition);
    ReadEffect(prefix, "Color Effect", 2, dialogue.Animation);
    ReadFloat(prefix, "Transition Duration", dialogue.TransitionDuration);
    ReadVec2(prefix, "Transition Offset", dialogue.TransitionOffset);
    if (ReadVec2(prefix, "Autoplay Interval", dialogue.AutoplayInterval) &&
        dialogue.AutoplayInterval.x > dialogue.AutoplayInterval.y)
        Debug::Diagnostic("cDialogue", "\"Autoplay Interval\" has its shortest delay " +
                                           std::to_string(dialogue.AutoplayInterval.x) + " s above its longest " +
                                           std::to_string(dialogue.AutoplayInterval.y) + " s; delays are drawn between the two.");
    return true;
}

COMPONENT_STORAGE_INSTANCES(cDialogue);

// Writing the FirstDialog or RepeatDialog property changes just the name; the SetFirstDialog and
// SetRepeatDialog methods also fetch the lines and restart playback.
RTTR_REGISTRATION
{
    using namespace rttr;
    using D = cDialogue;
    registration::enumeration<PositionEffect>("Transition")(value("NONE", POSITION_NONE), value("POP_UP_UP", POP_UP_UP),
                                                            value("POP_UP_DOWN", POP_UP_DOWN));
    registration::enumeration<ColorEffect>("Animation")(value("NONE", COLOR_NONE), value("FADE_IN_OUT", FADE_IN_OUT));
    registration::class_<D>("Dialogue Component")
        .constructor(&D::CreateShared)
        .property("Audio Name", &D::AudioName)(policy::prop::as_reference_wrapper)
        .property("Interact", &D::Interact)(policy::prop::as_reference_wrapper)
        .property("Restart Dialog", &D::RestartDialog)(policy::prop::as_reference_wrapper)
        .property("Autoplay", &D::Autoplay)(policy::prop::as_reference_wrapper)
        .property("Autoplay Interval", &D::AutoplayInterval)(policy::prop::as_reference_wrapper)
        .property("Transition", &D::Transition)
        .property("Animation", &D::Animation)
        .property("Transition Duration", &D::TransitionDuration)(policy::prop::as_reference_wrapper)
        .property("Transition Offset", &D::TransitionOffset)(policy::prop::as_reference_wrapper)
        .property("FirstDialog", &D::FirstDialog)(policy::prop::as_reference_wrapper)
        .property("RepeatDialog", &D::RepeatDialog)(policy::prop::as_reference_wrapper)
        .method("SetFirstDialog", &D::SetFirstDialog)
        .method("SetRepeatDialog", &D::SetRepeatDialog)
        .method("SetAutoplay", &D::SetAutoplay);
}
