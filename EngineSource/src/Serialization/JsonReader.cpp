/*
 * Walks a parsed JSON tree with a stack of cursors, where the top cursor is the value the next
 * step applies to. Entering an object only changes its state, while Member pushes a member's value
 * and StartArray pushes the first element. Every read and every End step finishes in Next, which
 * pops the consumed value and, if an array lies beneath, pushes that array's next element; callers
 * therefore loop without giving indexes. A step that does not fit the value's type or state sets
 * the fail flag, and Top then refuses all later steps.
 */
#include "Serialization/JsonReader.h"

#include "Debug/Assert.h"
#include "Serialization/SerializerDetail.h"

#include <cstring>

JsonReader::JsonReader(const char* text)
{
    std::string error;
    // The parser's error text is dropped; a caller learns of bad text only through Failed.
    if (text == nullptr || !Serializer::Detail::ParseStrict(_document, text, std::strlen(text), error))
    {
        _failed = true;
        return;
    }
    _cursors.push_back({&_document, JsonReaderCursor::NOT_ENTERED, 0});
}

JsonReader::JsonReader(const rapidjson::Value& root)
{
    _cursors.push_back({&root, JsonReaderCursor::NOT_ENTERED, 0});
}

JsonReader::~JsonReader() = default;

JsonReader& JsonReader::Fail()
{
    _failed = true;
    return *this;
}

JsonReaderCursor* JsonReader::Top()
{
    // An empty stack means that the root has been consumed, so a further step counts as a failure
    // too.
    if (_failed || _cursors.empty())
    {
        _failed = true;
        return nullptr;
    }
    return &_cursors.back();
}

JsonReader& JsonReader::StartObject()
{
    JsonReaderCursor* top = Top();
    if (top == nullptr || !top->value->IsObject() || top->state != JsonReaderCursor::NOT_ENTERED)
        return Fail();
    top->state = JsonReaderCursor::ENTERED;
    return *this;
}

JsonReader& JsonReader::Member(const char* key)
{
    JsonReaderCursor* top = Top();
    if (top == nullptr || key == nullptr || !top->value->IsObject() || top->state != JsonReaderCursor::ENTERED)
        return Fail();
    // FindMember searches from the front, so a repeated key gives its first member.
    const auto member = top->value->FindMember(key);
    if (member == top->value->MemberEnd())
        return Fail();
    // The object stays entered below the new cursor. The value must be consumed, by a read, an End
    // step or Next, before Member can be called on the same object again; the members may be
    // visited in any order.
    _cursors.push_back({&member->value, JsonReaderCursor::NOT_ENTERED, 0});
    return *this;
}

JsonReader& JsonReader::EndObject()
{
    JsonReaderCursor* top = Top();
    if (top == nullptr || !top->value->IsObject() || top->state != JsonReaderCursor::ENTERED)
        return Fail();
    Next();
    return *this;
}

JsonReader& JsonReader::StartArray(size_t* count)
{
    JsonReaderCursor* top = Top();
    if (top == nullptr || !top->value->IsArray() || top->state != JsonReaderCursor::NOT_ENTERED)
        return Fail();
    const rapidjson::SizeType size = top->value->Size();
    if (count != nullptr)
        *count = size;
    // There is no element to push, so the array is finished at once and EndArray can follow
    // directly.
    if (size == 0)
    {
        top->state = JsonReaderCursor::FINISHED;
        return *this;
    }
    top->state = JsonReaderCursor::ENTERED;
    top->index = 0;
    // push_back on a deque keeps references to the other cursors valid.
    _cursors.push_back({&(*top->value)[0], JsonReaderCursor::NOT_ENTERED, 0});
    return *this;
}

JsonReader& JsonReader::EndArray()
{
    JsonReaderCursor* top = Top();
    // After two reads from [1, 2, 3] the cursor on 3 is still on top, so EndArray fails: an array
    // cannot be left early, unlike an object.
    if (top == nullptr || !top->value->IsArray() || top->state != JsonReaderCursor::FINISHED)
        return Fail();
    Next();
    return *this;
}

