/*
 * Loads, parses, renders and saves JSON for the rest of the engine. Text from a file or a string
 * goes through ParseStrict, which caps nesting and replaces the target document whole, so a failed
 * parse leaves null and not half a tree. A document and a writer are shared by all threads behind
 * one recursive lock, and their accessors assert that the caller holds it; both are null until
 * their first reset. Saving goes the other way, through a temporary file renamed over the target.
 * The path and array helpers at the end read values out of a parsed document and tolerate absent
 * or mistyped data.
 */
#include "Serialization/Serializer.h"

#include "Debug/Assert.h"
#include "Debug/Diagnostics.h"
#include "Platform/FileSystem.h"
#include "Serialization/SerializerDetail.h"

#include <rapidjson/error/en.h>
#include <rapidjson/memorystream.h>
#include <rapidjson/pointer.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/reader.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <new>
#include <system_error>
#include <vector>


namespace Serializer
{
    std::unique_ptr<JsonReader> CurrentReader;

    namespace
    {
        const char* const SOURCE = "Serializer";

        // Both objects are guarded by SharedMutex. A pointer handed out by GetDocument or
        // GetWriter dangles after the next reset of that object, so it must not be kept past the
        // locked sequence.
        std::unique_ptr<rapidjson::Document> g_document;
        std::unique_ptr<JsonWriter> g_writer;

        // Game paths may use "\" as the separator.
        std::string NativePath(const std::string& path)
        {
            std::string native = path;
            for (char& c : native)
                if (c == '\\')
                    c = '/';
            return native;
        }

        std::string Quoted(const std::string& path)
        {
            return "\"" + path + "\"";
        }

        // Forwards parse events to the document, refusing nesting deeper than MAX_JSON_DEPTH.
        class DepthLimitedHandler
        {
        public:
            // Keeps a reference only, so the target must outlive the handler. One handler serves
            // one parse, since neither the depth nor the flag is ever reset.
            explicit DepthLimitedHandler(rapidjson::Document& target) : _target(target) {}

            // Tells a depth refusal apart from a syntax error. Both stop the parser, but for a
            // refusal rapidjson knows only that the handler ended the parse.
            bool TooDeep() const { return _tooDeep; }

            bool Null() { return _target.Null(); }
            bool Bool(bool b) { return _target.Bool(b); }
            bool Int(int i) { return _target.Int(i); }
            bool Uint(unsigned u) { return _target.Uint(u); }
            bool Int64(int64_t i) { return _target.Int64(i); }
            bool Uint64(uint64_t u) { return _target.Uint64(u); }
            bool Double(double d) { return _target.Double(d); }
            bool RawNumber(const char* s, rapidjson::SizeType n, bool copy) { return _target.RawNumber(s, n, copy); }
            bool String(const char* s, rapidjson::SizeType n, bool copy) { return _target.String(s, n, copy); }
            bool Key(const char* s, rapidjson::SizeType n, bool copy) { return _target.Key(s, n, copy); }
            // Enter runs first, so a refused level never reaches the document. EndObject and
            // EndArray take the level back, which makes the depth count open containers and not
            // containers in total: [[],[]] reaches depth 2, not 3.
            bool StartObject() { return Enter() && _target.StartObject(); }
            bool EndObject(rapidjson::SizeType members) { --_depth; return _target.EndObject(members); }
            bool StartArray() { return Enter() && _target.StartArray(); }
            bool EndArray(rapidjson::SizeType elements) { --_depth; return _target.EndArray(elements); }

        private:
            bool Enter()
            {
                // The increment comes before the comparison, so level 512 is accepted and level
                // 513 is refused. Returning false makes the reader stop at once.
                if (++_depth > MAX_JSON_DEPTH)
                    _tooDeep = true;
                return !_tooDeep;
            }

            rapidjson::Document& _target;
            unsigned _depth = 0;
            bool _tooDeep = false;
        };
    }

