// Fuzzes the symbol grammar and everything built from it: the input is loaded as a symbol
// file, every symbol is made, and each instance runs 60 frames on a plane that draws nothing
// with recording sound caches and a music player.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/draw/planes/plane_surface.h"
#include "engine/files/data_file.h"
#include "game/audio/bgm_player.h"
#include "game/gui/scene_context.h"
#include "game/audio/sound_globals.h"
#include "game/gui/symbol_manager.h"
#include "tests/game/gui/state_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace VDR;
    static bool named = [] {
        SoundGlobals().soundEffectNames.Add("CHIME", 1);
        SoundGlobals().musicNames.Add("FIELD", 2);
        return true;
    }();
    (void)named;

    std::string text(reinterpret_cast<const char*>(data), size);
    std::string name = orvascoEngine::RegisterMemoryFile(text.data(), static_cast<std::uint32_t>(text.size()));
    CSymbolManager manager;
    manager.LoadFile(name);
    orvascoEngine::UnregisterMemoryFile(name);

    test::CFakeRoot root;
    root.sounds.Add(1)->playing = true;
    test::CRecordingBgmCache music;
    music.Add(2, "FIELD");
    CBgmPlayer player{orvascoEngine::ref_ptr<orvascoEngine::IBgmCache>(&music, false)};
    test::CFakeInput input;
    orvascoEngine::CNullPlane plane;
    CSceneContext ctx;
    ctx.gameRoot.Reset(&root);
    ctx.input = &input;
    ctx.musicPlayer = &player;
    ctx.destination = &plane;

    for (const auto& entry : manager.Definitions()) {
        std::unique_ptr<CGuiObject> obj(manager.CreateInstance(entry.first));
        if (!obj)
            continue;
        for (int frame = 0; frame < 60; ++frame) {
            ctx.isUpdatePass = true;
            obj->Process(ctx);
            ctx.isUpdatePass = false;
            obj->Process(ctx);
            player.Update();
            if (frame == 30)
                root.sounds.Sound(1)->playing = false;
        }
        int w = 0;
        int h = 0;
        obj->GetSize(w, h);
        obj->Reset(ctx);
    }
    ctx.gameRoot.Release();
    return 0;
}
