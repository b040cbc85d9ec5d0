/*
 * Starts the player binary with its output sent to two files, waits for it to end and returns its
 * exit status with both texts. Files are used instead of pipes, so the child cannot block on a
 * full pipe while the parent waits.
 */
#include "PlayerProcess.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "TempFolder.h"

extern char** environ;

namespace {

// Yields an empty string when the file cannot be opened, as when the child never started.
std::string ReadAll(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// Builds the null-terminated array that posix_spawn expects. The pointers lead into `words`, which
// must outlive them and stay unchanged.
std::vector<char*> Pointers(std::vector<std::string>& words) {
    std::vector<char*> pointers;
    for (std::string& word : words) {
        pointers.push_back(word.data());
    }
    pointers.push_back(nullptr);
    return pointers;
}

}  // namespace

PlayerRun RunPlayer(const std::vector<std::string>& arguments) {
    const TempFolder outputs;
    const std::string outPath = outputs.Path() + "out";
    const std::string errPath = outputs.Path() + "err";
    std::vector<std::string> words{LUMO_PLAYER_BINARY};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv = Pointers(words);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // With no input to read, the child cannot wait for a terminal.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outPath.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errPath.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    PlayerRun run;
    pid_t child = 0;
    if (posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        // A child ended by a signal has no exit status, so exitCode keeps its -1.
        if (waitpid(child, &status, 0) == child && WIFEXITED(status)) {
            run.exitCode = WEXITSTATUS(status);
        }
    }
    posix_spawn_file_actions_destroy(&actions);
    // Read only after the child has ended, when its output is complete.
    run.out = ReadAll(outPath);
    run.err = ReadAll(errPath);
    return run;
}

std::string TestDemoFolder() {
    return std::string(LUMO_TEST_DATA) + "/player/demo/";
}
