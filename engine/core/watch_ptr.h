// The engine's watching reference: a pointer that reads as null once its object is destroyed.
//
// A record or a state that keeps a pointer to an object someone else owns, past the frame it
// took it in, keeps a watch_ptr: whoever deletes the object need not know who still points at
// it, and the holder finds an empty reference in place of freed memory (or of a newer object
// that took the same address). The object derives from CWatchable; watching costs one control
// block per object and a weak reference per holder. One thread at a time, as the objects are.
#pragma once

#include <cstddef>
#include <memory>
#include <type_traits>

namespace orvascoEngine {

class CWatchable {
public:
    CWatchable() : m_self(this, [](CWatchable*) {}) {}
    // A copy is another object: it is watched on its own; assignment keeps the object's watchers.
    CWatchable(const CWatchable&) : CWatchable() {}
    CWatchable& operator=(const CWatchable&) { return *this; }

    // Empties when this object goes.
    std::weak_ptr<const void> WatchToken() const { return m_self; }

protected:
    ~CWatchable() = default;

private:
    std::shared_ptr<CWatchable> m_self;
};

template <class T>
class watch_ptr {
    template <class U>
    friend class watch_ptr;

public:
    watch_ptr() noexcept = default;
    watch_ptr(std::nullptr_t) noexcept {}
    watch_ptr(T* p) : m_p(p)
    {
        if (p)
            m_token = p->WatchToken();
    }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    watch_ptr(const watch_ptr<U>& other) : m_p(other.m_p), m_token(other.m_token)
    {
    }

    // Null once the object is destroyed (and for a reference never set).
    T* get() const noexcept { return m_token.expired() ? nullptr : m_p; }
    operator T*() const noexcept { return get(); }
    T* operator->() const noexcept { return get(); }
    T& operator*() const noexcept { return *get(); }

private:
    T* m_p = nullptr;
    std::weak_ptr<const void> m_token;
};

} // namespace orvascoEngine
