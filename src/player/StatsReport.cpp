/*
 * Turns the figures gathered in a StatsReport into readable text or a JSON object and delivers
 * them. Publish is the entry that joins both outputs: Text goes to stdout, while WriteJson puts
 * the result of Json into a file. Both forms query the same frame statistics and share the helpers
 * for means and maxima, so a figure added to one has to be added to the other by hand. Nothing
 * here changes the report, so it must be filled in before these methods are called.
 */
#include "player/StatsReport.h"

#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <numeric>

#include "core/LogPrefix.h"
#include "core/Logger.h"

namespace {

// An empty list gives 0 instead of a division by zero, as when no GPU times were measured. The
// initial value must stay 0.0: accumulate sums in the type of that argument, and a plain 0 would
// cut every partial sum to an int.
double Mean(const std::vector<double>& values) {
    return values.empty() ? 0.0
                          : std::accumulate(values.begin(), values.end(), 0.0) /
                                static_cast<double>(values.size());
}

// On an empty list max_element returns end(), which must not be dereferenced, hence the 0.
double Largest(const std::vector<double>& values) {
    return values.empty() ? 0.0 : *std::max_element(values.begin(), values.end());
}

// Declared apart from its definition because GCC takes this attribute on a declaration only. It
// lets the compiler check the arguments against the format string.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* format, ...) {
    // vsnprintf cuts longer output to 255 characters plus the terminator, so the report is put
    // together from several short calls.
    char line[256];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(line, sizeof(line), format, arguments);
    va_end(arguments);
    return line;
}

using Writer = rapidjson::PrettyWriter<rapidjson::StringBuffer>;

void Member(Writer& writer, const char* name, double value) {
    writer.Key(name);
    writer.Double(value);
}

// The overloads differ only in the value's type, so callers cast counts to uint64_t: an int
// converts equally well to double, uint64_t and bool, and the call would be ambiguous.
void Member(Writer& writer, const char* name, uint64_t value) {
    writer.Key(name);
    writer.Uint64(value);
}

void Member(Writer& writer, const char* name, bool value) {
    writer.Key(name);
    writer.Bool(value);
}

void ProgramMembers(Writer& writer, const ProgramCounts& counts) {
    writer.Key("programs");
    writer.StartObject();
    Member(writer, "requested", static_cast<uint64_t>(counts.requested));
    Member(writer, "distinct", static_cast<uint64_t>(counts.distinct));
    Member(writer, "linked", static_cast<uint64_t>(counts.linked));
    Member(writer, "shared", static_cast<uint64_t>(counts.shared));
    Member(writer, "failed", static_cast<uint64_t>(counts.failed));
    Member(writer, "compileSeconds", counts.compileSeconds);
    Member(writer, "parallel", counts.parallel);
    writer.EndObject();
}

}  // namespace

std::string StatsReport::ProgramLine(const ProgramCounts& counts) {
    return Format(
        "programs: %zu asked for, %zu distinct; %zu linked, %zu shared, %zu failed; "
        "%.3f s compiling (%s)",
        counts.requested, counts.distinct, counts.linked, counts.shared, counts.failed,
        counts.compileSeconds, counts.parallel ? "in the driver's threads" : "one at a time");
}

std::string StatsReport::Text() const {
    const FrameStatistics::Frame worst = frames.Worst();
    std::string text =
        Format("frames: %zu, %.1f per second\n", frames.Count(), frames.FramesPerSecond());
    text += Format("frame time: median %.2f ms, 95%% %.2f ms, 99%% %.2f ms\n", frames.Median(),
                   frames.Percentile(95.0), frames.Percentile(99.0));
    text += Format("worst frame: %.2f ms at beat %.2f\n", worst.milliseconds,
                   static_cast<double>(worst.beat));
    text += Format("late frames: %zu (longer than the refresh of %.2f ms)\n",
                   frames.CountLongerThan(refreshMilliseconds), refreshMilliseconds);
    // The mean is taken over the measured frames alone, whose number can differ from the frame
    // count above, so it is printed too.
    text += Format("GPU time: mean %.2f ms, worst %.2f ms over %zu frames\n", Mean(gpuMilliseconds),
                   Largest(gpuMilliseconds), gpuMilliseconds.size());
    text += Format("loading %.3f s, warm-up %.3f s, shader compiling %.3f s\n", loadingSeconds,
                   warmUpSeconds, compileSeconds);
    text += ProgramLine(programs) + "\n";
    text += "slowest bars (mean frame time):";
    for (const FrameStatistics::Bar& bar : frames.SlowestBars(kWorstBars)) {
        // Bars are counted from 0 inside and from 1 for the reader: index 4 is printed as 5.
        text += Format(" %d (%.1f ms)", bar.index + 1,
                       bar.totalMilliseconds / static_cast<double>(bar.frames));
    }
    return text + "\n";
}

