#include "platform/Audio.h"

#include <SDL2/SDL.h>

#include "core/LogPrefix.h"
#include "core/Logger.h"
#include "core/System.h"

namespace {

constexpr int kFrequency = 44100;
constexpr int kChannels = 2;
constexpr int kChunkBytes = 2048;

void LogCannotInitialize() {
    Log(LogLevel::Error, FixedPrefix::kWinMain148, "Can't initialize audio: %s", SDL_GetError());
}

}  // namespace

Audio::~Audio() {
    if (music != nullptr) {
        Mix_HaltMusic();
        Mix_FreeMusic(music);
    }
    if (deviceOpen) {
        Mix_CloseAudio();
    }
    Mix_Quit();
    if (subsystemStarted) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

bool Audio::Open() {
    if (!StartSubsystem()) {
        LogCannotInitialize();
        return false;
    }
    ListDevices();
    if (!OpenDevice()) {
        LogCannotInitialize();
        return false;
    }
    return true;
}

bool Audio::OpenSilent() {
    SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
    if (!StartSubsystem() || !OpenDevice()) {
        LogCannotInitialize();
        return false;
    }
    return true;
}

bool Audio::StartSubsystem() {
    subsystemStarted = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    return subsystemStarted;
}

bool Audio::OpenDevice() {
    Mix_Init(MIX_INIT_MP3);  // a decoder that is missing shows up when the file is loaded
    deviceOpen = Mix_OpenAudio(kFrequency, MIX_DEFAULT_FORMAT, kChannels, kChunkBytes) == 0;
    return deviceOpen;
}

// Every device SDL lists counts as enabled.
void Audio::ListDevices() {
    const int count = SDL_GetNumAudioDevices(0);
    for (int index = 0; index < count; ++index) {
        const char* name = SDL_GetAudioDeviceName(index, 0);
        Log(LogLevel::Info, FixedPrefix::kWinMain145, "dev %d: %s\n", index + 1,
            name != nullptr ? name : "");
    }
}

bool Audio::Load(const std::string& path) {
    if (!deviceOpen) {
        return false;
    }
    const std::string reason = System::UnreadableReason(path);
    if (!reason.empty()) {
        Log(LogLevel::Error, LOG_PREFIX, "cannot play %s: %s", path.c_str(), reason.c_str());
        return false;
    }
    music = Mix_LoadMUS(path.c_str());
    if (music == nullptr) {
        Log(LogLevel::Error, LOG_PREFIX, "cannot play %s: %s", path.c_str(), Mix_GetError());
        return false;
    }
    return true;
}

void Audio::Play() {
    if (music == nullptr) {
        return;
    }
    Mix_RewindMusic();
    if (Mix_PlayMusic(music, 0) != 0) {
        Log(LogLevel::Error, LOG_PREFIX, "cannot play the music: %s", Mix_GetError());
    }
}

bool Audio::IsPlaying() const {
    return music != nullptr && Mix_PlayingMusic() != 0;
}
