#include "game/app/game_options.h"

#include <string>
#include <utility>
#include <vector>

#include "engine/core/error_log.h"
#include "engine/core/exception.h"
#include "engine/core/sjis_text.h"
#include "engine/files/archive_finder.h"
#include "engine/files/data_file.h"
#include "engine/files/write_queue.h"
#include "game/app/globals.h"
#include "game/audio/volume_curve.h"
#include "platform/file_system.h"

namespace VDR {

using orvascoEngine::CErrorLog;
using orvascoEngine::ISaveArchive;

void CGameOptions::SerializeFields(ISaveArchive* archive)
{
    const bool storing = archive->IsStoring();
    archive->SerializeInt(&version).SerializeByte(&fullScreen).SerializeInt(&colorDepth);
    archive->SerializeInt(&musicVolume).SerializeInt(&soundEffectVolume);
    archive->SerializeByte(&frameSkip).SerializeByte(&mapGrid);
    // The set travels as an int vector: a count, then the numbers in ascending order. A count
    // below 0 holds no numbers, and the fields after it follow at once.
    std::vector<std::int32_t> numbers(keptNumbers.begin(), keptNumbers.end());
    if (storing) {
        archive->SerializeIntVector(&numbers);
    } else {
        std::int32_t count = 0;
        archive->SerializeInt(&count);
        numbers.clear();
        if (count > 0 && archive->CheckCount(count, 4)) {
            numbers.resize(static_cast<std::size_t>(count));
            for (std::int32_t& number : numbers)
                archive->SerializeInt(&number);
        }
        keptNumbers = std::set<std::int32_t>(numbers.begin(), numbers.end());
    }

    const std::int32_t found = version;
    const CGameOptions fresh;
    if (!storing)
        version = kVersion;
    if (found < 2) {
        if (!storing) {
            musicChange = fresh.musicChange;
            helpTips = fresh.helpTips;
            saveListPage = fresh.saveListPage;
            reservedByte1 = fresh.reservedByte1;
        }
    } else {
        archive->SerializeByte(&musicChange).SerializeByte(&helpTips).SerializeInt(&saveListPage);
        archive->SerializeByte(&reservedByte1);
    }
    if (found < 3) {
        if (!storing)
            reservedByte2 = fresh.reservedByte2;
    } else {
        archive->SerializeByte(&reservedByte2);
    }
    if (found < 4) {
        if (!storing) {
            reservedByte3 = fresh.reservedByte3;
            clearMark1 = fresh.clearMark1;
            clearMark2 = fresh.clearMark2;
            reservedNumber = fresh.reservedNumber;
        }
    } else {
        archive->SerializeByte(&reservedByte3).SerializeByte(&clearMark1).SerializeByte(&clearMark2);
        archive->SerializeInt(&reservedNumber);
    }
    if (found > 4)
        archive->SerializeByte(&trueEndingMark);
    else if (!storing)
        trueEndingMark = 0;
}

namespace {

bool IsSwitch(std::uint8_t value)
{
    return value <= 1;
}

bool IsKnownDepth(std::int32_t depth)
{
    return depth == 8 || depth == 16 || depth == 24 || depth == 32;
}

bool IsLevel(std::int32_t level)
{
    return level >= 0 && level <= 100;
}

bool IsPage(std::int32_t page)
{
    return page >= 0 && page <= 9;
}

} // namespace

bool CGameOptions::HasValuesTheGameWrites() const
{
    return IsSwitch(fullScreen) && IsKnownDepth(colorDepth) && IsLevel(musicVolume) && IsLevel(soundEffectVolume) &&
           IsSwitch(frameSkip) && IsSwitch(mapGrid) && IsSwitch(musicChange) && IsSwitch(helpTips) &&
           IsPage(saveListPage) && IsSwitch(clearMark1) && IsSwitch(clearMark2) && IsSwitch(trueEndingMark);
}

std::vector<std::string> CGameOptions::KeepWithinRanges()
{
    std::vector<std::string> mended;
    auto note = [&mended](const char* field, std::int64_t was, const char* expected, std::int64_t used) {
        mended.push_back(std::string(field) + " " + std::to_string(was) + ", expected " + expected + "; " +
                         std::to_string(used) + " is used");
    };
    // Every reader of a switch takes any byte but 0 as on: so does the record.
    const std::pair<const char*, std::uint8_t*> switches[] = {
        {"full screen", &fullScreen},     {"frame skip", &frameSkip},     {"map grid", &mapGrid},
        {"music change", &musicChange},   {"help tips", &helpTips},       {"clear mark 1", &clearMark1},
        {"clear mark 2", &clearMark2},    {"true-ending mark", &trueEndingMark},
    };
    for (const auto& [field, value] : switches) {
        if (!IsSwitch(*value)) {
            note(field, *value, "0 or 1", 1);
            *value = 1;
        }
    }
    const CGameOptions fresh;
    if (!IsKnownDepth(colorDepth)) {
        note("colour depth", colorDepth, "8, 16, 24 or 32", fresh.colorDepth);
        colorDepth = fresh.colorDepth;
    }
    for (const auto& [field, level] : {std::pair{"music level", &musicVolume}, std::pair{"sound-effect level", &soundEffectVolume}}) {
        if (!IsLevel(*level)) {
            const std::int32_t nearer = *level < 0 ? 0 : 100;
            note(field, *level, "0 to 100", nearer);
            *level = nearer;
        }
    }
    // As the save screen itself does with a page it has no page for.
    if (!IsPage(saveListPage)) {
        note("save-list page", saveListPage, "0 to 9", fresh.saveListPage);
        saveListPage = fresh.saveListPage;
    }
    return mended;
}

int CGameOptions::Load(ISaveArchive* archive, std::vector<std::string>* mended)
{
    CGameOptions loaded = *this;
    loaded.SerializeFields(archive);
    // Only a record cut short is refused: any record of full length loads, a field outside what
    // the game reads mended alone, so the clear marks beside it are never lost.
    if (archive->Failed())
        return kDamaged;
    std::vector<std::string> said = loaded.KeepWithinRanges();
    if (mended)
        *mended = std::move(said);
    *this = loaded;
    return 0;
}

void CGameOptions::Serialize(ISaveArchive* archive)
{
    if (archive->IsStoring()) {
        // Whatever the record held, a store writes the current layout.
        version = kVersion;
        SerializeFields(archive);
    } else {
        Load(archive);
    }
}

void CGameOptions::Apply(IMusicVolume* music, IOptionsHost* host) const
{
    if (!music)
        throw orvascoEngine::OTL::CNullPointerException();
    music->SetVolume(VolumeToAttenuation(musicVolume));
    if (!host)
        throw orvascoEngine::OTL::CNullPointerException();
    host->SetSoundEffectVolume(VolumeToAttenuation(soundEffectVolume));
    host->SetMapGrid(mapGrid);
}

int ReadOptions(CGameOptions* options, const std::string& folder)
{
    std::string path = orvascoEngine::NormalizePath(folder + kOptionsFile);
    orvascoEngine::CSaveArchive archive;
    archive.SetStoring(false);
    int result = archive.Load(path, CGameOptions::kMaxFileBytes);
    std::vector<std::string> mended;
    if (result == 0)
        result = options->Load(&archive, &mended);
    if (result != 0)
        CErrorLog::Instance().Out(SJIS("CGameMain::ReadOptions 設定ファイル %s を読み込めません (%d)").c_str(),
                                  path.c_str(), result);
    for (const std::string& field : mended)
        CErrorLog::Instance().Out("options: \"%s\": %s", (folder + kOptionsFile).c_str(), field.c_str());
    return result;
}

namespace {

// Makes the folder the options file goes in; false (and logged) when it cannot.
bool MakeOptionsFolder(const std::string& folder)
{
    const std::string target = orvascoEngine::NormalizePath(folder);
    if (platform::FileSystem().MakeFolder(target))
        return true;
    CErrorLog::Instance().Out(SJIS("CGameMain::SaveOptions フォルダ %s を作れません").c_str(), target.c_str());
    return false;
}

void StoreOptions(const CGameOptions& options, orvascoEngine::CSaveArchive* archive)
{
    CGameOptions record = options;
    archive->SerializeObject(&record);
}

} // namespace

int SaveOptions(const CGameOptions& options, const std::string& folder)
{
    std::string path = orvascoEngine::NormalizePath(folder + kOptionsFile);
    if (!MakeOptionsFolder(folder))
        return 1;
    orvascoEngine::CSaveArchive archive;
    StoreOptions(options, &archive);
    int result = archive.Save(path);
    if (result != 0)
        CErrorLog::Instance().Out(SJIS("CGameMain::SaveOptions 設定ファイル %s を書き込めません (%d)").c_str(),
                                  path.c_str(), result);
    return result;
}

void QueueSaveOptions(const CGameOptions& options, const std::string& folder)
{
    orvascoEngine::QueueFileJob(orvascoEngine::NormalizePath(folder + kOptionsFile),
                                [record = options, folder] { return SaveOptions(record, folder); });
}

namespace {

// Moves an options file that does not load whole aside, to the first free name of
// "config.ini.damaged", "config.ini.damaged2" and on: what it held (the clear marks among it)
// stays on the disk for the player, and the game writes a new file in its place. True when moved.
bool KeepDamagedOptions(const std::string& folder)
{
    const std::string path = orvascoEngine::NormalizePath(folder + kOptionsFile);
    for (int n = 1; n < 100; ++n) {
        const std::string aside = path + ".damaged" + (n > 1 ? std::to_string(n) : std::string());
        if (orvascoEngine::CArchiveFinder::FileExists(aside))
            continue;
        if (!platform::FileSystem().Rename(path, aside))
            break;
        CErrorLog::Instance().Out("options: %s does not load whole; kept as %s, a new one is written",
                                  path.c_str(), aside.c_str());
        return true;
    }
    CErrorLog::Instance().Out("options: %s does not load whole and cannot be kept aside", path.c_str());
    return false;
}

} // namespace

void LoadOptions(CGameOptions* options)
{
    const std::string folder = std::string(kSaveFolder) + "/";
    if (orvascoEngine::CArchiveFinder::FileExists(orvascoEngine::NormalizePath(folder + kOptionsFile))) {
        if (ReadOptions(options, folder) == 0 || !KeepDamagedOptions(folder))
            return;
        // The record in memory goes into the new file, as on a first start.
        QueueSaveOptions(*options, folder);
        options->version = CGameOptions::kVersion;
        return;
    }
    // An options file of an older layout of the game folder is taken over once.
    if (orvascoEngine::CArchiveFinder::FileExists(orvascoEngine::NormalizePath(kOptionsFile)))
        ReadOptions(options, "");
    // The first start: the record in memory is what the new file holds, so the save worker
    // writes it while the boot goes on, and nothing is read back (a later read of the file
    // waits for the write). A failure is logged by the store on the worker.
    QueueSaveOptions(*options, folder);
    options->version = CGameOptions::kVersion;
}

} // namespace VDR
