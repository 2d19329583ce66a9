#include "game/data/boot_load.h"

#include "engine/core/error_log.h"
#include "game/data/chara_files.h"
#include "game/data/face_table.h"
#include "game/data/scenario_table.h"
#include "game/tables/global_tables.h"

namespace VDR {

namespace {

// A reader result as a failure kind: the definition loaders say 2 for a stopped parse.
CBootFailure::Kind KindOf(int code, bool definition)
{
    return definition && code == 2 ? CBootFailure::kStoppedParse : CBootFailure::kUnreadable;
}

} // namespace

std::vector<CBootFailure> LoadGameData(const KeyLookup& keys, const CBootTargets& targets, const CBootReaders& readers)
{
    std::vector<CBootFailure> failures;
    CGlobalTables& tables = GlobalTables();

    // Each load: its key, whether it is a definition file, and how to read it (null: no reader).
    using Reader = std::function<int(const std::string&)>;
    auto nameList = [&readers](orvascoEngine::CNameTable* table) -> Reader {
        if (!readers.nameList)
            return nullptr;
        return [&readers, table](const std::string& path) {
            const int result = readers.nameList(table, path);
            // A list that names nothing leaves every name of its kind unknown.
            if (result == 0 && table->Size() == 0)
                orvascoEngine::CErrorLog::Instance().Out("name list \"%s\" holds no names", path.c_str());
            return result;
        };
    };
    struct Load {
        bool definition;
        Reader read;
    };
    Load loads[12] = {
        {true, targets.faces ? Reader([&](const std::string& p) { return LoadFaceMap(targets.faces, p); }) : nullptr},
        {false, nameList(&tables.charaIds)},
        {false, nameList(&tables.weaponIds)},
        {false, nameList(&tables.flagIds)},
        {true, targets.scenarios ? Reader([&](const std::string& p) { return LoadScenarioFile(targets.scenarios, p); })
                                 : nullptr},
        {true, targets.characters ? Reader([&](const std::string& p) { return LoadCharaFile(targets.characters, p); })
                                  : nullptr},
        {true, targets.characters ? Reader([&](const std::string& p) { return LoadStatusFile(targets.characters, p); })
                                  : nullptr},
        {true, readers.weapons},
        {true, readers.skills},
        {true, readers.spirits},
        {false, readers.lineTable ? Reader([&](const std::string& p) { return readers.lineTable(&tables.itemNames, p); })
                                  : nullptr},
        {true, readers.items},
    };

    for (int i = 0; i < 12; ++i) {
        const char* key = kBootKeys[i];
        std::string path = keys ? keys(key) : std::string();
        CBootFailure failure;
        failure.order = i + 1;
        failure.key = key;
        if (path.empty()) {
            // The reader still runs with the empty path: a registry makes its effects in code
            // and only its icons come from the file.
            failure.kind = CBootFailure::kMissingKey;
            if (loads[i].read)
                loads[i].read(path);
        } else if (!loads[i].read) {
            failure.kind = CBootFailure::kNoReader;
        } else {
            failure.code = loads[i].read(path);
            if (failure.code == 0)
                continue;
            failure.kind = KindOf(failure.code, loads[i].definition);
        }
        static const char* const kKindNames[] = {"missing key", "unreadable file", "stopped parse", "no reader"};
        orvascoEngine::CErrorLog::Instance().Out("boot load %d (%s): %s \"%s\"", failure.order, key,
                                                 kKindNames[failure.kind], path.c_str());
        failures.push_back(failure);
    }
    return failures;
}

} // namespace VDR
