/*
 * Turns the command line into options, points logging at stderr and runs the player, whose result
 * becomes the exit code.
 */
#include <optional>

#include "platform/StderrLogSink.h"
#include "player/Player.h"
#include "player/PlayerOptions.h"

int main(int argc, char** argv) {
    int exitCode = kExitClean;
    const std::optional<PlayerOptions> options = ParseOptions(argc, argv, exitCode);
    // ParseOptions has already set the exit code when it returns no options.
    if (!options) {
        return exitCode;
    }
    StderrLogSink::SetMinimumLevel(options->logLevel);
    StderrLogSink::Register();
    return Player(*options).Run();
}
