// Conversion between the system's CP932 (Shift-JIS) text and UTF-8 at the platform edge.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// Converts CP932 bytes to UTF-8. A byte sequence that is not valid CP932 becomes U+FFFD.
std::string Cp932ToUtf8(std::string_view cp932);

// Converts UTF-8 to CP932 bytes. A character without a CP932 form becomes '?'.
std::string Utf8ToCp932(std::string_view utf8);

// Converts CP932 to UTF-8 only when the result converts back to the same bytes: false for
// invalid CP932 and for characters whose UTF-8 form does not lead back (where a name must
// not be guessed, such as a path to load code from).
bool Cp932ToUtf8Exact(std::string_view cp932, std::string* utf8);

// Converts CP932 text for the terminal (the standard error stream): into the character set of
// the environment's locale, UTF-8 when the locale is plain ASCII or unset; path separators
// become '/'.
std::string Cp932ToTerminal(std::string_view cp932);

// With no locale set, or a plain ASCII one (and no LC_ALL), sets LC_CTYPE=C.UTF-8 in the
// environment, so that what reads the locale from it (the system's message box) shows the
// game's texts. Call at start, before any thread.
void PreferUtf8Locale();

} // namespace platform
