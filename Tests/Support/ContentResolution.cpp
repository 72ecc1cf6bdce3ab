/*
 * Walks the tree once to gather its file names, the files that name assets and the sound records,
 * then checks each name against the gathered set. The whole walk has to finish first, because a
 * scene may name a file found later. Names are compared without their folders, so a match anywhere
 * in the tree counts. Unreadable JSON becomes a line of the result and does not stop the check.
 */
#include "Support/ContentResolution.h"

#include "Support/TempDir.h"

#include <rapidjson/document.h>

#include <set>
#include <sstream>

namespace fs = std::filesystem;

namespace
{
    // The extensions of names that must be files of the tree.
    const char* const ASSET_EXTENSIONS[] = {".DDS", ".dds", ".sprite", ".anim", ".prefab", ".scene", ".timeline",
                                            ".audio", ".dialog", ".animgraph", ".animstate", ".wav", ".mp3"};
    // The files whose names are checked.
    const char* const NAMING_EXTENSIONS[] = {".scene", ".prefab", ".animstate", ".timeline", ".dialog"};

    // The text must be longer than the suffix, so a bare ".sprite" does not count as a file name.
    // Case matters.
    bool EndsWith(const std::string& text, const std::string& suffix)
    {
        return text.size() > suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
    }

    // Picks asset names out of all other strings by extension alone; labels and identifiers fall
    // through to false.
    bool IsAssetName(const std::string& text)
    {
        for (const char* extension : ASSET_EXTENSIONS)
            if (EndsWith(text, extension))
                return true;
        return false;
    }

    // Goes down through arrays and objects at any depth. Member values are collected, but member
    // keys are not.
    void CollectStrings(const rapidjson::Value& value, std::vector<std::string>& out)
    {
        if (value.IsString())
            out.emplace_back(value.GetString(), value.GetStringLength());
        else if (value.IsArray())
            for (const auto& item : value.GetArray())
                CollectStrings(item, out);
        else if (value.IsObject())
            for (const auto& member : value.GetObject())
                CollectStrings(member.value, out);
    }

    // The asset names a file holds: JSON strings, or a dialogue's words.
    std::vector<std::string> NamesIn(const fs::path& file, std::string& problem)
    {
        const std::string text = TestSupport::TempDir::ReadFile(file);
        std::vector<std::string> strings;
        if (file.extension() == ".dialog")
        {
            // A dialogue is plain text, split at white space, so an asset name in it is found only
            // as a word of its own.
            std::istringstream words(text);
            for (std::string word; words >> word;)
                strings.push_back(word);
        }
        else
        {
            rapidjson::Document document;
            // On a parse error no strings are collected, so the caller reports the problem alone.
            if (document.Parse(text.c_str(), text.size()).HasParseError())
                problem = "not JSON";
            else
                CollectStrings(document, strings);
        }
        std::vector<std::string> names;
        for (const std::string& text : strings)
            if (IsAssetName(text))
                names.push_back(text);
        return names;
    }
}

namespace TestSupport
{
    std::vector<std::string> UnresolvedContentNames(const fs::path& root)
    {
        // Bare file names; two files of one name in different folders share an entry.
        std::set<std::string> files;
        std::vector<fs::path> naming;
        std::vector<fs::path> records;
        for (const auto& entry : fs::recursive_directory_iterator(root))
        {
            if (!entry.is_regular_file())
                continue;
            const std::string name = entry.path().filename().string();
            files.insert(name);
            for (const char* extension : NAMING_EXTENSIONS)
                if (EndsWith(name, extension))
                    naming.push_back(entry.path());
            if (EndsWith(name, ".audio"))
                records.push_back(entry.path());
        }
        // With only "Hero.DDS" in the tree, "Hero.dds" resolves through the second test. The
        // reverse does not hold: "Hero.DDS" needs a file of exactly that name.
        const auto exists = [&files](const std::string& name) {
            return files.count(name) != 0 ||
                   (EndsWith(name, ".dds") && files.count(name.substr(0, name.size() - 4) + ".DDS") != 0);
        };

        std::vector<std::string> unresolved;
        // A name missing twice in one file gives two lines, as nothing removes duplicates.
        const auto report = [&](const fs::path& file, const std::string& what) {
            unresolved.push_back(fs::relative(file, root).string() + ": " + what);
        };
        for (const fs::path& file : naming)
        {
            std::string problem;
            for (const std::string& name : NamesIn(file, problem))
                if (!exists(name))
                    report(file, name);
            if (!problem.empty())
                report(file, problem);
        }
        // A sound record's "Audio Name" is its sound file: the loader takes a ".wav" or ".mp3" from
        // wherever the scan found it (".mp3" names resolve in the root folder).
        for (const fs::path& file : records)
        {
            rapidjson::Document document;
            const std::string text = TempDir::ReadFile(file);
            document.Parse(text.c_str(), text.size());
            // The order of these tests matters: HasMember needs an object, and the lookup by key
            // needs the member to exist.
            const bool named = !document.HasParseError() && document.IsObject() && document.HasMember("Audio Name") &&
                               document["Audio Name"].IsString();
            if (!named)
                report(file, "no \"Audio Name\"");
            else if (!exists(document["Audio Name"].GetString()))
                report(file, std::string("no sound file ") + document["Audio Name"].GetString());
        }
        return unresolved;
    }
}
