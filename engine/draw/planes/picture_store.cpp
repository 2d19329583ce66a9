#include "engine/draw/planes/picture_store.h"

#include <pthread.h>

#include <algorithm>
#include <new>
#include <utility>

#include "engine/core/error_log.h"
#include "engine/draw/planes/image_loader.h"
#include "engine/draw/planes/pixel_memory.h"
#include "engine/draw/surface_info.h"
#include "engine/files/data_file.h"
#include "engine/files/write_queue.h"
#include "platform/file_system.h"

namespace orvascoEngine {

namespace {

// Names the worker reads exactly as the plane load would, without a log line: a log (a name
// outside the game's folder) must come from the plane load, at the moment it always came.
bool WorkerMayRead(const std::string& name)
{
    if (name.empty() || name[0] == '!' || name.find("..") != std::string::npos)
        return false;
    if (name[0] == '/' || name[0] == '\\') {
        const std::string base = GetBaseFolder();
        return name.compare(0, base.size(), base) == 0;
    }
    return true;
}

} // namespace

// Held by a thread while it waits for the worker's work: the worker gives way to no frame
// meanwhile, and one already waiting for a frame's end is woken to go on.
class CPictureStore::WaiterMark {
public:
    explicit WaiterMark(std::atomic<int>& waiters) : m_waiters(waiters)
    {
        m_waiters.fetch_add(1);
        platform::WakeYieldingWork();
    }
    ~WaiterMark() { m_waiters.fetch_sub(1); }
    WaiterMark(const WaiterMark&) = delete;
    WaiterMark& operator=(const WaiterMark&) = delete;

private:
    std::atomic<int>& m_waiters;
};

CPictureStore& CPictureStore::Instance()
{
    static CPictureStore store;
    return store;
}

CPictureStore::CPictureStore()
{
    // What the worker uses is made before the store, so it is ended after the store at exit.
    platform::FileSystem();
    CErrorLog::Instance();
    CPixelMemoryPool::Instance();
    FinishQueuedWrites();
    GetBaseFolder();
    ForgetArchiveIndex(std::string());
    CDataFile probe;
    probe.Read("!");
    // Only the forking thread lives on in a forked child: no worker there. The lock is held
    // across the fork, so the child's copy of the store is whole.
    pthread_atfork([] { Instance().m_lock.lock(); }, [] { Instance().m_lock.unlock(); },
                   [] { Instance().AfterForkInChild(); });
}

CPictureStore::~CPictureStore()
{
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_stopping = true;
    }
    m_wake.notify_all();
    // A worker waiting for a frame's end stops waiting.
    WaiterMark ending(m_waiters);
    m_thread.Join();
}

void CPictureStore::AfterForkInChild()
{
    // The pictures of the parent's worker are never finished here; the child loads its own.
    m_entries.clear();
    m_busy = false;
    m_stopping = false;
    m_waiters = 0;
    new (&m_thread) platform::Thread;
    new (&m_wake) std::condition_variable;
    new (&m_changed) std::condition_variable;
    m_lock.unlock();
}

std::list<CPictureStore::EntryPtr>::iterator CPictureStore::FindLocked(const std::string& name, SurfaceType type)
{
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it)
        if ((*it)->type == type && (*it)->name == name)
            return it;
    return m_entries.end();
}

bool CPictureStore::Request(const std::string& fileName, SurfaceType type, Hold keep)
{
    if (!WorkerMayRead(fileName))
        return false;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        if (m_stopping || FindLocked(fileName, type) != m_entries.end())
            return false;
        if (!m_thread.IsStarted() && m_thread.Start([this] { Work(); }) != 0)
            return false;
        const auto limited = [](const EntryPtr& e) { return e->hold == Hold::Limited; };
        while (keep == Hold::Limited &&
               static_cast<std::size_t>(std::count_if(m_entries.begin(), m_entries.end(), limited)) >= kMaxPictures) {
            auto oldest = m_entries.begin();
            while (oldest != m_entries.end() && (!limited(*oldest) || (*oldest)->stage == Stage::Decoding))
                ++oldest;
            if (oldest == m_entries.end())
                return false;
            m_entries.erase(oldest);
            ++m_counts.dropped;
        }
        auto entry = std::make_shared<Entry>();
        entry->name = fileName;
        entry->type = type;
        entry->hold = keep;
        m_entries.push_back(std::move(entry));
        ++m_counts.requested;
    }
    m_wake.notify_all();
    return true;
}

bool CPictureStore::Take(const std::string& fileName, SurfaceType type, CDecodedPicture* out)
{
    std::unique_lock<std::mutex> hold(m_lock);
    if (m_entries.empty())
        return false;
    auto it = FindLocked(fileName, type);
    if (it == m_entries.end())
        return false;
    EntryPtr entry = *it;
    m_entries.erase(it);
    if (entry->stage == Stage::Queued) {
        // Not begun: loading it here is as quick as waiting for it.
        ++m_counts.dropped;
        return false;
    }
    if (entry->stage == Stage::Decoding) {
        ++m_counts.waited;
        WaiterMark waiting(m_waiters);
        m_changed.notify_all();
        m_changed.wait(hold, [&entry] { return entry->stage != Stage::Decoding; });
    }
    if (entry->stage != Stage::Decoded)
        return false;
    *out = std::move(entry->picture);
    ++m_counts.taken;
    return true;
}

