#pragma once

#include <sys/types.h>

#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// A program run beside the player (the video encoder, its prober), fed through a pipe on its
// standard input, its standard output read whole or dropped, the last lines of its standard error
// kept for an error report. It runs in a process group of its own, so a Ctrl-C at the terminal
// reaches only the player, which then ends it in order. A process still running when the object
// goes is killed and waited for: it never outlives the player as a zombie. One thread uses it.
class ChildProcess {
public:
    static constexpr size_t kKeptLines = 12;

    ChildProcess() = default;
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // The full path of `program` found on PATH; empty when it is not there.
    static std::string FindOnPath(const std::string& program);

    // Starts `arguments` (the program's path first). With `feedInput` its standard input is a
    // pipe for Write; otherwise /dev/null. With `readOutput` its standard output is kept for
    // Output; otherwise dropped. False, with the reason in LastLines, when it cannot start.
    bool Start(const std::vector<std::string>& arguments, bool feedInput, bool readOutput);
    // Writes all of `bytes` to its standard input. False once it stopped reading (it ended).
    bool Write(const void* bytes, size_t size);
    // Closes its standard input: the end of what it reads.
    void CloseInput();
    // Waits for it to end. Its exit status; 128 + the signal when a signal ended it; -1 when it
    // never started.
    int Wait();
    // Ends it at once (SIGKILL) and waits for it.
    void Kill();
    // Sends SIGKILL without waiting, so that a thread blocked on Write is let go; Wait after.
    void Terminate();

    // Lowers its scheduling priority by `steps` nice levels, right after Start and before it
    // starts threads of its own (they inherit it). False when the system refuses.
    bool LowerPriority(int steps);

    bool IsRunning() const { return pid > 0; }
    // What it wrote on its standard output; valid after Wait.
    const std::string& Output() const { return output; }
    // The last lines it wrote on its standard error, joined by line breaks; valid after Wait.
    std::string LastLines() const;
    // Its peak resident memory so far in kilobytes (the system's high-water mark); 0 when it is
    // not running.
    long PeakKilobytes() const;
    // The player's own peak resident memory in kilobytes.
    static long PeakOwnKilobytes();

private:
    void ReadErrors(int descriptor);
    void ReadOutput(int descriptor);

    pid_t pid = -1;
    int input = -1;
    std::thread errorReader;
    std::thread outputReader;
    mutable std::mutex mutex;
    std::deque<std::string> lines;
    std::string output;
};