    namespace Detail
    {
        // Parses text into target through the depth-limiting handler with the given parser flags;
        // on failure error names the reason and the offset, and target holds what was parsed.
        template <unsigned ParseFlags>
        bool ParseDepthLimited(rapidjson::Document& target, const char* text, size_t length, std::string& error)
        {
            rapidjson::ParseResult result;
            bool tooDeep = false;
            // Populate calls this with the target itself. Returning true tells it that a complete
            // root value is waiting on its stack to be taken over, so the result must be false
            // after any parse error.
            auto generator = [&](rapidjson::Document& into) {
                DepthLimitedHandler handler(into);
                // The stream is bounded by length, so text needs no terminating zero.
                rapidjson::MemoryStream stream(text, length);
                rapidjson::Reader reader;
                result = reader.Parse<ParseFlags>(stream, handler);
                tooDeep = handler.TooDeep();
                return !result.IsError();
            };
            target.Populate(generator);
            if (!result.IsError())
                return true;
            // The flag is checked first because rapidjson's own message for a parse ended by the
            // handler would not mention nesting.
            error = tooDeep ? "Nesting deeper than " + std::to_string(MAX_JSON_DEPTH) + " levels."
                            : std::string(rapidjson::GetParseError_En(result.Code()));
            error += " (offset " + std::to_string(result.Offset()) + ")";
            return false;
        }

        // Parses straight into the caller's document and goes on using its allocator, whereas
        // ParseStrict swaps in a new document. On failure the value is set to null so that no
        // caller can read leftovers.
        bool ParseStrictInPlace(rapidjson::Document& document, const char* text, size_t length, std::string& error)
        {
            // The recursive parser: the handler refuses the level past MAX_JSON_DEPTH before the
            // parser descends into it, so the recursion stays within that many levels.
            if (ParseDepthLimited<rapidjson::kParseDefaultFlags>(document, text, length, error))
                return true;
            document.SetNull();
            return false;
        }

        bool ParseStrict(rapidjson::Document& document, const char* text, size_t length, std::string& error)
        {
            // The iterative parser keeps its own heap stack, so deep nesting cannot exhaust
            // the thread's stack; the depth limit keeps later recursive walks bounded too.
            rapidjson::Document parsed;
            if (!ParseDepthLimited<rapidjson::kParseIterativeFlag>(parsed, text, length, error))
            {
                // Swapping with an empty document also hands over the old allocator, so the memory
                // of the previous content is released when the local ends. SetNull alone would
                // keep that pool alive.
                rapidjson::Document empty;
                document.Swap(empty);
                return false;
            }
            // A fresh document with its own pool; the old content is freed with the local.
            document.Swap(parsed);
            return true;
        }
    }

    // Relaxed order is enough for the owner check: a thread can find its own id here only if it
    // stored it itself, and no other thread can store or clear that id. The ordering of the
    // guarded data comes from _mutex. A nested call only raises _depth, because locking a
    // std::mutex twice on one thread is undefined.
    void SharedJsonMutex::lock()
    {
        const std::thread::id self = std::this_thread::get_id();
        if (_owner.load(std::memory_order_relaxed) == self)
        {
            ++_depth;
            return;
        }
        _mutex.lock();
        _owner.store(self, std::memory_order_relaxed);
        _depth = 1;
    }

    // Succeeds at once when this thread already holds the lock, and that success needs its own
    // unlock like any other. On failure neither owner nor depth is touched.
    bool SharedJsonMutex::try_lock()
    {
        const std::thread::id self = std::this_thread::get_id();
        if (_owner.load(std::memory_order_relaxed) == self)
        {
            ++_depth;
            return true;
        }
        if (!_mutex.try_lock())
            return false;
        _owner.store(self, std::memory_order_relaxed);
        _depth = 1;
        return true;
    }

    // Only the outermost call releases the mutex. After two locks _depth is 2: the first unlock
    // lowers it to 1 and returns, the second reaches 0 and lets other threads in.
    void SharedJsonMutex::unlock()
    {
        if (!ENGINE_ASSERT(HeldByThisThread() && "The serializer lock is released by a thread that does not hold it."))
            return;
        if (--_depth > 0)
            return;
        // The owner is cleared while the mutex is still held. Done after the release, it could
        // wipe the id that the next owner has just stored, and that thread's nested lock would
        // then block on itself.
        _owner.store(std::thread::id(), std::memory_order_relaxed);
        _mutex.unlock();
    }

    bool SharedJsonMutex::HeldByThisThread() const
    {
        return _owner.load(std::memory_order_relaxed) == std::this_thread::get_id();
    }

    // The function-local static is created on first use and its initialisation is thread-safe, so
    // the first callers may race here.
    SharedJsonMutex& SharedMutex()
    {
        // Never destroyed, so that code running at exit can still take it.
        static SharedJsonMutex* mutex = new SharedJsonMutex;
        return *mutex;
    }