void CPictureStore::Drop(const std::string& fileName)
{
    std::unique_lock<std::mutex> hold(m_lock);
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        if ((*it)->name != fileName) {
            ++it;
            continue;
        }
        EntryPtr entry = *it;
        it = m_entries.erase(it);
        ++m_counts.dropped;
        // Whoever drops a picture may change what its file is read through next (the game's
        // folder, the file system): the worker is let finish reading it first.
        WaiterMark waiting(m_waiters);
        m_changed.wait(hold, [&entry] { return entry->stage != Stage::Decoding; });
    }
}

void CPictureStore::WaitUntilIdle()
{
    std::unique_lock<std::mutex> hold(m_lock);
    WaiterMark waiting(m_waiters);
    m_changed.wait(hold, [this] {
        if (m_busy)
            return false;
        for (const EntryPtr& entry : m_entries)
            if (entry->stage == Stage::Queued)
                return false;
        return true;
    });
}

void CPictureStore::YieldToFrames(std::optional<bool> yes, std::chrono::milliseconds longestWait)
{
    std::lock_guard<std::mutex> hold(m_lock);
    m_yieldToFrames = yes;
    m_longestYield = longestWait;
    ++m_yieldSetting;
}

CPictureStore::Counts CPictureStore::GetCounts() const
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_counts;
}

std::size_t CPictureStore::Held() const
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_entries.size();
}

bool CPictureStore::Holds(const std::string& fileName) const
{
    std::lock_guard<std::mutex> hold(m_lock);
    for (const EntryPtr& entry : m_entries)
        if (entry->name == fileName)
            return true;
    return false;
}

bool CPictureStore::Decode(const std::string& name, SurfaceType type, CDecodedPicture* out)
{
    CDataFile file;
    // A file too large to be a picture is left to the plane's own load, which logs it.
    file.SetSizeLimit(kMaxPictureFileBytes, false);
    if (file.Read(name) != 0)
        return false;
    CImageLoader loader;
    if (loader.LoadBuiltIn(file) != 0)
        return false;
    CSurfaceInfo surface;
    int r = WriteLoadedPicture(loader, type, [&](int width, int height, SurfaceType layout) -> CSurfaceInfo* {
        const int cell = GetSurfaceCellBytes(layout);
        if (cell == 0)
            return nullptr;
        if (!out->pixels.Allocate(static_cast<std::size_t>(width) * height * cell, true))
            return nullptr;
        out->width = width;
        out->height = height;
        out->type = layout;
        Size size{width, height};
        surface.Init(out->pixels.get(), width * cell, &size, layout);
        return &surface;
    });
    return r == 0;
}

CPictureStore::EntryPtr CPictureStore::NextLocked() const
{
    // The next screen's few pictures first: a cache that asks for all its planes at once (a
    // map's panels, asked for while the adventure before it opens) asks a whole scene ahead,
    // and must not hold back the pictures the opening screen shows next.
    EntryPtr entry;
    for (const EntryPtr& e : m_entries)
        if (e->stage == Stage::Queued && (!entry || (entry->hold != Hold::Limited && e->hold == Hold::Limited)))
            entry = e;
    return entry;
}

void CPictureStore::Work()
{
    std::unique_lock<std::mutex> hold(m_lock);
    // Made again whenever the setting changes, so that a new setting starts with no run owed.
    int yieldSetting = -1;
    platform::FrameYield yield(false);
    for (;;) {
        EntryPtr entry;
        m_wake.wait(hold, [this, &entry] {
            if (m_stopping)
                return true;
            entry = NextLocked();
            return entry != nullptr;
        });
        if (m_stopping)
            return;
        if (m_yieldSetting != yieldSetting) {
            yieldSetting = m_yieldSetting;
            yield = platform::FrameYield(m_yieldToFrames.value_or(platform::RunsOnOneCore()), m_longestYield);
        }
        // Before a picture, with the picture still queued: a plane load that wants it now
        // loads the file itself rather than wait for a worker that waits for that frame.
        if (yield.Enabled() && platform::IsFrameWorkRunning() && m_waiters.load() == 0) {
            const int waits = yield.Waits();
            hold.unlock();
            yield.Step([this] { return m_waiters.load() > 0; });
            hold.lock();
            m_counts.gaveWay += yield.Waits() - waits;
            if (m_stopping)
                return;
            entry = NextLocked();
            if (!entry)
                continue;
        }
        entry->stage = Stage::Decoding;
        m_busy = true;
        const std::string name = entry->name;
        const SurfaceType type = entry->type;
        hold.unlock();
        CDecodedPicture picture;
        const bool decoded = Decode(name, type, &picture);
        hold.lock();
        m_busy = false;
        if (decoded) {
            entry->picture = std::move(picture);
            entry->stage = Stage::Decoded;
            ++m_counts.decoded;
        } else {
            entry->stage = Stage::Failed;
            ++m_counts.failed;
        }
        entry.reset();
        m_changed.notify_all();
    }
}

} // namespace orvascoEngine
