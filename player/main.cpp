/*
 * Parses the command line; --help, --version and bad arguments end the program early.
 */
#include <CLI/CLI.hpp>

int main(int argc, char** argv) {
    CLI::App app{"lumo-player: plays a real-time demo in step with its music.", "lumo-player"};
    app.set_version_flag("--version", "lumo-player " LUMO_VERSION);
    CLI11_PARSE(app, argc, argv);
    return 0;
}
