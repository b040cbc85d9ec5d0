/*
 * Starts a program with posix_spawn and connects its standard streams. Start makes the pipes,
 * hands their far ends to the child and launches a reader thread for standard error and, on
 * request, one for standard output, so the child does not stall on a full pipe while the caller is
 * busy in Write. Wait closes the input, reaps the child, then joins the readers; Kill and the
 * destructor go through it. A positive pid means a child not yet reaped.
 */
#include "platform/ChildProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>

extern char** environ;

namespace {

// read() again when a signal broke into it; 0 at the end, negative on an error.
ssize_t ReadRetried(int descriptor, char* buffer, size_t size) {
    ssize_t got = 0;
    do {
        got = read(descriptor, buffer, size);
    } while (got < 0 && errno == EINTR);
    return got;
}

// Resetting the variable to -1 makes a second call harmless; the old number may by then belong to
// another file.
void CloseDescriptor(int& descriptor) {
    if (descriptor >= 0) {
        close(descriptor);
        descriptor = -1;
    }
}

// A pipe whose ends are not inherited by other children started later.
bool MakePipe(int ends[2]) {
    return pipe2(ends, O_CLOEXEC) == 0;
}

// A pipe the child reads, grown from the kernel's 64 KiB to 1 MiB where allowed: an uncompressed
// frame of 8 MB then crosses in eight wake-ups of the reader instead of a hundred and more. Left as
// it is when the kernel refuses; the pipe works either way.
bool MakeInputPipe(int ends[2]) {
    constexpr int kInputPipeBytes = 1 << 20;
    if (!MakePipe(ends)) {
        return false;
    }
    fcntl(ends[1], F_SETPIPE_SZ, kInputPipeBytes);
    return true;
}

}  // namespace

ChildProcess::~ChildProcess() {
    if (pid > 0) {
        Kill();
    }
    CloseDescriptor(input);
}

std::string ChildProcess::FindOnPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::string folders = path != nullptr ? path : "/usr/bin:/bin";
    size_t start = 0;
    // The <= lets a trailing colon count as one last empty entry, meaning the current folder: with
    // "/bin:" the first pass tries /bin, start becomes 5, equal to the size, and the second pass
    // tries ".".
    while (start <= folders.size()) {
        const size_t end = std::min(folders.find(':', start), folders.size());
        const std::string folder = folders.substr(start, end - start);
        const std::string candidate = (folder.empty() ? "." : folder) + "/" + program;
        struct stat info {};
        if (stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
            access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
        start = end + 1;
    }
    return std::string();
}

bool ChildProcess::Start(const std::vector<std::string>& arguments, bool feedInput,
                         bool readOutput) {
    int inputPipe[2] = {-1, -1};
    int outputPipe[2] = {-1, -1};
    int errorPipe[2] = {-1, -1};
    if ((feedInput && !MakeInputPipe(inputPipe)) || (readOutput && !MakePipe(outputPipe)) ||
        !MakePipe(errorPipe)) {
        lines.push_back(std::string("cannot make a pipe: ") + std::strerror(errno));
        for (int* end : {&inputPipe[0], &inputPipe[1], &outputPipe[0], &outputPipe[1],
                         &errorPipe[0], &errorPipe[1]}) {
            CloseDescriptor(*end);
        }
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // dup2 gives the child a copy without the close-on-exec flag, so the standard streams survive
    // the exec while the pipe's own descriptors close.
    if (feedInput) {
        posix_spawn_file_actions_adddup2(&actions, inputPipe[0], STDIN_FILENO);
    } else {
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    }
    if (readOutput) {
        posix_spawn_file_actions_adddup2(&actions, outputPipe[1], STDOUT_FILENO);
    } else {
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    }
    posix_spawn_file_actions_adddup2(&actions, errorPipe[1], STDERR_FILENO);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setpgroup(&attributes, 0);
    // The player ignores SIGPIPE while it feeds a pipe; the child gets the default back.
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGINT);
    sigaddset(&defaults, SIGTERM);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF);

    std::vector<char*> argv;
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    pid_t child = -1;
    // posix_spawn does not search PATH, so the first argument must be a path, and it returns the
    // error number instead of setting errno.
    const int result = posix_spawn(&child, argv[0], &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    // The player's copies of the child's ends must go: with a write end still open here the
    // readers would never see the end of the stream, and with the read end open Write would block
    // instead of failing once the child is gone.
    CloseDescriptor(inputPipe[0]);
    CloseDescriptor(outputPipe[1]);
    CloseDescriptor(errorPipe[1]);
    if (result != 0) {
        lines.push_back("cannot start " + arguments.front() + ": " + std::strerror(result));
        CloseDescriptor(inputPipe[1]);
        CloseDescriptor(outputPipe[0]);
        CloseDescriptor(errorPipe[0]);
        return false;
    }
    pid = child;
    input = inputPipe[1];
    errorReader = std::thread([this, end = errorPipe[0]] { ReadErrors(end); });
    if (readOutput) {
        outputReader = std::thread([this, end = outputPipe[0]] { ReadOutput(end); });
    }
    return true;
}

