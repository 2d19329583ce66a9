// Whole-file writes handed to one worker thread, so that a frame that saves does not wait for
// the disk (writing, closing and syncing a file take milliseconds). The writes are done one at
// a time in the order they were queued, each as CDataFile::Write does it (a temporary file
// renamed over the target, the folder synced).
//
// Use: QueueFileWrite hands over the bytes; the answer tells, once done, what the write
// answered. Everything else of the file layer that reads, writes or removes a file first waits
// for the queued writes: CDataFile's Read and CArchiveFinder::FileExists for those of the same
// file, CDataFile's Open, Write and Delete for all of them, so a load right after a save reads
// what was saved and a later write lands after an earlier one. Before the
// program ends, FinishQueuedWrites waits for them all.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace orvascoEngine {

// What became of one queued write.
class CQueuedWrite {
public:
    bool IsDone() const;
    // Waits until the write is done; CDataFile::Write's answer (0 written).
    int Wait() const;
    // The answer; only meaningful once IsDone.
    int Result() const;
    const std::string& Name() const { return m_name; }

private:
    friend class CWriteQueue;
    explicit CQueuedWrite(std::string name) : m_name(std::move(name)) {}
    void Finish(int result);

    std::string m_name;
    mutable std::mutex m_lock;
    mutable std::condition_variable m_doneSignal;
    bool m_done = false;
    int m_result = -1;
};

using QueuedWrite = std::shared_ptr<const CQueuedWrite>;

// Queues a write of bytes to the file name (as CDataFile::Write names it). When the worker
// cannot be started the write is done at once on the calling thread.
QueuedWrite QueueFileWrite(const std::string& name, std::vector<std::uint8_t> bytes);
// The answer of a queued job that threw: the exception is logged and ends only that job.
inline constexpr int kQueuedJobFailed = -2;

// Queues other work on the file name (a check and a removal, say) to be done on the worker in
// the same order as the writes; its answer is the job's. The job may use the file layer as any
// caller does (its reads and writes do not wait for the queue on the worker). Whatever the job
// uses must outlive it: a program waits for its jobs (FinishQueuedWrites) before it lets go of
// them, and before it ends.
QueuedWrite QueueFileJob(const std::string& name, std::function<int()> job);

// Waits until every write queued so far is done. Returns at once when none is queued, and on
// the worker itself.
void FinishQueuedWrites();
// Waits only while a write or job queued so far is of the file at path (a name NormalizePath
// gave; an empty one waits for them all): a read of another file need not wait for the disk
// to take a save.
void FinishQueuedWritesTo(const std::string& path);

} // namespace orvascoEngine
