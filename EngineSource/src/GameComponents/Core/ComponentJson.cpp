/*
 * Looks up component values in the serializer's shared JSON document and copies them into fields
 * only once their type has been checked. The Read functions go through FindTyped to Find, which
 * uses the object of the innermost ResolvedObject when that covers the prefix and otherwise walks
 * the prefix from the document root. ResolvedObject and ComponentReadReport each form a per-thread
 * chain of live scopes, so they must be destroyed in the reverse order of their construction.
 * While a report lives, keys present with an unusable value are gathered in it, and its destructor
 * writes them out as one diagnostic.
 */
#include "GameComponents/Core/ComponentJson.h"

#include "Architecture/ECS/Component.h"
#include "Debug/Diagnostics.h"
#include "Math/MathLib.h"
#include "Serialization/Serializer.h"

#include <rapidjson/pointer.h>

#include <cstring>
#include <limits>

namespace ComponentJson
{
    namespace
    {
        const rapidjson::Value* FindByPointer(const rapidjson::Document& document, const std::string& prefix,
                                              const char* key)
        {
            // The key is joined unescaped, so a '/' in it opens a further level: prefix "/A" with
            // key "b/c" reads member c of member b of A.
            const std::string path = prefix + "/" + key;
            rapidjson::Pointer pointer(path.c_str(), path.size());
            // A prefix that begins with neither '/' nor '#', such as "A", gives text that is no
            // JSON pointer; it counts as an absent key.
            if (!pointer.IsValid())
                return nullptr;
            return pointer.Get(document);
        }

        // One step of a pointer walk into an object: the first member with that name, as a
        // pointer token finds it.
        const rapidjson::Value* Member(const rapidjson::Value& object, const char* name, std::size_t length)
        {
            // The name is referenced by length and not copied: a token in the middle of a prefix
            // has no terminating null after it.
            const auto found = object.FindMember(
                rapidjson::Value(rapidjson::StringRef(name, static_cast<rapidjson::SizeType>(length))));
            return found == object.MemberEnd() ? nullptr : &found->value;
        }

        // The innermost live ResolvedObject of this thread.
        thread_local ResolvedObject* t_resolved = nullptr;
    }

    namespace
    {
        // The value of a key, noting it in the current read report when it is present but the
        // reader cannot take it.
        template <typename Accept>
        const rapidjson::Value* FindTyped(const std::string& prefix, const char* key, Accept accept)
        {
            const rapidjson::Value* value = Find(prefix, key);
            if (value == nullptr)
                return nullptr;
            if (!accept(*value))
            {
                ComponentReadReport::NoteWrongType(key);
                return nullptr;
            }
            return value;
        }
    }

    // The prefix is held by reference, so the string must outlive the scope. The document current
    // now is remembered too, so that For refuses the object once the serializer works on another
    // document.
    ResolvedObject::ResolvedObject(const std::string& prefix, const rapidjson::Value& object)
        : _prefix(prefix), _object(&object), _document(Serializer::GetDocument()), _outer(t_resolved)
    {
        t_resolved = this;
    }

    ResolvedObject::~ResolvedObject()
    {
        t_resolved = _outer;
    }

    const rapidjson::Value* ResolvedObject::For(const std::string& prefix, const rapidjson::Document* document) const
    {
        // Readers pass on the very string the storage was given: the address decides at once.
        const bool same = &prefix == &_prefix || prefix == _prefix;
        // A value that is not an object also gives null, which sends Find to its own walk, where
        // arrays are handled.
        return same && document == _document && _object->IsObject() ? _object : nullptr;
    }

