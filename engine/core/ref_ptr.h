// The engine's counted reference, the bound callback and the hook callable.
//
// A ref_ptr designates one element of a block (a single object is a block of one element)
// and shares a count block with every other reference to that block. The count is atomic:
// a job handed to a worker thread is released by the worker and by its caller at once, and a
// lost update would free it early or leak it. A single reference object is still used by one
// thread at a time.
#pragma once

#include <cstddef>
#include <atomic>
#include <cstdint>
#include <type_traits>
#include <utility>

#include "engine/core/exception.h"
#include "engine/core/sjis_text.h"

namespace orvascoEngine {

// The count block shared by all references to one target block.
class ref_ptr_count {
public:
    virtual void DestroyObject() = 0;
    virtual ~ref_ptr_count() = default;

    std::atomic<int> refCount{0};
    bool owns = false;
    int elementSize = 0;
    int elementCount = 0;
    void* target = nullptr;
};

namespace detail {

// Destroys a single object (through its virtual destructor when it has one) or an array.
template <class T, bool IsArray>
class ref_ptr_count_of final : public ref_ptr_count {
public:
    void DestroyObject() override
    {
        T* p = static_cast<T*>(target);
        if constexpr (IsArray)
            delete[] p;
        else
            delete p;
    }
};

// Frees a byte array made by AllocateBytes.
class ref_ptr_count_bytes final : public ref_ptr_count {
public:
    void DestroyObject() override { delete[] static_cast<std::uint8_t*>(target); }
};

} // namespace detail

template <class T>
class ref_ptr {
    template <class U>
    friend class ref_ptr;

public:
    ref_ptr() noexcept = default;

    ref_ptr(T* p, bool owns)
    {
        if (p)
            Attach(p, owns, 1, false, nullptr);
    }

    ref_ptr(const ref_ptr& other) noexcept : m_p(other.m_p), m_index(other.m_index), m_count(other.m_count)
    {
        if (m_count)
            m_count->refCount.fetch_add(1, std::memory_order_relaxed);
    }

    // Copy from a reference to a convertible type: the same block, the converted pointer.
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    ref_ptr(const ref_ptr<U>& other) noexcept
        : m_p(other.m_p), m_index(other.m_index), m_count(other.m_count)
    {
        if (m_count)
            m_count->refCount.fetch_add(1, std::memory_order_relaxed);
    }

    ~ref_ptr() { Release(); }

    ref_ptr& operator=(const ref_ptr& other)
    {
        if (&other == this)
            return *this;
        // Take the new block's reference first, so assigning a reference that the old target
        // itself holds stays safe.
        ref_ptr_count* count = other.m_count;
        if (count)
            count->refCount.fetch_add(1, std::memory_order_relaxed);
        T* p = other.m_p;
        int index = other.m_index;
        Release();
        m_p = p;
        m_index = index;
        m_count = count;
        return *this;
    }

    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    ref_ptr& operator=(const ref_ptr<U>& other)
    {
        return *this = ref_ptr(other);
    }

    // Makes this (empty) reference the first holder of a new block. With count 0 the
    // reference keeps a bare pointer and no block.
    void Attach(T* p, bool owns, int count, bool isArray, ref_ptr_count* customBlock)
    {
        m_index = 0;
        m_p = p;
        if (count == 0)
            return;
        if (!owns && customBlock)
            throw OTL::CSyntaxException(SJIS("所有権が無いのに解体オブジェクトが指定されている"));
        ref_ptr_count* block = customBlock;
        if (!block) {
            if (isArray)
                block = new detail::ref_ptr_count_of<T, true>();
            else
                block = new detail::ref_ptr_count_of<T, false>();
            block->target = const_cast<std::remove_cv_t<T>*>(p);
        }
        block->refCount.store(1, std::memory_order_relaxed);
        block->owns = owns;
        block->elementSize = static_cast<int>(sizeof(T));
        block->elementCount = count;
        m_count = block;
    }

    // Holds p as an owned single object.
    void ResetOwned(T* p)
    {
        Release();
        if (p)
            Attach(p, true, 1, false, nullptr);
    }

