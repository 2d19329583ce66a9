// The stack of integers that scripts and the screens' states hand each other values on: the
// last value pushed is read first, and a read past the bottom reads 0, so that a caller that
// reads more arguments than were given never faults. A scene's context is one; code that only
// passes values (a phase of the computer's play, the map states' argument records) takes this.
#pragma once

#include <deque>

namespace orvascoEngine {

class CValueStack {
public:
    void PushValue(int value) { valueStack.push_back(value); }
    // The top value; 0 on an empty stack.
    int TopValue() const { return valueStack.empty() ? 0 : valueStack.back(); }
    // Removes the top value; nothing on an empty stack.
    void PopValue()
    {
        if (!valueStack.empty())
            valueStack.pop_back();
    }
    // Reads and removes the top value (0 on an empty stack).
    int TakeValue()
    {
        const int value = TopValue();
        PopValue();
        return value;
    }

    std::deque<int> valueStack;
};

} // namespace orvascoEngine
