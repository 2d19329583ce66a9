// A test that runs inside the sample game's folder: the current folder and the file layer's base
// are demo/, the global tables and the configuration start fresh and demo/'s configuration is
// loaded; everything is put back afterwards.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>

#include "engine/files/data_file.h"
#include "game/app/config_store.h"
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

} // namespace VDR::test
