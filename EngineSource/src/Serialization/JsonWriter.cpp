/*
 * Puts guards around a rapidjson writer so that misuse by a caller cannot produce malformed text.
 * A stack of levels, one per open container, counts what each has received: an object expects a
 * key while its count is even and a value while it is odd. A write asks its guard, counts itself
 * and then emits; a refused step is reported and skipped. Both layouts go through the same
 * rapidjson object, since calling its base class emits without line breaks or indentation while
 * sharing the nesting state. GetString closes what is still open before it returns the text.
 */
#include "Serialization/JsonWriter.h"

#include "Debug/Assert.h"

#include <cfloat>
#include <cmath>
#include <cstring>

namespace
{
    // rapidjson refuses NaN and infinities after it has already written the separator,
    // which would leave invalid text; map them to finite numbers first.
    double FiniteForJson(double value)
    {
        if (std::isnan(value))
            return 0.0;
        if (std::isinf(value))
            return value > 0.0 ? DBL_MAX : -DBL_MAX;
        return value;
    }
}

// The writer keeps a pointer to the buffer, so _buffer has to stay declared before _writer in the
// class.
JsonWriter::JsonWriter() : _writer(_buffer) {}

JsonWriter::~JsonWriter() = default;

bool JsonWriter::CanWriteValue()
{
    // Outside every container just one value may be written, since a JSON text has a single root.
    if (_levels.empty())
        return ENGINE_ASSERT(!_hasRoot && "The JSON writer already holds a complete value.");
    const Level& top = _levels.back();
    // After {"a":1,"b" the count is 3, so a value is due; once it is written the count is 4 and
    // only a key or the end may follow. Arrays take a value at any count.
    return ENGINE_ASSERT((top.inArray || top.items % 2 == 1) && "A value inside a JSON object needs a key first.");
}

bool JsonWriter::CanWriteKey()
{
    return ENGINE_ASSERT(!_levels.empty() && !_levels.back().inArray && _levels.back().items % 2 == 0 &&
                         "A JSON key may only be written where an object expects one.");
}

void JsonWriter::CountValue()
{
    if (_levels.empty())
        _hasRoot = true;
    else
        ++_levels.back().items;
}

JsonWriter& JsonWriter::StartObject(bool pretty)
{
    if (!CanWriteValue())
        return *this;
    // Counted before the push, so the new container is one value of its parent and starts with a
    // count of zero itself.
    CountValue();
    _levels.push_back({false, 0});
    ++_openObjects;
    if (pretty)
        _writer.StartObject();
    else
        Compact().StartObject();
    return *this;
}

// The top level must be an object; EndObject and GetString check that before they call.
void JsonWriter::CloseObject(bool pretty)
{
    if (_levels.back().items % 2 == 1)
    {
        // A key without its value: give it null so the text stays valid.
        ENGINE_ASSERT(false && "A JSON object was ended right after a key.");
        Compact().Null();
        ++_levels.back().items;
    }
    _levels.pop_back();
    --_openObjects;
    if (pretty)
        _writer.EndObject();
    else
        Compact().EndObject();
}

JsonWriter& JsonWriter::EndObject(bool pretty)
{
    if (!ENGINE_ASSERT(!_levels.empty() && !_levels.back().inArray && "No JSON object is open to end."))
        return *this;
    CloseObject(pretty);
    return *this;
}

JsonWriter& JsonWriter::StartArray(bool pretty)
{
    if (!CanWriteValue())
        return *this;
    CountValue();
    _levels.push_back({true, 0});
    if (pretty)
        _writer.StartArray();
    else
        Compact().StartArray();
    return *this;
}

JsonWriter& JsonWriter::EndArray(bool pretty)
{
    if (!ENGINE_ASSERT(!_levels.empty() && _levels.back().inArray && "No JSON array is open to end."))
        return *this;
    _levels.pop_back();
    if (pretty)
        _writer.EndArray();
    else
        Compact().EndArray();
    return *this;
}

JsonWriter& JsonWriter::Key(const char* name, bool pretty)
{
    if (!ENGINE_ASSERT(name != nullptr && "A JSON key needs a name.") || !CanWriteKey())
        return *this;
    ++_levels.back().items;
    const auto length = static_cast<rapidjson::SizeType>(std::strlen(name));
    if (pretty)
        _writer.Key(name, length);
    else
        Compact().Key(name, length);
    return *this;
}

