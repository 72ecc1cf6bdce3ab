#pragma once
// The common procedure of the data-file readers: load the file, read it through a JsonReader
// and report the first problem as one line naming the file. Not for code outside the readers.
//
// Every object of the loaded file gets one extra member, a probe, before the reader's text is
// rendered. Reading a probe succeeds only while every earlier step succeeded, so a reader can
// tell at any object where the sticky fail flag was first set, and name that member.

#include "Debug/Diagnostics.h"
#include "Serialization/JsonReader.h"
#include "Serialization/Serializer.h"

#include <rapidjson/document.h>

#include <cstddef>
#include <exception>
#include <memory>
#include <mutex>
#include <string>

namespace Serializer::Detail
{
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
        // gets what a missing file gives. The shared form holds the serializer lock throughout.
        DataFileRead(const std::string& path, const char* kind, DocumentForm form = DocumentForm::Own);
        ~DataFileRead();
        DataFileRead(const DataFileRead&) = delete;
        DataFileRead& operator=(const DataFileRead&) = delete;

        // False when the file exists but did not parse (already reported): the caller leaves
        // its record untouched.
        bool Usable() const { return _usable; }
        JsonReader& Reader() { return *_reader; }
        // The file as loaded (null when missing), for looking at sizes before reading.
        const rapidjson::Value& Root() const { return _document; }
        const rapidjson::Value* RootMember(const char* key) const;
        bool HasArray(const char* key) const;
        // Element count of the root's array member key; 0 when absent or not an array.
        std::size_t ArrayLength(const char* key) const;

        // True while every step so far succeeded. The reader must stand on an entered object.
        bool Healthy();
        // Healthy(), or else reports that reading stopped at member (of the root).
        bool Check(const char* member);
        // Notes a problem; only a file's first problem is printed.
        void Report(const std::string& problem);
        bool HadProblem() const { return _problem; }
        // Leaves the root object; true when the whole file was read without a problem.
        bool Finish();

        const std::string& Path() const { return _path; }
        const char* Kind() const { return _kind; }

    private:
        std::unique_lock<SharedJsonMutex> _lock; // shared form only; taken first, released last
        std::string _path;
        const char* _kind;
        DocumentForm _form;
        bool _usable = true;
        bool _healthy = true;
        bool _problem = false;
        bool _reported = false;
        rapidjson::Document _document;
        std::unique_ptr<JsonReader> _ownReader;
        JsonReader* _reader = nullptr;
    };

    std::string Quoted(const std::string& text);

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
}
