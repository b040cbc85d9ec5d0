/*
 * Measures a finished video file with ffprobe and compares it with what was rendered. Read runs
 * ffprobe twice, first for the streams and then for the packets; ReadStreams fills the summary and
 * an index of its streams, through which ReadPackets adds packet counts and times. Check prints
 * the result on stdout and logs an Error line for each mismatch. The streams have to be read
 * first, since packets of streams not in the index are skipped.
 */
#include "player/VideoProbe.h"

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>

#include "core/LogPrefix.h"
#include "core/Logger.h"
#include "platform/ChildProcess.h"

namespace {

// The fields of one line of ffprobe's compact output: "key=value|key=value".
std::map<std::string, std::string> Fields(const std::string& line) {
    std::map<std::string, std::string> fields;
    std::istringstream stream(line);
    std::string field;
    while (std::getline(stream, field, '|')) {
        const size_t equals = field.find('=');
        // A piece without "=" is dropped; only the first "=" splits, so a value may contain more
        // of them.
        if (equals != std::string::npos) {
            fields[field.substr(0, equals)] = field.substr(equals + 1);
        }
    }
    return fields;
}

// A number of ffprobe's, "N/A" and missing as `otherwise`; "30000/1001" as a quotient.
double Number(const std::map<std::string, std::string>& fields, const char* key,
              double otherwise = 0.0) {
    const auto found = fields.find(key);
    if (found == fields.end() || found->second.empty() || found->second == "N/A") {
        return otherwise;
    }
    const std::string& text = found->second;
    const size_t slash = text.find('/');
    if (slash != std::string::npos) {
        // atof stops at the slash, so "30000/1001" gives 30000 / 1001, about 29.97. A zero
        // denominator, as in "0/0", gives 0 rather than infinity or NaN.
        const double denominator = std::atof(text.c_str() + slash + 1);
        return denominator != 0.0 ? std::atof(text.c_str()) / denominator : 0.0;
    }
    return std::atof(text.c_str());
}

bool Probe(const std::string& path, const std::vector<std::string>& what, std::string& output) {
    std::vector<std::string> command{ChildProcess::FindOnPath("ffprobe"), "-v", "error"};
    command.insert(command.end(), what.begin(), what.end());
    // With p=0 ffprobe leaves out the section name at the start of each line, so the first piece
    // is already a key=value pair for Fields.
    command.insert(command.end(), {"-of", "compact=p=0", path});
    ChildProcess probe;
    // An empty first element means that ffprobe was not found on PATH; nothing is started then.
    if (command.front().empty() || !probe.Start(command, false, true)) {
        Log(LogLevel::Error, LOG_PREFIX, "cannot check %s: ffprobe cannot be started",
            path.c_str());
        return false;
    }
    const int status = probe.Wait();
    if (status != 0) {
        Log(LogLevel::Error, LOG_PREFIX, "cannot check %s: ffprobe says %s", path.c_str(),
            probe.LastLines().c_str());
        return false;
    }
    output = probe.Output();
    return true;
}

// Takes the first video and the first audio stream and ignores further ones. The pointers put into
// `byIndex` lead into `summary`, which must therefore outlive the map and stay where it is.
void ReadStreams(const std::string& text, VideoProbe::Summary& summary,
                 std::map<int, VideoProbe::Stream*>& byIndex) {
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        const auto fields = Fields(line);
        const auto type = fields.find("codec_type");
        if (type == fields.end()) {
            continue;
        }
        VideoProbe::Stream* stream = type->second == "video"   ? &summary.video
                                     : type->second == "audio" ? &summary.audio
                                                               : nullptr;
        if (stream == nullptr || stream->present) {
            continue;
        }
        stream->present = true;
        // NAN marks a start that the file does not declare; ReadPackets replaces it. Zero would
        // not do as the mark, being a valid start time.
        stream->start = Number(fields, "start_time", NAN);
        stream->width = static_cast<int>(Number(fields, "width"));
        stream->height = static_cast<int>(Number(fields, "height"));
        stream->rate = Number(fields, "r_frame_rate");
        byIndex[static_cast<int>(Number(fields, "index", -1))] = stream;
    }
}

