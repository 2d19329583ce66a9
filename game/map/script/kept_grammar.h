// A Spirit grammar kept with the record its actions write into, for the next text: building a
// grammar's rules and keyword tables costs about as much as compiling a script function, and the
// battle list compiles one per function and one per conditional call.
#pragma once

#include <memory>

namespace VDR {

// Compile is the record the grammar's actions hold by reference (default-constructible and
// assignable); Grammar is built from a Compile&.
template <class Compile, class Grammar>
struct KeptGrammar {
    Compile compile;
    Grammar grammar{compile};
    bool busy = false;
};

// The calling thread's kept grammar for one compile; the record goes back to its start when the
// compile ends, so nothing of a text outlives it. A compile that starts while the kept grammar is
// in use on this thread gets a grammar of its own.
template <class Compile, class Grammar>
class CKeptGrammarUse {
public:
    CKeptGrammarUse()
    {
        thread_local KeptGrammar<Compile, Grammar> kept;
        if (kept.busy) {
            m_own = std::make_unique<KeptGrammar<Compile, Grammar>>();
            m_kept = m_own.get();
        } else {
            m_kept = &kept;
        }
        m_kept->busy = true;
    }
    ~CKeptGrammarUse()
    {
        m_kept->compile = Compile();
        m_kept->busy = false;
    }
    CKeptGrammarUse(const CKeptGrammarUse&) = delete;
    CKeptGrammarUse& operator=(const CKeptGrammarUse&) = delete;

    Compile& GetCompile() const { return m_kept->compile; }
    const Grammar& GetGrammar() const { return m_kept->grammar; }

private:
    std::unique_ptr<KeptGrammar<Compile, Grammar>> m_own;
    KeptGrammar<Compile, Grammar>* m_kept = nullptr;
};

} // namespace VDR
