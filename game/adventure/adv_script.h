// The adventure script compiler: turns a script file into the command lists of a state table.
// Every name is resolved and every <cond> decided while compiling; a name that is not found
// becomes -1 (logged with the file and offset).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace VDR {

class CAdvStateTable;
class CAdvContext;
class CIncludeChain;

// Compiles the file into table (functions, names) and ctx (message texts, backgrounds). A file
// that cannot be read compiles nothing (logged); a syntax error ends the compilation there
// (logged) and keeps what was compiled. A file already being compiled (an include cycle) is
// refused.
// True when no list stops short of its end: every file read, the file and those it includes,
// compiled to its end (a file that cannot be read compiles no list and counts as whole).
bool LoadAdvScript(CAdvStateTable& table, const std::string& path, CAdvContext& ctx);
bool LoadAdvScriptIn(CAdvStateTable& table, const std::string& path, CAdvContext& ctx, CIncludeChain& chain);

// The grammar alone over a joined text; file names it in the logs. True when the text matched
// to its end; *stop receives where the match ended (after the furthest piece that matched);
// *includesWhole whether every included file compiled whole.
// lineStarts: where the text's lines start in its file, for the line and column in messages.
bool CompileAdvScript(CAdvStateTable& table, const std::string& text, CAdvContext& ctx, const std::string& file,
                      CIncludeChain& chain, std::size_t* stop = nullptr, bool* includesWhole = nullptr,
                      const std::vector<std::size_t>* lineStarts = nullptr);

} // namespace VDR
