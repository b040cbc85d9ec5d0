/*
 * Plays one piece of music through SDL_mixer and reports its position. Open or OpenSilent starts
 * SDL's audio subsystem and then the device; only after that can Load or Reload take a file. The
 * playback methods act on the `music` they set and do nothing while it is null. `subsystemStarted`
 * and `deviceOpen` record how far the start came, so the destructor can also clean up after one
 * that failed halfway. HoldDevice hands its delay to the mixer's thread through
 * `holdMilliseconds`.
 */
#include "platform/Audio.h"

#include <SDL2/SDL.h>

#include "core/LogPrefix.h"
#include "core/Logger.h"
#include "core/System.h"

namespace {

constexpr int kFrequency = 44100;
constexpr int kChannels = 2;
// Frames per mixing chunk: the music's position moves in steps of one chunk (23 ms at 44.1 kHz),
// below the clock's resync threshold.
constexpr int kChunkFrames = 1024;

void LogCannotInitialize() {
    Log(LogLevel::Error, FixedPrefix::kWinMain148, "Can't initialize audio: %s", SDL_GetError());
}

}  // namespace

Audio::~Audio() {
    if (deviceOpen) {
        // The callback holds a pointer to this object, so it is taken away before anything else
        // goes.
        Mix_SetPostMix(nullptr, nullptr);
    }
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
    // SDL picks its driver when the subsystem starts, so the hint must come first. The override
    // priority makes it win over the environment variable.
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
    deviceOpen = Mix_OpenAudio(kFrequency, MIX_DEFAULT_FORMAT, kChannels, kChunkFrames) == 0;
    return deviceOpen;
}

// Every device SDL lists counts as enabled.
void Audio::ListDevices() {
    // SDL may return -1 when it cannot list the devices; the loop then does not run.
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
    music = LoadMusic(path);
    return music != nullptr;
}

Mix_Music* Audio::LoadMusic(const std::string& path) {
    const std::string reason = System::UnreadableReason(path);
    if (!reason.empty()) {
        Log(LogLevel::Error, LOG_PREFIX, "cannot play %s: %s", path.c_str(), reason.c_str());
        return nullptr;
    }
    Mix_Music* loaded = Mix_LoadMUS(path.c_str());
    if (loaded == nullptr) {
        Log(LogLevel::Error, LOG_PREFIX, "cannot play %s: %s", path.c_str(), Mix_GetError());
    }
    return loaded;
}

bool Audio::Reload(const std::string& path, double seconds) {
    if (!deviceOpen) {
        return false;
    }
    // Loaded before the old music is let go: if this fails, the old one stays and keeps playing.
    Mix_Music* loaded = LoadMusic(path);
    if (loaded == nullptr) {
        return false;
    }
    if (music != nullptr) {
        Mix_HaltMusic();
        Mix_FreeMusic(music);
    }
    music = loaded;
    Play();
    Seek(seconds);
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

double Audio::GetMusicPosition() const {
    // Paused and ended music give -1 as well, so a caller must test for a negative result before
    // using it as a time.
    if (music == nullptr || Mix_PlayingMusic() == 0 || Mix_PausedMusic() != 0) {
        return -1.0;
    }
    return Mix_GetMusicPosition(music);
}

double Audio::GetOutputLatency() const {
    int frequency = 0;
    Uint16 format = 0;
    int channels = 0;
    if (!deviceOpen || Mix_QuerySpec(&frequency, &format, &channels) == 0 || frequency <= 0) {
        return 0.0;
    }
    // Uses the rate the device really got: at 48000 Hz one chunk lasts 1024 / 48000 s, about 21
    // ms.
    return static_cast<double>(kChunkFrames) / frequency;
}

// Music that has ended is started again first: a finished stream has no position to set.
void Audio::Seek(double seconds) {
    if (music == nullptr) {
        return;
    }
    // Read before a restart below can clear the pause, which is then put back at the end.
    const bool paused = Mix_PausedMusic() != 0;
    if (Mix_PlayingMusic() == 0 && Mix_PlayMusic(music, 0) != 0) {
        Log(LogLevel::Error, LOG_PREFIX, "cannot play the music: %s", Mix_GetError());
        return;
    }
    if (Mix_SetMusicPosition(seconds) != 0) {
        Log(LogLevel::Warning, LOG_PREFIX, "cannot seek the music to %.3f s: %s", seconds,
            Mix_GetError());
    }
    if (paused) {
        Mix_PauseMusic();
    }
}

void Audio::Pause() {
    if (music != nullptr) {
        Mix_PauseMusic();
    }
}

void Audio::Resume() {
    if (music != nullptr) {
        Mix_ResumeMusic();
    }
}

// The mixer runs the post-mix function on its own thread after each chunk: sleeping there is a
// device that gets no sound for that long.
void Audio::HoldDevice(uint32_t milliseconds) {
    if (!deviceOpen) {
        return;
    }
    // Stored before the callback is installed, so the first chunk after that finds it. A second
    // call before the next chunk replaces the first delay.
    holdMilliseconds = milliseconds;
    Mix_SetPostMix(&Audio::HoldMixing, this);
}

void Audio::HoldMixing(void* context, Uint8*, int) {
    auto* audio = static_cast<Audio*>(context);
    // Taking the value and leaving 0 in one step makes each hold happen once; the callback stays
    // installed, and later chunks pass without sleeping.
    const uint32_t milliseconds = audio->holdMilliseconds.exchange(0);
    if (milliseconds > 0) {
        SDL_Delay(milliseconds);
    }
}
