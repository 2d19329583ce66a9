// Shared helpers of the plane, image and text tests: a temporary folder, a display of a chosen
// layout installed for the calling thread, and a log sink that keeps what it is given.
#pragma once

#include <cstdarg>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <stdlib.h>

#include "engine/core/error_log.h"
#include "engine/draw/planes/fast_plane.h"
#include "engine/draw/planes/plane_display.h"
#include "tests/engine/files/scoped_base_folder.h"

namespace testfixture {

// A fresh folder under the temporary folder, the game's folder while it lives (its files are
// named by absolute paths, and names outside the game's folder are refused).
class TempFolder {
public:
    TempFolder() : m_path(Make()), m_base(m_path) {}
    ~TempFolder()
    {
        std::error_code ignored;
        if (!m_path.empty())
            std::filesystem::remove_all(m_path, ignored);
    }
    std::string Path(const std::string& name) const { return m_path + "/" + name; }
    std::string Write(const std::string& name, const std::vector<std::uint8_t>& bytes) const
    {
        std::string path = Path(name);
        if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
            if (!bytes.empty())
                std::fwrite(bytes.data(), 1, bytes.size(), f);
            std::fclose(f);
        }
        return path;
    }
    std::vector<std::uint8_t> Read(const std::string& name) const
    {
        std::vector<std::uint8_t> bytes;
        if (std::FILE* f = std::fopen(Path(name).c_str(), "rb")) {
            int c;
            while ((c = std::fgetc(f)) != EOF)
                bytes.push_back(static_cast<std::uint8_t>(c));
            std::fclose(f);
        }
        return bytes;
    }

private:
    static std::string Make()
    {
        std::error_code error;
        std::string pattern = (std::filesystem::temp_directory_path(error) / "vdr_planes_XXXXXX").string();
        return !error && mkdtemp(pattern.data()) ? pattern : "";
    }

    std::string m_path;
    vdr_test::ScopedBaseFolder m_base;
};

// A display of one layout, the calling thread's while it lives, with its plane factory.
class ScopedDisplay {
public:
    ScopedDisplay(orvascoEngine::SurfaceType type, int width = 640, int height = 480) : display(type, width, height)
    {
        using namespace orvascoEngine;
        CFastDrawRegistry::SetCurrent(&display);
        CPlaneFactoryRegistry::SetFactory(ref_ptr<IPlaneFactory>(new CFastPlaneFactory(&display), true));
    }
    ~ScopedDisplay()
    {
        using namespace orvascoEngine;
        CFastDrawRegistry::SetCurrent(nullptr);
        CPlaneFactoryRegistry::SetFactory(ref_ptr<IPlaneFactory>());
    }
    orvascoEngine::CFixedPlaneDisplay display;
};

class CapturingSink : public orvascoEngine::ILogSink {
public:
    int OutV(const char* format, va_list args) override
    {
        char buffer[1024];
        std::vsnprintf(buffer, sizeof buffer, format, args);
        texts.emplace_back(buffer);
        return 0;
    }
    std::vector<std::string> texts;
};

// Installs a capturing sink for its lifetime.
class ScopedLogCapture {
public:
    ScopedLogCapture() : m_sink(new CapturingSink(), true)
    {
        orvascoEngine::CErrorLog::Instance().SetSink(orvascoEngine::ref_ptr<orvascoEngine::ILogSink>(m_sink));
    }
    ~ScopedLogCapture()
    {
        orvascoEngine::CErrorLog::Instance().SetSink(
            orvascoEngine::ref_ptr<orvascoEngine::ILogSink>(new orvascoEngine::CNullLogSink(), true));
    }
    const std::vector<std::string>& Texts() const { return m_sink->texts; }

private:
    orvascoEngine::ref_ptr<CapturingSink> m_sink;
};

} // namespace testfixture
