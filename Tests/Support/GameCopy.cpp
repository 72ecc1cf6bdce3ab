/*
 * Gives a test its own copy of the built game to run and alter, leaving the build untouched. The
 * splash times are changed by parsing the copied scene, editing it in memory and writing it back.
 */
#include "Support/GameCopy.h"

#include <rapidjson/document.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace
{
    // Every "Delay Time" and "Animate Time" member below value.
    void SetTweenTimes(rapidjson::Value& value, float delayTime, float animateTime)
    {
        // Only nested objects are searched; arrays and plain values end the descent.
        if (!value.IsObject())
            return;
        for (auto& member : value.GetObject())
        {
            const std::string key = member.name.GetString();
            if (key == "Delay Time" && member.value.IsNumber())
                member.value.SetFloat(delayTime);
            else if (key == "Animate Time" && member.value.IsNumber())
                member.value.SetFloat(animateTime);
            else
                SetTweenTimes(member.value, delayTime, animateTime);
        }
    }
}

namespace TestSupport
{
    fs::path GameCopy::BuiltGameRoot()
    {
#ifdef BREVITANE_GAME_ROOT
        return BREVITANE_GAME_ROOT;
#else
        return {};
#endif
    }

    GameCopy::GameCopy()
    {
        const fs::path built = BuiltGameRoot();
        // Comes before the copies, which do not create missing parent folders.
        fs::create_directories(RunFolder());
        fs::copy(built / "Assets", Assets(), fs::copy_options::recursive);
        fs::copy_file(built / "Bin" / "ContentSource.txt", _dir.Path() / "Game" / "Bin" / "ContentSource.txt");
    }

    bool GameCopy::SetSplashLogoTimes(float delayTime, float animateTime) const
    {
        const fs::path scene = Assets() / "Scene" / "Splash_Screen.scene";
        std::stringstream text;
        // The temporary input stream closes with this statement, before the same file is opened
        // for writing. A missing scene leaves the text empty, which fails to parse and returns
        // false with nothing written.
        text << std::ifstream(scene, std::ios::binary).rdbuf();
        rapidjson::Document document;
        if (document.Parse(text.str().c_str()).HasParseError())
            return false;
        SetTweenTimes(document, delayTime, animateTime);
        rapidjson::StringBuffer buffer;
        rapidjson::PrettyWriter<rapidjson::StringBuffer> writer(buffer);
        document.Accept(writer);
        std::ofstream out(scene, std::ios::binary | std::ios::trunc);
        out << buffer.GetString();
        // Flushing here lets a failed write show in the result.
        return static_cast<bool>(out.flush());
    }

    // The old folder is saved before the change, so the destructor can go back to it.
    WorkingFolder::WorkingFolder(const fs::path& path) : _previous(fs::current_path())
    {
        fs::current_path(path);
    }

    WorkingFolder::~WorkingFolder()
    {
        // The error code overload keeps the destructor from throwing if the old folder is gone.
        std::error_code error;
        fs::current_path(_previous, error);
    }
}
