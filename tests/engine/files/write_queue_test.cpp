#include "engine/files/write_queue.h"

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <stdexcept>
#include <optional>
#include <filesystem>
#include <functional>
#include <thread>

#include <gtest/gtest.h>

#include "engine/core/error_log.h"
#include "engine/core/exception.h"
#include "engine/files/archive_finder.h"
#include "engine/files/data_file.h"
#include "platform/fake_file_system.h"
#include "platform/file_system.h"
#include "tests/engine/files/files_fixture.h"
#include "tests/engine/files/gated_file_system.h"
#include "tests/platform/child_process.h"

namespace {

using orvascoEngine::CDataFile;
using orvascoEngine::FinishQueuedWrites;
using orvascoEngine::QueuedWrite;
using orvascoEngine::QueueFileWrite;
using vdr_test::Bytes;
using ByteVector = std::vector<std::uint8_t>;

std::string Text(const CDataFile& f) { return std::string(reinterpret_cast<const char*>(f.GetData()), f.GetSize()); }

// Installs a file system for the test's lifetime; the queued writes are done before the old
// one comes back, so the worker never sees the swap.
class ScopedFileSystem {
public:
    explicit ScopedFileSystem(platform::IFileSystem* fs) : m_previous(platform::SetFileSystem(fs)) {}
    ~ScopedFileSystem()
    {
        FinishQueuedWrites();
        platform::SetFileSystem(m_previous);
    }

private:
    platform::IFileSystem* m_previous;
};

class WriteQueueTest : public vdr_test::TempBase {};

// The caller goes on while the disk is busy; whatever reads or writes the file next waits for
// the queued write and sees it: a read gets the saved bytes, a plain write lands after it.
TEST_F(WriteQueueTest, TheCallerGoesOnAndTheNextReadOrWriteWaitsForTheQueuedOne)
{
    struct Next {
        const char* what;
        std::function<std::string()> run;  // the file's content as the step left it
    };
    const Next nexts[] = {
        {"read", [] {
             CDataFile f;
             return f.Read("save.bin") == 0 ? Text(f) : std::string("<unread>");
         }},
        {"write", [this] {
             CDataFile f;
             EXPECT_EQ(f.Write("save.bin", "later", 5), 0);
             const ByteVector now = vdr_test::ReadFileBytes(root / "save.bin");
             return std::string(now.begin(), now.end());
         }},
    };
    for (const Next& next : nexts) {
        SCOPED_TRACE(next.what);
        vdr_test::WriteFileBytes(root / "save.bin", Bytes("old"));
        vdr_test::GatedFileSystem gate(platform::FileSystem());
        ScopedFileSystem use(&gate);
        QueuedWrite write = QueueFileWrite("save.bin", Bytes("saved"));
        ASSERT_TRUE(gate.WaitForAWrite()) << "the write never reached the disk";
        // Held at the disk: not done, and the file is still the old one.
        EXPECT_FALSE(write->IsDone());
        EXPECT_EQ(vdr_test::ReadFileBytes(root / "save.bin"), Bytes("old"));
        std::thread opener([&gate] { gate.Open(); });
        const std::string seen = next.run();
        opener.join();
        EXPECT_TRUE(write->IsDone());
        EXPECT_EQ(write->Result(), 0);
        if (std::string(next.what) == "read")
            EXPECT_EQ(seen, "saved");
        else
            EXPECT_EQ(seen, "later");
    }
}

// A job is done on the worker after the writes queued before it, and may read and remove files
// itself; its answer is kept, and what asks about the file next (a read, FileExists) waits for it.
TEST_F(WriteQueueTest, AJobFollowsTheWritesBeforeItAndTheNextLookWaitsForIt)
{
    vdr_test::WriteFileBytes(root / "save.bin", Bytes("old"));
    vdr_test::GatedFileSystem gate(platform::FileSystem());
    ScopedFileSystem use(&gate);
    QueuedWrite write = QueueFileWrite("save.bin", Bytes("saved"));
    ASSERT_TRUE(gate.WaitForAWrite()) << "the write never reached the disk";
    std::string seen;
    bool onWorker = false;
    const std::thread::id caller = std::this_thread::get_id();
    QueuedWrite job = orvascoEngine::QueueFileJob("save.bin", [&] {
        onWorker = std::this_thread::get_id() != caller;
        CDataFile f;
        seen = f.Read("save.bin") == 0 ? Text(f) : std::string("<unread>");
        f.Close();
        return f.Delete("save.bin") == 0 ? 7 : -7;
    });
    EXPECT_FALSE(job->IsDone());
    std::thread opener([&gate] { gate.Open(); });
    EXPECT_FALSE(orvascoEngine::CArchiveFinder::FileExists("save.bin"));
    opener.join();
    EXPECT_TRUE(job->IsDone());
    EXPECT_EQ(job->Result(), 7);
    EXPECT_EQ(seen, "saved") << "the job ran before the write it follows";
    EXPECT_TRUE(onWorker);
}

// Keeps the texts the log is given.
class KeptTexts : public orvascoEngine::ILogSink {
public:
    int OutV(const char* format, va_list args) override
    {
        char text[600];
        std::vsnprintf(text, sizeof text, format, args);
        std::lock_guard<std::mutex> hold(lock);
        texts.emplace_back(text);
        return 0;
    }
    bool Has(const std::string& part)
    {
        std::lock_guard<std::mutex> hold(lock);
        return std::any_of(texts.begin(), texts.end(), [&](const std::string& t) { return t.find(part) != std::string::npos; });
    }
    std::mutex lock;
    std::vector<std::string> texts;
};

// A job that throws (one of the engine's misuse exceptions, or any other) fails alone: it
// answers kQueuedJobFailed, the log names its file and what was thrown, and the write queued
// after it is done. A job whose own log line finds the log without a sink (as at the end of a
// program) fails as quietly: nothing is left to tell.
TEST_F(WriteQueueTest, AJobThatThrowsFailsAloneAndTheQueueGoesOn)
{
    using orvascoEngine::CErrorLog;
    using orvascoEngine::ILogSink;
    using orvascoEngine::ref_ptr;
    struct Row {
        const char* what;
        std::function<int()> job;
        const char* logged;  // a part of the log line; null: none can be written
    };
    const Row rows[] = {
        {"an engine misuse", []() -> int { throw orvascoEngine::OTL::CIndexOutOfBoundsException(); }, "thrown.bin"},
        {"a standard exception", []() -> int { throw std::runtime_error("the disk caught fire"); }, "the disk caught fire"},
        {"a log without a sink",
         [] {
             CErrorLog::Instance().SetSink(ref_ptr<ILogSink>());
             CErrorLog::Instance().Out("a line nobody takes");
             return 0;
         },
         nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ref_ptr<KeptTexts> kept(new KeptTexts, true);
        CErrorLog::Instance().SetSink(ref_ptr<ILogSink>(kept));
        QueuedWrite thrown = orvascoEngine::QueueFileJob("thrown.bin", row.job);
        QueuedWrite next = QueueFileWrite("after.bin", Bytes(row.what));
        EXPECT_EQ(thrown->Wait(), orvascoEngine::kQueuedJobFailed);
        EXPECT_EQ(next->Wait(), 0);
        CErrorLog::Instance().SetSink(ref_ptr<ILogSink>(new orvascoEngine::CNullLogSink, true));
        EXPECT_EQ(vdr_test::ReadFileBytes(root / "after.bin"), Bytes(row.what));
        if (row.logged) {
            EXPECT_TRUE(kept->Has(row.logged)) << "the log was not told";
            EXPECT_TRUE(kept->Has("thrown.bin"));
        } else {
            EXPECT_TRUE(kept->texts.empty());
        }
    }
}

// A read of another file, or a look for one, does not wait for a save held at the disk (a scene
// that reads its pictures while the game saves would wait for the disk's sync); the same file
// named another way waits for it and reads what was saved.
TEST_F(WriteQueueTest, OnlyTheFileBeingSavedWaitsForTheSave)
{
    vdr_test::WriteFileBytes(root / "save.bin", Bytes("old"));
    vdr_test::WriteFileBytes(root / "other.txt", Bytes("other"));
    {
        vdr_test::GatedFileSystem gate(platform::FileSystem());
        ScopedFileSystem use(&gate);
        QueuedWrite write = QueueFileWrite("save.bin", Bytes("saved"));
        ASSERT_TRUE(gate.WaitForAWrite()) << "the write never reached the disk";
        CDataFile f;
        ASSERT_EQ(f.Read("other.txt"), 0);
        EXPECT_EQ(Text(f), "other");
        EXPECT_TRUE(orvascoEngine::CArchiveFinder::FileExists("other.txt"));
        EXPECT_FALSE(write->IsDone()) << "the read of another file waited for the save";
        gate.Open();
    }
    const std::string sameFile[] = {"save.bin", "./sub/../save.bin", (root / "save.bin").string()};
    for (const std::string& name : sameFile) {
        SCOPED_TRACE(name);
        vdr_test::WriteFileBytes(root / "save.bin", Bytes("old"));
        vdr_test::GatedFileSystem gate(platform::FileSystem());
        ScopedFileSystem use(&gate);
        QueuedWrite write = QueueFileWrite(name, Bytes("saved"));
        ASSERT_TRUE(gate.WaitForAWrite()) << "the write never reached the disk";
        std::thread opener([&gate] { gate.Open(); });
        CDataFile f;
        const int read = f.Read("save.bin");
        opener.join();
        EXPECT_EQ(write->Result(), 0);
        ASSERT_EQ(read, 0);
        EXPECT_EQ(Text(f), "saved");
    }
}

// Writes are done one at a time in the order they were queued: the last of one file wins,
// and the disk's steps come in that order.
TEST_F(WriteQueueTest, WritesAreDoneInTheOrderTheyWereQueued)
{
    platform::FakeFileSystem fake(platform::FileSystem());
    std::vector<QueuedWrite> writes;
    {
        ScopedFileSystem use(&fake);
        for (const char* text : {"first", "second", "third"})
            writes.push_back(QueueFileWrite("a.bin", Bytes(text)));
        writes.push_back(QueueFileWrite("b.bin", Bytes("other")));
        writes.push_back(QueueFileWrite("a.bin", Bytes("fourth")));
    }
    for (const QueuedWrite& w : writes) {
        EXPECT_TRUE(w->IsDone());
        EXPECT_EQ(w->Result(), 0);
    }
    EXPECT_EQ(vdr_test::ReadFileBytes(root / "a.bin"), Bytes("fourth"));
    EXPECT_EQ(vdr_test::ReadFileBytes(root / "b.bin"), Bytes("other"));
    std::vector<std::string> renames;
    for (const std::string& step : fake.steps)
        if (step.rfind("rename ", 0) == 0)
            renames.push_back(step.substr(step.find_last_of('/') + 1));
    EXPECT_EQ(renames, (std::vector<std::string>{"a.bin", "a.bin", "a.bin", "b.bin", "a.bin"}));
}

// A failed write answers as CDataFile::Write does, and the old file stays.
TEST_F(WriteQueueTest, AFailedWriteAnswersItsFailureAndKeepsTheOldFile)
{
    platform::FakeFileSystem fake(platform::FileSystem());
    struct Case {
        bool* fault;
        int expected;
    };
    const Case cases[] = {{&fake.failCreateTemporary, 1}, {&fake.failWrite, 2}, {&fake.failClose, 3},
                          {&fake.failRename, 1}};
    vdr_test::WriteFileBytes(root / "save.bin", Bytes("old"));
    for (const Case& c : cases) {
        {
            ScopedFileSystem use(&fake);
            *c.fault = true;
            QueuedWrite write = QueueFileWrite("save.bin", Bytes("new and longer"));
            EXPECT_EQ(write->Wait(), c.expected);
        }
        *c.fault = false;
        EXPECT_EQ(vdr_test::ReadFileBytes(root / "save.bin"), Bytes("old"));
    }
}

// A program that ends with a write still queued (the disk held up until its end) finishes
// that write before it is gone.
TEST_F(WriteQueueTest, AnEndingProgramFinishesTheQueuedWrites)
{
    // The child runs this test again from its start, in a folder of its own: it is told this one.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    setenv("VDR_QUEUE_TEST_FOLDER", root.c_str(), 0);
    const std::string folder = std::getenv("VDR_QUEUE_TEST_FOLDER");
    EXPECT_EXIT(
        {
            if (folder != root.string())
                std::filesystem::remove_all(root);
            orvascoEngine::SetBaseFolder(folder);
            static vdr_test::GatedFileSystem gate(platform::FileSystem());
            platform::SetFileSystem(&gate);
            QueueFileWrite("last.bin", Bytes("kept"));
            if (!gate.WaitForAWrite())
                std::exit(1);
            // Run at exit before the queue's own end, which must wait for the write.
            std::atexit([] { gate.Open(); });
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    unsetenv("VDR_QUEUE_TEST_FOLDER");
    EXPECT_EQ(vdr_test::ReadFileBytes(root / "last.bin"), Bytes("kept"));
}

// Set at the program's end in the child below: lets its queued work go on.
std::atomic<bool> g_endReached{false};

// A job still queued when the program ends is done while what the file layer keeps stands,
// the tables first used after the queue was made among them (here the search folders, by a
// read of a file that is nowhere): its read answers as at any other time.
TEST_F(WriteQueueTest, AJobLeftForTheProgramsEndFindsTheFileLayerWhole)
{
    // The child runs this test again from its start, in a folder of its own: it is told this one.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    setenv("VDR_QUEUE_TEST_FOLDER", root.c_str(), 0);
    const std::string folder = std::getenv("VDR_QUEUE_TEST_FOLDER");
    EXPECT_EXIT(
        {
            if (folder != root.string())
                std::filesystem::remove_all(root);
            orvascoEngine::SetBaseFolder(folder);
            orvascoEngine::QueueFileJob("made.bin", [] { return 0; })->Wait();  // the queue is made
            CDataFile first;
            first.Read("nowhere.bin");  // the search folders are made, after the queue
            orvascoEngine::QueueFileJob("held.bin", [] {
                while (!g_endReached.load())
                    std::this_thread::yield();
                return 0;
            });
            const std::string answer = folder + "/answer.txt";
            orvascoEngine::QueueFileJob("nowhere.bin", [answer] {
                CDataFile f;
                const std::string text = std::to_string(f.Read("nowhere.bin"));
                const int fd = ::open(answer.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
                if (fd >= 0) {
                    if (::write(fd, text.data(), text.size())) {
                    }
                    ::close(fd);
                }
                return 0;
            });
            // Run at exit before the program's globals go.
            std::atexit([] { g_endReached = true; });
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    unsetenv("VDR_QUEUE_TEST_FOLDER");
    CDataFile here;
    const int nowhere = here.Read("nowhere.bin");
    EXPECT_NE(nowhere, 0);
    const ByteVector answer = vdr_test::ReadFileBytes(root / "answer.txt");
    EXPECT_EQ(std::string(answer.begin(), answer.end()), std::to_string(nowhere));
}

// A process forked after the worker started (the whole-game soak runs the game in children of
// a process that saved) has no worker: its writes are still done, and done in order.
TEST_F(WriteQueueTest, AForkedProcessWritesWithoutItsParentsWorker)
{
    if (vdr_test::kThreadChecker)
        GTEST_SKIP() << vdr_test::kForkWithThreadsSkip;
    ASSERT_EQ(QueueFileWrite("parent.bin", Bytes("parent"))->Wait(), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        QueuedWrite first = QueueFileWrite("child.bin", Bytes("one"));
        QueuedWrite second = QueueFileWrite("child.bin", Bytes("two"));
        FinishQueuedWrites();
        CDataFile f;
        const bool ok = first->Wait() == 0 && second->Wait() == 0 && f.Read("child.bin") == 0 && Text(f) == "two";
        _exit(ok ? 0 : 1);
    }
    const std::optional<int> status = vdr_test::WaitForChild(child);
    ASSERT_TRUE(status.has_value()) << "the child still waited for its writes";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
    EXPECT_EQ(vdr_test::ReadFileBytes(root / "child.bin"), Bytes("two"));
}

// A process that cannot start the worker (here no thread's stack can be had) writes each file
// itself when it is queued, in order, and goes on.
TEST_F(WriteQueueTest, WithoutAWorkerEachWriteIsDoneWhenItIsQueued)
{
    if (vdr_test::kThreadChecker)
        GTEST_SKIP() << vdr_test::kForkWithThreadsSkip;
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        pthread_attr_t huge;
        if (pthread_getattr_default_np(&huge) != 0 || pthread_attr_setstacksize(&huge, std::size_t{1} << 62) != 0 ||
            pthread_setattr_default_np(&huge) != 0)
            _exit(2);
        pthread_t probe;
        if (pthread_create(&probe, nullptr, [](void*) -> void* { return nullptr; }, nullptr) == 0)
            _exit(3);  // threads still start: nothing to show
        QueuedWrite first = QueueFileWrite("alone.bin", Bytes("one"));
        const bool firstDone = first->IsDone() && first->Result() == 0;
        QueuedWrite second = QueueFileWrite("alone.bin", Bytes("two"));
        CDataFile f;
        const bool ok = firstDone && second->IsDone() && second->Result() == 0 && f.Read("alone.bin") == 0 &&
                        Text(f) == "two";
        _exit(ok ? 0 : 1);
    }
    const std::optional<int> status = vdr_test::WaitForChild(child);
    ASSERT_TRUE(status.has_value()) << "the child's write never ended";
    ASSERT_TRUE(WIFEXITED(*status));
    EXPECT_EQ(WEXITSTATUS(*status), 0);
    EXPECT_EQ(vdr_test::ReadFileBytes(root / "alone.bin"), Bytes("two"));
}

} // namespace