    const rapidjson::Value* Find(const std::string& prefix, const char* key)
    {
        const rapidjson::Document* document = Serializer::GetDocument();
        if (!document)
            return nullptr;
        // Every reader looks up several keys below the same prefix, so the pointer text is
        // walked in place (or not at all, when the caller resolved it) instead of being joined
        // and parsed for each key. Texts whose tokens need decoding (escapes, a "#" fragment)
        // and walks that meet an array take the full pointer, which gives the same value for
        // the plain ones.
        const std::size_t keyLength = std::strlen(key);
        const bool plainKey =
            std::memchr(key, '/', keyLength) == nullptr && std::memchr(key, '~', keyLength) == nullptr;
        const bool fragment = !prefix.empty() && prefix[0] == '#'; // keys would need percent-encoding
        // Only the innermost scope is asked. When it covers the prefix its answer is final: a key
        // missing from the object is absent, with no second search from the root.
        if (plainKey && !fragment && t_resolved != nullptr)
            if (const rapidjson::Value* object = t_resolved->For(prefix, document))
                return Member(*object, key, keyLength);
        const bool plain = plainKey && (prefix.empty() || prefix[0] == '/') && prefix.find('~') == std::string::npos;
        if (!plain)
            return FindByPointer(*document, prefix, key);
        const rapidjson::Value* value = document;
        // For "/Contents/ENTITY 3" (18 characters) the tokens are taken at 1 to 9 and 10 to 18,
        // then start is 19 and the loop ends. An empty prefix skips the loop, so the key is looked
        // up in the root.
        std::size_t start = 1;
        while (start <= prefix.size())
        {
            std::size_t end = prefix.find('/', start);
            if (end == std::string::npos)
                end = prefix.size();
            // Below an array the token has to be read as an index, which the full pointer does; a
            // scalar has nothing below it, so the key is absent.
            if (!value->IsObject())
                return value->IsArray() ? FindByPointer(*document, prefix, key) : nullptr;
            value = Member(*value, prefix.data() + start, end - start);
            if (!value)
                return nullptr;
            start = end + 1;
        }
        if (!value->IsObject())
            return value->IsArray() ? FindByPointer(*document, prefix, key) : nullptr;
        return Member(*value, key, keyLength);
    }

    float SaturatedFloat(double number)
    {
        return MathLib::SaturatedFloat(number);
    }

    bool ReadFloat(const std::string& prefix, const char* key, float& out)
    {
        const rapidjson::Value* value = FindTyped(prefix, key, [](const rapidjson::Value& v) { return v.IsNumber(); });
        if (!value)
            return false;
        out = SaturatedFloat(value->GetDouble());
        return true;
    }

    // IsInt takes only integers that fit 32 signed bits: 3.0 and 3000000000 are both noted as
    // wrong type and leave out unchanged.
    bool ReadInt(const std::string& prefix, const char* key, std::int32_t& out)
    {
        const rapidjson::Value* value = FindTyped(prefix, key, [](const rapidjson::Value& v) { return v.IsInt(); });
        if (!value)
            return false;
        out = value->GetInt();
        return true;
    }

    // Here 3000000000 is accepted, while -1 is refused instead of wrapping round.
    bool ReadUint(const std::string& prefix, const char* key, std::uint32_t& out)
    {
        const rapidjson::Value* value = FindTyped(prefix, key, [](const rapidjson::Value& v) { return v.IsUint(); });
        if (!value)
            return false;
        out = value->GetUint();
        return true;
    }

    bool ReadBool(const std::string& prefix, const char* key, bool& out)
    {
        const rapidjson::Value* value = FindTyped(prefix, key, [](const rapidjson::Value& v) { return v.IsBool(); });
        if (!value)
            return false;
        out = value->GetBool();
        return true;
    }

    bool ReadString(const std::string& prefix, const char* key, std::string& out)
    {
        const rapidjson::Value* value = FindTyped(prefix, key, [](const rapidjson::Value& v) { return v.IsString(); });
        if (!value)
            return false;
        // The length is passed along so that a string with an embedded null character is not cut
        // short.
        out.assign(value->GetString(), value->GetStringLength());
        return true;
    }

    namespace
    {
        // A longer array is accepted and its tail ignored: [1, 2, 3, 4] with COUNT 3 gives 1, 2,
        // 3. The first COUNT elements are checked before one is converted, so a bad element leaves
        // all of out unchanged.
        template <unsigned COUNT>
        bool ReadNumbers(const std::string& prefix, const char* key, float (&out)[COUNT])
        {
            const rapidjson::Value* value = FindTyped(prefix, key, [](const rapidjson::Value& v) {
                if (!v.IsArray() || v.Size() < COUNT)
                    return false;
                for (unsigned i = 0; i < COUNT; ++i)
                    if (!v[i].IsNumber())
                        return false;
                return true;
            });
            if (!value)
                return false;
            float numbers[COUNT];
            for (unsigned i = 0; i < COUNT; ++i)
                numbers[i] = SaturatedFloat((*value)[i].GetDouble());
            for (unsigned i = 0; i < COUNT; ++i)
                out[i] = numbers[i];
            return true;
        }
    }