// A pipe may take fewer bytes than offered, so the loop goes on from where the last write stopped.
// With the input already closed the result is false, unless size is 0.
bool ChildProcess::Write(const void* bytes, size_t size) {
    const char* next = static_cast<const char*>(bytes);
    while (size > 0 && input >= 0) {
        const ssize_t written = write(input, next, size);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return false;
        }
        next += written;
        size -= static_cast<size_t>(written);
    }
    return size == 0;
}

bool ChildProcess::LowerPriority(int steps) {
    if (pid <= 0) {
        return false;
    }
    // -1 is also a valid nice level, so errno, cleared first, is what tells a failure from a
    // result.
    errno = 0;
    const int current = getpriority(PRIO_PROCESS, static_cast<id_t>(pid));
    return errno == 0 && setpriority(PRIO_PROCESS, static_cast<id_t>(pid), current + steps) == 0;
}

void ChildProcess::CloseInput() {
    CloseDescriptor(input);
}

// The input is closed first, since a child that reads to the end would otherwise never finish.
// Joining the readers makes the collected text complete on return. Signal 9 gives 128 + 9 = 137; a
// second call returns -1 because pid has been reset.
int ChildProcess::Wait() {
    CloseInput();
    if (pid <= 0) {
        return -1;
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    pid = -1;
    if (errorReader.joinable()) {
        errorReader.join();
    }
    if (outputReader.joinable()) {
        outputReader.join();
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

void ChildProcess::Kill() {
    if (pid > 0) {
        kill(pid, SIGKILL);
        Wait();
    }
}

// Leaves pid set, so that a later Wait still reaps the child and joins the readers.
void ChildProcess::Terminate() {
    if (pid > 0) {
        kill(pid, SIGKILL);
    }
}

std::string ChildProcess::LastLines() const {
    const std::lock_guard<std::mutex> lock(mutex);
    std::string joined;
    for (const std::string& line : lines) {
        joined += (joined.empty() ? "" : "\n") + line;
    }
    return joined;
}

long ChildProcess::PeakKilobytes() const {
    if (pid <= 0) {
        return 0;
    }
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        // The number starts after the six characters of "VmHWM:"; atol skips the blanks before it
        // and stops at the unit.
        if (line.rfind("VmHWM:", 0) == 0) {
            return std::atol(line.c_str() + 6);
        }
    }
    return 0;
}

long ChildProcess::PeakOwnKilobytes() {
    struct rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// On its own thread until the child closes its standard error: the last kKeptLines lines kept.
void ChildProcess::ReadErrors(int descriptor) {
    std::string partial;
    char buffer[4096];
    for (ssize_t got; (got = ReadRetried(descriptor, buffer, sizeof(buffer))) > 0;) {
        partial.append(buffer, static_cast<size_t>(got));
        size_t end = 0;
        const std::lock_guard<std::mutex> lock(mutex);
        // A carriage return ends a line too, so a progress line redrawn in place counts as
        // separate lines. From "a\r\nb" the a is kept, the empty piece between \r and \n is
        // dropped, and b stays in partial until its line or the stream ends.
        while ((end = partial.find_first_of("\r\n")) != std::string::npos) {
            if (end > 0) {
                lines.push_back(partial.substr(0, end));
            }
            partial.erase(0, end + 1);
            while (lines.size() > kKeptLines) {
                lines.pop_front();
            }
        }
    }
    if (!partial.empty()) {
        const std::lock_guard<std::mutex> lock(mutex);
        lines.push_back(partial);
        if (lines.size() > kKeptLines) {
            lines.pop_front();
        }
    }
    close(descriptor);
}

// Appends without the lock, so the text may be read only once Wait has joined this thread.
void ChildProcess::ReadOutput(int descriptor) {
    char buffer[65536];
    for (ssize_t got; (got = ReadRetried(descriptor, buffer, sizeof(buffer))) > 0;) {
        output.append(buffer, static_cast<size_t>(got));
    }
    close(descriptor);
}
