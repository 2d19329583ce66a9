// The user's settings record, kept in "config.ini" in the folder "savedata" as one store of
// the save archive with a version number in front, so that older records still load.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "engine/files/save_archive.h"

namespace VDR {

// Where CGameOptions::Apply pushes the settings: the music player, the sound-effect volume
// and the map battle's grid flag.
class IMusicVolume {
public:
    virtual ~IMusicVolume() = default;
    // Attenuation in hundredths of a decibel for the track playing and later ones.
    virtual void SetVolume(std::int32_t attenuation) = 0;
};

class IOptionsHost {
public:
    virtual ~IOptionsHost() = default;
    // The attenuation every sound effect is given before it plays.
    virtual void SetSoundEffectVolume(std::int32_t attenuation) = 0;
    virtual void SetMapGrid(std::uint8_t on) = 0;
};

class CGameOptions : public orvascoEngine::IArchivable {
public:
    static constexpr std::int32_t kVersion = 5;

    std::int32_t version = kVersion;
    std::uint8_t fullScreen = 1;
    std::int32_t colorDepth = 32;
    std::int32_t musicVolume = 80;
    std::int32_t soundEffectVolume = 80;
    std::uint8_t frameSkip = 1;
    std::uint8_t mapGrid = 0;
    std::set<std::int32_t> keptNumbers;
    std::uint8_t musicChange = 0;
    std::uint8_t helpTips = 1;
    std::int32_t saveListPage = 0;
    std::uint8_t reservedByte1 = 0;
    std::uint8_t reservedByte2 = 0;
    std::uint8_t reservedByte3 = 0;
    std::uint8_t clearMark1 = 0;
    std::uint8_t clearMark2 = 0;
    std::int32_t reservedNumber = -1;
    std::uint8_t trueEndingMark = 0;

    // Stores all fields (the record is at version 5 in memory), or loads a record of any
    // version, giving the fields it lacks their new-record values. A load that the archive
    // could not satisfy (a record cut short) changes nothing; a field of a whole record that
    // lies outside what the game reads is mended alone (KeepWithinRanges).
    void Serialize(orvascoEngine::ISaveArchive* archive) override;
    // The loading half of Serialize: 0, or kDamaged when the record was cut short. mended, when
    // given, receives a line for each field that was brought back within its range.
    int Load(orvascoEngine::ISaveArchive* archive, std::vector<std::string>* mended = nullptr);
    static constexpr int kDamaged = 7;
    // The largest options file read: the record is 39 bytes and its kept numbers 4 bytes each;
    // nothing in the game adds to them, so a file of more than a megabyte is not one.
    static constexpr std::uint32_t kMaxFileBytes = 1024 * 1024;

    // Pushes the volumes (through VolumeToAttenuation) and the map grid to the running game.
    // Both targets are required (CNullPointerException).
    void Apply(IMusicVolume* music, IOptionsHost* host) const;

    friend bool operator==(const CGameOptions& a, const CGameOptions& b);

    // Every field within what the game writes: switches 0 or 1, a colour depth of 8, 16, 24
    // or 32, levels 0 to 100, a save-list page 0 to 9 (the reserved fields and the kept
    // numbers take any value).
    bool HasValuesTheGameWrites() const;
    // Brings each field outside those ranges back within them, alone: a switch other than 0 is
    // on (1), a level goes to its nearer end, an unknown colour depth and a page outside 0 to 9
    // take the new-record values. Returns a line for each field changed: its name, the value it
    // held, what was expected and the value used.
    std::vector<std::string> KeepWithinRanges();

private:
    auto Fields() const
    {
        return std::tie(version, fullScreen, colorDepth, musicVolume, soundEffectVolume, frameSkip, mapGrid,
                        keptNumbers, musicChange, helpTips, saveListPage, reservedByte1, reservedByte2,
                        reservedByte3, clearMark1, clearMark2, reservedNumber, trueEndingMark);
    }
    // The fields in stream order, as many as the version found in the stream has.
    void SerializeFields(orvascoEngine::ISaveArchive* archive);
};

inline bool operator==(const CGameOptions& a, const CGameOptions& b)
{
    return a.Fields() == b.Fields();
}

// Loads the record from folder + "config.ini": 0; otherwise the record keeps its values and
// the failure is logged (the read result, or 7 for a record cut short). Each field mended on
// the way is logged with the file's name as given.
int ReadOptions(CGameOptions* options, const std::string& folder);
// Stores the record into folder + "config.ini", making the folder when missing: 0, or the
// write result (logged).
int SaveOptions(const CGameOptions& options, const std::string& folder);
// Has SaveOptions done on the save worker with a copy of the record as it is now, so that the
// calling frame does not wait for the disk. Stores queued for the file are done in the order
// they were queued, a later read or write of the file waits for them, and the game waits for
// them before it ends. A failure is logged as SaveOptions logs it.
void QueueSaveOptions(const CGameOptions& options, const std::string& folder);
// At start: takes over a "config.ini" of the base folder when the save folder has none
// (writing the record there either way), then loads the save folder's file.
void LoadOptions(CGameOptions* options);

} // namespace VDR