    bool ReadVec2(const std::string& prefix, const char* key, MathLib::Vector2D& out)
    {
        float v[2];
        if (!ReadNumbers<2>(prefix, key, v))
            return false;
        out = MathLib::Vector2D(v[0], v[1]);
        return true;
    }

    bool ReadVec3(const std::string& prefix, const char* key, MathLib::Vector3D& out)
    {
        float v[3];
        if (!ReadNumbers<3>(prefix, key, v))
            return false;
        out = MathLib::Vector3D(v[0], v[1], v[2]);
        return true;
    }

    bool ReadVec4(const std::string& prefix, const char* key, MathLib::Vector4D& out)
    {
        float v[4];
        if (!ReadNumbers<4>(prefix, key, v))
            return false;
        out = MathLib::Vector4D(v[0], v[1], v[2], v[3]);
        return true;
    }

    bool ReadHandle(const std::string& prefix, const char* key, ENTITYHANDLE& out)
    {
        if (!ReadUint(prefix, key, out.handleID))
            return false;
        // Reached only for a handle just taken from the document; one that kept its old value has
        // already returned and is not recorded.
        RecordHandleFixup(out);
        return true;
    }
}

bool SerializeEmptyComponent(JsonWriter& writer)
{
    writer.StartObject(true).EndObject(true);
    return true;
}

namespace
{
    // The innermost live report of this thread; while it is null, values of the wrong type are
    // skipped without a note.
    thread_local ComponentReadReport* t_readReport = nullptr;
}

ComponentReadReport::ComponentReadReport(const std::string& path, const std::string& typeName)
    : _path(path), _typeName(typeName), _outer(t_readReport)
{
    t_readReport = this;
}

ComponentReadReport::~ComponentReadReport()
{
    // Unlinked before the early return, so that the enclosing report collects again even when this
    // one has nothing to say.
    t_readReport = _outer;
    if (_keys.empty())
        return;
    // Building the text can throw, and an exception leaving a destructor would terminate the
    // program.
    try
    {
        // "/Contents/ENTITY 3/class cTransform": the record is the step before the component.
        std::string record = _path;
        // With the type name "class cTransform" the path above shrinks to "/Contents/ENTITY 3/",
        // then loses its slash, and the text after the last remaining slash is "ENTITY 3". A path
        // that does not end in the type name is not shortened here.
        if (!record.empty() && record.size() >= _typeName.size()
            && record.compare(record.size() - _typeName.size(), _typeName.size(), _typeName) == 0)
            record.resize(record.size() - _typeName.size());
        while (!record.empty() && record.back() == '/')
            record.pop_back();
        record = record.substr(record.rfind('/') == std::string::npos ? 0 : record.rfind('/') + 1);
        const bool several = _keys.find(',') != std::string::npos;
        Debug::Diagnostic("ComponentJson", "\"" + record + "\", \"" + _typeName + "\": " +
                                               (several ? "keys " + _keys + " hold values" : "key " + _keys + " holds a value") +
                                               " of the wrong JSON type; " + (several ? "their fields keep their values." : "its field keeps its value."));
    }
    catch (...)
    {
        // A report that cannot be written must not end the load.
    }
}

// Appends the key in quotes to the innermost report, giving text such as "a", "b". The comma
// between keys is what the destructor looks for to choose the plural wording. A key noted twice is
// listed twice.
void ComponentReadReport::NoteWrongType(const char* key)
{
    if (t_readReport == nullptr || key == nullptr)
        return;
    std::string& keys = t_readReport->_keys;
    keys += keys.empty() ? "\"" : ", \"";
    keys += key;
    keys += "\"";
}
