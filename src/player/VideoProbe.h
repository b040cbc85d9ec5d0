#pragma once

#include <cstdint>
#include <string>

// Reads a written video back with ffprobe and checks it against what was rendered: the frame
// count (counted from the packets, since Matroska and WebM declare none), the frame rate, the
// size, and that the sound starts and ends with the picture within one audio frame or half a
// video frame, whichever is larger, each stream's declared start (encoder priming, edit lists)
// taken into account. Reports the figures at Info level.
class VideoProbe {
public:
    struct Expected {
        int64_t frames = 0;
        double framesPerSecond = 0.0;
        int width = 0;
        int height = 0;
        bool sound = true;
    };
    struct Stream {
        bool present = false;
        double start = 0.0;         // the declared start, in seconds
        double end = 0.0;           // the end of the last packet, in seconds
        double packetLength = 0.0;  // the longest packet, in seconds
        int64_t packets = 0;
        int width = 0;
        int height = 0;
        double rate = 0.0;
    };
    struct Summary {
        Stream video;
        Stream audio;
    };

    // Runs ffprobe on `path`. False, with an Error line, when it cannot be read.
    static bool Read(const std::string& path, Summary& summary);
    // Reads and checks `path`; every difference is an Error line. True when it matches.
    static bool Check(const std::string& path, const Expected& expected);
};