void ReadPackets(const std::string& text, std::map<int, VideoProbe::Stream*>& byIndex) {
    std::map<int, double> first;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        const auto fields = Fields(line);
        const auto stream = byIndex.find(static_cast<int>(Number(fields, "stream_index", -1)));
        if (stream == byIndex.end()) {
            continue;
        }
        VideoProbe::Stream& s = *stream->second;
        const double pts = Number(fields, "pts_time", NAN);
        const double length = Number(fields, "duration_time");
        if (!std::isnan(pts)) {
            // Packets can come in decoding order, not in order of display, so the end is the
            // largest pts + duration and not the last one. Times 0, 0.08 and 0.04 with 0.04 s each
            // end at 0.12 s.
            s.end = s.packets == 0 ? pts + length : std::max(s.end, pts + length);
            first[stream->first] = s.packets == 0 ? pts : std::min(first[stream->first], pts);
        }
        s.packetLength = std::max(s.packetLength, length);
        // Raised after the times are taken, because a count of 0 is what marks the first packet
        // above. Packets without a pts are counted as well.
        ++s.packets;
    }
    // Without a declared start, the first packet's time.
    for (auto& [index, stream] : byIndex) {
        if (std::isnan(stream->start)) {
            stream->start = first.count(index) > 0 ? first[index] : 0.0;
        }
    }
}

}  // namespace

bool VideoProbe::Read(const std::string& path, Summary& summary) {
    std::string streams;
    std::string packets;
    if (!Probe(path,
               {"-show_entries", "stream=index,codec_type,width,height,r_frame_rate,start_time"},
               streams) ||
        !Probe(path, {"-show_entries", "packet=stream_index,pts_time,duration_time"}, packets)) {
        return false;
    }
    std::map<int, Stream*> byIndex;
    ReadStreams(streams, summary, byIndex);
    ReadPackets(packets, byIndex);
    return true;
}

bool VideoProbe::Check(const std::string& path, const Expected& expected) {
    Summary summary;
    // Probe has already logged the reason, so nothing is added here.
    if (!Read(path, summary)) {
        return false;
    }
    const Stream& video = summary.video;
    const Stream& audio = summary.audio;
    // What was written is the export's summary: on stdout, as --check's, not a log line.
    std::printf("%s: %" PRId64 " frames at %.3f fps, %d x %d, picture %.3f s to %.3f s\n",
                path.c_str(), video.packets, video.rate, video.width, video.height, video.start,
                video.end);
    if (audio.present) {
        std::printf("%s: sound %.3f s to %.3f s\n", path.c_str(), audio.start, audio.end);
    }
    std::fflush(stdout);
    bool good = true;
    // Records a failure without returning, so one run reports every mismatch it finds.
    const auto fail = [&](const std::string& what) {
        Log(LogLevel::Error, LOG_PREFIX, "%s: %s", path.c_str(), what.c_str());
        good = false;
    };
    if (!video.present || video.packets != expected.frames) {
        fail(std::to_string(video.packets) + " frames written, " + std::to_string(expected.frames) +
             " rendered");
    }
    // The tolerance absorbs rounding of the quotient but still tells close rates apart: 60 and
    // 60000/1001 differ by about 0.06.
    if (std::fabs(video.rate - expected.framesPerSecond) > 1e-3) {
        fail("a frame rate of " + std::to_string(video.rate) + " instead of " +
             std::to_string(expected.framesPerSecond));
    }
    if (video.width != expected.width || video.height != expected.height) {
        fail("a size of " + std::to_string(video.width) + " x " + std::to_string(video.height));
    }
    // Sound is only demanded, never forbidden: an audio stream that was not expected does not fail
    // the check.
    if (expected.sound && !audio.present) {
        fail("no sound");
    }
    if (expected.sound && audio.present) {
        // Encoded sound comes in whole packets, so its ends may miss the picture's by up to the
        // longest packet, or by half a frame if that is more. At 60 fps half a frame is 0.0083 s,
        // so an audio packet of 0.021 s sets the limit.
        const double tolerance = std::max(audio.packetLength, 0.5 / expected.framesPerSecond);
        if (std::fabs(audio.start - video.start) > tolerance ||
            std::fabs(audio.end - video.end) > tolerance) {
            fail("the sound runs from " + std::to_string(audio.start) + " s to " +
                 std::to_string(audio.end) + " s, the picture from " + std::to_string(video.start) +
                 " s to " + std::to_string(video.end) + " s");
        }
    }
    return good;
}
