// The tracer itself: it follows every thread of the traced process, keeps the entry and exit
// stops of each thread apart, and fails a call of a thread that is not the main one.
#include <gtest/gtest.h>
#include <sys/ptrace.h>
#include <sys/syscall.h>

#include <cerrno>
#include <map>
#include <string>

#include "fault_support.h"

namespace faults {
namespace {

// What the kernel says of the current stop: 1 at an entry, 2 at an exit, or 0 when it cannot
// tell (a kernel before 5.3). The tracer of the tracee is this process, so it may ask.
int KernelStop(const Tracee& t, long& number, long& value) {
    __ptrace_syscall_info info{};
    if (::ptrace(PTRACE_GET_SYSCALL_INFO, t.tid(), reinterpret_cast<void*>(sizeof info), &info) <=
        0)
        return 0;
    if (info.op == PTRACE_SYSCALL_INFO_ENTRY) {
        number = static_cast<long>(info.entry.nr);
        return 1;
    }
    if (info.op == PTRACE_SYSCALL_INFO_EXIT) {
        value = static_cast<long>(info.exit.rval);
        return 2;
    }
    return 0;
}

TEST(TracerTest, FollowsASecondThreadAndFailsItsCall) {
    if (!Tracee::Supported())
        GTEST_SKIP() << "the tracer needs x86-64 Linux";
    TempDir dir;
    const std::string target = dir / "target.htm";
    WriteFile(target, "text\r\n");
    auto request = In(dir.path(), {target});
    request.program = TRACER_HELPER;
    Tracee tracee(request);

    std::map<pid_t, long> inside;  // thread -> the call it is in, by the tracer's stops
    bool main_in_read_meanwhile = false;
    pid_t second = -1;
    while (tracee.Next()) {
        long number = -1;
        long value = 0;
        const int stop = KernelStop(tracee, number, value);
        if (stop != 0) {
            ASSERT_EQ(tracee.at_entry(), stop == 1) << "thread " << tracee.tid();
            if (stop == 1) {
                ASSERT_EQ(tracee.number(), number);
            }
        }
        if (tracee.at_entry())
            inside[tracee.tid()] = tracee.number();
        else
            inside.erase(tracee.tid());
        if (second >= 0 || !tracee.at_entry() || tracee.number() != SYS_openat ||
            tracee.PathArg() != target)
            continue;
        second = tracee.tid();
        EXPECT_NE(second, tracee.pid()) << "the open is the second thread's";
        main_in_read_meanwhile = inside.count(tracee.pid()) && inside[tracee.pid()] == SYS_read;
        tracee.FailCall(EACCES);
        ASSERT_EQ(tracee.tid(), second) << "FailCall stops at the exit of the same thread";
        EXPECT_FALSE(tracee.at_entry());
        EXPECT_EQ(tracee.number(), SYS_openat);
        EXPECT_EQ(tracee.result(), -EACCES);
        if (KernelStop(tracee, number, value) == 2) {
            EXPECT_EQ(value, -EACCES);
        }
        inside.erase(second);
    }
    ASSERT_GE(second, 0) << "the tracer never saw the second thread's open";
    EXPECT_TRUE(main_in_read_meanwhile) << "the main thread was not inside its read";
    const RunResult run = tracee.Finish();
    EXPECT_EQ(run.exit_code, 0) << run.Describe();
    EXPECT_EQ(run.out,
              "thread " + std::to_string(second) + " open " + std::to_string(EACCES) + "\n");
}

}  // namespace
}  // namespace faults
