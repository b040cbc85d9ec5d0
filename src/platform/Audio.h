#pragma once

#include <SDL2/SDL_mixer.h>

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
    // Moves the playing music to `seconds` from its start; nothing without music.
    void Seek(double seconds);

    bool IsOpen() const { return deviceOpen; }
    bool HasMusic() const { return music != nullptr; }
    bool IsPlaying() const;

private:
    // The music of `path`; null, with an Error line, when it cannot be played.
    static Mix_Music* LoadMusic(const std::string& path);
    bool StartSubsystem();
    bool OpenDevice();
    static void ListDevices();

    bool subsystemStarted = false;
    bool deviceOpen = false;
    Mix_Music* music = nullptr;
};
