#include "engine/files/write_queue.h"

#include <pthread.h>

#include <atomic>
#include <deque>
#include <exception>
#include <new>

#include "engine/core/error_log.h"
#include "engine/core/exception.h"
#include "engine/files/data_file.h"
#include "platform/file_system.h"
#include "platform/thread.h"

namespace orvascoEngine {

namespace {
// Set while a queued job runs (on the worker, or inline when none could start): the job's own
// file calls must not wait for the queue it is part of.
thread_local bool t_inQueuedJob = false;

// A file's name as the queue compares it: where it lies on disk, letters folded (two spellings
// of one file are one; two files taken for one only cost a wait). Empty for a name that lies
// nowhere in the game's folder, which is taken for every file.
std::string FileKey(const std::string& name)
{
    std::string key = NormalizePath(name);
    for (char& c : key)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return key;
}
} // namespace

bool CQueuedWrite::IsDone() const
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_done;
}

int CQueuedWrite::Wait() const
{
    std::unique_lock<std::mutex> hold(m_lock);
    m_doneSignal.wait(hold, [this] { return m_done; });
    return m_result;
}

int CQueuedWrite::Result() const
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_result;
}

void CQueuedWrite::Finish(int result)
{
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_result = result;
        m_done = true;
    }
    m_doneSignal.notify_all();
}

class CWriteQueue {
public:
    static CWriteQueue& Instance()
    {
        static CWriteQueue queue;
        return queue;
    }

    CWriteQueue()
    {
        // Made before the queue, the file system, the log and the file layer's own tables its
        // worker uses are ended after it at exit, when it finishes the last writes. What a
        // job uses beyond them is its program's to keep until the job is done.
        platform::FileSystem();
        CErrorLog::Instance();
        MakeFileLayerTables();
        // Only the forking thread lives on in a forked child: no worker there. The lock is
        // held across the fork, so the child's copy of the queue is whole.
        pthread_atfork([] { Instance().m_lock.lock(); }, [] { Instance().m_lock.unlock(); },
                       [] { Instance().AfterForkInChild(); });
    }

    ~CWriteQueue()
    {
        {
            std::lock_guard<std::mutex> hold(m_lock);
            m_stopping = true;
        }
        m_wake.notify_all();
        // The worker empties the queue before it ends: the program's last saves reach the disk.
        m_thread.Join();
    }

    QueuedWrite Queue(const std::string& name, std::vector<std::uint8_t> bytes, std::function<int()> task = {})
    {
        std::shared_ptr<CQueuedWrite> write(new CQueuedWrite(name));
        std::string key = FileKey(name);
        {
            std::lock_guard<std::mutex> hold(m_lock);
            if (!m_thread.IsStarted() && !m_stopping && m_thread.Start([this] { Work(); }) != 0) {
                // No worker: written here, after whatever is queued (nothing is).
                m_pending.fetch_add(1);
                m_jobs.push_back(Job{write, std::move(key), std::move(bytes), std::move(task)});
                RunInline();
                return write;
            }
            m_pending.fetch_add(1);
            m_jobs.push_back(Job{write, std::move(key), std::move(bytes), std::move(task)});
        }
        m_wake.notify_all();
        return write;
    }

    void Finish()
    {
        if (m_pending.load() == 0 || t_inQueuedJob || platform::CurrentThreadId() == m_workerId.load())
            return;
        std::unique_lock<std::mutex> hold(m_lock);
        m_idle.wait(hold, [this] { return m_pending.load() == 0; });
    }

    // Waits while a queued job or the one being done is of the file at path (normalized).
    void FinishFile(const std::string& path)
    {
        if (m_pending.load() == 0 || t_inQueuedJob || platform::CurrentThreadId() == m_workerId.load())
            return;
        std::string key = FileKey(path);
        if (key.empty()) {
            Finish();
            return;
        }
        std::unique_lock<std::mutex> hold(m_lock);
        m_idle.wait(hold, [this, &key] { return m_pending.load() == 0 || !HoldsFile(key); });
    }

private:
    // The child starts with no worker and nothing queued: the writes queued before the fork
    // are the parent's, which its worker does.
    void AfterForkInChild()
    {
        m_jobs.clear();
        m_working = false;
        m_workingKey.clear();
        m_pending.store(0);
        m_workerId.store(0);
        m_stopping = false;
        new (&m_thread) platform::Thread;
        new (&m_wake) std::condition_variable;
        new (&m_idle) std::condition_variable;
        m_lock.unlock();
    }

