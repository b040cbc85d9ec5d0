#pragma once

#include <SDL2/SDL_mixer.h>

#include <atomic>
#include <cstdint>
#include <string>

// The demo's music on SDL2_mixer: lists the output devices, opens the default one, loads one
// file and plays it once from its start. Every failure is one Error line and the demo then plays
// silently: nothing here stops the player. Everything is released when the object goes.
class Audio {
public:
    Audio() = default;
    ~Audio();
    Audio(const Audio&) = delete;
    Audio& operator=(const Audio&) = delete;

    // Logs one "dev %d: %s\n" line per output device, numbered from 1, then opens the default
    // device. False, with "Can't initialize audio: " and the reason, when it does not open.
    bool Open();
    // Opens SDL's dummy device, which plays nothing, without listing devices: for checking that
    // the music loads without making a sound.
    bool OpenSilent();

    // Loads the whole file, ready to play from its start. False, with an Error line naming the
    // file and the reason, when it is missing or not audio; false and silent without a device.
    bool Load(const std::string& path);
    // Starts the loaded music from its beginning; nothing without music.
    void Play();
    // Loads `path` in place of the music playing and plays it from `seconds`. When it does not
    // load (an Error line, as Load) the music that was playing goes on untouched.
    bool Reload(const std::string& path, double seconds);

    bool IsOpen() const { return deviceOpen; }
    bool HasMusic() const { return music != nullptr; }
    bool IsPlaying() const;

    // The decoder's position in seconds: it moves in steps of one mixing chunk and runs ahead of
    // the sound by the output buffer. Negative without music, while paused, after the end, or
    // when the decoder cannot tell.
    double GetMusicPosition() const;
    // How long mixed sound waits in the output buffer before it is heard; 0 without a device.
    double GetOutputLatency() const;
    // Moves the music to `seconds` from its start, paused or not; music that has ended plays
    // again from there.
    void Seek(double seconds);
    void Pause();
    void Resume();
    // Holds the mixing thread for `milliseconds` after its next chunk, the caller going on: a
    // starved device, for measuring how the clock recovers.
    void HoldDevice(uint32_t milliseconds);

private:
    // The music of `path`; null, with an Error line, when it cannot be played.
    static Mix_Music* LoadMusic(const std::string& path);
    bool StartSubsystem();
    bool OpenDevice();
    static void ListDevices();
    static void HoldMixing(void* context, Uint8* stream, int length);

    bool subsystemStarted = false;
    bool deviceOpen = false;
    Mix_Music* music = nullptr;
    std::atomic<uint32_t> holdMilliseconds{0};  // read and cleared on the mixing thread
};
