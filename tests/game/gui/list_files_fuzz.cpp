// Fuzzes the list files read at start-up: the load lists of sound effects (numbered), music and
// pictures (by position) through CLoadCache::LoadList, and the plain name lists (music names,
// sound-effect names, line tables). The first byte picks the reader (low three bits) and the
// list's folder and load limit (the rest); the rest is the file.
//
// A load list's entries must be names without line ends or separators under the folder given,
// a list by position numbered 0, 1, 2 ... without gaps; loads and a second reading of the same
// list must keep the use order and the load counter in step. A name list must have one name a
// line: as many lines as the file has, each the line's text.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/cache/plane_cache.h"
#include "engine/cache/sound_cache.h"
#include "engine/core/text_util.h"
#include "engine/files/data_file.h"
#include "engine/files/name_list.h"
#include "game/data/story_files.h"
#include "game/audio/se_helpers.h"

namespace {

using namespace orvascoEngine;

// The file's lines as the name lists read them: ended by LF (a CR before it dropped) or by
// the end; a file ending with its line end has no empty line after it.
std::vector<std::string> Lines(const std::uint8_t* data, std::size_t size)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] != '\n')
            continue;
        std::size_t end = i > start && data[i - 1] == '\r' ? i - 1 : i;
        lines.emplace_back(reinterpret_cast<const char*>(data) + start, end - start);
        start = i + 1;
    }
    if (start < size)
        lines.emplace_back(reinterpret_cast<const char*>(data) + start, size - start);
    return lines;
}

// A load list's name: no line end, no leading blank or comma, and a comma or slash only as
// the second byte of a double-byte character.
bool IsListName(const std::string& name)
{
    if (name.size() > 255)
        return false;
    if (!name.empty() && (name[0] == ' ' || name[0] == '\t' || name[0] == ','))
        return false;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        if (c == '\n' || c == '\0')
            return false;
        if ((c == ',' || c == '/') && !(i > 0 && IsSjisLeadByte(static_cast<unsigned char>(name[i - 1]))))
            return false;
    }
    return true;
}

void CheckLoadList(CLoadCache& cache, const std::string& name, const std::string& prefix, bool withNumbers,
                   int limit)
{
    cache.SetPathPrefix(prefix);
    auto counter = ref_ptr<CLoadCounter>(new CLoadCounter(limit), true);
    cache.SetCounter(ref_ptr<ILoadCounter>(counter));
    const int r = cache.LoadList(name, withNumbers);
    if (r != 0 && !(withNumbers && r == CLoadCache::kListNumberMissing))
        __builtin_trap();
    int expected = 0;
    for (const auto& [number, entry] : cache.Entries()) {
        if (!entry || entry->path.compare(0, prefix.size(), prefix) != 0 ||
            !IsListName(entry->path.substr(prefix.size())))
            __builtin_trap();
        if (!withNumbers && number != expected++)
            __builtin_trap();
        if (auto* sound = dynamic_cast<CSoundCacheEntry*>(entry.get()); sound && sound->number != number)
            __builtin_trap();
    }
    // Loads without a maker (nothing is read from disk) fill the use order up to the limit;
    // reading the list again replaces loaded entries, which leave the use order and the count.
    std::vector<int> numbers;
    for (const auto& item : cache.Entries())
        numbers.push_back(item.first);
    for (int number : numbers) {
        cache.Load(number);
        if (cache.GetLoadedCount() != counter->GetCount() || cache.GetLoadedCount() > limit + 1 ||
            !cache.IsLoaded(number))
            __builtin_trap();
    }
    cache.LoadList(name, withNumbers);
    if (cache.GetLoadedCount() != counter->GetCount())
        __builtin_trap();
}

void CheckNameList(int kind, const std::string& name, const std::vector<std::string>& lines)
{
    if (kind == 0 || kind == 1) {
        CNameTable table;
        if (kind == 0) {
            CBgmCache music;
            if (!music.LoadNames(name))
                __builtin_trap();
            table = music.Names();
        } else if (orvascoEngine::LoadNameList(&table, name) != 0) {
            __builtin_trap();
        }
        // A repeated name keeps its first line.
        std::map<std::string, int> first;
        for (std::size_t i = 0; i < lines.size(); ++i)
            first.emplace(lines[i], static_cast<int>(i));
        if (table.Size() != first.size())
            __builtin_trap();
        for (const auto& [text, number] : first)
            if (table.Find(text) != number)
                __builtin_trap();
        return;
    }
    std::map<int, std::string> table;
    if (VDR::LoadLineTable(&table, name) != 0 || table.size() != lines.size())
        __builtin_trap();
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (table[static_cast<int>(i)] != lines[i])
            __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1 || size > (1u << 24))
        return 0;
    const std::uint8_t selector = data[0];
    // The file is copied so that a read past its end is caught.
    std::vector<std::uint8_t> file(data + 1, data + size);
    const std::string name = RegisterMemoryFile(file.data(), static_cast<std::uint32_t>(file.size()));
    // Entries are named under a memory folder no file is registered in: loads never reach the disk.
    const std::string prefix = (selector & 8) ? "!se\\" : "!";
    const int limit = 1 + (selector >> 4) % 4;
    switch (selector & 7) {
    case 0: {
        CSoundCache effects;
        CheckLoadList(effects, name, prefix, true, limit);
        break;
    }
    case 1: {
        CBgmCache music;
        CheckLoadList(music, name, prefix, false, limit);
        break;
    }
    case 2: {
        CPlaneCache pictures;
        // Read the list only: a picture's load needs a plane maker.
        pictures.SetPathPrefix(prefix);
        if (pictures.LoadList(name, false) != 0)
            __builtin_trap();
        int expected = 0;
        for (const auto& [number, entry] : pictures.Entries())
            if (number != expected++ || !dynamic_cast<CPlaneCacheEntry*>(entry.get()) ||
                !IsListName(entry->path.substr(prefix.size())))
                __builtin_trap();
        break;
    }
    default:
        CheckNameList((selector & 7) - 3, name, Lines(file.data(), file.size()));
        break;
    }
    UnregisterMemoryFile(name);
    return 0;
}
