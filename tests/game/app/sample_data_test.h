// A test that runs inside the sample game's folder: the current folder and the file layer's base
// are demo/, the global tables and the configuration start fresh and demo/'s configuration is
// loaded; everything is put back afterwards.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <algorithm>
#include <regex>
#include <string>
#include <vector>
#include <utility>

#include "engine/draw/surface_info.h"
#include "engine/files/data_file.h"
#include "game/app/config_store.h"
#include "game/defs/definition_reader.h"
#include "game/defs/sprite_value.h"
#include "game/tables/global_tables.h"

namespace VDR::test {

class SampleDataTest : public ::testing::Test {
protected:
    // The file (below demo/) without which the tests are skipped.
    explicit SampleDataTest(std::string required = "data1/config.xml") : m_required(std::move(required)) {}

    void SetUp() override
    {
        // The source tree from the environment, else from where this file lies.
        const char* source = std::getenv("VDR_SOURCE_DIR");
        const std::filesystem::path root = source ? std::filesystem::path(source)
                                                  : std::filesystem::path(__FILE__).parent_path() / ".." / ".." / "..";
        if (!std::filesystem::exists(root / "demo" / m_required))
            GTEST_SKIP() << "no " << m_required << " in the sample game under " << root;
        demo = root / "demo";
        saved = std::filesystem::current_path();
        std::filesystem::current_path(demo);
        // Relative names resolve against the file layer's base folder, kept from its first use.
        orvascoEngine::ResetBaseFolder();
        GlobalTables() = CGlobalTables();
        ConfigStore().Clear();
        LoadConfig(&ConfigStore(), "data1/config.xml");
    }
    void TearDown() override
    {
        if (!saved.empty()) {
            std::filesystem::current_path(saved);
            orvascoEngine::ResetBaseFolder();
        }
        ConfigStore().Clear();
        GlobalTables() = CGlobalTables();
    }

    std::filesystem::path demo;
    std::filesystem::path saved;

private:
    std::string m_required;
};

// The ink of a sprite (a number's digit, a mark), cut to the box around it: a row of 0/1 a
// line. Digits are light (some outlined in a dark colour): ink is what is at least half as
// bright as the brightest pixel.
inline std::vector<std::string> SpriteInk(const CSpriteValue& sprite)
{
    orvascoEngine::CSurfaceInfo* surface = sprite.plane ? sprite.plane->GetSurfaceInfo() : nullptr;
    if (!surface)
        return {};
    const orvascoEngine::Rect& r = sprite.rect;
    auto brightness = [&](int x, int y) {
        std::uint32_t p = 0;
        surface->GetPixel(x, y, &p);
        return static_cast<int>((p >> 16 & 255) + (p >> 8 & 255) + (p & 255));
    };
    int brightest = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            brightest = std::max(brightest, brightness(x, y));
    std::vector<std::string> rows;
    int left = r.right - r.left, right = 0;
    for (int y = r.top; y < r.bottom && brightest > 0; ++y) {
        std::string row;
        for (int x = r.left; x < r.right; ++x) {
            const bool ink = 2 * brightness(x, y) >= brightest;
            row += ink ? '1' : '0';
            if (ink) {
                left = std::min(left, x - r.left);
                right = std::max(right, x - r.left + 1);
            }
        }
        if (row.find('1') != std::string::npos)
            rows.push_back(row);
    }
    for (std::string& row : rows)
        row = row.substr(left, right - left);
    return rows;
}

// The text of a movie clip of a symbol file, from its opening tag to its closing one (empty when
// the file has no such clip).
inline std::string ClipText(const std::string& symbols, const std::string& clip)
{
    std::string text;
    if (ReadDefinitionText(symbols, &text) != 0)
        return {};
    const std::size_t from = text.find("<movieclip name=\"" + clip + "\"");
    if (from == std::string::npos)
        return {};
    return text.substr(from, text.find("</movieclip>", from) - from);
}

// The names of the movie clips of a symbol file, in the file's order (none when it cannot be read).
inline std::vector<std::string> ClipNames(const std::string& symbols)
{
    std::string text;
    if (ReadDefinitionText(symbols, &text) != 0)
        return {};
    std::vector<std::string> names;
    const std::regex name("<movieclip name=\"([^\"]+)\"");
    for (std::sregex_iterator m(text.begin(), text.end(), name), end; m != end; ++m)
        names.push_back((*m)[1].str());
    return names;
}

} // namespace VDR::test