    std::unique_lock<SharedJsonMutex> LockShared()
    {
        return std::unique_lock<SharedJsonMutex>(SharedMutex());
    }

    bool SharedLockHeld()
    {
        return SharedMutex().HeldByThisThread();
    }

    rapidjson::Document* GetDocument()
    {
        ENGINE_ASSERT(SharedLockHeld() && "The shared JSON document is used without the serializer lock.");
        return g_document.get();
    }

    void ResetDocument()
    {
        ENGINE_ASSERT(SharedLockHeld() && "The shared JSON document is reset without the serializer lock.");
        // The old document is released before the new one is allocated. Should that allocation
        // throw, g_document is null and not a pointer to freed memory.
        DestroyDocument(g_document.release());
        g_document = std::make_unique<rapidjson::Document>();
    }

    void DestroyDocument(rapidjson::Document* document)
    {
        delete document;
    }

    JsonWriter* GetWriter()
    {
        ENGINE_ASSERT(SharedLockHeld() && "The shared JSON writer is used without the serializer lock.");
        return g_writer.get();
    }

    void ResetWriter()
    {
        ENGINE_ASSERT(SharedLockHeld() && "The shared JSON writer is reset without the serializer lock.");
        // Frees the old writer first, so the old and the new buffers do not exist at the same
        // time.
        g_writer.reset();
        g_writer = std::make_unique<JsonWriter>();
    }

    namespace Detail
    {
        // Sorts the outcome into three cases: read, missing (silent), and any other problem, which
        // has already been printed here. Callers should not report a Reported result a second
        // time.
        FileLoad ReadFileText(const std::string& path, std::string& text, std::uint64_t maxBytes)
        {
            const Platform::FileRead read = Platform::ReadWholeFile(path, maxBytes, text);
            if (read == Platform::FileRead::Read)
                return FileLoad::Read;
            if (read == Platform::FileRead::NotFound)
                return FileLoad::NotOpened; // a missing file is normal: the caller keeps its defaults
            Debug::Diagnostic(SOURCE, Quoted(path) + " " + Platform::FileReadProblem(read, maxBytes) +
                                          "; nothing was read.");
            return FileLoad::Reported;
        }

        // Loads a file and keeps the three outcomes apart, which the bool LoadJsonFile folds into
        // one. Exceptions derived from std::exception, such as running out of memory on a large
        // file, become Reported, so the caller sees a null document and not a throw.
        FileLoad LoadJsonFileTelling(rapidjson::Document& document, const std::string& path, std::uint64_t maxBytes)
        {
            // Emptied before anything can fail, so an early return for a missing file cannot leave
            // the previous file's content behind.
            rapidjson::Document empty;
            document.Swap(empty);
            try
            {
                std::string text;
                const FileLoad read = ReadFileText(path, text, maxBytes);
                if (read != FileLoad::Read)
                    return read;

                std::string error;
                // The parser copies strings into the document's own pool, so the document stays
                // valid after text goes out of scope.
                if (!ParseStrict(document, text.data(), text.size(), error))
                {
                    Debug::Diagnostic(SOURCE, "json parse error in " + Quoted(path) + ": " + error);
                    return FileLoad::Reported;
                }
                return FileLoad::Read;
            }
            catch (const std::exception& exception)
            {
                rapidjson::Document none;
                document.Swap(none);
                Debug::Diagnostic(SOURCE, "Cannot load " + Quoted(path) + ": " + exception.what());
                return FileLoad::Reported;
            }
        }
    }

    bool ReadJsonFileText(const std::string& path, std::string& text)
    {
        return Detail::ReadFileText(path, text) == Detail::FileLoad::Read;
    }

    bool LoadJsonFile(rapidjson::Document& document, const std::string& path)
    {
        return Detail::LoadJsonFileTelling(document, path) == Detail::FileLoad::Read;
    }

    // A missing file, a bad file and a file holding just null all come back as a null document.
    // Use the bool form where the difference matters.
    rapidjson::Document LoadJsonFile(const std::string& path)
    {
        rapidjson::Document document;
        LoadJsonFile(document, path);
        return document;
    }

    // The source label is printed without quotes, unlike a file path, as it may be a plain
    // description.
    bool ParseJson(rapidjson::Document& document, const std::string& text, const std::string& source)
    {
        std::string error;
        if (Detail::ParseStrict(document, text.data(), text.size(), error))
            return true;
        Debug::Diagnostic(SOURCE, "json parse error in " + source + ": " + error);
        return false;
    }

