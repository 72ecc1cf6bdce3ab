#include "Serialization/DataFileReading.h"

#include "Platform/FileSystem.h"
#include "Serialization/DataFilePaths.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace Serializer::Detail
{
    namespace
    {
        const char* const SOURCE = "Serializer";

        bool CanOpen(const std::string& path)
        {
            const std::string native = Platform::NormalizePath(path);
            // Opening a pipe blocks: anything that is not a regular file is left to the JSON
            // layer, which refuses it with its own line.
            std::error_code error;
            const std::filesystem::file_status status = std::filesystem::status(native, error);
            if (!error && std::filesystem::exists(status) && !std::filesystem::is_regular_file(status))
                return true;
            std::FILE* file = std::fopen(native.c_str(), "r");
            if (file == nullptr)
                return false;
            std::fclose(file);
            return true;
        }
    }

    std::string Quoted(const std::string& text)
    {
        return "\"" + text + "\"";
    }

    std::string WriteResourceFile(const char* text, const std::string& fileName)
    {
        const std::string path = ResolveResourcePath(fileName);
        return WriteTextFile(text, path) ? path : std::string();
    }

    DataFileRead::DataFileRead(const std::string& path, const char* kind, DocumentForm form)
        : _path(path), _kind(kind), _form(form), _root(&_document)
    {
        rapidjson::Document* target = &_document;
        if (_form == DocumentForm::Shared)
        {
            _lock = LockShared();
            ResetDocument();
            target = GetDocument();
            _root = target;
        }

        if (!CanOpen(path))
        {
            Report("the file cannot be opened; nothing was read.");
        }
        else if (!LoadJsonFile(*target, path))
        {
            // The JSON layer has printed the parse error with the file's name.
            _usable = false;
            _problem = true;
            _reported = true;
        }
        const std::string text = ToText(*_root, false);
        if (_form == DocumentForm::Shared)
        {
            CurrentReader = std::make_unique<JsonReader>(text.c_str());
            _reader = CurrentReader.get();
        }
        else
        {
            _ownReader = std::make_unique<JsonReader>(text.c_str());
            _reader = _ownReader.get();
        }
    }

    DataFileRead::~DataFileRead()
    {
        if (_form == DocumentForm::Shared)
            CurrentReader.reset();
    }

    const rapidjson::Value* DataFileRead::RootMember(const char* key) const
    {
        if (!_root->IsObject())
            return nullptr;
        const auto member = _root->FindMember(key);
        return member == _root->MemberEnd() ? nullptr : &member->value;
    }

    bool DataFileRead::HasArray(const char* key) const
    {
        const rapidjson::Value* member = RootMember(key);
        return member != nullptr && member->IsArray();
    }

    std::size_t DataFileRead::ArrayLength(const char* key) const
    {
        return HasArray(key) ? RootMember(key)->Size() : 0;
    }

    bool DataFileRead::Check(const char* member)
    {
        if (!_root->IsObject())
            Report("the file does not hold a JSON object; nothing was read.");
        else if (!_reader->Failed())
            return true;
        else if (RootMember(member) == nullptr)
            Report(Quoted(member) + " is missing; the rest of the " + _kind + " was not read.");
        else
            Report(Quoted(member) + " holds a value of the wrong type or count; the rest of the " + _kind +
                   " was not read.");
        return false;
    }

    void DataFileRead::Report(const std::string& problem)
    {
        _problem = true;
        if (_reported)
            return;
        _reported = true;
        Debug::Diagnostic(SOURCE, Quoted(_path) + ": " + problem);
    }

    bool DataFileRead::Finish()
    {
        // Fails too when the reader does not stand on the root object.
        _reader->EndObject();
        if (_reader->Failed())
            Report("the " + std::string(_kind) + " ends early or holds unexpected values.");
        return !_problem;
    }
}
