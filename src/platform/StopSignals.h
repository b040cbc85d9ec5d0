#pragma once

// Ctrl-C (SIGINT) and SIGTERM caught while a long job runs, so that it can end in order (an
// encoder closed, a file completed) instead of dying half-way; SIGPIPE ignored, so that a pipe
// whose reader ended fails its write instead of ending the player. Install once, on the main
// thread; the previous handlers come back with Restore.
class StopSignals {
public:
    static void Install();
    static void Restore();
    // The signal caught since Install, or 0.
    static int Caught();
};
