#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/ChildProcess.h"

class FramePipeline;

// A frame rate as ffmpeg takes it: 59.94 and 29.97 (and the other NTSC rates) are n x 1000/1001.
struct FrameRate {
    int64_t numerator = 60;
    int64_t denominator = 1;

    static FrameRate Near(double framesPerSecond);
    double Value() const {
        return static_cast<double>(numerator) / static_cast<double>(denominator);
    }
    std::string Text() const;
};

// The export of frames to a video file with the demo's music: the frames go as raw RGBA through a
// pipe to ffmpeg, which encodes them (H.264 in yuv420p, VP9 for .webm) into a temporary file
// beside the final one; then the music, cut from the first frame's time and padded or cut to the
// picture's length, is encoded (AAC, Opus for .webm) and muxed in with the picture copied, into a
// second temporary file that is renamed to the final name. Nothing is ever half-written under the
// final name. Finally the file is read back with ffprobe and checked against what was rendered.
// Lives on the OpenGL context's thread.
class VideoExport {
public:
    struct Settings {
        std::string path;       // .mp4, .mkv or .webm
        std::string musicPath;  // "" or a missing file: a video without sound (with a Warning)
        int width = 0;
        int height = 0;
        FrameRate rate;
        int crf = 18;
        std::string preset = "veryfast";
        int64_t firstFrame = 0;  // on the grid counted from beat 0: the music starts at its time
    };

    explicit VideoExport(Settings settings);
    ~VideoExport();
    VideoExport(const VideoExport&) = delete;
    VideoExport& operator=(const VideoExport&) = delete;

    // What can be refused before anything is drawn: the extension, an odd size (with the nearest
    // even one), ffmpeg and ffprobe missing from PATH, an output that cannot be written. False,
    // with an Error line.
    static bool CheckSettings(const Settings& settings);

    // Starts the encoder and the frame path; false, with an Error line, when it cannot.
    bool Start();
    // The frame just drawn; call before swapping. False, with the encoder's last lines, once the
    // encoder has failed.
    bool Submit(int64_t index);
    // Ends the picture after `frames` frames, muxes the music, renames the file into place and
    // checks it. False, with Error lines, when any step failed; then no file is left under the
    // final name.
    bool Finish(int64_t frames);
    // After a failure: the encoder ended and the temporary files removed.
    void Abandon();

    // The encoder's peak resident memory in kilobytes, taken as the picture ends.
    long EncoderPeakKilobytes() const { return encoderPeak; }

private:
    bool IsWebm() const;
    std::vector<std::string> PictureCommand() const;
    std::vector<std::string> MuxCommand(int64_t frames) const;
    bool EndPicture();
    bool Mux(int64_t frames);
    void ReportEncoderFailure(const char* step, ChildProcess& process, int status) const;

    Settings settings;
    std::string ffmpeg;
    std::string picturePath;  // the picture alone, beside the final file
    std::string partPath;     // picture and music, renamed to the final name when complete
    ChildProcess encoder;
    std::unique_ptr<FramePipeline> pipeline;
    long encoderPeak = 0;
};
