#pragma once
// Base of every component class c<Name>, and the per-type hooks every component provides:
// its type name text, its JSON writer and reader and its reflection registration.

#include <string>

class JsonWriter;

class Component
{
public:
    Component() = default;
    Component(const Component&) = default;
    Component& operator=(const Component&) = default;
    virtual ~Component() = default;

    // Marks derived state (matrices, packed colours) that the hierarchy pass must refresh.
    bool isDirty = false;
};

// The type name of a component class: "class " followed by the class name ("class cTransform").
// Built from the class name given to COMPONENT_TYPE, never from typeid, so it is the same text
// on every platform: scene and prefab files use it as the member key of each component.
template <typename T>
struct ComponentTypeName; // specialised by COMPONENT_TYPE for each component class

template <typename T>
inline const std::string& GetComponentTypeName()
{
    static const std::string NAME = ComponentTypeName<T>::VALUE;
    return NAME;
}

// JSON writer of a component type: writes the component as one object on the writer;
// false when the type's writer was not declared properly.
template <typename T>
bool Serialize(JsonWriter& writer, const T& component);

// JSON reader of a component type: reads each of its keys at prefix + "/" + key in the global
// document; a key that is absent leaves its field as it was.
template <typename T>
bool Deserialize(T& component, const std::string& prefix);

// While one lives on a thread, the component JSON read helpers note every key that is present
// with a value of the wrong JSON type (the field keeps its value); when it ends, one diagnostic
// line names the record (the path's last step before the component), the component type and
// those keys. Component storages open one around each component read, so no reader prints.
class ComponentReadReport
{
public:
    // path: the JSON pointer of the component's object ("/Contents/ENTITY 3/class cTransform").
    ComponentReadReport(const std::string& path, const std::string& typeName);
    ~ComponentReadReport();
    ComponentReadReport(const ComponentReadReport&) = delete;
    ComponentReadReport& operator=(const ComponentReadReport&) = delete;

    // Notes a wrong-typed key in this thread's innermost report; nothing without one.
    static void NoteWrongType(const char* key);

private:
    const std::string& _path;
    const std::string& _typeName;
    std::string _keys; // quoted, comma-separated
    ComponentReadReport* _outer;
};

// Writes an empty object: the writer of components whose state is not saved.
bool SerializeEmptyComponent(JsonWriter& writer);

// Declares a component class's type name and its JSON writer and reader. Use once, after the
// class definition, in the class's header.
#define COMPONENT_TYPE(Class)                                                   \
    template <>                                                                 \
    struct ComponentTypeName<Class>                                             \
    {                                                                           \
        static constexpr const char* VALUE = "class " #Class;                   \
        static constexpr const char* CLASS = #Class;                            \
    };                                                                          \
    template <>                                                                 \
    bool Serialize<Class>(JsonWriter & writer, const Class& component);         \
    template <>                                                                 \
    bool Deserialize<Class>(Class & component, const std::string& prefix)
