// A file system for tests that holds every write at its first step (making the temporary file),
// or every opening of one file for reading, until the test opens the gate, forwarding everything
// to another file system. It shows what runs while a write or a read waits for the disk, and
// what waits for it. Every wait here ends after the tests' patience (tests/platform/await.h),
// and the gate opens when it goes (waiting for whatever it still holds), so a test that fails
// early neither hangs nor leaves a thread waiting on a gate that is gone.
#pragma once

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "tests/engine/files/forwarding_file_system.h"
#include "tests/platform/await.h"

namespace vdr_test {

class GatedFileSystem final : public CForwardingFileSystem {
public:
    // Holds the writes.
    explicit GatedFileSystem(platform::IFileSystem& inner) : CForwardingFileSystem(inner) {}
    // Holds the readings of heldRead (and no write).
    GatedFileSystem(platform::IFileSystem& inner, std::string heldRead)
        : CForwardingFileSystem(inner), m_heldRead(std::move(heldRead))
    {
    }
    ~GatedFileSystem() override
    {
        Open();
        std::unique_lock<std::mutex> hold(m_lock);
        m_changed.wait_for(hold, kLongest, [this] { return m_inside == 0; });
    }

    // Holds only the writes whose temporary file's prefix holds part (a save to one slot, say);
    // every other write passes.
    void HoldOnlyWritesTo(std::string part) { m_heldWrite = std::move(part); }

    // Lets the held write and every later one through.
    void Open()
    {
        {
            std::lock_guard<std::mutex> hold(m_lock);
            m_open = true;
        }
        m_changed.notify_all();
    }
    // Waits until a write (or a read) is held at the gate (or has passed it): false when none
    // came within the patience.
    [[nodiscard]] bool WaitForAWrite()
    {
        std::unique_lock<std::mutex> hold(m_lock);
        return m_changed.wait_for(hold, kLongest, [this] { return m_arrived > 0; });
    }
    [[nodiscard]] bool WaitForARead() { return WaitForAWrite(); }

    std::unique_ptr<platform::IFile> OpenRead(const std::string& path) override
    {
        if (m_heldRead && path == *m_heldRead)
            WaitAtTheGate();
        return m_inner.OpenRead(path);
    }
    std::unique_ptr<platform::IFile> CreateTemporary(const std::string& folder, const std::string& prefix,
                                                     bool privateFile, std::string* path,
                                                     const std::string& replaces) override
    {
        if (!m_heldRead && (!m_heldWrite || prefix.find(*m_heldWrite) != std::string::npos))
            WaitAtTheGate();
        return m_inner.CreateTemporary(folder, prefix, privateFile, path, replaces);
    }

private:
    void WaitAtTheGate()
    {
        std::unique_lock<std::mutex> hold(m_lock);
        ++m_arrived;
        ++m_inside;
        m_changed.notify_all();
        m_changed.wait_for(hold, kLongest, [this] { return m_open; });
        --m_inside;
        m_changed.notify_all();
    }

    static constexpr std::chrono::minutes kLongest = kPatience;

    std::optional<std::string> m_heldRead;
    std::optional<std::string> m_heldWrite;
    std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_open = false;
    int m_arrived = 0;
    // Held at the gate now.
    int m_inside = 0;
};

} // namespace vdr_test