std::string StatsReport::Json() const {
    rapidjson::StringBuffer buffer;
    Writer writer(buffer);
    writer.StartObject();
    Member(writer, "frames", static_cast<uint64_t>(frames.Count()));
    Member(writer, "framesPerSecond", frames.FramesPerSecond());
    Member(writer, "medianMs", frames.Median());
    Member(writer, "p95Ms", frames.Percentile(95.0));
    Member(writer, "p99Ms", frames.Percentile(99.0));
    const FrameStatistics::Frame worst = frames.Worst();
    writer.Key("worstFrame");
    writer.StartObject();
    Member(writer, "ms", worst.milliseconds);
    Member(writer, "beat", static_cast<double>(worst.beat));
    writer.EndObject();
    Member(writer, "refreshMs", refreshMilliseconds);
    Member(writer, "lateFrames",
           static_cast<uint64_t>(frames.CountLongerThan(refreshMilliseconds)));
    Member(writer, "gpuFrames", static_cast<uint64_t>(gpuMilliseconds.size()));
    Member(writer, "gpuMeanMs", Mean(gpuMilliseconds));
    Member(writer, "gpuWorstMs", Largest(gpuMilliseconds));
    Member(writer, "loadingSeconds", loadingSeconds);
    Member(writer, "warmUpSeconds", warmUpSeconds);
    Member(writer, "compileSeconds", compileSeconds);
    ProgramMembers(writer, programs);
    writer.Key("slowestBars");
    writer.StartArray();
    for (const FrameStatistics::Bar& bar : frames.SlowestBars(kWorstBars)) {
        writer.StartObject();
        Member(writer, "bar", static_cast<uint64_t>(bar.index + 1));
        // Uses the index from 0, unlike "bar" just above: index 4 is written as bar 5, starting at
        // beat 4 * kBeatsPerBar.
        Member(writer, "firstBeat", static_cast<double>(bar.index) * FrameStatistics::kBeatsPerBar);
        Member(writer, "meanMs", bar.totalMilliseconds / static_cast<double>(bar.frames));
        Member(writer, "totalMs", bar.totalMilliseconds);
        Member(writer, "frames", static_cast<uint64_t>(bar.frames));
        writer.EndObject();
    }
    writer.EndArray();
    writer.EndObject();
    return std::string(buffer.GetString(), buffer.GetSize()) + "\n";
}

bool StatsReport::WriteJson(const std::string& path) const {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        Log(LogLevel::Error, LOG_PREFIX, "cannot write %s: %s", path.c_str(), std::strerror(errno));
        return false;
    }
    // The text is built in full before anything is written, so its size can be compared with what
    // fwrite took.
    const std::string text = Json();
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    // The file is closed even after a short write. The result counts because stdio may hold data
    // back until fclose, so a full disk can show up only here.
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed) {
        Log(LogLevel::Error, LOG_PREFIX, "cannot write %s: %s", path.c_str(), std::strerror(errno));
        return false;
    }
    return true;
}

// The text is printed before the file is tried, so a failed write does not lose it. An empty path
// counts as success.
bool StatsReport::Publish(bool print, const std::string& jsonPath) const {
    if (print) {
        std::fputs(Text().c_str(), stdout);
        std::fflush(stdout);
    }
    return jsonPath.empty() || WriteJson(jsonPath);
}
