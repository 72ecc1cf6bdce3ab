#pragma once
// Sequential, chainable JSON reader over a text it parses into its own document.
// The caller walks the text in the order it expects; the first step that does not fit
// sets a sticky fail flag, and every later step does nothing. Outputs of failed steps
// keep the values they had, so a missing or malformed member leaves its target untouched.

#include <rapidjson/document.h>

#include <cstddef>
#include <deque>
#include <string>

struct JsonReaderCursor
{
    // State of the value a cursor stands on.
    static constexpr int NOT_ENTERED = 0;
    static constexpr int ENTERED = 1;  // an object after StartObject, an array after StartArray
    static constexpr int FINISHED = 2; // an array whose every element has been consumed

    const rapidjson::Value* value = nullptr;
    int state = NOT_ENTERED;
    rapidjson::SizeType index = 0; // entered array: the element whose cursor lies above it
};

class JsonReader
{
public:
    // Parses a zero-terminated text (strict JSON). Text that does not parse, or nests
    // deeper than Serializer::MAX_JSON_DEPTH, leaves the reader failed from the start.
    explicit JsonReader(const char* text);
    // Walks a value parsed already, without copying it; root must outlive the reader unchanged.
    explicit JsonReader(const rapidjson::Value& root);
    ~JsonReader();
    // Cursors point into the document, which must not move.
    JsonReader(const JsonReader&) = delete;
    JsonReader& operator=(const JsonReader&) = delete;

    JsonReader& StartObject();
    // Steps onto the value of the first member named key of the entered object.
    JsonReader& Member(const char* key);
    // Leaves the entered object; members need not all have been visited.
    JsonReader& EndObject();
    // Enters an array; count (optional) receives its element count.
    JsonReader& StartArray(size_t* count = nullptr);
    // Leaves an array whose every element has been consumed.
    JsonReader& EndArray();

    JsonReader& ReadInt(int* out);           // a number that fits a signed 32-bit int
    JsonReader& ReadUint(unsigned* out);     // a number that fits an unsigned 32-bit int
    JsonReader& ReadFloat(float* out);       // any number, through double
    JsonReader& ReadDouble(double* out);     // any number
    JsonReader& ReadString(std::string* out);
    JsonReader& ReadBool(bool* out);         // true or false only
    // An array whose elements 0 and 1 are numbers, consumed whole without StartArray.
    JsonReader& ReadVec2(float* x, float* y);

    // Consumes the value on top of the cursor stack.
    void Next();

    // True once any step has failed (the sticky flag).
    bool Failed() const { return _failed; }

private:
    // The top cursor when the reader has not failed and one exists; otherwise sets failed.
    JsonReaderCursor* Top();
    JsonReader& Fail();

    rapidjson::Document _document; // the text's parse; unused over an outside value
    std::deque<JsonReaderCursor> _cursors;
    bool _failed = false;
};
