#pragma once

#include <string>
#include <vector>

// Runs the built lumo-player with `arguments` and waits for it. The child inherits the test's
// environment (headless video, dummy audio).
struct PlayerRun {
    int exitCode = -1;  // -1 when it did not end normally
    std::string out;
    std::string err;
};

PlayerRun RunPlayer(const std::vector<std::string>& arguments);

// Runs `words` (the program first, looked up on PATH) the same way.
PlayerRun RunProgram(std::vector<std::string> words);

// The small demo kept beside the tests.
std::string TestDemoFolder();
