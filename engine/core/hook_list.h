// An ordered list of hooks (not owned) that a hook may change while the list calls it.
//
// A call reaches every hook that was in the list when the call started and has not been
// removed since, once each, in order; a hook added during a call (at either end) waits for the
// next one.
// Removal during a call leaves an empty slot that is dropped when the outermost call ends,
// so the positions of the hooks still to come never shift under the running loop.
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

namespace orvascoEngine {

template <class Hook>
class CHookList {
public:
    // Appends the hook (duplicates allowed).
    void Add(Hook* hook) { m_hooks.push_back(hook); }
    // Puts the hook before every other. During a call it goes to the front when the outermost
    // call ends, so the running loop's positions stay put.
    void AddFirst(Hook* hook)
    {
        if (m_callDepth == 0)
            m_hooks.insert(m_hooks.begin(), hook);
        else
            m_front.push_back(hook);
    }
    // Takes out every entry of the hook.
    void Remove(Hook* hook)
    {
        std::erase(m_front, hook);
        if (m_callDepth == 0)
            std::erase(m_hooks, hook);
        else
            std::replace(m_hooks.begin(), m_hooks.end(), hook, static_cast<Hook*>(nullptr));
    }
    void Clear()
    {
        m_front.clear();
        if (m_callDepth == 0)
            m_hooks.clear();
        else
            std::fill(m_hooks.begin(), m_hooks.end(), nullptr);
    }
    int Count() const
    {
        return static_cast<int>(m_front.size() + m_hooks.size() - std::count(m_hooks.begin(), m_hooks.end(), nullptr));
    }
    bool IsEmpty() const { return Count() == 0; }

    // Calls visit(hook) for each hook in order until it returns true; true when one did.
    template <class Visit>
    bool CallUntil(Visit&& visit)
    {
        CallScope scope(*this);
        const size_t count = m_hooks.size();
        for (size_t i = 0; i < count; ++i) {
            Hook* hook = m_hooks[i];
            if (hook && visit(hook))
                return true;
        }
        return false;
    }

private:
    // Counts nested calls and drops the emptied slots when the outermost ends (also on a throw).
    class CallScope {
    public:
        explicit CallScope(CHookList& list) : m_list(list) { ++m_list.m_callDepth; }
        ~CallScope()
        {
            if (--m_list.m_callDepth == 0) {
                std::erase(m_list.m_hooks, nullptr);
                // The last one put first during the call ends up first.
                for (Hook* hook : m_list.m_front)
                    m_list.m_hooks.insert(m_list.m_hooks.begin(), hook);
                m_list.m_front.clear();
            }
        }
        CallScope(const CallScope&) = delete;
        CallScope& operator=(const CallScope&) = delete;

    private:
        CHookList& m_list;
    };

    std::vector<Hook*> m_hooks;
    // Hooks put first during a call, in the order they came.
    std::vector<Hook*> m_front;
    int m_callDepth = 0;
};

} // namespace orvascoEngine
