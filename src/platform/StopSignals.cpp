/*
 * The handler does nothing but store the signal's number for Caught to return later; Restore puts
 * back the actions that Install saved, so it must come after Install.
 */
#include "platform/StopSignals.h"

#include <signal.h>

namespace {

volatile sig_atomic_t caught = 0;
struct sigaction previousInterrupt {};
struct sigaction previousTerminate {};
struct sigaction previousPipe {};

void Catch(int signal) {
    caught = signal;
}

}  // namespace

void StopSignals::Install() {
    caught = 0;
    // sa_flags stays 0, without SA_RESTART, so a caught signal can end a blocking call with EINTR.
    struct sigaction action {};
    action.sa_handler = Catch;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, &previousInterrupt);
    sigaction(SIGTERM, &action, &previousTerminate);
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, &previousPipe);
}

void StopSignals::Restore() {
    sigaction(SIGINT, &previousInterrupt, nullptr);
    sigaction(SIGTERM, &previousTerminate, nullptr);
    sigaction(SIGPIPE, &previousPipe, nullptr);
}

int StopSignals::Caught() {
    return caught;
}