JsonWriter& JsonWriter::Key(const std::string& name, bool pretty)
{
    if (!CanWriteKey())
        return *this;
    ++_levels.back().items;
    // Taken from the string's size, so a zero character inside the name does not cut it short as
    // it would in the other overload.
    const auto length = static_cast<rapidjson::SizeType>(name.size());
    if (pretty)
        _writer.Key(name.data(), length);
    else
        Compact().Key(name.data(), length);
    return *this;
}

JsonWriter& JsonWriter::WriteString(const char* text, size_t length)
{
    // Where an object expects a key, a string becomes that key, as rapidjson allows.
    const bool keyPlace = !_levels.empty() && !_levels.back().inArray && _levels.back().items % 2 == 0;
    // In a key's place CanWriteValue would refuse the string, so it is not asked. Counting the
    // string then makes the count odd, and the next write is that key's value.
    if (!keyPlace && !CanWriteValue())
        return *this;
    CountValue();
    const auto size = static_cast<rapidjson::SizeType>(length);
    if (_prettyStrings)
        _writer.String(text, size);
    else
        Compact().String(text, size);
    return *this;
}

JsonWriter& JsonWriter::String(const char* text)
{
    if (!ENGINE_ASSERT(text != nullptr && "A JSON string value needs a text."))
        return *this;
    return WriteString(text, std::strlen(text));
}

JsonWriter& JsonWriter::String(const std::string& text)
{
    return WriteString(text.data(), text.size());
}

// Applies to strings written from now on. Inside an array a pretty string starts on a line of its
// own, even if the array was opened compact.
void JsonWriter::SetPrettyStrings(bool pretty)
{
    _prettyStrings = pretty;
}

JsonWriter& JsonWriter::Int(int32_t value)
{
    if (CanWriteValue())
    {
        CountValue();
        Compact().Int(value);
    }
    return *this;
}

JsonWriter& JsonWriter::Uint(uint32_t value)
{
    if (CanWriteValue())
    {
        CountValue();
        Compact().Uint(value);
    }
    return *this;
}

JsonWriter& JsonWriter::Float(float value)
{
    // Widening shows the float's exact value at double precision: 0.1f is written as
    // 0.10000000149011612. Reading it back as a float gives 0.1f again.
    return Double(static_cast<double>(value));
}

JsonWriter& JsonWriter::Double(double value)
{
    if (CanWriteValue())
    {
        CountValue();
        Compact().Double(FiniteForJson(value));
    }
    return *this;
}

JsonWriter& JsonWriter::Bool(bool value)
{
    if (CanWriteValue())
    {
        CountValue();
        Compact().Bool(value);
    }
    return *this;
}

JsonWriter& JsonWriter::Float2(float a, float b)
{
    // Asked here as well as in StartArray, so one misplaced call gives one report instead of four,
    // from StartArray, both numbers and EndArray.
    if (!CanWriteValue())
        return *this;
    StartArray(false);
    return Float(a).Float(b).EndArray(false);
}

JsonWriter& JsonWriter::Float3(float a, float b, float c)
{
    if (!CanWriteValue())
        return *this;
    StartArray(false);
    return Float(a).Float(b).Float(c).EndArray(false);
}

JsonWriter& JsonWriter::Float4(float a, float b, float c, float d)
{
    if (!CanWriteValue())
        return *this;
    StartArray(false);
    return Float(a).Float(b).Float(c).Float(d).EndArray(false);
}

const char* JsonWriter::GetString()
{
    // Closes from the innermost level outwards. Each pass pops one level, so the loop ends, and a
    // second call finds nothing open and returns the same text.
    while (!_levels.empty())
    {
        if (_levels.back().inArray)
        {
            // Callers close their arrays; close a forgotten one so the text stays valid.
            ENGINE_ASSERT(false && "A JSON array is still open when the text is taken.");
            _levels.pop_back();
            Compact().EndArray();
            continue;
        }
        CloseObject(true);
    }
    // Later writes may make the buffer grow and move, so the pointer should be taken after the
    // last one.
    return _buffer.GetString();
}

void JsonWriter::WriteWorldHeader(const std::string& worldName, uint32_t entityCount)
{
    // Opens the root, so the writer must still be empty. The caller goes on with a key inside
    // "Contents", and GetString can close both objects.
    StartObject(true);
    Key("Game World", true).String(worldName);
    Key("Number of Entity", true).Uint(entityCount);
    Key("Contents", true).StartObject(true);
}
