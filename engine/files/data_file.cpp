#include "engine/files/data_file.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <unordered_map>

#include "engine/core/error_log.h"
#include "engine/core/text_util.h"
#include "engine/files/lzss_codec.h"
#include "engine/files/write_queue.h"
#include "engine/runtime/startup.h"
#include "platform/file_system.h"

namespace orvascoEngine {
namespace {

// Both halves equal, so swapping the halves and adding the key undoes itself.
constexpr std::uint8_t kScrambleKey = 0xBB;
constexpr char kScrambleMagic[4] = {'O', 'P', 'K', '1'};

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

// Positions of the separators of path, stepping over double-byte characters.
std::vector<size_t> SeparatorPositions(const std::string& path)
{
    std::vector<size_t> positions;
    for (size_t i = 0; i < path.size(); ++i) {
        if (IsSjisLeadByte(static_cast<unsigned char>(path[i]))) {
            ++i;
            continue;
        }
        if (IsSeparator(path[i]))
            positions.push_back(i);
    }
    return positions;
}

// Every separator becomes to, trail bytes untouched.
std::string FoldSeparators(std::string path, char to)
{
    for (size_t i : SeparatorPositions(path))
        path[i] = to;
    return path;
}

bool EndsInSeparator(const std::string& path)
{
    std::vector<size_t> seps = SeparatorPositions(path);
    return !seps.empty() && seps.back() == path.size() - 1;
}

std::string& BaseFolder()
{
    static std::string folder;
    return folder;
}

struct MemoryFile {
    const void* data;
    std::uint32_t size;
};

struct MemoryRegistry {
    std::mutex lock;
    std::map<std::string, MemoryFile> files;
    std::uint64_t nextId = 1;
};

MemoryRegistry& Memory()
{
    static MemoryRegistry registry;
    return registry;
}

const std::uint8_t kEmptyContent[1] = {0};

std::uint32_t ReadLe32(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

} // namespace

std::uint8_t ScrambleByte(std::uint8_t b)
{
    return static_cast<std::uint8_t>(((b << 4) | (b >> 4)) ^ kScrambleKey);
}

int ArchiveFormatOf(const std::uint8_t* magic)
{
    for (int f = 0; f < 3; ++f)
        if (std::memcmp(magic, kArchiveMagics[f], 8) == 0)
            return f;
    return -1;
}

ArchiveEntry ParseArchiveEntry(int format, const std::uint8_t* bytes)
{
    ArchiveEntry entry;
    std::uint32_t nameSize = kArchiveNameSizes[format];
    const void* end = std::memchr(bytes, 0, nameSize);
    if (end)
        entry.name.assign(reinterpret_cast<const char*>(bytes), static_cast<const std::uint8_t*>(end) - bytes);
    entry.offset = ReadLe32(bytes + nameSize);
    entry.unpackedSize = ReadLe32(bytes + nameSize + 4);
    entry.storedSize = format == 0 ? entry.unpackedSize : ReadLe32(bytes + nameSize + 8);
    return entry;
}

std::unique_ptr<platform::IFile> OpenFileForReading(const std::string& path)
{
    std::unique_ptr<platform::IFile> file = platform::FileSystem().OpenRead(path);
    if (!file && platform::LastOpenRefusedNotRegular())
        CErrorLog::Instance().Out("files: \"%s\" is not a regular file (a folder, a pipe or a device); not read",
                                  path.c_str());
    return file;
}

bool CArchiveReader::Open(const std::string& path)
{
    Close();
    std::unique_ptr<platform::IFile> file = OpenFileForReading(path);
    return file && Open(std::move(file));
}

bool CArchiveReader::Open(std::unique_ptr<platform::IFile> file)
{
    Close();
    if (!file)
        return false;
    std::uint8_t head[12];
    if (file->Read(head, 12) != 12)
        return false;
    int format = ArchiveFormatOf(head);
    if (format < 0)
        return false;
    m_format = format;
    std::memcpy(m_head, head, 12);
    // A negative count lists nothing.
    m_entriesLeft = std::max<std::int64_t>(0, static_cast<std::int32_t>(ReadLe32(head + 8)));
    m_file = std::move(file);
    return true;
}

void CArchiveReader::Adopt(std::unique_ptr<platform::IFile> file, int format)
{
    Close();
    m_file = std::move(file);
    m_format = format;
    std::memcpy(m_head, kArchiveMagics[format], 8);
    std::memset(m_head + 8, 0, 4);
    m_entriesLeft = 0;
}

bool CArchiveReader::NextEntry(ArchiveEntry* entry)
{
    if (!m_file || m_entriesLeft <= 0)
        return false;
    --m_entriesLeft;
    std::uint8_t raw[268];
    const std::uint32_t size = kArchiveEntrySizes[m_format];
    if (m_file->Read(raw, size) != size) {
        Close();
        return false;
    }
    *entry = ParseArchiveEntry(m_format, raw);
    return true;
}

bool CArchiveReader::Close()
{
    m_entriesLeft = 0;
    if (!m_file)
        return true;
    bool ok = m_file->Close();
    m_file.reset();
    return ok;
}

// ---- path helpers ----

int GetParentFolder(std::string* path)
{
    if (path->empty())
        return 1;
    std::vector<size_t> seps = SeparatorPositions(*path);
    if (!EndsInSeparator(*path)) {
        if (seps.empty())
            *path += '/';
        else
            path->resize(seps.back() + 1);
        return 0;
    }
    if (seps.size() < 2)
        return 1;
    path->resize(seps[seps.size() - 2] + 1);
    return 0;
}

std::string GetFileName(const std::string& path)
{
    std::vector<size_t> seps = SeparatorPositions(path);
    return seps.empty() ? path : path.substr(seps.back() + 1);
}

std::string GetFileExtension(const std::string& path)
{
    std::string name = GetFileName(path);
    size_t dot = std::string::npos;
    for (size_t i = 0; i < name.size(); ++i) {
        if (IsSjisLeadByte(static_cast<unsigned char>(name[i])))
            ++i;
        else if (name[i] == '.')
            dot = i;
    }
    return dot == std::string::npos ? std::string() : name.substr(dot + 1);
}

void ToLowerSjis(std::string* text)
{
    for (size_t i = 0; i < text->size(); ++i) {
        char& c = (*text)[i];
        if (IsSjisLeadByte(static_cast<unsigned char>(c)))
            ++i;
        else if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
}

void SetBaseFolder(const std::string& text)
{
    if (text.empty()) {
        ResetBaseFolder();
        return;
    }
    // The folder's own path is a name on this system, where a backslash is a letter like any
    // other (a game started in a folder named "back\slash" stays there): only the names
    // inside the folder have their separators turned (NormalizePath).
    std::string folder = text;
    if (folder[0] == '"') {
        folder.erase(0, 1);
        if (folder.find('.') != std::string::npos) {
            // A quoted program path: its folder.
            const size_t slash = folder.rfind('/');
            if (slash == std::string::npos)
                folder += '/';
            else
                folder.resize(slash + 1);
            BaseFolder() = folder;
            platform::SetRootFolder(folder);
            return;
        }
    }
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    BaseFolder() = folder;
    // The files below it are reached through a handle on the folder taken now.
    platform::SetRootFolder(folder);
}

void ResetBaseFolder()
{
    SetBaseFolder(platform::FileSystem().CurrentFolder());
}

std::string GetBaseFolder()
{
    if (BaseFolder().empty())
        ResetBaseFolder();
    return BaseFolder();
}

namespace {

// rest (separators folded to '/') with its dots read as the file layer reads them, joined
// again; false when a ".." would climb above where rest starts.
bool CollapseDots(const std::string& rest, std::string* out)
{
    std::vector<std::string> names;
    if (!platform::CollapseDotNames(rest, &names))
        return false;
    out->clear();
    for (const std::string& name : names)
        *out += (out->empty() ? "" : "/") + name;
    if (!out->empty() && !rest.empty() && rest.back() == '/')
        *out += '/';
    return true;
}

// Whether path (absolute, "." and ".." taken out) lies in folder (with its trailing '/').
bool IsIn(const std::string& path, const std::string& folder)
{
    return path.compare(0, folder.size(), folder) == 0 || path + "/" == folder;
}

} // namespace

std::string NormalizePath(const std::string& path)
{
    const std::string base = GetBaseFolder();
    // A name reaches only files in the game's folder: a ".." above it, or an absolute path
    // elsewhere, names nothing.
    std::string collapsed;
    bool inside = false;
    if (!path.empty() && path[0] == '/') {
        // The game's folder is taken as it is written; only what follows it is a name.
        const size_t ownLength = base.size() - 1;
        const bool underBase = path.compare(0, ownLength, base, 0, ownLength) == 0 &&
                               (path.size() == ownLength || IsSeparator(path[ownLength]));
        std::string folded = FoldSeparators(path, '/');
        if (underBase)
            folded = base.substr(0, ownLength) + FoldSeparators(path.substr(ownLength), '/');
        if (CollapseDots(folded.substr(1), &collapsed)) {
            collapsed.insert(0, "/");
            inside = IsIn(collapsed, base);
        }
    } else if (CollapseDots(FoldSeparators(path, '/'), &collapsed)) {
        collapsed.insert(0, base);
        inside = true;
    }
    if (!inside) {
        CErrorLog::Instance().Out("files: \"%s\" lies outside the game's folder %s; not used", path.c_str(),
                                  base.c_str());
        return std::string();
    }
    return collapsed;
}

void RegisterBaseFolderHook()
{
    CStartupHooks::GetInstance()->AddStartHook(ref_ptr<hook_function>(new hook_function_plain(&ResetBaseFolder), true));
}

namespace {
// The base folder is the current folder when the process starts.
const bool g_baseFolderHookRegistered = (RegisterBaseFolderHook(), true);
} // namespace

ref_ptr<std::vector<std::string>> GetSearchFolders()
{
    static ref_ptr<std::vector<std::string>> folders = make_ref<std::vector<std::string>>();
    return folders;
}

std::string RegisterMemoryFile(const void* data, std::uint32_t size)
{
    MemoryRegistry& registry = Memory();
    std::lock_guard<std::mutex> hold(registry.lock);
    char name[32];
    std::snprintf(name, sizeof name, "!%llx", static_cast<unsigned long long>(registry.nextId++));
    registry.files[name] = MemoryFile{data, size};
    return name;
}

void UnregisterMemoryFile(const std::string& name)
{
    MemoryRegistry& registry = Memory();
    std::lock_guard<std::mutex> hold(registry.lock);
    registry.files.erase(name);
}

// ---- CDataFile ----

CDataFile::~CDataFile() { Close(); }

std::string CDataFile::GetFileName() const { return orvascoEngine::GetFileName(m_name); }
std::string CDataFile::GetExtension() const { return GetFileExtension(m_name); }

const std::uint8_t* CDataFile::GetData() const
{
    if (!m_content)
        return nullptr;
    return m_scrambled ? m_content + 4 : m_content;
}

std::uint32_t CDataFile::GetSize() const
{
    if (!m_content)
        return 0;
    return m_scrambled ? m_size - 4 : m_size;
}

int CDataFile::Close()
{
    if (m_stream) {
        int result = std::fclose(m_stream);
        m_stream = nullptr;
        return result;
    }
    m_block.reset();
    m_content = nullptr;
    m_size = 0;
    m_cursor = 0;
    m_memory = false;
    m_scrambled = false;
    if (m_temporary) {
        // The engine's own file in the temporary folder, not a name from the data.
        m_temporary = false;
        platform::FileSystem().Remove(m_name);
    }
    if (m_held) {
        m_held->Close();
        m_held.reset();
    }
    m_fromArchive = false;
    m_name.clear();
    return 0;
}

int CDataFile::Read(const std::string& name)
{
    int result = ReadFile(name);
    if (result == 0 || name.empty())
        return result;
    ref_ptr<std::vector<std::string>> folders = GetSearchFolders();
    for (const std::string& folder : *folders) {
        result = ReadFile(folder + "/" + name);
        if (result == 0)
            break;
    }
    return result;
}

int CDataFile::ReadFile(const std::string& name)
{
    if (name.empty())
        return kEmptyName;
    Close();
    m_name = name;

    if (name[0] == '!') {
        MemoryRegistry& registry = Memory();
        std::lock_guard<std::mutex> hold(registry.lock);
        auto it = registry.files.find(name);
        if (it == registry.files.end())
            return kBadMemoryName;
        m_content = it->second.data ? static_cast<const std::uint8_t*>(it->second.data) : kEmptyContent;
        m_size = it->second.data ? it->second.size : 0;
        m_memory = true;
        m_cursor = 0;
        return 0;
    }

    std::string path = NormalizePath(name);
    // A file being saved is read as saved; a save of another file is left to the disk.
    FinishQueuedWritesTo(path);
    std::unique_ptr<std::uint8_t[]> block;
    std::unique_ptr<platform::IFile> file = OpenFileForReading(path);
    int result = 0;
    if (file) {
        std::int64_t size = file->Size();
        if (size < 0 || size > 0xFFFFFFFELL) {
            file->Close();
            return kNoSize;
        }
        if (!WithinSizeLimit(path, static_cast<std::uint64_t>(size))) {
            file->Close();
            return kTooLarge;
        }
        block.reset(new (std::nothrow) std::uint8_t[static_cast<size_t>(size) + 1]);
        if (!block) {
            file->Close();
            return kNoMemory;
        }
        block[size] = 0;
        if (file->Read(block.get(), static_cast<size_t>(size)) != static_cast<size_t>(size)) {
            file->Close();
            return kReadFailed;
        }
        if (!file->Close())
            return kCloseFailed;
        m_size = static_cast<std::uint32_t>(size);
    } else {
        result = ReadFromArchives(path, &block);
        if (result != 0)
            return result;
        m_fromArchive = true;
    }

    m_block = std::move(block);
    m_content = m_block.get();
    m_cursor = 0;
    if (m_size >= 4 && std::memcmp(m_content, kScrambleMagic, 4) == 0) {
        for (std::uint32_t i = 4; i < m_size; ++i)
            m_block[i] = ScrambleByte(m_block[i]);
        m_scrambled = true;
        m_cursor = 4;
    }
    return 0;
}

namespace {

// The directory of one folder archive, read once: entries by folded name (the first of equal
// names wins), with what identified the archive when it was read. A later read trusts it only
// while the archive's size and header are the same and the entry's own directory record on
// disk still says what the index says; anything else reads the directory again.
struct ArchiveIndex {
    platform::IFileSystem* fileSystem = nullptr;
    std::int64_t size = 0;
    std::uint8_t head[12] = {};
    int format = 0;
    // The archive's stamp when it was read, when that was settled: while the open archive
    // has the same stamp its bytes are the ones read, and the index answers without reading.
    bool stamped = false;
    platform::FileStamp stamp;
    struct Slot {
        std::uint32_t position;  // the entry's number in the directory
        ArchiveEntry entry;      // its name as stored
    };
    std::unordered_map<std::string, Slot> entries;
};

struct ArchiveIndexCache {
    std::mutex lock;
    std::unordered_map<std::string, std::shared_ptr<const ArchiveIndex>> byPath;
};

ArchiveIndexCache& ArchiveIndexes()
{
    static ArchiveIndexCache cache;
    return cache;
}

// Indexes of more archives than a game has are dropped all at once rather than kept forever.
constexpr std::size_t kMaxCachedArchives = 64;

// Reads the directory of an open archive whose 12-byte header is head. Entries cut short by the
// end of the file end the directory, as for CArchiveReader.
std::shared_ptr<const ArchiveIndex> BuildArchiveIndex(platform::IFile& file, const std::uint8_t* head, int format,
                                                      std::int64_t size)
{
    auto index = std::make_shared<ArchiveIndex>();
    index->fileSystem = &platform::FileSystem();
    index->size = size;
    index->stamped = file.Stamp(&index->stamp) && index->stamp.settled && index->stamp.size == size;
    std::memcpy(index->head, head, 12);
    index->format = format;
    const std::uint32_t entrySize = kArchiveEntrySizes[format];
    std::int64_t count = std::max<std::int64_t>(0, static_cast<std::int32_t>(ReadLe32(head + 8)));
    count = std::min<std::int64_t>(count, std::max<std::int64_t>(0, size - 12) / entrySize);
    if (count == 0 || !file.Seek(12))
        return index;
    index->entries.reserve(static_cast<std::size_t>(std::min<std::int64_t>(count, 1 << 16)));
    // The directory is read in pieces, so a damaged count cannot ask for a huge buffer.
    constexpr std::uint32_t kPieceEntries = 256;
    std::vector<std::uint8_t> piece(static_cast<std::size_t>(kPieceEntries) * entrySize);
    std::uint32_t position = 0;
    while (count > 0) {
        const auto want = static_cast<std::uint32_t>(std::min<std::int64_t>(count, kPieceEntries));
        const std::size_t got = file.Read(piece.data(), static_cast<std::size_t>(want) * entrySize);
        const std::uint32_t whole = static_cast<std::uint32_t>(got / entrySize);
        for (std::uint32_t i = 0; i < whole; ++i, ++position) {
            ArchiveEntry entry = ParseArchiveEntry(format, piece.data() + static_cast<std::size_t>(i) * entrySize);
            // An unterminated name is refused: it names nothing.
            if (entry.name.empty())
                continue;
            std::string folded = entry.name;
            ToLowerSjis(&folded);
            index->entries.emplace(std::move(folded), ArchiveIndex::Slot{position, std::move(entry)});
        }
        if (whole < want)
            break;
        count -= want;
    }
    return index;
}

// Whether the entry's directory record on disk still says what the index holds.
bool RecordStillMatches(platform::IFile& file, int format, const ArchiveIndex::Slot& slot)
{
    const std::uint32_t entrySize = kArchiveEntrySizes[format];
    std::uint8_t raw[268];
    if (!file.Seek(12 + static_cast<std::uint64_t>(slot.position) * entrySize) || file.Read(raw, entrySize) != entrySize)
        return false;
    const ArchiveEntry now = ParseArchiveEntry(format, raw);
    return now.name == slot.entry.name && now.offset == slot.entry.offset &&
           now.unpackedSize == slot.entry.unpackedSize && now.storedSize == slot.entry.storedSize;
}

// The entry named inner (folded) in the open archive at archivePath, through its index: false
// when the archive holds no such entry.
bool FindArchiveEntry(const std::string& archivePath, platform::IFile& file, const std::uint8_t* head, int format,
                      const std::string& inner, ArchiveEntry* out)
{
    ArchiveIndexCache& cache = ArchiveIndexes();
    const std::int64_t size = file.Size();
    std::shared_ptr<const ArchiveIndex> index;
    {
        std::lock_guard<std::mutex> hold(cache.lock);
        auto it = cache.byPath.find(archivePath);
        if (it != cache.byPath.end() && it->second->fileSystem == &platform::FileSystem() && it->second->size == size &&
            std::memcmp(it->second->head, head, 12) == 0)
            index = it->second;
    }
    for (int attempt = 0; attempt < 2; ++attempt) {
        const bool cached = index != nullptr;
        if (!cached) {
            index = BuildArchiveIndex(file, head, format, size);
            std::lock_guard<std::mutex> hold(cache.lock);
            if (cache.byPath.size() >= kMaxCachedArchives)
                cache.byPath.clear();
            cache.byPath[archivePath] = index;
        }
        auto it = index->entries.find(inner);
        if (it == index->entries.end()) {
            // A miss through an index read earlier is checked against the directory itself.
            if (cached) {
                index.reset();
                continue;
            }
            return false;
        }
        if (!cached || RecordStillMatches(file, format, it->second)) {
            *out = it->second.entry;
            return true;
        }
        index.reset();
    }
    return false;
}

enum class StampedLookup { Unknown, Found, Absent };

// The entry named inner through an index whose archive has not changed since it was read
// (the open file's stamp is the index's): no read at all. Unknown when that cannot be told.
StampedLookup FindByStamp(const std::string& archivePath, const platform::IFile& file, const std::string& inner,
                          int* format, ArchiveEntry* out)
{
    platform::FileStamp now;
    if (!file.Stamp(&now))
        return StampedLookup::Unknown;
    ArchiveIndexCache& cache = ArchiveIndexes();
    std::shared_ptr<const ArchiveIndex> index;
    {
        std::lock_guard<std::mutex> hold(cache.lock);
        auto it = cache.byPath.find(archivePath);
        if (it == cache.byPath.end())
            return StampedLookup::Unknown;
        index = it->second;
    }
    if (!index->stamped || index->fileSystem != &platform::FileSystem() || !index->stamp.SameFile(now))
        return StampedLookup::Unknown;
    auto it = index->entries.find(inner);
    if (it == index->entries.end())
        return StampedLookup::Absent;
    *format = index->format;
    *out = it->second.entry;
    return StampedLookup::Found;
}

} // namespace

void MakeFileLayerTables()
{
    BaseFolder();
    Memory();
    GetSearchFolders();
    ArchiveIndexes();
}

void ForgetArchiveIndex(const std::string& archivePath)
{
    ArchiveIndexCache& cache = ArchiveIndexes();
    std::lock_guard<std::mutex> hold(cache.lock);
    cache.byPath.erase(archivePath);
}

// Looks for path in the archives of its folders, deepest first. Sets m_size on success.
// The search ends at the game's folder: an archive of the game's folder itself, or of any folder
// above it, lies outside the game's folder, where names from the data never reach and where
// others may be able to put files (a backslash in the folder's own name is no separator there
// either).
int CDataFile::ReadFromArchives(const std::string& path, std::unique_ptr<std::uint8_t[]>* block)
{
    const std::string base = GetBaseFolder();
    std::string folder = path;
    for (;;) {
        if (GetParentFolder(&folder) != 0)
            return kNotFound;
        if (folder.size() <= base.size() || folder.compare(0, base.size(), base) != 0)
            return kNotFound;
        std::string up = folder;
        if (GetParentFolder(&up) != 0 || up == folder)
            return kNotFound;
        std::string inner = FoldSeparators(path.substr(folder.size()), '\\');
        ToLowerSjis(&inner);
        std::string archivePath = folder.substr(0, folder.size() - 1) + ".dat";
        folder = archivePath;

        CArchiveReader reader;
        int format = 0;
        ArchiveEntry entry;
        std::unique_ptr<platform::IFile> file = OpenFileForReading(archivePath);
        if (!file)
            continue;
        const StampedLookup known = FindByStamp(archivePath, *file, inner, &format, &entry);
        if (known == StampedLookup::Absent)
            continue;
        if (known == StampedLookup::Found) {
            reader.Adopt(std::move(file), format);
        } else {
            if (!reader.Open(std::move(file)))
                continue;
            format = reader.GetFormat();
            if (!FindArchiveEntry(archivePath, *reader.GetFile(), reader.GetHead(), format, inner, &entry))
                continue;
        }
        platform::IFile* archive = reader.GetFile();

        // The entry is untrusted: its data must lie inside the archive, and a compressed entry
        // cannot expand more than 9 times (18 bytes from a 2-byte reference).
        std::int64_t archiveSize = archive->Size();
        bool compressed = format != 0 && entry.storedSize != entry.unpackedSize;
        if (archiveSize < 0 ||
            static_cast<std::uint64_t>(entry.offset) + entry.storedSize > static_cast<std::uint64_t>(archiveSize) ||
            (compressed && static_cast<std::uint64_t>(entry.unpackedSize) > 9ull * entry.storedSize) ||
            !archive->Seek(entry.offset)) {
            reader.Close();
            return kReadFailed;
        }
        std::uint32_t size = entry.unpackedSize;
        if (size == 0xFFFFFFFFu) {
            reader.Close();
            return kReadFailed;
        }
        if (!WithinSizeLimit(path, size)) {
            reader.Close();
            return kTooLarge;
        }
        block->reset(new (std::nothrow) std::uint8_t[static_cast<size_t>(size) + 1]);
        if (!*block) {
            reader.Close();
            return kNoMemory;
        }
        (*block)[size] = 0;
        if (compressed) {
            std::unique_ptr<std::uint8_t[]> stored(new (std::nothrow) std::uint8_t[entry.storedSize ? entry.storedSize : 1]);
            CLzssCodec codec;
            if (!stored || archive->Read(stored.get(), entry.storedSize) != entry.storedSize ||
                (size > 0 && codec.Decode(stored.get(), entry.storedSize, block->get(), size) != 0)) {
                block->reset();
                reader.Close();
                return kReadFailed;
            }
        } else if (archive->Read(block->get(), size) != size) {
            block->reset();
            reader.Close();
            return kReadFailed;
        }
        if (!reader.Close()) {
            block->reset();
            return kCloseFailed;
        }
        m_size = size;
        return 0;
    }
}

bool CDataFile::WithinSizeLimit(const std::string& path, std::uint64_t size) const
{
    if (size <= m_sizeLimit)
        return true;
    if (m_logSizeRefusal)
        CErrorLog::Instance().Out("files: \"%s\" is %llu bytes, more than the %llu such a file can hold; not read",
                                  path.c_str(), static_cast<unsigned long long>(size),
                                  static_cast<unsigned long long>(m_sizeLimit));
    return false;
}

int CDataFile::Open(const std::string& name, const char* mode)
{
    Close();
    FinishQueuedWrites();
    platform::IFileSystem& fs = platform::FileSystem();
    const std::string path = name.empty() ? std::string() : NormalizePath(name);
    std::FILE* stream = path.empty() ? nullptr : fs.OpenStream(path, mode);
    if (!stream && !path.empty() && platform::LastOpenRefusedNotRegular())
        CErrorLog::Instance().Out("files: \"%s\" is not a regular file (a folder, a pipe or a device); not opened",
                                  path.c_str());
    if (!stream && !name.empty()) {
        ref_ptr<std::vector<std::string>> folders = GetSearchFolders();
        for (const std::string& folder : *folders) {
            stream = fs.OpenStream(FoldSeparators(folder + "/" + name, '/'), mode);
            if (stream)
                break;
        }
    }
    if (!stream)
        return 1;
    m_stream = stream;
    m_textStream = std::strchr(mode, 'b') == nullptr;
    m_name = name;
    return 0;
}

int CDataFile::WriteString(const std::string& text)
{
    if (!m_stream)
        return -1;
    if (!m_textStream)
        return std::fwrite(text.data(), 1, text.size(), m_stream) == text.size() ? 0 : 1;
    // Text files of the game end their lines with CR LF.
    std::string out;
    out.reserve(text.size() + 16);
    for (char c : text) {
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return std::fwrite(out.data(), 1, out.size(), m_stream) == out.size() ? 0 : 1;
}

namespace {

// The game's temporary files are named "." + the target's name + this marker + six letters or
// digits, so that the sweep below can tell them from the player's own files.
constexpr char kTemporaryMarker[] = ".orvtmp.";

// A temporary file of an interrupted write of the same target: the prefix and six letters or
// digits (what CreateTemporary appends), nothing else.
bool IsLeftoverTemporary(const std::string& entry, const std::string& prefix)
{
    if (entry.size() != prefix.size() + 6 || entry.compare(0, prefix.size(), prefix) != 0)
        return false;
    for (size_t i = prefix.size(); i < entry.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(entry[i]);
        if (!std::isalnum(c))
            return false;
    }
    return true;
}

void RemoveLeftoverTemporaries(platform::IFileSystem& fs, const std::string& folder, const std::string& prefix)
{
    std::vector<platform::FolderEntry> entries;
    if (!fs.ListFolder(folder, &entries))
        return;
    for (const platform::FolderEntry& entry : entries)
        if (!entry.isFolder && IsLeftoverTemporary(entry.name, prefix))
            fs.Remove(folder + entry.name);
}

} // namespace

int CDataFile::Write(const std::string& name, const void* buffer, std::uint32_t size)
{
    FinishQueuedWrites();
    return WriteNow(name, buffer, size);
}

int CDataFile::WriteNow(const std::string& name, const void* buffer, std::uint32_t size)
{
    platform::IFileSystem& fs = platform::FileSystem();
    std::string path = NormalizePath(name);
    if (path.empty())
        return 1;
    std::string folder = path;
    GetParentFolder(&folder);
    std::string temporary;
    std::string prefix = "." + orvascoEngine::GetFileName(path).substr(0, 200) + kTemporaryMarker;
    // An earlier write of this file that was cut off (a crash, a power cut) left its
    // temporary file behind; nothing else will ever remove it.
    RemoveLeftoverTemporaries(fs, folder, prefix);
    std::unique_ptr<platform::IFile> file = fs.CreateTemporary(folder, prefix, false, &temporary, path);
    if (!file)
        return 1;
    if (size > 0 && !file->Write(buffer, size)) {
        file->Close();
        fs.Remove(temporary);
        return 2;
    }
    if (!file->Close()) {
        fs.Remove(temporary);
        return 3;
    }
    // Only a complete file replaces the old one.
    if (!fs.Rename(temporary, path)) {
        fs.Remove(temporary);
        return 1;
    }
    ForgetArchiveIndex(path);
    // Until the folder is synced a power cut can still bring back the old file, or none; the
    // new file is in place all the same, so the write has succeeded.
    if (!fs.SyncFolder(folder))
        CErrorLog::Instance().Out("files: the folder of \"%s\" could not be synced after its write", path.c_str());
    return 0;
}

int CDataFile::ReadLine(std::string* out)
{
    if (!m_content)
        return 3;
    if (m_cursor >= m_size)
        return 1;
    const std::uint8_t* start = m_content + m_cursor;
    const void* lf = std::memchr(start, '\n', m_size - m_cursor);
    if (!lf) {
        out->assign(reinterpret_cast<const char*>(start), m_size - m_cursor);
        m_cursor = m_size;
        return 0;
    }
    std::uint32_t lineEnd = static_cast<std::uint32_t>(static_cast<const std::uint8_t*>(lf) - m_content);
    std::uint32_t next = lineEnd + 1;
    if (lineEnd > m_cursor && m_content[lineEnd - 1] == '\r')
        --lineEnd;
    out->assign(reinterpret_cast<const char*>(start), lineEnd - m_cursor);
    m_cursor = next;
    return 0;
}

int CDataFile::ReadLine(char* buffer, int bufferSize)
{
    if (!m_content) {
        if (bufferSize > 0)
            buffer[0] = 0;
        return 3;
    }
    if (m_cursor >= m_size)
        return 1;
    if (bufferSize < 2) {
        if (bufferSize == 1)
            buffer[0] = 0;
        return 4;
    }
    int count = 0;
    for (;;) {
        if (count == bufferSize - 1) {
            buffer[count] = 0;
            return 2;
        }
        if (m_cursor >= m_size)
            break;
        std::uint8_t c = m_content[m_cursor];
        if (c == '\n') {
            m_cursor += 1;
            break;
        }
        if (c == '\r' && m_cursor + 1 < m_size && m_content[m_cursor + 1] == '\n') {
            m_cursor += 2;
            break;
        }
        buffer[count++] = static_cast<char>(c);
        ++m_cursor;
    }
    buffer[count] = 0;
    return 0;
}

int CDataFile::ReadQuotedText(std::string* out)
{
    out->clear();
    std::string line;
    if (ReadLine(&line) != 0)
        return 1;
    if (line == "\"END\"")
        return 1;
    if (!line.empty())
        *out = line.substr(1);
    while (out->empty() || out->back() != '"') {
        if (ReadLine(&line) != 0) {
            out->clear();
            return 1;
        }
        *out += '\n';
        *out += line;
    }
    out->pop_back();
    return 0;
}

void CDataFile::Rewind()
{
    m_cursor = m_scrambled ? 4 : 0;
}

int CDataFile::ReadBytes(void* destination, std::uint32_t count)
{
    if (!m_content)
        return 2;
    if (m_cursor >= m_size)
        return 1;
    if (count > m_size - m_cursor)
        return 3;
    std::memcpy(destination, m_content + m_cursor, count);
    m_cursor += count;
    return 0;
}

int CDataFile::WriteTo(const std::string& name)
{
    return Write(name, GetData(), GetSize());
}

int CDataFile::Scramble()
{
    if (m_scrambled || (m_content && m_size >= 4 && std::memcmp(m_content, kScrambleMagic, 4) == 0))
        return 1;
    std::uint32_t size = GetSize();
    if (size > 0xFFFFFFFFu - 5)
        return 2;
    std::unique_ptr<std::uint8_t[]> block(new (std::nothrow) std::uint8_t[static_cast<size_t>(size) + 5]);
    if (!block)
        return 2;
    std::memcpy(block.get(), kScrambleMagic, 4);
    const std::uint8_t* data = GetData();
    for (std::uint32_t i = 0; i < size; ++i)
        block[4 + i] = ScrambleByte(data[i]);
    block[size + 4] = 0;
    Close();
    m_block = std::move(block);
    m_content = m_block.get();
    m_size = size + 4;
    m_cursor = 0;
    m_scrambled = false;
    return 0;
}

int CDataFile::Delete(const std::string& name)
{
    if (name.empty())
        return -1;
    const std::string path = NormalizePath(name);
    FinishQueuedWrites();
    ForgetArchiveIndex(path);
    return platform::FileSystem().Remove(path) ? 0 : 1;
}

int CDataFile::CreateTemporary(bool force)
{
    if (!m_content && !force)
        return 1;
    // A disk file is handed over as the file opened here, by its descriptor: its path is not
    // looked up again by whoever opens it, so nothing (a link out of the game's folder) can
    // stand in for it. A file system without descriptors gets a copy.
    if (!m_fromArchive && !m_memory && !m_scrambled && !force) {
        std::unique_ptr<platform::IFile> file = platform::FileSystem().OpenRead(NormalizePath(m_name));
        const std::string name = file ? file->SystemName() : std::string();
        if (!name.empty()) {
            Close();
            m_held = std::move(file);
            m_name = name;
            return 0;
        }
    }
    // Archive, memory and descrambled content exist only here: they need a file of their own.
    {
        platform::IFileSystem& fs = platform::FileSystem();
        std::string temporary;
        std::unique_ptr<platform::IFile> file = fs.CreateTemporary(fs.TempFolder(), "ORV", true, &temporary, std::string());
        if (!file)
            return 2;
        const bool written = GetSize() == 0 || file->Write(GetData(), GetSize());
        if (!file->Close() || !written) {
            fs.Remove(temporary);
            return 2;
        }
        Close();
        m_temporary = true;
        m_name = temporary;
        return 0;
    }
}

int CDataFile::ReadToVector(const std::string& name, std::vector<std::uint8_t>* out)
{
    int result = Read(name);
    if (result != 0)
        return result;
    out->assign(GetData(), GetData() + GetSize());
    return 0;
}

int CDataFile::WriteLines(const std::string& name, const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines) {
        for (char c : line) {
            if (c == '\n')
                text += '\r';
            text += c;
        }
    }
    if (text.size() > 0xFFFFFFFFu)
        return 2;
    // The whole text replaces the file in one step, as Write does.
    int result = Write(name, text.data(), static_cast<std::uint32_t>(text.size()));
    return result == 0 ? 0 : result == 1 ? 1 : 2;
}

int CDataFile::WriteVector(const std::string& name, const std::vector<std::uint8_t>& bytes)
{
    if (bytes.size() > 0xFFFFFFFFu)
        return 2;
    return Write(name, bytes.data(), static_cast<std::uint32_t>(bytes.size()));
}

} // namespace orvascoEngine