    rapidjson::Document ParseJson(const std::string& text)
    {
        rapidjson::Document document;
        ParseJson(document, text);
        return document;
    }

    // Accept walks the value recursively. For parsed documents the depth limit bounds that walk; a
    // value built by hand has no such bound.
    std::string ToText(const rapidjson::Value& value, bool pretty)
    {
        rapidjson::StringBuffer buffer;
        if (pretty)
        {
            rapidjson::PrettyWriter<rapidjson::StringBuffer> writer(buffer);
            value.Accept(writer);
        }
        else
        {
            rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
            value.Accept(writer);
        }
        // The size is passed explicitly, so the buffer need not be scanned for its end.
        return std::string(buffer.GetString(), buffer.GetSize());
    }

    // Works on a document of its own and therefore needs no serializer lock. A missing or bad file
    // gives a null document, which is rendered as the text null and passed to the reader like any
    // other.
    std::unique_ptr<JsonReader> OpenDataFile(const std::string& path)
    {
        const rapidjson::Document document = LoadJsonFile(path);
        return std::make_unique<JsonReader>(ToText(document, false).c_str());
    }

    // The order of steps protects the old file: refuse odd targets, write the temporary file,
    // flush and close it, and only then rename. Until the rename succeeds the target has not been
    // touched.
    bool WriteTextFile(std::string_view text, const std::string& path)
    {
        namespace fs = std::filesystem;
        const fs::path target(NativePath(path));
        // Unique per process, thread and call, beside the target so the rename stays
        // within one file system.
        static std::atomic<unsigned> counter{0};
        const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
        const size_t thread = std::hash<std::thread::id>()(std::this_thread::get_id());
        fs::path temporary = target;
        // Appended to the full file name with no separator, so "a.scene" becomes "a.scene.tmp"
        // plus clock, thread and counter. The counter keeps two calls apart even when they share a
        // thread and a clock tick.
        temporary += ".tmp" + std::to_string(stamp) + "-" + std::to_string(thread % 100000) + "-" +
                     std::to_string(counter.fetch_add(1));

        // Shared exit for failures once the temporary name exists. The removal uses the error_code
        // form, so a temporary file that was never created does not raise a second error.
        auto fail = [&](const std::string& reason) {
            std::error_code ignored;
            fs::remove(temporary, ignored);
            Debug::Diagnostic(SOURCE, "Cannot write " + Quoted(path) + ": " + reason + "; any old file is kept.");
            return false;
        };

        // A pipe, a device or a folder where the file should be is someone else's: renaming over
        // it would remove it.
        std::error_code statusError;
        // A target that does not exist yet passes this check, because fs::exists is false for it;
        // that is the normal case for a first save.
        const fs::file_status status = fs::status(target, statusError);
        if (fs::exists(status) && !fs::is_regular_file(status))
        {
            Debug::Diagnostic(SOURCE, "Cannot write " + Quoted(path) + ": it is not a regular file; it is left as it is.");
            return false;
        }

        std::FILE* file = std::fopen(temporary.c_str(), "w");
        // errno is read while the argument is built, before the removal inside fail can change it.
        if (file == nullptr)
            return fail(std::generic_category().message(errno));
        const size_t written = std::fwrite(text.data(), 1, text.size(), file);
        // fwrite may only fill the stream's buffer, so a full disk can first show up at the flush
        // or the close. All three results must be good before the rename, and fclose runs even
        // after a short write so that the handle is not leaked.
        const bool flushed = std::fflush(file) == 0;
        const int writeError = errno;
        const bool closed = std::fclose(file) == 0;
        if (written != text.size() || !flushed || !closed)
            return fail(std::generic_category().message(writeError));

        std::error_code error;
        // Replaces an existing target in one step, so a reader opening the path finds the old text
        // or the new one, not a partly written file.
        fs::rename(temporary, target, error);
        if (error)
            return fail(error.message());
        return true;
    }

