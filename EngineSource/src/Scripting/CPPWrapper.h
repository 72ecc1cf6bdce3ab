#pragma once
// The factories of the script registry: one CPPWrapper<T> per script class, each keeping one
// prototype instance of T that is never attached to an entity, started or updated.

#include "Scripting/KVR_Behaviour.h"

class CPPWrapperBase
{
public:
    virtual ~CPPWrapperBase() = default;
    // Makes a new prototype; call only while the wrapper holds none.
    virtual void CreateScript() = 0;
    // Deletes the prototype, when there is one.
    virtual void DestroyScript()
    {
        delete _prototype;
        _prototype = nullptr;
    }
    // A new value-initialised script, its method map bound to itself; the caller owns it.
    virtual KVR_Behaviour* NewBoundScript() = 0;
    // Binds the prototype's own map (a repeated call changes nothing); nothing without one.
    virtual void BindScript() = 0;

    KVR_Behaviour* GetPrototype() const { return _prototype; }

protected:
    CPPWrapperBase() = default;
    CPPWrapperBase(const CPPWrapperBase&) = delete;
    CPPWrapperBase& operator=(const CPPWrapperBase&) = delete;

    KVR_Behaviour* _prototype = nullptr; // owned; a T of the derived wrapper
};

template <typename T>
class CPPWrapper final : public CPPWrapperBase
{
    static_assert(std::is_base_of_v<KVR_Behaviour, T>, "Scripts derive from KVR_Behaviour.");

public:
    CPPWrapper() { _prototype = new T(); }
    ~CPPWrapper() override { DestroyScript(); }

    void CreateScript() override
    {
        if (_prototype == nullptr)
            _prototype = new T();
    }

    KVR_Behaviour* NewBoundScript() override
    {
        T* script = new T();
        BindScriptMethods<T>(*script);
        return script;
    }

    void BindScript() override
    {
        if (_prototype != nullptr)
            BindScriptMethods<T>(*static_cast<T*>(_prototype));
    }
};
