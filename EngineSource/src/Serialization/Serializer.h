#pragma once
// The JSON layer every data file goes through: the shared document, the shared writer,
// the current reader, file loading and writing, and path and array helpers.
//
// The shared document, the shared writer and CurrentReader are single objects used by the
// loader threads, the scene-load thread and the main thread. Hold the serializer lock over a
// whole reset-fill-use sequence on any of them:
//     auto lock = Serializer::LockShared();
//     Serializer::ResetDocument();
//     Serializer::LoadJsonFile(*Serializer::GetDocument(), path);
//     ... read the document ...
// The lock is recursive, so code inside such a sequence may take it again.

#include "Serialization/JsonReader.h"
#include "Serialization/JsonWriter.h"

#include <rapidjson/document.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

namespace Serializer
{
    // Deepest nesting of arrays and objects accepted from a text; deeper texts are
    // refused as invalid, so that nothing recursive ever walks an unbounded depth.
    constexpr unsigned MAX_JSON_DEPTH = 512;
    // Largest JSON file read: a path naming a device or a runaway file must not fill memory.
    constexpr std::uint64_t MAX_JSON_FILE_BYTES = 256ull * 1024 * 1024;

    // Recursive process-wide lock over the shared JSON objects (a BasicLockable).
    class SharedJsonMutex
    {
    public:
        void lock();
        bool try_lock();
        void unlock();
        // True when the calling thread holds the lock.
        bool HeldByThisThread() const;

    private:
        std::mutex _mutex;
        std::atomic<std::thread::id> _owner{};
        unsigned _depth = 0; // changed only by the owner
    };

    SharedJsonMutex& SharedMutex();
    // Holds the serializer lock until the returned guard ends.
    std::unique_lock<SharedJsonMutex> LockShared();
    bool SharedLockHeld();

    // The shared document; null before the first ResetDocument. Hold the lock.
    rapidjson::Document* GetDocument();
    // Replaces the shared document by a new null one and frees the old one.
    void ResetDocument();
    // Frees a document with its allocator chunks and parse stack.
    void DestroyDocument(rapidjson::Document* document);

    // The shared writer; null before the first ResetWriter. Hold the lock.
    JsonWriter* GetWriter();
    // Replaces the shared writer by a new one; texts from the old one become invalid.
    void ResetWriter();

    // The reader through which the animation-graph and layer readers continue a file;
    // set and cleared by those readers while they hold the lock.
    extern std::unique_ptr<JsonReader> CurrentReader;

    // Reads and parses a whole file into document. A file that cannot be opened leaves a
    // null document and reports nothing. Text that does not parse, a path that is not a
    // regular file (a device, a pipe, a folder) and a file above MAX_JSON_FILE_BYTES leave a
    // null document and print one line naming the file. True when the file was read and parsed.
    bool LoadJsonFile(rapidjson::Document& document, const std::string& path);
    // The whole text of a file, by the same rules (missing: false and silent; not a regular file,
    // above the cap or unreadable: false and one line naming the file). May throw bad_alloc.
    bool ReadJsonFileText(const std::string& path, std::string& text);
    rapidjson::Document LoadJsonFile(const std::string& path);

    // Parses a text into document; on a parse error the document is null and one line
    // naming source and the reason is printed. True when the text parsed.
    bool ParseJson(rapidjson::Document& document, const std::string& text, const std::string& source = "text");
    rapidjson::Document ParseJson(const std::string& text);

    // Renders a value as JSON text, compact or with rapidjson's pretty layout.
    std::string ToText(const rapidjson::Value& value, bool pretty);

    // Own-document form of reading a data file: loads the file, renders it compact and
    // returns a reader over that text (failed from the start for a missing or bad file).
    std::unique_ptr<JsonReader> OpenDataFile(const std::string& path);

    // Writes text to path through a temporary file in the same folder, renamed over the
    // old file only after a complete write. On failure the old file is kept, one line
    // naming the file is printed and false is returned.
    bool WriteTextFile(std::string_view text, const std::string& path);

    // Walks object members named by a slash-separated path ("/Light Color/" and
    // "/Light Color" reach the same member). Through a missing member: a null value.
    const rapidjson::Value& GetValueByPath(const rapidjson::Value& start, const std::string& path);

    // Copies consecutive numbers from array, starting at element first. When the value is
    // not an array holding numbers at all of those places, the targets keep their values.
    void ArrayToFloat2(const rapidjson::Value& array, float& a, float& b, unsigned first = 0);
    void ArrayToFloat3(const rapidjson::Value& array, float& a, float& b, float& c, unsigned first = 0);
    void ArrayToFloat4(const rapidjson::Value& array, float& a, float& b, float& c, float& d, unsigned first = 0);

    // Scene file header: "/Game World" (string) into name and "/Number of Entity" (int) into
    // count. An absent or mistyped member leaves its output unchanged; so does a negative
    // count, which is reported.
    void ReadWorldHeader(const rapidjson::Value& document, std::string& name, size_t& count);
}