    // The result refers into start's document, or to a static null value, so it must not outlive
    // that document. A path of "" or "/" returns start itself.
    const rapidjson::Value& GetValueByPath(const rapidjson::Value& start, const std::string& path)
    {
        // Static because a reference to it is returned. A member that is missing and a member
        // whose value is null look the same to the caller.
        static const rapidjson::Value NULL_VALUE;
        // Pieces between the separators; an empty piece after a trailing "/" is not one.
        std::vector<std::string> pieces;
        size_t begin = 0;
        for (size_t slash = path.find('/'); slash != std::string::npos; slash = path.find('/', begin))
        {
            pieces.emplace_back(path, begin, slash - begin);
            begin = slash + 1;
        }
        if (begin < path.size())
            pieces.emplace_back(path, begin);

        // Paths begin with "/": the first piece is the empty text before it.
        const rapidjson::Value* current = &start;
        // "/Light Color/" splits into "" and "Light Color", and the walk begins at the second
        // piece. A path without the leading slash therefore loses its first name: "Light Color"
        // returns start unchanged. An empty piece in the middle, as in "/a//b", is looked up as a
        // member with an empty name.
        for (size_t i = 1; i < pieces.size(); ++i)
        {
            // Only objects can be walked through. A piece such as "0" does not index an array; it
            // gives the null value.
            if (!current->IsObject())
                return NULL_VALUE;
            // StringRef wraps the piece without copying it, which is enough because the piece
            // outlives the lookup.
            const auto member = current->FindMember(rapidjson::StringRef(pieces[i].data(), pieces[i].size()));
            if (member == current->MemberEnd())
                return NULL_VALUE;
            current = &member->value;
        }
        return *current;
    }

    namespace
    {
        // True when array holds numbers at first .. first + count - 1.
        bool HasNumbers(const rapidjson::Value& array, unsigned first, unsigned count)
        {
            // The sum is made in 64 bits so that a huge first cannot wrap around and pass. With 4
            // elements, first 1 and count 3 give 4 and fit, while first 2 gives 5 and is refused.
            // Once this holds, the 32-bit sum in the loop cannot wrap either.
            if (!array.IsArray() || static_cast<uint64_t>(first) + count > array.Size())
                return false;
            for (unsigned i = first; i < first + count; ++i)
                if (!array[i].IsNumber())
                    return false;
            return true;
        }

        // Call only after HasNumbers has accepted the index: rapidjson asserts on a wrong index or
        // type. GetDouble takes integers too, so [1, 2.5] reads as 1.0 and 2.5.
        float FloatAt(const rapidjson::Value& array, unsigned index)
        {
            return static_cast<float>(array[index].GetDouble());
        }
    }

    // All places are checked before the first assignment, so the targets change together or not at
    // all: [1, "x"] leaves a and b both as they were.
    void ArrayToFloat2(const rapidjson::Value& array, float& a, float& b, unsigned first)
    {
        if (!HasNumbers(array, first, 2))
            return;
        a = FloatAt(array, first);
        b = FloatAt(array, first + 1);
    }

    void ArrayToFloat3(const rapidjson::Value& array, float& a, float& b, float& c, unsigned first)
    {
        if (!HasNumbers(array, first, 3))
            return;
        a = FloatAt(array, first);
        b = FloatAt(array, first + 1);
        c = FloatAt(array, first + 2);
    }

    // With first 2, elements 2 to 5 are read, so the array needs at least 6 elements; further ones
    // are ignored.
    void ArrayToFloat4(const rapidjson::Value& array, float& a, float& b, float& c, float& d, unsigned first)
    {
        if (!HasNumbers(array, first, 4))
            return;
        a = FloatAt(array, first);
        b = FloatAt(array, first + 1);
        c = FloatAt(array, first + 2);
        d = FloatAt(array, first + 3);
    }

    // Name and count are handled separately, so a bad count does not undo a name already assigned.
    // Pointer::Get returns null when the document is not an object, so a null document from a
    // failed load changes neither output.
    void ReadWorldHeader(const rapidjson::Value& document, std::string& name, size_t& count)
    {
        if (const rapidjson::Value* world = rapidjson::Pointer("/Game World").Get(document);
            world != nullptr && world->IsString())
            name.assign(world->GetString(), world->GetStringLength());

        const rapidjson::Value* number = rapidjson::Pointer("/Number of Entity").Get(document);
        // Absent, fractional and out-of-int-range values end here without a message; only a
        // negative integer is reported.
        if (number == nullptr || !number->IsInt())
            return;
        if (number->GetInt() < 0)
        {
            // Widened with its sign it would be an enormous count.
            Debug::Diagnostic(SOURCE, "\"Number of Entity\" is negative (" + std::to_string(number->GetInt()) +
                                          "); the entity count is left unchanged.");
            return;
        }
        count = static_cast<size_t>(number->GetInt());
    }
}
