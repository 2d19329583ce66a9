// The adventure script compiler: turns a script file into the command lists of a state table.
// Every name is resolved and every <cond> decided while compiling; a name that is not found
// becomes -1 (logged with the file and offset).
#pragma once

#include <cstddef>
#include <string>

namespace VDR {

class CAdvStateTable;
class CAdvContext;
class CIncludeChain;

// Compiles the file into table (functions, names) and ctx (message texts, backgrounds). A file
// that cannot be read compiles nothing; a syntax error ends the compilation there (logged) and
// keeps what was compiled. A file already being compiled (an include cycle) is refused.
void LoadAdvScript(CAdvStateTable& table, const std::string& path, CAdvContext& ctx);
void LoadAdvScriptIn(CAdvStateTable& table, const std::string& path, CAdvContext& ctx, CIncludeChain& chain);

// The grammar alone over a joined text; file names it in the logs. True when the text matched
// to its end; *stop receives where the match ended.
bool CompileAdvScript(CAdvStateTable& table, const std::string& text, CAdvContext& ctx, const std::string& file,
                      CIncludeChain& chain, std::size_t* stop = nullptr);

} // namespace VDR
