/*
 * Starts a program as a child process, waits for it and returns its exit status with all it wrote.
 * RunPlayer only puts the player's binary in front of the arguments; RunProgram does the work.
 * Output goes to files in a temporary folder and not through pipes, so a child that prints a lot
 * cannot block on a full pipe while the parent waits.
 */
#include "PlayerProcess.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <utility>

#include "TempFolder.h"

extern char** environ;

namespace {

std::string ReadAll(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// The test's environment, with the leak check of the sanitizer build turned off in the child:
// LeakSanitizer's tracer sometimes crashes there (signal 11 while it suspends the OpenGL driver's
// threads at exit) and fails a sound run. The player's code is leak-checked in-process by the
// loop tests.
std::vector<std::string> ChildEnvironment() {
    std::vector<std::string> variables;
    std::string sanitizerOptions = "ASAN_OPTIONS=";
    for (char** variable = environ; *variable != nullptr; ++variable) {
        const std::string text = *variable;
        if (text.rfind(sanitizerOptions, 0) == 0) {
            // Options already set are kept and ours goes last, where it overrides an earlier one:
            // "ASAN_OPTIONS=verbosity=1" becomes "ASAN_OPTIONS=verbosity=1:detect_leaks=0".
            sanitizerOptions = text + ":";
        } else {
            variables.push_back(text);
        }
    }
    variables.push_back(sanitizerOptions + "detect_leaks=0");
    return variables;
}

// The pointers borrow from `words`, which must stay alive and unchanged while they are used. The
// closing null marks the end of the list for posix_spawnp.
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
    std::vector<std::string> words{LUMO_PLAYER_BINARY};
    words.insert(words.end(), arguments.begin(), arguments.end());
    return RunProgram(std::move(words));
}

PlayerRun RunProgram(std::vector<std::string> words) {
    const TempFolder outputs;
    const std::string outPath = outputs.Path() + "out";
    const std::string errPath = outputs.Path() + "err";
    std::vector<char*> argv = Pointers(words);
    std::vector<std::string> variables = ChildEnvironment();
    std::vector<char*> environment = Pointers(variables);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outPath.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errPath.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    PlayerRun run;
    pid_t child = 0;
    // If the start fails, or a signal ends the child, exitCode keeps its -1.
    if (posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environment.data()) == 0) {
        int status = 0;
        if (waitpid(child, &status, 0) == child && WIFEXITED(status)) {
            run.exitCode = WEXITSTATUS(status);
        }
    }
    posix_spawn_file_actions_destroy(&actions);
    // The files are complete only after waitpid, and must be read before `outputs` goes out of
    // scope.
    run.out = ReadAll(outPath);
    run.err = ReadAll(errPath);
    return run;
}

std::string TestDemoFolder() {
    return std::string(LUMO_TEST_DATA) + "/player/demo/";
}
