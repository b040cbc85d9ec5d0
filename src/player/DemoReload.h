#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/FolderWatch.h"
#include "player/PlayerOptions.h"

class Audio;
class Document;
class MovieNode;
class Stage;
class StubLibrary;

// What is playing, owned by the player; a reload replaces parts of it between two frames.
struct PlayingDemo {
    std::unique_ptr<StubLibrary>& stubs;
    std::unique_ptr<Stage>& stage;
    std::shared_ptr<Document>& document;
    std::shared_ptr<MovieNode>& movie;
    Audio* audio;  // null without sound
    int width;     // the window's, for the render targets of a new stage
    int height;
};

// Author mode's live reload: watches the demo folder and every folder below its stub folder,
// and between two frames reloads what a burst of changes touched.
//
// - "demo.lumo": a fresh load and warm-up of the document against the live stubs.
// - a stub below the stub folder: a new stub library scanned beside the live one, then a new
//   stage (whose post-processor takes its stubs from the newest library) and a fresh load of the
//   document, whose passes and solid materials take theirs from it too. The live library, stage
//   and document are swapped for the new ones only once everything built.
// - "demo.mp3": the music reloaded and played on from the beat the picture is at.
//
// A file whose bytes are those last loaded rebuilds nothing. What fails keeps what was playing:
// the new objects are released, Error lines say why, and GetFailure names it in a few words for
// the window's title; the next good save recovers. The old objects are released only after the
// new ones have loaded, movie first, so a frame shows the old demo or the new one, never a mix,
// and nothing of the old one stays.
class DemoReload {
public:
    DemoReload(const PlayerOptions& options, PlayingDemo playing);
    ~DemoReload();
    DemoReload(const DemoReload&) = delete;
    DemoReload& operator=(const DemoReload&) = delete;

    // Starts watching and takes note of what is playing now. False, with an Error line, when
    // the folders cannot be watched: then nothing reloads.
    bool Start();

    // Once per frame, between two frames: reads the watch and, once a burst has ended by
    // `nowTicks`, applies it at `beats`. True when a reload was tried (the movie, the tempo and
    // GetFailure may have changed).
    bool Poll(uint32_t nowTicks, float beats);

    // Reloads what `paths` touched, as after a burst of changes to them. True when tried.
    bool Apply(const std::vector<std::string>& paths, float beats);

    // Empty while the last reload tried succeeded; otherwise why it failed, in a few words.
    const std::string& GetFailure() const { return failure; }
    // "lumo-player", or with the last failure.
    std::string GetTitle() const;
    // Reloads tried that replaced something; failed ones and unchanged bytes do not count.
    size_t GetReloadCount() const { return reloads; }
    const FolderWatch& GetWatch() const { return watch; }

private:
    struct Generation;

    bool ReadLiveState();
    bool ReloadDemo(bool documentChanged, bool stubsChanged);
    std::unique_ptr<StubLibrary> ScanChangedStubs();
    const char* Build(Generation& next, const std::string& text);
    void Swap(Generation& next);
    bool ReloadMusic(float beats);
    void Fail(const std::string& what, const std::string& why);

    const PlayerOptions& options;
    PlayingDemo playing;
    FolderWatch watch;

    // The bytes last loaded, to tell a save of the same bytes from a change.
    std::string documentText;
    std::map<std::string, std::string> stubTexts;
    size_t musicHash = 0;
    // The passes of what is playing that have no program: a reload may not have more.
    int documentUnbuilt = 0;
    int stageUnbuilt = 0;

    std::string failure;
    size_t reloads = 0;
};