    // Holds p without ever destroying it (a reference to oneself or to one's owner).
    void Reset(T* p)
    {
        Release();
        if (p)
            Attach(p, false, 1, false, nullptr);
    }

    // Holds a new owned array of n bytes.
    void AllocateBytes(int n)
    {
        // Checked in the body, so references to incomplete types can still be declared.
        static_assert(sizeof(T) == 1, "AllocateBytes makes byte arrays only");
        Release();
        if (n <= 0)
            return;
        auto* bytes = new std::uint8_t[static_cast<size_t>(n)]();
        auto* block = new detail::ref_ptr_count_bytes();
        block->target = bytes;
        m_index = 0;
        m_p = reinterpret_cast<T*>(bytes);
        block->refCount.store(1, std::memory_order_relaxed);
        block->owns = true;
        block->elementSize = 1;
        block->elementCount = n;
        m_count = block;
    }

    // Drops this reference; the last one destroys an owned target and deletes the block.
    void Release()
    {
        if (!m_count)
            return;
        ref_ptr_count* block = m_count;
        m_p = nullptr;
        m_count = nullptr;
        // The last holder must see every other holder's writes before destroying the target.
        if (block->refCount.fetch_sub(1, std::memory_order_acq_rel) == 1) {
            if (block->owns)
                block->DestroyObject();
            delete block;
        }
    }

    // The designated element; throws for an empty reference or an index past the block.
    T* CheckedGet() const
    {
        if (!m_p)
            throw OTL::CNullPointerException();
        if (static_cast<unsigned>(m_index) >= static_cast<unsigned>(ElementCount()))
            throw OTL::CIndexOutOfBoundsException();
        return ElementAt(0);
    }

    T* CheckedGet(int i) const
    {
        CheckedGet();
        return ElementAt(i);
    }

    // Unchecked element access relative to the designated element.
    T* ElementAt(int i) const
    {
        if (!m_p)
            return nullptr;
        if (!m_count)
            return m_p;
        auto* base = reinterpret_cast<std::conditional_t<std::is_const_v<T>, const char*, char*>>(m_p);
        return reinterpret_cast<T*>(base + static_cast<std::ptrdiff_t>(m_index + i) * m_count->elementSize);
    }

    bool IsValid() const { return m_p && static_cast<unsigned>(m_index) < static_cast<unsigned>(ElementCount()); }

    T* get() const { return m_p; }
    T* operator->() const { return CheckedGet(); }
    T& operator*() const { return *CheckedGet(); }
    explicit operator bool() const { return m_p != nullptr; }

    int GetIndex() const { return m_index; }
    void SetIndex(int index) { m_index = index; }
    int ElementCount() const { return m_count ? m_count->elementCount : 0; }
    int UseCount() const { return m_count ? m_count->refCount.load(std::memory_order_relaxed) : 0; }
    bool Owns() const { return m_count && m_count->owns; }

    friend bool operator==(const ref_ptr& a, const ref_ptr& b) { return a.m_p == b.m_p && a.m_index == b.m_index; }

private:
    T* m_p = nullptr;
    int m_index = 0;
    ref_ptr_count* m_count = nullptr;
};

// Makes an owning reference to a new object.
template <class T, class... Args>
ref_ptr<T> make_ref(Args&&... args)
{
    return ref_ptr<T>(new T(std::forward<Args>(args)...), true);
}

template <class Sig>
class function_callback;

// A bound handler: an invoker and a counted reference to the bound element. Unbound, it
// calls a do-nothing invoker that returns R's default value.
template <class R, class... Args>
class function_callback<R(Args...)> {
public:
    using Invoker = R (*)(void* element, Args... args);

    // The element that BindMember makes: the object, then the member function.
    template <class C>
    struct MemberBinding {
        C* object;
        R (C::*member)(Args...);
    };

    function_callback() = default;

