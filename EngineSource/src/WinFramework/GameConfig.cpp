#include "WinFramework/GameConfig.h"

#include "Debug/Diagnostics.h"
#include "Serialization/Serializer.h"

#include <climits>

namespace
{
    const char* const SOURCE = "GameConfig";
    // Longest value text quoted in a diagnostic.
    constexpr size_t MAX_QUOTED_VALUE = 40;

    struct ConfigField
    {
        const char* key;
        uint32_t GameConfig::*field;
        bool isWindowSize;
    };

    // Reading order: the reader's fail flag is sticky, so this order decides which
    // fields a bad key cuts off.
    constexpr ConfigField FIELDS[] = {
        {"Window Width", &GameConfig::windowWidth, true},
        {"Window Height", &GameConfig::windowHeight, true},
        {"Audio Fx Volume", &GameConfig::audioFxVolume, false},
        {"Audio Bgm Volume", &GameConfig::audioBgmVolume, false},
    };

    std::string Quoted(const std::string& text)
    {
        return "\"" + text + "\"";
    }

    std::string ValueText(const rapidjson::Value& value)
    {
        std::string text = Serializer::ToText(value, false);
        if (text.size() > MAX_QUOTED_VALUE)
            text = text.substr(0, MAX_QUOTED_VALUE) + "...";
        return text;
    }

    // Names the step where the reader's chain stopped, if it stopped.
    void ReportFirstUnreadKey(const rapidjson::Document& document, const std::string& path)
    {
        if (!document.IsObject())
        {
            Debug::Diagnostic(SOURCE, Quoted(path) + " does not hold a JSON object; the defaults are kept.");
            return;
        }
        for (const ConfigField& entry : FIELDS)
        {
            const auto member = document.FindMember(entry.key);
            if (member == document.MemberEnd())
            {
                Debug::Diagnostic(SOURCE, Quoted(entry.key) + " is missing in " + Quoted(path) +
                                              "; it and the settings after it keep their defaults.");
                return;
            }
            if (!member->value.IsUint())
            {
                Debug::Diagnostic(SOURCE, Quoted(entry.key) + " in " + Quoted(path) + " is " +
                                              ValueText(member->value) +
                                              ", not an integer from 0 to 4294967295; it and the settings "
                                              "after it keep their defaults.");
                return;
            }
        }
    }
}

void LoadGameConfig(GameConfig& config, const std::string& path)
{
    const GameConfig before = config;
    auto lock = Serializer::LockShared();

    Serializer::ResetDocument();
    rapidjson::Document& document = *Serializer::GetDocument();
    // A missing file leaves the document null; bad text is reported by the loader itself.
    const bool loaded = Serializer::LoadJsonFile(document, path);
    {
        JsonReader reader(Serializer::ToText(document, true).c_str());
        reader.StartObject();
        for (const ConfigField& entry : FIELDS)
            reader.Member(entry.key).ReadUint(&(config.*entry.field));
        reader.EndObject();
    }
    if (loaded)
        ReportFirstUnreadKey(document, path);

    // The window is created with int sizes: 0 or a value beyond int cannot size it.
    for (const ConfigField& entry : FIELDS)
    {
        uint32_t& value = config.*entry.field;
        if (!entry.isWindowSize || value == before.*entry.field || (value > 0 && value <= INT_MAX))
            continue;
        Debug::Diagnostic(SOURCE, Quoted(entry.key) + " " + std::to_string(value) + " in " + Quoted(path) +
                                      " cannot size the window; keeping " +
                                      std::to_string(before.*entry.field) + ".");
        value = before.*entry.field;
    }
}
