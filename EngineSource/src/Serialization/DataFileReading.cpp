#include "Serialization/DataFileReading.h"

#include "Platform/FileSystem.h"

#include <cstdio>

namespace Serializer::Detail
{
    namespace
    {
        const char* const SOURCE = "Serializer";
        // No data file uses a key beginning with a control character.
        const char* const PROBE_KEY = "\x01read-check";

        // Depth is bounded by the parser's nesting limit.
        void AddProbes(rapidjson::Value& value, rapidjson::Document::AllocatorType& allocator)
        {
            if (value.IsObject())
            {
                for (auto& member : value.GetObject())
                    AddProbes(member.value, allocator);
                value.AddMember(rapidjson::StringRef(PROBE_KEY), rapidjson::Value(true), allocator);
            }
            else if (value.IsArray())
            {
                for (auto& element : value.GetArray())
                    AddProbes(element, allocator);
            }
        }

        bool CanOpen(const std::string& path)
        {
            std::FILE* file = std::fopen(Platform::NormalizePath(path).c_str(), "r");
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

    DataFileRead::DataFileRead(const std::string& path, const char* kind, DocumentForm form)
        : _path(path), _kind(kind), _form(form)
    {
        if (_form == DocumentForm::Shared)
        {
            _lock = LockShared();
            ResetDocument();
        }

        if (!CanOpen(path))
        {
            Report("the file cannot be opened; nothing was read.");
        }
        else if (_form == DocumentForm::Shared)
        {
            // The shared document keeps the file as it is; the reader gets a probed copy.
            if (LoadJsonFile(*GetDocument(), path))
                _document.CopyFrom(*GetDocument(), _document.GetAllocator());
            else
                _usable = false;
        }
        else if (!LoadJsonFile(_document, path))
        {
            _usable = false;
        }

        if (!_usable)
        {
            // The JSON layer has printed the parse error with the file's name.
            _problem = true;
            _reported = true;
        }
        AddProbes(_document, _document.GetAllocator());
        const std::string text = ToText(_document, false);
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
        if (!_document.IsObject())
            return nullptr;
        const auto member = _document.FindMember(key);
        return member == _document.MemberEnd() ? nullptr : &member->value;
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

    bool DataFileRead::Healthy()
    {
        if (!_healthy)
            return false;
        bool probe = false;
        _reader->Member(PROBE_KEY).ReadBool(&probe);
        _healthy = probe;
        return _healthy;
    }

    bool DataFileRead::Check(const char* member)
    {
        if (Healthy())
            return true;
        if (!_document.IsObject())
            Report("the file does not hold a JSON object; nothing was read.");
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
        if (Healthy())
            _reader->EndObject();
        else
            Report("the " + std::string(_kind) + " ends early or holds unexpected values.");
        return !_problem;
    }
}