    // Binds a callable element (anything with operator() or a MemberBinding).
    template <class E>
    void Bind(const ref_ptr<E>& target)
    {
        if (!target.IsValid()) {
            Unbind();
            return;
        }
        m_holder = target;
        m_elementOf = [](const void* holder) -> void* {
            return static_cast<const ref_ptr<E>*>(holder)->ElementAt(0);
        };
        m_invoker = &CallElement<E>;
    }

    template <class C>
    void BindMember(C* object, R (C::*member)(Args...))
    {
        ref_ptr<MemberBinding<C>> record(new MemberBinding<C>{object, member}, true);
        Bind(record);
    }

    void Unbind()
    {
        m_holder = Holder();
        m_elementOf = nullptr;
        m_invoker = &DoNothing;
    }

    bool IsBound() const { return m_invoker != &DoNothing; }
    // The bound element (one per Bind, shared by copies); null when unbound. Tells a handler
    // apart from one bound elsewhere.
    const void* Target() const { return m_elementOf ? m_elementOf(m_holder.get()) : nullptr; }

    R Invoke(Args... args) const
    {
        void* element = m_elementOf ? m_elementOf(m_holder.get()) : nullptr;
        return m_invoker(element, args...);
    }

private:
    // Keeps the bound reference alive whatever its element type.
    class Holder {
    public:
        Holder() = default;
        template <class E>
        Holder(const ref_ptr<E>& r) : m_ref(new ref_ptr<E>(r)), m_copy(&CopyOf<E>), m_free(&FreeOf<E>) {}
        Holder(const Holder& o) : m_ref(o.m_ref ? o.m_copy(o.m_ref) : nullptr), m_copy(o.m_copy), m_free(o.m_free) {}
        Holder& operator=(const Holder& o)
        {
            if (this != &o) {
                Holder tmp(o);
                std::swap(m_ref, tmp.m_ref);
                std::swap(m_copy, tmp.m_copy);
                std::swap(m_free, tmp.m_free);
            }
            return *this;
        }
        ~Holder()
        {
            if (m_ref)
                m_free(m_ref);
        }
        const void* get() const { return m_ref; }

    private:
        template <class E>
        static void* CopyOf(const void* r) { return new ref_ptr<E>(*static_cast<const ref_ptr<E>*>(r)); }
        template <class E>
        static void FreeOf(void* r) { delete static_cast<ref_ptr<E>*>(r); }

        void* m_ref = nullptr;
        void* (*m_copy)(const void*) = nullptr;
        void (*m_free)(void*) = nullptr;
    };

    static R DoNothing(void*, Args...)
    {
        if constexpr (!std::is_void_v<R>)
            return R();
    }

    template <class E>
    static R CallElement(void* element, Args... args)
    {
        E* e = static_cast<E*>(element);
        if constexpr (requires { e->object; e->member; })
            return (e->object->*(e->member))(args...);
        else
            return (*e)(args...);
    }

    Invoker m_invoker = &DoNothing;
    Holder m_holder;
    void* (*m_elementOf)(const void* holder) = nullptr;
};

// A polymorphic callable kept in the start-up and exit hook lists.
class hook_function {
public:
    virtual void Run() = 0;
    virtual ~hook_function() = default;
    // Binds the object a member-function hook runs on; other forms refuse it.
    virtual void Bind(void* object)
    {
        throw OTL::CRuntimeException(SJIS("メンバ関数へのfunction_callbackに対してbindを行なった"));
    }
};

// The plain-function form.
class hook_function_plain final : public hook_function {
public:
    explicit hook_function_plain(void (*function)()) : m_function(function) {}
    void Run() override
    {
        if (m_function)
            m_function();
    }

private:
    void (*m_function)();
};

// The member-function form.
template <class C>
class hook_function_member final : public hook_function {
public:
    hook_function_member(C* object, void (C::*member)()) : m_object(object), m_member(member) {}
    void Run() override
    {
        if (m_object && m_member)
            (m_object->*m_member)();
    }
    void Bind(void* object) override { m_object = static_cast<C*>(object); }

private:
    C* m_object;
    void (C::*m_member)();
};

} // namespace orvascoEngine
