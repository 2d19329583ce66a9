// Spirit classic's core, for every header of the definition grammars, with the compiler's false
// reports on its code silenced once.
#pragma once

// GCC 12 takes the boost::optional inside Spirit classic's match<char> for uninitialised
// wherever a grammar is instantiated; every grammar includes this header, so it is said once.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
// GCC 12 also reports a use after free inside Spirit's grammar helper, whose constructor hands
// the helper to a shared pointer: a false report on the library's code, silenced for Spirit's
// headers only.
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ >= 12
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuse-after-free"
#endif
#include <boost/spirit/include/classic_core.hpp>
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ >= 12
#pragma GCC diagnostic pop
#endif
