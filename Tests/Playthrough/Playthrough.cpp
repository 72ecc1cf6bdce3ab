/*
 * Plays a plan of scene visits through the real game program and checks what it shows. Run
 * validates the plan and its key scripts, turns each script into a recording inside a temporary
 * copy of the game and starts the program with a Runner's hooks. The Runner follows the scene
 * changes, starts each visit's recording and compares screenshots with golden images at the
 * checkpoints. Time comes from a clock that moves one fixed step per presented frame, so game time
 * follows frames rather than real time. The first failure is kept and ends the run.
 */
#include "Playthrough/Playthrough.h"

#include "Architecture/ECS/Core.h"
#include "Architecture/ECS/EventHandlerMap.h"
#include "GameComponents/Core/cTransform.h"
#include "GameSystems/Audio/ChannelGroupType.h"
#include "EditorHub/EditorEvents.h"
#include "EditorHub/InputPlayer.h"
#include "EditorHub/InputRecorder.h"
#include "EditorHub/RecordingPaths.h"
#include "GameSystems/Audio/AudioEngine.h"
#include "GameSystems/Audio/AudioImplementation.h"
#include "Managers/GameSceneManager/GameSceneManager.h"
#include "Managers/GameSceneManager/SceneJobs.h"
#include "Managers/ResourceManager/ResourceFileinfoManager.h"
#include "Math/MathLib.h"
#include "Platform/FileSystem.h"
#include "Platform/PerformanceCounter.h"
#include "Platform/SoundSystem.h"
#include "Platform/Window.h"
#include "Scripting/SceneChainScripts.h"
#include "Support/GameCopy.h"
#include "WinFramework/FrameTimer.h"
#include "WinFramework/GameProgram.h"
#include "WinFramework/InputManager.h"
#include "WinFramework/Window.h"
#include "WinFramework/WindowKeyboard.h"

#include <GL/glew.h>
#include <rapidjson/document.h>
#include <stb_image.h>
#include <stb_image_write.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>

namespace fs = std::filesystem;

namespace Playthrough
{
    namespace
    {
        constexpr std::int64_t TICKS_PER_SECOND = 1000000000;
        // Adding half the divisor rounds to the nearest tick: at 60 frames per second (1000000000
        // + 30) / 60 gives 16666667, where plain division would give 16666666.
        constexpr std::int64_t FRAME_TICKS = (TICKS_PER_SECOND + FRAMES_PER_SECOND / 2) / FRAMES_PER_SECOND;
        constexpr std::int32_t LOADING_SCREEN = 0;
        constexpr std::int32_t SPLASH_SCREEN = 1;
        constexpr std::int32_t MAIN_MENU = 2;
        constexpr std::int32_t LOADING_OVERLAY = 13;
        // The exclusive upper bound of a scene index. The plan's range checks and the search for
        // the overlay on top both use it, so a new scene needs it raised.
        constexpr std::int32_t COMMON_SCENE_COUNT = 15;
        constexpr std::int32_t NO_OVERLAY = -1;
        // Start-up, the splash hand-over and the asset load before the first visit of a plan
        // that does not begin with the splash.
        constexpr std::uint64_t FAST_FORWARD_LIMIT = 5 * 60 * FRAMES_PER_SECOND;
        // A whole-number division: at 48000 Hz and 60 frames it gives 800. With a rate that is no
        // multiple of the frame rate, the mixed sound would slowly fall behind the clock.
        constexpr std::uint64_t SOUND_FRAMES_PER_FRAME = Platform::SoundSystem::DEFAULT_SAMPLE_RATE / FRAMES_PER_SECOND;

        // The performance counter as the frame loop sees it: it moves only when told. It starts
        // at the real clock's reading, so times since the program started stay positive.
        class LockstepClock
        {
        public:
            LockstepClock() : _ticks(std::make_shared<std::atomic<std::int64_t>>(0))
            {
                std::int64_t now = 0;
                std::int64_t frequency = 1;
                Platform::QueryPerformanceCounter(&now);
                Platform::QueryPerformanceFrequency(&frequency);
                // Whole seconds and the remainder are converted apart, because now * 1000000000
                // would overflow 64 bits as soon as now passed about 9.2 billion. A reading of 25
                // at a frequency of 10 becomes 2000000000 + 5 * 1000000000 / 10 = 2500000000.
                _ticks->store(now / frequency * TICKS_PER_SECOND + now % frequency * TICKS_PER_SECOND / frequency);
                // The callback gets its own share of the counter, so the value it reads stays
                // alive even if a thread still holds the callback when the clock is destroyed.
                auto ticks = _ticks;
                // Loader threads read it too.
                Platform::SetPerformanceCounterSource([ticks] { return ticks->load(); }, TICKS_PER_SECOND);
            }
            // The source goes away with the clock, so two clocks must not overlap: the second
            // would start from the first one's reading, and whichever ended first would take the
            // source from the other. Copying is forbidden for the same reason, as each copy would
            // remove it again.
            ~LockstepClock() { Platform::SetPerformanceCounterSource({}, 0); }
            LockstepClock(const LockstepClock&) = delete;
            LockstepClock& operator=(const LockstepClock&) = delete;

            std::int64_t Ticks() const { return _ticks->load(); }
            void Set(std::int64_t ticks) { _ticks->store(ticks); }
            void Advance(std::int64_t ticks) { _ticks->fetch_add(ticks); }

        private:
            std::shared_ptr<std::atomic<std::int64_t>> _ticks;
        };

        // How long these two scenes last depends on the loader threads. That is why ReadPlan
        // refuses checkpoints in them and Log leaves out their visit frames.
        bool IsLoadingScene(std::int32_t index) { return index == LOADING_SCREEN || index == LOADING_OVERLAY; }

        std::string ReadText(const fs::path& path, bool& ok)
        {
            std::ifstream file(path, std::ios::binary);
            // Tells only whether the file could be opened. An empty file reads as an empty text
            // with ok set, and ReadPlan then refuses it as no JSON object.
            ok = static_cast<bool>(file);
            std::stringstream text;
            text << file.rdbuf();
            return text.str();
        }

        const std::map<std::string, std::uint8_t>& KeyNames()
        {
            // Windows virtual key codes. Letters and digits are not listed, because their codes
            // equal their ASCII values and KeyCode derives them.
            static const std::map<std::string, std::uint8_t> names = {
                {"Space", 32}, {"Esc", 27},   {"Enter", 13}, {"Tab", 9},   {"Shift", 16}, {"Ctrl", 17},
                {"Alt", 18},   {"Left", 37},  {"Up", 38},    {"Right", 39}, {"Down", 40}};
            return names;
        }

