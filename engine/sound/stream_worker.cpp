#include "engine/sound/stream_worker.h"

#include <algorithm>

#include "platform/thread.h"

namespace orvascoEngine {

namespace {
// A withdrawal looks again at least this often while a step of its job runs.
constexpr int kStepPollMs = 20;
} // namespace

CStreamWorker::~CStreamWorker()
{
    // Run uses the list and the events: the thread ends before they go.
    Join();
}

int CStreamWorker::Prepare()
{
    if (IsRunning() && IsValid() && !m_ended.load())
        return 0;
    m_ended = false;
    if (Start() != 0) {
        m_ended = true;
        return 3;
    }
    return 0;
}

CStreamWorker::Entry* CStreamWorker::Find(IStreamJob* job)
{
    for (Entry& entry : m_jobs)
        if (entry.job == job)
            return &entry;
    return nullptr;
}

void CStreamWorker::Post(IStreamJob* job)
{
    {
        CScopedLock lock(m_listLock);
        if (Entry* entry = Find(job))
            entry->posted = true;
        else
            m_jobs.push_back(Entry{job, true});
    }
    m_wake.Set();
}

void CStreamWorker::Withdraw(IStreamJob* job)
{
    CScopedLock lock(m_listLock);
    m_jobs.erase(std::remove_if(m_jobs.begin(), m_jobs.end(), [job](const Entry& e) { return e.job == job; }),
                 m_jobs.end());
    // The step under way holds no lock of ours: waited for without the list lock.
    while (m_current == job) {
        lock.Unlock();
        m_stepped.Wait(kStepPollMs);
        lock.Relock();
    }
}

std::uint8_t* CStreamWorker::Scratch(std::uint32_t bytes)
{
    if (m_scratch.size() < bytes)
        m_scratch.resize(bytes);
    return m_scratch.data();
}

int CStreamWorker::GetJobCount()
{
    CScopedLock lock(m_listLock);
    return static_cast<int>(m_jobs.size());
}

void CStreamWorker::Run()
{
    platform::NameCurrentThread("sound stream");
    std::vector<IStreamJob*> round;
    while (IsValid()) {
        round.clear();
        {
            CScopedLock lock(m_listLock);
            for (const Entry& entry : m_jobs)
                round.push_back(entry.job);
        }
        int wait = -1;
        for (IStreamJob* job : round) {
            {
                CScopedLock lock(m_listLock);
                Entry* entry = Find(job);
                // Withdrawn since the round began.
                if (!entry)
                    continue;
                entry->posted = false;
                m_current = job;
            }
            const int next = job->Serve();
            {
                CScopedLock lock(m_listLock);
                m_current = nullptr;
                Entry* entry = Find(job);
                if (next < 0 && entry && !entry->posted)
                    m_jobs.erase(m_jobs.begin() + (entry - m_jobs.data()));
                else if (entry)
                    wait = wait < 0 ? std::max(next, 0) : std::min(wait, std::max(next, 0));
            }
            m_stepped.Set();
            if (!IsValid())
                break;
        }
        if (wait == 0)
            continue;
        if (WaitSignal(wait, m_wake))
            break;
    }
    // Asked to stop: what is listed is not served again.
    CScopedLock lock(m_listLock);
    m_ended = true;
    while (!m_jobs.empty()) {
        IStreamJob* job = m_jobs.back().job;
        m_jobs.pop_back();
        m_current = job;
        lock.Unlock();
        job->Abandon();
        lock.Relock();
        m_current = nullptr;
    }
    m_stepped.Set();
}

} // namespace orvascoEngine
