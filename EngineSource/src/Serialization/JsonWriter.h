#pragma once
// Chainable JSON text writer. Each structural call says whether it is laid out pretty
// (line break and four blanks per open container) or compact; scalars are always compact.

#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

#include <cstdint>
#include <string>
#include <vector>

class JsonWriter
{
public:
    JsonWriter();
    ~JsonWriter();
    JsonWriter(const JsonWriter&) = delete;
    JsonWriter& operator=(const JsonWriter&) = delete;

    JsonWriter& StartObject(bool pretty);
    JsonWriter& EndObject(bool pretty);
    JsonWriter& StartArray(bool pretty);
    JsonWriter& EndArray(bool pretty);
    JsonWriter& Key(const char* name, bool pretty);
    JsonWriter& Key(const std::string& name, bool pretty);
    // A string value; pretty prefix when pretty strings is on, compact otherwise.
    JsonWriter& String(const char* text);
    JsonWriter& String(const std::string& text);
    void SetPrettyStrings(bool pretty);

    JsonWriter& Int(int32_t value);
    JsonWriter& Uint(uint32_t value);
    // Widened to double, then written as Double.
    JsonWriter& Float(float value);
    // Shortest text that reads back as the same double, always with a fraction or exponent.
    // NaN is written as 0.0 and infinities as the largest finite double of their sign,
    // so the text stays valid JSON.
    JsonWriter& Double(double value);
    JsonWriter& Bool(bool value);
    // Compact arrays of two, three or four numbers (vectors, colours).
    JsonWriter& Float2(float a, float b);
    JsonWriter& Float3(float a, float b, float c);
    JsonWriter& Float4(float a, float b, float c, float d);

    // Ends every object still open (pretty) and returns the text, which lives in this
    // writer until it is destroyed. Arrays must be closed by the caller.
    const char* GetString();

    // Scene file header: the root object with "Game World" and "Number of Entity", then the
    // key "Contents" and its object; both objects stay open for the caller.
    void WriteWorldHeader(const std::string& worldName, uint32_t entityCount);

private:
    using PrettyBase = rapidjson::PrettyWriter<rapidjson::StringBuffer>;
    using CompactBase = PrettyBase::Base;

    struct Level
    {
        bool inArray;
        uint64_t items; // a key and its value count as two
    };

    // Guards that keep the text valid JSON when a caller misuses the writer; each reports
    // an assertion and returns false when the step must be skipped.
    bool CanWriteValue();
    bool CanWriteKey();
    void CountValue();
    CompactBase& Compact() { return _writer; }
    JsonWriter& WriteString(const char* text, size_t length);
    void CloseObject(bool pretty);

    rapidjson::StringBuffer _buffer;
    PrettyBase _writer;
    int64_t _openObjects = 0;
    bool _prettyStrings = false;
    std::vector<Level> _levels;
    bool _hasRoot = false;
};