        bool KeyCode(const std::string& name, std::uint8_t& key)
        {
            const auto named = KeyNames().find(name);
            if (named != KeyNames().end())
            {
                key = named->second;
                return true;
            }
            // Upper case only: the ASCII codes of lower-case letters are the virtual key codes of
            // other keys, so 'a' (97) would press the 1 of the number pad.
            if (name.size() == 1 && ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= '0' && name[0] <= '9')))
            {
                key = static_cast<std::uint8_t>(name[0]);
                return true;
            }
            return false;
        }

        bool ReadInt(const rapidjson::Value& object, const char* name, int& value, std::string& why,
                     const std::string& where)
        {
            const auto member = object.FindMember(name);
            // IsInt also refuses fractions and numbers outside the range of an int. On failure the
            // value keeps what it had and why names the member.
            if (member == object.MemberEnd() || !member->value.IsInt())
            {
                why = where + ": \"" + name + "\" must be a whole number";
                return false;
            }
            value = member->value.GetInt();
            return true;
        }

        // The overlay on top, or NO_OVERLAY.
        std::int32_t TopOverlay(const GameSceneManager& scenes)
        {
            // If several overlays are active, the one with the lowest index counts as the top one.
            for (std::int32_t index = 0; index < COMMON_SCENE_COUNT; ++index)
                if (scenes.IsOverlaySceneActive(index))
                    return index;
            return NO_OVERLAY;
        }

        // The back buffer, rows from the top.
        Image ReadBackBuffer(int width, int height)
        {
            std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) * height * 4);
            glPixelStorei(GL_PACK_ALIGNMENT, 1);
            glReadBuffer(GL_BACK);
            // OpenGL returns the bottom row first, so the loop below reads row height - 1 - y:
            // with three rows, output row 0 comes from row 2. Alpha is dropped on the way. This
            // has to run before the buffers are swapped, since the back buffer's content is
            // undefined afterwards.
            glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
            Image image{width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height * 3)};
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                    for (int c = 0; c < 3; ++c)
                        image.rgb[(static_cast<std::size_t>(y) * width + x) * 3 + c] =
                            rgba[(static_cast<std::size_t>(height - 1 - y) * width + x) * 4 + c];
            return image;
        }

        bool UpdatingGoldens()
        {
            const char* update = std::getenv("BREVITANE_UPDATE_GOLDEN");
            // Any value other than exactly "1" leaves the comparison on, so an empty or "0"
            // variable does not overwrite the golden images.
            return update != nullptr && std::string(update) == "1";
        }

        std::string Quoted(const fs::path& path) { return "\"" + path.string() + "\""; }

        // The sound groups a checkpoint may name, by their names in the plans.
        const std::pair<const char*, std::int32_t> GROUPS[] = {
            {"SFX", SFX}, {"BGM", BGM}, {"NARRATION", NARRATION}, {"SFX_PAUSE", SFX_PAUSE}};

        bool GroupCode(const std::string& name, std::int32_t& group)
        {
            // Plans hold names while the audio code wants numbers. This table serves both
            // directions, GroupCode when a plan is read and GroupName when a failure is reported.
            // An unknown name leaves the caller's code untouched.
            for (const auto& [known, code] : GROUPS)
                if (name == known)
                {
                    group = code;
                    return true;
                }
            return false;
        }

        const char* GroupName(std::int32_t group)
        {
            for (const auto& [name, code] : GROUPS)
                if (code == group)
                    return name;
            return "?";
        }

        // The optional world checks of a checkpoint.
        bool ReadChecks(const rapidjson::Value& point, Checkpoint& checkpoint, std::string& why, const std::string& where)
        {
            // Both members are optional, and a missing one leaves the checkpoint's list or name
            // empty, which CheckWorld takes as nothing to check. An empty "Paused" list has the
            // same effect.
            if (const auto still = point.FindMember("Still"); still != point.MemberEnd())
            {
                if (!still->value.IsString() || still->value.GetStringLength() == 0)
                {
                    why = where + ": \"Still\" of checkpoint \"" + checkpoint.name + "\" must name an entity";
                    return false;
                }
                checkpoint.still = still->value.GetString();
            }
            if (const auto paused = point.FindMember("Paused"); paused != point.MemberEnd())
            {
                if (!paused->value.IsArray())
                {
                    why = where + ": \"Paused\" of checkpoint \"" + checkpoint.name + "\" must be a list";
                    return false;
                }
                for (const rapidjson::Value& group : paused->value.GetArray())
                {
                    std::int32_t code = 0;
                    if (!group.IsString() || !GroupCode(group.GetString(), code))
                    {
                        why = where + ": checkpoint \"" + checkpoint.name +
                              "\" names a sound group other than SFX, BGM, NARRATION and SFX_PAUSE";
                        return false;
                    }
                    checkpoint.paused.push_back(code);
                }
            }
            return true;
        }
    }

    bool ReadPlan(const fs::path& path, Plan& plan, std::string& why)
    {
        // Nothing of an earlier plan survives the call. After a refusal the plan may hold the
        // visits read so far, so callers must go by the return value.
        plan = {};
        bool readable = false;
        const std::string text = ReadText(path, readable);
        if (!readable)
        {
            why = "cannot read the plan " + Quoted(path);
            return false;
        }
        rapidjson::Document document;
        if (document.Parse(text.c_str()).HasParseError() || !document.IsObject())
        {
            why = "the plan " + Quoted(path) + " is no JSON object";
            return false;
        }
        const auto chapter = document.FindMember("Chapter");
        const auto visits = document.FindMember("Visits");
        if (chapter == document.MemberEnd() || !chapter->value.IsString() || visits == document.MemberEnd() ||
            !visits->value.IsArray() || visits->value.Empty())
        {
            why = "the plan " + Quoted(path) + " needs a \"Chapter\" name and a non-empty \"Visits\" list";
            return false;
        }
        plan.chapter = chapter->value.GetString();
        if (const auto seed = document.FindMember("Seed"); seed != document.MemberEnd())
        {
            if (!seed->value.IsUint())
            {
                why = "the plan's \"Seed\" must be an unsigned whole number";
                return false;
            }
            plan.seed = seed->value.GetUint();
        }
        // Script names are taken relative to the plan's own folder, not to the working folder,
        // which Run changes later.
        const fs::path folder = path.parent_path();
        for (rapidjson::SizeType i = 0; i < visits->value.Size(); ++i)
        {
            const rapidjson::Value& entry = visits->value[i];
            const std::string where = "visit " + std::to_string(i);
            if (!entry.IsObject())
            {
                why = where + " is no object";
                return false;
            }
            Visit visit;
            int scene = 0;
            if (!ReadInt(entry, "Scene", scene, why, where) || !ReadInt(entry, "Limit", visit.limit, why, where))
                return false;
            // The scene is used as an index and the limit as a number of frames, so both are
            // checked before anything else refers to them. The checkpoint test below relies on a
            // positive limit.
            if (scene < 0 || scene >= COMMON_SCENE_COUNT || visit.limit <= 0)
            {
                why = where + ": the scene must be a Common Scenes index (0 to 14) and the limit positive";
                return false;
            }
            visit.scene = scene;
            if (const auto script = entry.FindMember("Script"); script != entry.MemberEnd())
            {
                if (!script->value.IsString())
                {
                    why = where + ": \"Script\" must be a file name";
                    return false;
                }
                visit.script = folder / script->value.GetString();
            }
            if (const auto ends = entry.FindMember("Ends"); ends != entry.MemberEnd())
            {
                // A value that is no string becomes an empty text here and falls into the same
                // refusal as a wrong word.
                const std::string how = ends->value.IsString() ? ends->value.GetString() : "";
                if (how != "quit" && how != "change")
                {
                    why = where + ": \"Ends\" is \"quit\" or \"change\"";
                    return false;
                }
                visit.endsWithQuit = how == "quit";
            }
            if (const auto overlays = entry.FindMember("Overlays"); overlays != entry.MemberEnd())
            {
                if (!overlays->value.IsArray())
                {
                    why = where + ": \"Overlays\" must be a list";
                    return false;
                }
                for (const rapidjson::Value& overlay : overlays->value.GetArray())
                {
                    if (!overlay.IsInt() || overlay.GetInt() < 0 || overlay.GetInt() >= COMMON_SCENE_COUNT)
                    {
                        why = where + ": \"Overlays\" lists Common Scenes indices (0 to 14)";
                        return false;
                    }
                    visit.overlays.push_back(overlay.GetInt());
                }
            }
            if (const auto checkpoints = entry.FindMember("Checkpoints"); checkpoints != entry.MemberEnd())
            {
                if (!checkpoints->value.IsArray())
                {
                    why = where + ": \"Checkpoints\" must be a list";
                    return false;
                }
                // Their percentage follows the loader threads: no two runs show the same frame.
                if (IsLoadingScene(visit.scene) && !checkpoints->value.Empty())
                {
                    why = where + ": a checkpoint in the loading screen (scene " + std::to_string(scene) +
                          ") is refused: its progress follows the loader threads";
                    return false;
                }
                for (const rapidjson::Value& point : checkpoints->value.GetArray())
                {
                    Checkpoint checkpoint;
                    const auto name = point.IsObject() ? point.FindMember("Name") : point.MemberEnd();
                    if (!point.IsObject() || !ReadInt(point, "Frame", checkpoint.frame, why, where) ||
                        name == point.MemberEnd() || !name->value.IsString())
                    {
                        // ReadInt has already given its own reason if "Frame" was at fault; the
                        // general one fills in when the name is missing. This works because why is
                        // still empty at this point, so callers pass in an empty string.
                        if (why.empty())
                            why = where + ": a checkpoint needs a \"Frame\" and a \"Name\"";
                        return false;
                    }
                    checkpoint.name = name->value.GetString();
                    std::string nameWhy;
                    // The name becomes part of the screenshot and golden file names, so one that
                    // could not be a plain file name is refused before the game is started.
                    if (checkpoint.name.empty() || !Platform::IsPlainFileName(checkpoint.name, nameWhy))
                    {
                        why = where + ": the checkpoint name \"" + checkpoint.name + "\" cannot name a file";
                        return false;
                    }
                    // Visit frames count from 0, so with a limit of 100 the last frame that can be
                    // checked is 99: OnPumped fails the visit once 100 frames have been presented.
                    if (checkpoint.frame < 0 || checkpoint.frame >= visit.limit)
                    {
                        why = where + ": checkpoint \"" + checkpoint.name + "\" lies outside the visit's " +
                              std::to_string(visit.limit) + " frames";
                        return false;
                    }
                    if (!ReadChecks(point, checkpoint, why, where))
                        return false;
                    visit.checkpoints.push_back(checkpoint);
                }
            }
            // After a quit no further visit could begin, so a later entry in the plan could not be
            // played.
            if (visit.endsWithQuit && i + 1 != visits->value.Size())
            {
                why = where + ": only the last visit can end with the quit";
                return false;
            }
            plan.visits.push_back(visit);
        }
        return true;
    }

    bool ReadScript(const fs::path& path, std::vector<KeyChange>& changes, std::string& why)
    {
        changes.clear();
        std::ifstream file(path);
        if (!file)
        {
            why = "cannot read the script " + Quoted(path);
            return false;
        }
        std::map<std::uint8_t, KeyChange> last; // each key's latest change
        std::string text;
        for (int line = 1; std::getline(file, text); ++line)
        {
            const std::string where = path.filename().string() + " line " + std::to_string(line);
            // Without a '#', find returns npos and substr keeps the whole line. Blank lines and
            // lines with just a comment then yield no word and are skipped, but the loop still
            // counts them, so messages give the true line number.
            text = text.substr(0, text.find('#'));
            std::istringstream words(text);
            std::string frameWord;
            if (!(words >> frameWord))
                continue;
            std::string keyName;
            std::string direction;
            std::string extra;
            KeyChange change;
            change.line = line;
            std::size_t used = 0;
            try
            {
                // used receives the number of characters converted. For "12x" it is 2 and not 3,
                // and for "x" stoi throws and it is set to 0; both fail the comparison with the
                // word's length below.
                change.frame = std::stoi(frameWord, &used);
            }
            catch (const std::exception&)
            {
                used = 0;
            }
            // The order of the tests matters, since each reads on in the same stream: key and
            // direction first, then one word more, which must not exist.
            if (used != frameWord.size() || change.frame < 0 || !(words >> keyName >> direction) || (words >> extra) ||
                (direction != "down" && direction != "up"))
            {
                why = where + ": expected \"<frame> <key> down|up\"";
                return false;
            }
            if (!KeyCode(keyName, change.key))
            {
                why = where + ": unknown key \"" + keyName + "\"";
                return false;
            }
            change.down = direction == "down";
            // Equal frames are allowed, so several keys can change together; going back in time is
            // not, because WriteRecording feeds the changes in this order.
            if (!changes.empty() && change.frame < changes.back().frame)
            {
                why = where + ": frame " + std::to_string(change.frame) + " comes before the line above";
                return false;
            }
            // Each key has to alternate, beginning with a down. The map holds its latest change,
            // so a repeated direction and a gap that is too short are found in one lookup: down at
            // 10 and up at 12 passes, up at 11 is refused.
            const auto previous = last.find(change.key);
            if (previous != last.end())
            {
                if (previous->second.down == change.down)
                {
                    why = where + ": " + keyName + " is already " + (change.down ? "down" : "up");
                    return false;
                }
                // Groups less than two frames apart may be applied in one frame of the replay.
                if (change.frame - previous->second.frame < 2)
                {
                    why = where + ": " + keyName + " changes " + std::to_string(change.frame - previous->second.frame) +
                          " frame(s) after line " + std::to_string(previous->second.line) +
                          "; a key must stay down or up for at least two frames";
                    return false;
                }
            }
            else if (!change.down)
            {
                why = where + ": " + keyName + " goes up without having gone down";
                return false;
            }
            // Stored after all the checks, so the next change of this key is measured against one
            // that was accepted.
            last[change.key] = change;
            changes.push_back(change);
        }
        return true;
    }

    bool WriteRecording(const std::string& name, const std::vector<KeyChange>& changes, std::string& why)
    {
        // The reason is returned in why and then wrapped into the longer message, whose right side
        // is built before the assignment.
        if (!RecordingPaths::IsAcceptableName(name, InputRecorder::MAX_NAME_LENGTH, why))
        {
            why = "the recording name \"" + name + "\" is refused: " + why;
            return false;
        }
        // The recording is made by the game's own recorder, fed with key messages under a clock of
        // its own. The clock is installed before FrameTimer::Init so that the timer does not see
        // real time first, and it ends with this function, before Run makes the clock for the
        // game.
        LockstepClock clock;
        const std::int64_t start = clock.Ticks();
        // Sets an absolute time counted from the start, so skipped frames need no steps of their
        // own: a change in frame 60 is stamped 60 * FRAME_TICKS after the start even if nothing
        // happened before it.
        const auto setClock = [&](int frame) { clock.Set(start + frame * FRAME_TICKS); };
        FrameTimer::Init();
        CreateInputDevices();
        InputRecorder& recorder = *InputRecorder::Get();
        GameInput::WinKeyboardInputReciever& keyboard = *GameInput::WinKeyboardInputReciever::Get();
        // Frame 0 is begun before the recording starts, so the script's frames count from the
        // start of the recording. Changes in frame 0 use this frame; the loop opens a new one when
        // the number differs.
        setClock(0);
        FrameTimer::StartFrame();
        bool ok = recorder.StartRecording(name);
        int frame = 0;
        for (const KeyChange& change : changes)
        {
            if (change.frame != frame)
            {
                // A frame of its own, so the recorder's gate keeps frames apart.
                frame = change.frame;
                setClock(frame);
                FrameTimer::StartFrame();
            }
            // A release carries the previous-state and transition bits.
            keyboard.Receive(change.key, change.down ? 0 : static_cast<Platform::LPARAM>(0xC0000000u));
        }
        // The short circuit skips StopRecording when the recording never started, and the result
        // stays false.
        ok = ok && recorder.StopRecording();
        // Read while the input devices still exist. If the recorder dropped a key change, the file
        // would be written but replay something else than the script, so the number logged has to
        // equal the number of changes.
        const std::uint64_t logged = recorder.GetEventCount();
        DestroyInputDevices();
        if (!ok)
            why = "the recording \"" + name + "\" could not be written";
        else if (logged != changes.size())
        {
            why = "the recorder logged " + std::to_string(logged) + " of " + std::to_string(changes.size()) +
                  " key changes of \"" + name + "\"";
            ok = false;
        }
        return ok;
    }

    Image BoxReduce(const Image& image, int factor)
    {
        Image reduced;
        // Whole-number division drops the right and bottom pixels that do not fill a block: 9 x 5
        // with a factor of 4 becomes 2 x 1. The factor must be at least 1.
        reduced.width = image.width / factor;
        reduced.height = image.height / factor;
        reduced.rgb.resize(static_cast<std::size_t>(reduced.width) * reduced.height * 3);
        const int area = factor * factor;
        for (int y = 0; y < reduced.height; ++y)
            for (int x = 0; x < reduced.width; ++x)
                for (int c = 0; c < 3; ++c)
                {
                    int sum = 0;
                    for (int dy = 0; dy < factor; ++dy)
                        for (int dx = 0; dx < factor; ++dx)
                            sum += image.rgb[(static_cast<std::size_t>(y * factor + dy) * image.width + x * factor + dx) *
                                                 3 +
                                             c];
                    // Adding half the area rounds to the nearest value instead of down. With 16
                    // pixels a sum of 24 gives (24 + 8) / 16 = 2, where plain division would give
                    // 1.
                    reduced.rgb[(static_cast<std::size_t>(y) * reduced.width + x) * 3 + c] =
                        static_cast<std::uint8_t>((sum + area / 2) / area);
                }
        return reduced;
    }

    // Both images must have the same size: the loop runs over the bytes of a and uses the same
    // indices in b. Screenshot checks this before it calls.
    Difference Compare(const Image& a, const Image& b, int tolerance)
    {
        Difference difference;
        difference.pixels = a.rgb.size() / 3;
        for (std::size_t i = 0; i < a.rgb.size(); i += 3)
        {
            bool beyond = false;
            for (int c = 0; c < 3; ++c)
            {
                const int d = std::abs(int(a.rgb[i + c]) - int(b.rgb[i + c]));
                difference.largest = std::max(difference.largest, d);
                beyond = beyond || d > tolerance;
            }
            // A bool adds 0 or 1, so a pixel counts once however many of its channels are beyond
            // the tolerance. The sum is therefore comparable with the number of pixels.
            difference.beyond += beyond;
        }
        return difference;
    }

    bool WithinShare(const Difference& difference)
    {
        // The limit itself still passes, and two empty images match, since 0 <= 0.
        return static_cast<double>(difference.beyond) <= GOLDEN_SHARE * static_cast<double>(difference.pixels);
    }

    // Shows where Compare counted: pixels beyond the tolerance turn pure red, the rest is the
    // golden image at a quarter of its brightness, so 200 becomes 50 and the red stands out. Given
    // the same tolerance, the red pixels are the ones Compare counts. The sizes must be equal here
    // too.
    Image DifferenceImage(const Image& frame, const Image& golden, int tolerance)
    {
        Image out{golden.width, golden.height, golden.rgb};
        for (std::size_t i = 0; i < out.rgb.size(); i += 3)
        {
            bool beyond = false;
            for (int c = 0; c < 3; ++c)
                beyond = beyond || std::abs(int(frame.rgb[i + c]) - int(golden.rgb[i + c])) > tolerance;
            for (int c = 0; c < 3; ++c)
                out.rgb[i + c] = beyond ? (c == 0 ? 255 : 0) : static_cast<std::uint8_t>(golden.rgb[i + c] / 4);
        }
        return out;
    }

    bool ReadPng(const fs::path& path, Image& image)
    {
        int channels = 0;
        // The last argument makes stb_image deliver three channels whatever the file holds;
        // channels receives the file's own number and is not needed. The pixels belong to
        // stb_image, so they are copied and then freed with its own function.
        stbi_uc* pixels = stbi_load(path.string().c_str(), &image.width, &image.height, &channels, 3);
        if (pixels == nullptr)
            return false;
        image.rgb.assign(pixels, pixels + static_cast<std::size_t>(image.width) * image.height * 3);
        stbi_image_free(pixels);
        return true;
    }

    bool WritePng(const fs::path& path, const Image& image)
    {
        // Written beside the target and then renamed, so an interrupted write cannot leave half an
        // image under the final name. The folder must already exist, and a failed rename counts as
        // a failed write.
        const fs::path temporary = path.string() + ".tmp";
        if (!stbi_write_png(temporary.string().c_str(), image.width, image.height, 3, image.rgb.data(), image.width * 3))
            return false;
        std::error_code error;
        fs::rename(temporary, path, error);
        return !error;
    }

    namespace
    {
        std::string RecordingName(const Plan& plan, std::size_t visit)
        {
            // Run uses this name to write a recording and TryStartVisit to play it, so both must
            // get it from here. Visit 0 of a chapter called "Intro" gives "Intro-0".
            return plan.chapter + "-" + std::to_string(visit);
        }

        // The frame-by-frame bookkeeping of one run, driven by the program's hooks.
        class Runner
        {
        public:
            // Holds references and no copies, so all four objects must outlive the Runner.
            Runner(const Options& options, const Plan& plan, Result& result, LockstepClock& clock)
                : _options(options), _plan(plan), _result(result), _clock(clock)
            {
            }

            // The hooks capture this, so the Runner has to stay in place until RunGame returns.
            // The work of a frame is split among them: OnPumped judges the scene and decides,
            // OnUpdate carries out scene changes, OnRendered takes the checkpoints while the back
            // buffer is still valid, and OnPresented moves time on.
            GameProgramHooks Hooks()
            {
                GameProgramHooks hooks;
                hooks.onPumped = [this](std::uint64_t frame) { OnPumped(frame); };
                hooks.onUpdate = [this](std::uint64_t frame) { OnUpdate(frame); };
                hooks.onRendered = [this](std::uint64_t frame) { OnRendered(frame); };
                hooks.onPresented = [this](std::uint64_t) { OnPresented(); };
                return hooks;
            }

            // After RunGame returned.
            void Finish(int exitCode)
            {
                _result.exitCode = exitCode;
                // The causes are tried from the most to the least specific: a failure recorded
                // during the run, then a program that ended before the plan did, then a bad exit
                // code. The run passes if none applies.
                if (!_failure.empty())
                    _result.failure = _failure;
                else if (!_done)
                    _result.failure = "the program ended in visit " + std::to_string(_visit) + " (scene " +
                                      std::to_string(_scene) + ") before the plan did";
                else if (exitCode != 0)
                    _result.failure = "the program ended with exit code " + std::to_string(exitCode);
                _result.passed = _result.failure.empty();
            }

        private:
            void Log(const std::string& what)
            {
                // During the fast-forward and while a visit waits to start, there is no visit
                // frame yet, so those lines carry just the program frame, the scene and the
                // overlay.
                std::ostringstream line;
                line << "frame " << _frame << ": ";
                // A loading screen lasts as long as the loader threads take: its frames are left
                // out, so two runs log the same lines but for the program frames.
                if (_visit >= 0 && _started && IsLoadingScene(Current().scene))
                    line << "visit " << _visit << " (loading): ";
                else if (_visit >= 0 && _started)
                    line << "visit " << _visit << " frame " << _visitFrame << ": ";
                line << "scene " << _scene << " overlay " << _overlay << ": " << what;
                _result.log.push_back(line.str());
            }

            void Fail(const std::string& why)
            {
                // The first failure wins, because later ones may merely follow from it. The quit
                // is only requested, so hooks can still run afterwards; this is why they look at
                // _failure before doing more.
                if (!_failure.empty())
                    return;
                _failure = why;
                Log("failed: " + why);
                GameSceneManager::Get()->RequestQuit();
            }

            // Valid only once _visit is 0 or more; during the fast-forward it is -1.
            const Visit& Current() const { return _plan.visits[static_cast<std::size_t>(_visit)]; }

            void OnPumped(std::uint64_t frame)
            {
                _frame = frame;
                GameSceneManager& scenes = *GameSceneManager::Get();
                // After the end or a failure the Runner has asked for the quit itself. Without
                // this return, that request would be taken for the game quitting on its own.
                if (!_failure.empty() || _done)
                    return;
                const std::int32_t scene = scenes.GetCurrentSceneIndex();
                const std::int32_t overlay = TopOverlay(scenes);
                if (scene != _scene || overlay != _overlay || frame == 0)
                {
                    _scene = scene;
                    _overlay = overlay;
                    // Each overlay seen on top is noted under the scene below it, for
                    // CheckOverlays. NO_OVERLAY is noted as well but matches nothing, as a plan
                    // lists indices from 0 to 14.
                    _overlaysSeen[scene].insert(overlay);
                    Log(frame == 0 ? "start" : "change");
                }
                if (scenes.IsPaused() != _pauseRequested)
                {
                    _pauseRequested = scenes.IsPaused();
                    Log(_pauseRequested ? "pause requested" : "pause request withdrawn");
                }
                if (scenes.IsQuitRequested())
                {
                    // A quit is right in one case: the last visit is running and the plan says it
                    // ends that way. Anywhere else, including the fast-forward and a visit that
                    // has not started, it is a failure.
                    if (_visit >= 0 && _started && Current().endsWithQuit &&
                        static_cast<std::size_t>(_visit) + 1 == _plan.visits.size())
                    {
                        if (!CheckOverlays())
                            return;
                        _done = true;
                        Log("quit");
                    }
                    else
                        Fail("the game quit in scene " + std::to_string(scene) + " during visit " +
                             std::to_string(_visit));
                    return;
                }
                if (_visit < 0)
                {
                    FastForward(scene);
                    return;
                }
                if (scene != Current().scene)
                {
                    // Leaving is a failure if the visit never started, since its script was not
                    // played, or if it should have ended with a quit.
                    if (!_started || Current().endsWithQuit)
                    {
                        Fail("visit " + std::to_string(_visit) + " of scene " + std::to_string(Current().scene) +
                             " was left for scene " + std::to_string(scene) + (_started ? " instead of quitting" : ""));
                        return;
                    }
                    // Has to come before _visit is advanced, because it checks the overlays of the
                    // visit being left.
                    if (!CheckOverlays())
                        return;
                    if (static_cast<std::size_t>(_visit) + 1 == _plan.visits.size())
                    {
                        _done = true;
                        Log("end of the plan");
                        scenes.RequestQuit();
                        return;
                    }
                    // The scene entered must be the next one in the plan. Scenes in between, the
                    // loading screen among them, therefore need visits of their own. The waiting
                    // counter starts again for the new visit.
                    ++_visit;
                    _started = false;
                    _waited = 0;
                    if (scene != Current().scene)
                    {
                        Fail("visit " + std::to_string(_visit) + " expects scene " + std::to_string(Current().scene) +
                             ", the game went to scene " + std::to_string(scene));
                        return;
                    }
                }
                // A visit just entered above also gets here, so it can start in the same frame as
                // the scene change.
                if (!_started)
                    TryStartVisit();
                else if (_visitFrame >= static_cast<std::uint64_t>(Current().limit))
                    Fail("the frame limit " + std::to_string(Current().limit) + " of visit " + std::to_string(_visit) +
                         " was reached in scene " + std::to_string(scene) + " at visit frame " +
                         std::to_string(_visitFrame) + " (program frame " + std::to_string(frame) + ")");
            }

            // Called as the current visit's scene is left.
            bool CheckOverlays()
            {
                const std::set<std::int32_t>& seen = _overlaysSeen[Current().scene];
                // An overlay listed in the plan but not seen fails the run; one that was seen but
                // not listed is accepted. When this returns false, Fail has already been called
                // and the caller just leaves.
                for (const std::int32_t overlay : Current().overlays)
                    if (seen.count(overlay) == 0)
                    {
                        Fail("overlay " + std::to_string(overlay) + " was never on top of scene " +
                             std::to_string(Current().scene) + " in visit " + std::to_string(_visit));
                        return false;
                    }
                return true;
            }

            // Before the first visit: the splash as it runs, or straight through the asset load to
            // the plan's first scene.
            void FastForward(std::int32_t scene)
            {
                const std::int32_t first = _plan.visits.front().scene;
                // The plan's first scene may be the splash, which then runs by itself: no forward
                // is pending and OnUpdate leaves it alone.
                if (scene == first)
                {
                    _visit = 0;
                    _waited = 0;
                    TryStartVisit();
                    return;
                }
                // Counts pumped frames, up to 18000 at 60 per second, so a start-up that hangs
                // ends in a failure instead of running for ever.
                if (++_waited > FAST_FORWARD_LIMIT)
                {
                    Fail("scene " + std::to_string(first) + " was not reached in " +
                         std::to_string(FAST_FORWARD_LIMIT) + " frames");
                    return;
                }
                // Here the scene is merely noted; the change itself is made in OnUpdate. It is
                // noted again in each waiting frame, and the flags there keep each step from being
                // repeated.
                _pendingForward = scene;
            }

            void OnUpdate(std::uint64_t)
            {
                if (_pendingForward < 0)
                    return;
                const std::int32_t scene = _pendingForward;
                // Cleared before acting, so one note leads to at most one change.
                _pendingForward = -1;
                GameSceneManager& scenes = *GameSceneManager::Get();
                if (scene == SPLASH_SCREEN && !_handedOver)
                {
                    // The splash's own hand-over, without its logos.
                    _handedOver = true;
                    LoadLoadingScreenScene(false);
                    scenes.ChangeSceneByIndex(LOADING_SCREEN);
                    scenes.SetLoadMode(LOAD_MODE_ASSET_LOADER);
                }
                else if (scene == MAIN_MENU && !_forwardedToMenu)
                {
                    _forwardedToMenu = true;
                    if (_options.from != MAIN_MENU)
                    {
                        // PerformCommonSceneChange takes no argument, so the target has to be set
                        // first. Run has made sure that it equals the plan's first scene, the one
                        // FastForward waits for.
                        PendingCommonScene = _options.from;
                        PerformCommonSceneChange();
                    }
                }
            }

            void TryStartVisit()
            {
                const World* world = Core::Get().GetWorld(0);
                // The visit starts once world 0 exists and updates and the loading overlay is
                // gone. Starting earlier would let keys play into a scene that does not react yet,
                // and visit frame 0 would depend on the loader threads.
                const bool updating = world != nullptr && !world->IsUpdateDisabled();
                if (!updating || _overlay == LOADING_OVERLAY)
                {
                    // The wait is measured against the visit's own limit but in a separate
                    // counter, so waiting does not use up the frames of the visit.
                    if (++_waited > static_cast<std::uint64_t>(Current().limit))
                        Fail("visit " + std::to_string(_visit) + " of scene " + std::to_string(Current().scene) +
                             " did not start in " + std::to_string(Current().limit) + " frames");
                    return;
                }
                _started = true;
                _visitFrame = 0;
                InputPlayer* player = InputPlayer::Get();
                if (player != nullptr)
                    player->StopPlayback();
                const std::string recording = RecordingName(_plan, static_cast<std::size_t>(_visit));
                if (!Current().script.empty())
                    EventHandlerMap::GetGlobal()->Publish(
                        new Editor_UI::OnTogglePlaybackMode{recording + InputRecorder::FILE_EXTENSION});
                // Seeded anew at each start, so the random numbers of a visit do not depend on how
                // many were drawn during loading or in earlier visits.
                MathLib::SeedRandom(_plan.seed);
                Log(Current().script.empty() ? "visit starts" : "visit starts, playing " + recording);
                // Checked right after the event is published, so a recording that is missing or
                // refused fails here and not later as a puzzling picture.
                if (!Current().script.empty() && (player == nullptr || !player->IsActive()))
                    Fail("the recording " + recording + " did not start");
            }

            void OnRendered(std::uint64_t)
            {
                // Done once, in the first rendered frame, because glGetString needs a current
                // context. A null answer becomes an empty text and fails the check like any other
                // renderer.
                if (!_checkedRenderer)
                {
                    _checkedRenderer = true;
                    const auto text = [](GLenum name) {
                        const GLubyte* value = glGetString(name);
                        return value != nullptr ? std::string(reinterpret_cast<const char*>(value)) : std::string();
                    };
                    const std::string renderer = text(GL_RENDERER);
                    Log("GL_RENDERER " + renderer + ", GL_VERSION " + text(GL_VERSION));
                    if (renderer.find("llvmpipe") == std::string::npos)
                    {
                        Fail("the renderer is \"" + renderer +
                             "\": the golden images hold only on Mesa's llvmpipe (LIBGL_ALWAYS_SOFTWARE=1, "
                             "GALLIUM_DRIVER=llvmpipe)");
                        return;
                    }
                }
                if (!_failure.empty() || _done || _visit < 0 || !_started)
                    return;
                // Each checkpoint is compared with the current frame, so the plan may list them in
                // any order and several may share a frame. After a failed world check no picture
                // is taken.
                for (const Checkpoint& checkpoint : Current().checkpoints)
                    if (static_cast<std::uint64_t>(checkpoint.frame) == _visitFrame)
                    {
                        CheckWorld(checkpoint);
                        if (_failure.empty())
                            Screenshot(checkpoint.name);
                    }
            }

            void CheckWorld(const Checkpoint& checkpoint)
            {
                if (!_failure.empty())
                    return;
                if (!checkpoint.still.empty())
                {
                    WorldScope level(0);
                    Core& core = Core::Get();
                    // A null result covers both cases, an entity that is missing and one without a
                    // transform.
                    const cTransform* transform = core.GetComponent<cTransform>(core.FindEntityByName(checkpoint.still));
                    if (transform == nullptr)
                    {
                        Fail("checkpoint " + checkpoint.name + ": world 0 has no entity \"" + checkpoint.still +
                             "\" with a transform");
                        return;
                    }
                    const MathLib::Vector3D at = transform->GetGlobalPosition();
                    std::ostringstream where;
                    where << checkpoint.still << " at " << at.x << " " << at.y;
                    Log(where.str());
                    const auto before = _stillAt.find(checkpoint.still);
                    // The first checkpoint that names an entity just stores its position; the next
                    // one that names it compares with that and stores again. So it takes two
                    // checkpoints to prove that something stands still, one merely proves that it
                    // exists.
                    if (before != _stillAt.end() && !(before->second.second == at))
                    {
                        Fail("checkpoint " + checkpoint.name + ": " + checkpoint.still + " moved since checkpoint " +
                             before->second.first);
                        return;
                    }
                    _stillAt[checkpoint.still] = {checkpoint.name, at};
                }
                AudioImplementation* sound = AudioEngine::Get() != nullptr ? AudioEngine::Get()->GetImplementation() : nullptr;
                for (const std::int32_t group : checkpoint.paused)
                {
                    Platform::ChannelGroup* channels = sound != nullptr ? sound->GetChannelGroup(group) : nullptr;
                    bool paused = false;
                    // A missing engine, a missing group and a failed query all count as not
                    // paused, so a checkpoint cannot pass because the sound was never there.
                    if (channels == nullptr || channels->getPaused(&paused) != Platform::SoundResult::OK || !paused)
                    {
                        Fail("checkpoint " + checkpoint.name + ": the " + GroupName(group) + " group is not paused");
                        return;
                    }
                }
                if (!checkpoint.paused.empty())
                    Log("paused sound groups checked");
            }

            void Screenshot(const std::string& name)
            {
                const int width = g_WindowSettings != nullptr ? g_WindowSettings->screenWidth : 0;
                const int height = g_WindowSettings != nullptr ? g_WindowSettings->screenHeight : 0;
                const Image frame = ReadBackBuffer(width, height);
                const std::string stem = _plan.chapter + "-" + name;
                const fs::path shot = _options.outputDir / (stem + ".png");
                // The full-size picture is written before any comparison, so it is there to look
                // at whatever the result.
                if (!WritePng(shot, frame))
                {
                    Fail("cannot write " + Quoted(shot));
                    return;
                }
                Log("screenshot " + name);
                // Averaging blocks makes differences in single pixels weigh less. The golden
                // images are stored at this reduced size, so changing GOLDEN_REDUCTION means
                // writing all of them again.
                const Image reduced = BoxReduce(frame, GOLDEN_REDUCTION);
                const fs::path goldenPath = _options.goldenDir / (stem + ".png");
                // In this mode the golden image is replaced and nothing is compared, so the
                // checkpoint passes if the file could be written.
                if (UpdatingGoldens())
                {
                    if (!WritePng(goldenPath, reduced))
                        Fail("cannot write the golden image " + Quoted(goldenPath));
                    return;
                }
                Image golden;
                if (!ReadPng(goldenPath, golden))
                {
                    Fail("no golden image " + Quoted(goldenPath) + " for checkpoint " + name +
                         " (BREVITANE_UPDATE_GOLDEN=1 writes it)");
                    return;
                }
                // Compare and DifferenceImage read both images with the same indices, so different
                // sizes must be sorted out before either is called.
                if (golden.width != reduced.width || golden.height != reduced.height)
                {
                    Fail("checkpoint " + name + ": the golden image is " + std::to_string(golden.width) + " x " +
                         std::to_string(golden.height) + ", the reduced frame " + std::to_string(reduced.width) +
                         " x " + std::to_string(reduced.height));
                    return;
                }
                const Difference difference = Compare(reduced, golden, GOLDEN_TOLERANCE);
                if (WithinShare(difference))
                    return;
                const fs::path kept = _options.outputDir / (stem + "-frame.png");
                const fs::path keptGolden = _options.outputDir / (stem + "-golden.png");
                const fs::path keptDifference = _options.outputDir / (stem + "-difference.png");
                // Kept on a mismatch only. The mismatch is reported below whether or not these
                // files could be written.
                WritePng(kept, reduced);
                WritePng(keptGolden, golden);
                WritePng(keptDifference, DifferenceImage(reduced, golden, GOLDEN_TOLERANCE));
                Fail("checkpoint " + name + " does not match its golden image: " + std::to_string(difference.beyond) +
                     " of " + std::to_string(difference.pixels) + " pixels differ by more than " +
                     std::to_string(GOLDEN_TOLERANCE) + " (up to " + std::to_string(difference.largest) +
                     "); kept " + Quoted(kept) + ", " + Quoted(keptGolden) + " and " + Quoted(keptDifference));
            }

            void OnPresented()
            {
                // Lockstep: every frame lasts 1/60 s and mixes that much sound.
                _clock.Advance(FRAME_TICKS);
                // Each level may still be null in early frames, and then no sound is mixed.
                if (AudioEngine* audio = AudioEngine::Get())
                    if (AudioImplementation* implementation = audio->GetImplementation())
                        if (Platform::SoundSystem* system = implementation->GetSystem())
                        {
                            // Two floats per sound frame, left and right. After the first call the
                            // size stays the same and the buffer is reused.
                            _sound.resize(2 * SOUND_FRAMES_PER_FRAME);
                            system->renderOffline(_sound.data(), SOUND_FRAMES_PER_FRAME);
                        }
                ++_result.frames;
                // Counted after the frame is shown. A visit starts at a frame's pump, so that same
                // frame is rendered as visit frame 0.
                if (_started)
                    ++_visitFrame;
            }

            const Options& _options;
            const Plan& _plan;
            Result& _result;
            LockstepClock& _clock;
            // Empty means no failure so far.
            std::string _failure;
            std::uint64_t _frame = 0;
            std::int32_t _scene = -1;
            std::int32_t _overlay = NO_OVERLAY;
            // The index into the plan's visits, or -1 while fast-forwarding to the first one.
            int _visit = -1;
            // False between entering a visit's scene and the moment its world updates. The visit
            // frame counts, and checkpoints are taken, only while this is true.
            bool _started = false;
            bool _done = false;
            std::uint64_t _visitFrame = 0;
            // Frames waited so far, first for the plan's first scene and then for the start of
            // each visit; it is reset at each of these steps.
            std::uint64_t _waited = 0;
            // The scene noted for OnUpdate, or -1 for none.
            std::int32_t _pendingForward = -1;
            bool _handedOver = false;
            bool _forwardedToMenu = false;
            bool _checkedRenderer = false;
            // The state last seen, so a pause request is logged when it changes and not in each
            // frame.
            bool _pauseRequested = false;
            std::vector<float> _sound;
            // Per entity checked for standing still: the checkpoint and position it was last seen at.
            std::map<std::string, std::pair<std::string, MathLib::Vector3D>> _stillAt;
            std::map<std::int32_t, std::set<std::int32_t>> _overlaysSeen; // per scene

        };
    }

    Result Run(const Options& options)
    {
        Result result;
        Plan plan;
        std::string why;
        if (!ReadPlan(options.plan, plan, why))
        {
            result.failure = why;
            return result;
        }
        // The fast-forward goes to the scene given in the options while the Runner waits for the
        // plan's first one, so the two must agree. The loading screen is passed on the way there
        // and cannot be told apart as a start.
        if (options.from != plan.visits.front().scene || options.from == LOADING_SCREEN)
        {
            result.failure = "the plan starts in scene " + std::to_string(plan.visits.front().scene) +
                             ", not in the scene given to start from (" + std::to_string(options.from) +
                             "); the loading screen is no start";
            return result;
        }
        // One list per visit, at the same index; a visit without a script keeps an empty one. All
        // scripts are read before the game is copied, so a mistake in the last one shows at once.
        std::vector<std::vector<KeyChange>> scripts(plan.visits.size());
        for (std::size_t i = 0; i < plan.visits.size(); ++i)
            if (!plan.visits[i].script.empty() && !ReadScript(plan.visits[i].script, scripts[i], why))
            {
                result.failure = "refused: " + why;
                return result;
            }
        std::error_code error;
        // The error is not looked at here: if the folder is unusable, writing the first screenshot
        // fails with its path.
        fs::create_directories(options.outputDir, error);
        if (UpdatingGoldens())
            fs::create_directories(options.goldenDir, error);

        // The program chooses llvmpipe from these when it creates its context.
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
        setenv("GALLIUM_DRIVER", "llvmpipe", 1);
        // A message box would wait for a click nobody gives.
        setenv("BREVITANE_HEADLESS", "1", 1);

        // The order matters: locals are destroyed in reverse, so the working folder object ends
        // before the copy of the game it points into.
        TestSupport::GameCopy game;
        TestSupport::WorkingFolder folder(game.RunFolder());
        {
            // The recordings go below the copy's asset root, resolved as the program will.
            ResourceFileinfoManager index;
            // The recording paths are resolved through this instance, so it has to be set before
            // Folder() is called. It lives on this block's stack and is unset again before the
            // block ends, or the pointer would dangle when RunGame starts.
            ResourceFileinfoManager::SetInstance(&index);
            // The assembled tree ships no recordings, and the writer makes no folders.
            fs::create_directories(RecordingPaths::Folder(), error);
            // Each call makes and ends its own clock and input devices. The loop stops at the
            // first failure, and the game is then not started.
            for (std::size_t i = 0; i < plan.visits.size() && result.failure.empty(); ++i)
                if (!plan.visits[i].script.empty() && !WriteRecording(RecordingName(plan, i), scripts[i], why))
                    result.failure = why;
            ResourceFileinfoManager::SetInstance(nullptr);
        }
        if (!result.failure.empty())
            return result;

        // Made after the recordings, whose clocks have ended by now, and before RunGame, so the
        // program sees lockstep time from its first reading.
        LockstepClock clock;
        Runner runner(options, plan, result, clock);
        // Has to be set before the program creates its sound system. The sound then advances
        // through the renderOffline calls in OnPresented, in step with the frames. The default is
        // put back once the program has ended.
        Platform::SoundSystem::SetDefaultOutput(Platform::SoundOutput::OFFLINE);
        // The performance counter is under the clock's control here, so the real duration has to
        // come from another source.
        const auto start = std::chrono::steady_clock::now();
        const int exitCode = RunGame(Platform::GetModuleHandleW(nullptr), Platform::SW_SHOW, runner.Hooks());
        result.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        Platform::SoundSystem::SetDefaultOutput(Platform::SoundOutput::DEVICE);
        runner.Finish(exitCode);

        // Written for failed runs too, as long as the program was started; the early returns above
        // leave no log.
        std::ofstream log(options.outputDir / (plan.chapter + ".log"), std::ios::trunc);
        for (const std::string& line : result.log)
            log << line << '\n';
        return result;
    }
}