JsonReader& JsonReader::ReadInt(int* out)
{
    JsonReaderCursor* top = Top();
    if (top == nullptr || !ENGINE_ASSERT(out != nullptr && "ReadInt needs a target.") || !top->value->IsInt())
        return Fail();
    *out = top->value->GetInt();
    Next();
    return *this;
}

JsonReader& JsonReader::ReadUint(unsigned* out)
{
    JsonReaderCursor* top = Top();
    if (top == nullptr || !ENGINE_ASSERT(out != nullptr && "ReadUint needs a target.") || !top->value->IsUint())
        return Fail();
    *out = top->value->GetUint();
    Next();
    return *this;
}

JsonReader& JsonReader::ReadFloat(float* out)
{
    JsonReaderCursor* top = Top();
    // IsNumber also accepts integers, so a file may hold 3 where 3.0 is meant.
    if (top == nullptr || !ENGINE_ASSERT(out != nullptr && "ReadFloat needs a target.") || !top->value->IsNumber())
        return Fail();
    *out = static_cast<float>(top->value->GetDouble());
    Next();
    return *this;
}

JsonReader& JsonReader::ReadDouble(double* out)
{
    JsonReaderCursor* top = Top();
    if (top == nullptr || !ENGINE_ASSERT(out != nullptr && "ReadDouble needs a target.") || !top->value->IsNumber())
        return Fail();
    *out = top->value->GetDouble();
    Next();
    return *this;
}

JsonReader& JsonReader::ReadString(std::string* out)
{
    JsonReaderCursor* top = Top();
    if (top == nullptr || !ENGINE_ASSERT(out != nullptr && "ReadString needs a target.") || !top->value->IsString())
        return Fail();
    // The length is passed along because a JSON string may contain a zero character, which would
    // otherwise end the copy.
    out->assign(top->value->GetString(), top->value->GetStringLength());
    Next();
    return *this;
}

JsonReader& JsonReader::ReadBool(bool* out)
{
    JsonReaderCursor* top = Top();
    if (top == nullptr || !ENGINE_ASSERT(out != nullptr && "ReadBool needs a target.") || !top->value->IsBool())
        return Fail();
    *out = top->value->GetBool();
    Next();
    return *this;
}

JsonReader& JsonReader::ReadVec2(float* x, float* y)
{
    JsonReaderCursor* top = Top();
    if (top == nullptr || !ENGINE_ASSERT(x != nullptr && y != nullptr && "ReadVec2 needs two targets."))
        return Fail();
    const rapidjson::Value& value = *top->value;
    // Both elements are checked before either target is written, so a failure never changes just
    // one of them. Further elements are skipped: [1, 2, 3] gives x = 1 and y = 2.
    if (!value.IsArray() || top->state != JsonReaderCursor::NOT_ENTERED || value.Size() < 2 ||
        !value[0].IsNumber() || !value[1].IsNumber())
        return Fail();
    *x = static_cast<float>(value[0].GetDouble());
    *y = static_cast<float>(value[1].GetDouble());
    Next();
    return *this;
}

// Does not look at the type or state of the value it pops, so a caller can also use it to skip a
// value it does not want.
void JsonReader::Next()
{
    if (_failed)
        return;
    if (!ENGINE_ASSERT(!_cursors.empty() && "!STACK->empty()"))
    {
        _failed = true;
        return;
    }
    _cursors.pop_back();
    if (_cursors.empty())
        return; // the root was consumed
    JsonReaderCursor& top = _cursors.back();
    if (!top.value->IsArray())
        return; // a member value was consumed; its object stays entered
    if (top.state != JsonReaderCursor::ENTERED)
    {
        _failed = true;
        return;
    }
    // For three elements, consuming index 1 pushes element 2. Consuming index 2 finds 3 >= 3 and
    // pushes nothing, which leaves the array itself on top for EndArray.
    if (top.index + 1 >= top.value->Size())
    {
        top.state = JsonReaderCursor::FINISHED;
        return;
    }
    ++top.index;
    _cursors.push_back({&(*top.value)[top.index], JsonReaderCursor::NOT_ENTERED, 0});
}