    struct Job {
        std::shared_ptr<CQueuedWrite> write;
        std::string key;  // FileKey of its name
        std::vector<std::uint8_t> bytes;
        std::function<int()> task;  // set: this is done instead of writing bytes
    };

    // Whether a job not yet done is of the file key (or of a name outside the game's folder);
    // the lock is held.
    bool HoldsFile(const std::string& key) const
    {
        if (m_working && (m_workingKey.empty() || m_workingKey == key))
            return true;
        for (const Job& job : m_jobs)
            if (job.key.empty() || job.key == key)
                return true;
        return false;
    }

    // A job (or write) that throws fails alone: it answers kQueuedJobFailed, the log is told,
    // and the queue goes on with the next (an exception leaving the worker would end the
    // process).
    static int WriteWhole(const Job& job)
    {
        try {
            if (!job.task)
                return WriteBytes(job);
            struct InJob {
                InJob() { t_inQueuedJob = true; }
                ~InJob() { t_inQueuedJob = false; }
            } inJob;
            return job.task();
        } catch (const OTL::CException& e) {
            LogJobFailure(job.write->Name(), e.what(), e.getMessage());
        } catch (const std::exception& e) {
            LogJobFailure(job.write->Name(), e.what(), std::string());
        } catch (...) {
            LogJobFailure(job.write->Name(), "an exception of no known kind", std::string());
        }
        return kQueuedJobFailed;
    }

    static void LogJobFailure(const std::string& name, const char* kind, const std::string& message)
    {
        // The log may be what failed (no sink to take the text): then nothing more is told.
        try {
            CErrorLog::Instance().Out("files: the job queued on \"%s\" threw %s%s%s; it failed, the queue goes on",
                                      name.c_str(), kind, message.empty() ? "" : ": ", message.c_str());
        } catch (...) {
        }
    }

    // Runs the queue's jobs on the calling thread; the lock is held.
    void RunInline()
    {
        while (!m_jobs.empty()) {
            Job job = std::move(m_jobs.front());
            m_jobs.pop_front();
            job.write->Finish(WriteWhole(job));
            m_pending.fetch_sub(1);
        }
        m_idle.notify_all();
    }

    static int WriteBytes(const Job& job)
    {
        if (job.bytes.size() > 0xFFFFFFFFu)
            return 2;
        CDataFile file;
        return file.WriteNow(job.write->Name(), job.bytes.data(), static_cast<std::uint32_t>(job.bytes.size()));
    }

    void Work()
    {
        m_workerId.store(platform::CurrentThreadId());
        std::unique_lock<std::mutex> hold(m_lock);
        for (;;) {
            m_wake.wait(hold, [this] { return m_stopping || !m_jobs.empty(); });
            if (m_jobs.empty())
                return;
            Job job = std::move(m_jobs.front());
            m_jobs.pop_front();
            m_working = true;
            m_workingKey = job.key;
            hold.unlock();
            const int result = WriteWhole(job);
            job.write->Finish(result);
            job = Job{};
            hold.lock();
            m_working = false;
            m_pending.fetch_sub(1);
            // Whoever waits for this file, or for them all, looks again.
            m_idle.notify_all();
        }
    }

    std::mutex m_lock;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::deque<Job> m_jobs;
    // Queued and not yet done, the one being written included.
    std::atomic<int> m_pending{0};
    std::atomic<int> m_workerId{0};
    // The job the worker is doing, taken off m_jobs; the lock guards both.
    bool m_working = false;
    std::string m_workingKey;
    bool m_stopping = false;
    platform::Thread m_thread;
};

QueuedWrite QueueFileWrite(const std::string& name, std::vector<std::uint8_t> bytes)
{
    return CWriteQueue::Instance().Queue(name, std::move(bytes));
}

QueuedWrite QueueFileJob(const std::string& name, std::function<int()> job)
{
    return CWriteQueue::Instance().Queue(name, {}, std::move(job));
}

void FinishQueuedWrites() { CWriteQueue::Instance().Finish(); }

void FinishQueuedWritesTo(const std::string& path) { CWriteQueue::Instance().FinishFile(path); }

} // namespace orvascoEngine
