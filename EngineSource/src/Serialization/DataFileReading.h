#pragma once
// The common procedure of the data-file readers: load the file, read it through a JsonReader
// and report the first problem as one line naming the file; and the writers' last step. Not for
// code outside the readers and writers. The reader's sticky fail flag, checked after each member,
// tells where reading stopped.

#include "Debug/Diagnostics.h"
#include "Math/MathLib.h"
#include "Serialization/JsonReader.h"
#include "Serialization/Serializer.h"

#include <rapidjson/document.h>

#include <cstddef>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace Serializer::Detail
{
    // One JsonReader step per value type, so that templates can read any of them.
    inline JsonReader& ReadValue(JsonReader& reader, int* out) { return reader.ReadInt(out); }
    inline JsonReader& ReadValue(JsonReader& reader, unsigned* out) { return reader.ReadUint(out); }
    // A number beyond the float range saturates, as the component readers do.
    inline JsonReader& ReadValue(JsonReader& reader, float* out)
    {
        double value = 0.0;
        if (!reader.ReadDouble(&value).Failed())
            *out = MathLib::SaturatedFloat(value);
        return reader;
    }
    inline JsonReader& ReadValue(JsonReader& reader, double* out) { return reader.ReadDouble(out); }
    inline JsonReader& ReadValue(JsonReader& reader, bool* out) { return reader.ReadBool(out); }
    inline JsonReader& ReadValue(JsonReader& reader, std::string* out) { return reader.ReadString(out); }

    // Member key of the entered object; T{} when it cannot be read.
    template <typename T>
    T MemberValue(JsonReader& reader, const char* key)
    {
        T value{};
        ReadValue(reader.Member(key), &value);
        return value;
    }

    // Where the reader of a file keeps its document and reader.
    enum class DocumentForm
    {
        Own,    // both belong to the read
        Shared, // the file goes to the shared document, the reader to CurrentReader
    };

    class DataFileRead
    {
    public:
        // kind names what the file holds in diagnostics ("animation clip"). A file that cannot
        // be opened is reported and read as the text null, so every step fails and the record
        // gets what a missing file gives. The shared form parses the file, then holds the
        // serializer lock while the shared document and CurrentReader are in use.
        DataFileRead(const std::string& path, const char* kind, DocumentForm form = DocumentForm::Own);
        ~DataFileRead();
        DataFileRead(const DataFileRead&) = delete;
        DataFileRead& operator=(const DataFileRead&) = delete;

        // False when the file exists but did not parse (already reported): the caller leaves
        // its record untouched.
        bool Usable() const { return _usable; }
        JsonReader& Reader() { return *_reader; }
        // The file as loaded (null when missing), for looking at sizes before reading.
        const rapidjson::Value& Root() const { return *_root; }
        const rapidjson::Value* RootMember(const char* key) const;
        bool HasArray(const char* key) const;
        // Element count of the root's array member key; 0 when absent or not an array.
        std::size_t ArrayLength(const char* key) const;

        // True while every step so far succeeded on a file holding an object; otherwise
        // reports that reading stopped at member (of the root).
        bool Check(const char* member);
        // Member key of the entered root object into out, then Check(key).
        template <typename T>
        bool Read(const char* key, T* out)
        {
            ReadValue(_reader->Member(key), out);
            return Check(key);
        }
        // Member key, an array, element by element into list (which it replaces), then Check(key).
        template <typename T>
        bool ReadList(const char* key, std::vector<T>& list)
        {
            std::size_t count = 0;
            _reader->Member(key).StartArray(&count);
            list.assign(count, T());
            for (T& element : list)
                ReadValue(*_reader, &element);
            _reader->EndArray();
            return Check(key);
        }
        // Notes a problem; only a file's first problem is printed.
        void Report(const std::string& problem);
        bool HadProblem() const { return _problem; }
        // Leaves the root object; true when the whole file was read without a problem.
        bool Finish();

        const std::string& Path() const { return _path; }
        const char* Kind() const { return _kind; }

    private:
        std::unique_lock<SharedJsonMutex> _lock; // shared form only; released last
        std::string _path;
        const char* _kind;
        DocumentForm _form;
        bool _usable = true;
        bool _problem = false;
        bool _reported = false;
        rapidjson::Document _document; // the parse; the shared form swaps it into the shared document
        const rapidjson::Value* _root; // _document, or the shared document
        std::unique_ptr<JsonReader> _ownReader;
        JsonReader* _reader = nullptr;
    };

    std::string Quoted(const std::string& text);

    // Writes text to the resource file fileName; its path, or empty when writing failed.
    std::string WriteResourceFile(const char* text, const std::string& fileName);

    // Runs one file's read or write; an exception (out of memory and the like) is reported
    // as one line naming the file and gives fallback, so it never leaves a loader thread.
    template <typename Result, typename Body>
    Result CatchPerFile(const std::string& path, Result fallback, Body&& body)
    {
        try
        {
            return body();
        }
        catch (const std::exception& exception)
        {
            Debug::Diagnostic("Serializer", Quoted(path) + ": " + exception.what() + "; the file was not handled.");
            return fallback;
        }
    }

    // The frame of a reader: opens the file, enters its root object and gives body the file and
    // its reader; body returns the reader's result (normally file.Finish()). A file that did not
    // parse gives false without calling body.
    template <typename Body>
    bool ReadDataFile(const std::string& path, const char* kind, DocumentForm form, Body&& body)
    {
        return CatchPerFile(path, false, [&] {
            DataFileRead file(path, kind, form);
            if (!file.Usable())
                return false;
            file.Reader().StartObject();
            return static_cast<bool>(body(file, file.Reader()));
        });
    }

    template <typename Body>
    bool ReadDataFile(const std::string& path, const char* kind, Body&& body)
    {
        return ReadDataFile(path, kind, DocumentForm::Own, std::forward<Body>(body));
    }
}
