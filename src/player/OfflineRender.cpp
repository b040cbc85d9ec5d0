/*
 * Draws the movie at beats computed from frame numbers instead of from a clock, so a slow machine
 * takes longer but draws the same beats. The three runs share one shape: FrameCapture turns the
 * beat range into a frame count and each index into a beat, the draw callback renders it, and the
 * buffers are swapped. Capture and ExportVideo hand over the finished frame before the swap;
 * Benchmark times it instead.
 */
#include "player/OfflineRender.h"

#include <cinttypes>
#include <cstdio>
#include <memory>
#include <utility>

#include "core/LogPrefix.h"
#include "core/Logger.h"
#include "core/System.h"
#include "gl/GpuTimer.h"
#include "gl/OpenGLAPI.h"
#include "gl/ResourceCache.h"
#include "gl/ShaderCompileTime.h"
#include "platform/ChildProcess.h"
#include "platform/FrameReadback.h"
#include "platform/StopSignals.h"
#include "platform/Window.h"
#include "player/FrameCapture.h"
#include "player/FramePipeline.h"
#include "player/FrameStatistics.h"
#include "player/ProgressBar.h"
#include "player/StatsReport.h"
#include "player/Stopwatch.h"
#include "player/VideoExport.h"

namespace {

// "benchmark: N frames of W x H: F fps; frame time median ..., 95th ..., 99th ..." on stdout.
void PrintBenchmarkLine(const FrameStatistics& frames, int width, int height) {
    std::printf(
        "benchmark: %zu frames of %d x %d: %.2f fps; frame time median %.2f ms, 95th "
        "percentile %.2f ms, 99th percentile %.2f ms\n",
        frames.Count(), width, height, frames.FramesPerSecond(), frames.Median(),
        frames.Percentile(95.0), frames.Percentile(99.0));
    std::fflush(stdout);
}

}  // namespace

OfflineRender::OfflineRender(const PlayerOptions& options, Window& window, OpenGLAPI& gl,
                             float movieLength, float tempo, DrawFunction draw)
    : options(options),
      window(window),
      gl(gl),
      movieLength(movieLength),
      tempo(tempo),
      draw(std::move(draw)) {}

// Works from the options alone, so the size is the requested one; ExportVideo takes its size from
// the window.
bool OfflineRender::CheckVideoSettings(const PlayerOptions& options) {
    VideoExport::Settings settings;
    settings.path = options.videoFile;
    settings.width = options.width;
    settings.height = options.height;
    return VideoExport::CheckSettings(settings);
}

int OfflineRender::Capture() {
    const FrameCapture capture(options.captureFolder, tempo, options.framesPerSecond,
                               options.pngLevel);
    const float from = FromBeat();
    const int64_t count = capture.CountFrames(from, ToBeat());
    const int width = window.GetWidth();
    const int height = window.GetHeight();
    FramePipeline pipeline(width, height,
                           options.threads > 0 ? options.threads : EncoderQueue::DefaultWorkers(),
                           capture.PngEncoder(width, height));
    ProgressBar progress(count);
    bool written = true;
    for (int64_t frame = 0; frame < count && written; ++frame) {
        const float beat = capture.BeatOf(from, frame);
        draw(beat);
        // The draw may leave another framebuffer bound. Framebuffer 0 is the window's own, and the
        // frame has to be submitted before SwapBuffers, after which the back buffer's content is
        // undefined.
        gl.BindFrameBuffer(0);
        written = pipeline.Submit(frame);
        window.SwapBuffers();
        progress.Report(frame, beat);
    }
    progress.Finish();
    // Finish is the first operand so that it runs even after a failed Submit; the other way round,
    // a failure would skip it.
    if (!pipeline.Finish() || !written) {
        return kExitErrors;
    }
    Log(LogLevel::Info, LOG_PREFIX, "%" PRId64 " frames written to %s in %.2f s (%.2f fps)", count,
        options.captureFolder.c_str(), progress.Seconds(), progress.FramesPerSecond(count));
    ReportPeakMemory(0);
    return kExitClean;
}

int OfflineRender::Benchmark(StartUpTimes startUp) {
    const FrameCapture capture(std::string(), tempo, options.framesPerSecond);
    const float from = FromBeat();
    const int64_t count = capture.CountFrames(from, ToBeat());
    // The GPU timer is made only for a report, so it is never null past the early return for a
    // plain benchmark.
    const bool reported = options.stats || !options.statsJson.empty();
    std::unique_ptr<GpuTimer> gpuTimer = reported ? std::make_unique<GpuTimer>() : nullptr;
    StatsReport stats;
    ProgressBar progress(count);
    for (int64_t frame = 0; frame < count; ++frame) {
        const float beat = capture.BeatOf(from, frame);
        const Stopwatch frameTime;
        if (gpuTimer != nullptr) {
            gpuTimer->BeginFrame();
        }
        draw(beat);
        if (gpuTimer != nullptr) {
            gpuTimer->EndFrame();
        }
        window.SwapBuffers();
        // The wait belongs inside the measured time: GL calls and the swap may return before the
        // GPU is done, and a frame's cost would then spill into later ones.
        FrameReadback::WaitForDrawing();
        stats.frames.Add(frameTime.Seconds() * 1000.0, beat);
        progress.Report(frame, beat);
    }
    progress.Finish();
    PrintBenchmarkLine(stats.frames, window.GetWidth(), window.GetHeight());
    ReportPeakMemory(0);
    if (!reported) {
        return kExitClean;
    }
    gpuTimer->Finish();
    stats.gpuMilliseconds = gpuTimer->GetMilliseconds();
    stats.refreshMilliseconds = window.GetRefreshMilliseconds();
    stats.loadingSeconds = startUp.loadingSeconds;
    stats.warmUpSeconds = startUp.warmUpSeconds;
    stats.compileSeconds = ShaderCompileTime::Seconds();
    if (ResourceCache* cache = ResourceCache::TryGet()) {
        stats.programs = cache->GetPrograms().GetCounts();
    }
    return stats.Publish(options.stats, options.statsJson) ? kExitClean : kExitErrors;
}

int OfflineRender::ExportVideo(std::string musicPath) {
    const FrameRate rate = FrameRate::Near(options.framesPerSecond);
    // The grid uses the rate given to the video settings, not the raw option, so that the beats
    // advance in step with the file's frames.
    const FrameCapture grid(std::string(), tempo, rate.Value());
    const FrameCapture::GridRange range = grid.VideoRange(FromBeat(), ToBeat());
    VideoExport::Settings settings;
    settings.path = options.videoFile;
    settings.musicPath = std::move(musicPath);
    if (!System::UnreadableReason(settings.musicPath).empty()) {
        Log(LogLevel::Warning, LOG_PREFIX, "%s cannot be read: the video has no sound",
            settings.musicPath.c_str());
        settings.musicPath.clear();
    }
    settings.width = window.GetWidth();
    settings.height = window.GetHeight();
    settings.rate = rate;
    settings.crf = options.crf;
    settings.preset = options.preset;
    settings.firstFrame = range.first;
    VideoExport video(settings);
    if (!video.Start()) {
        return kExitErrors;
    }
    StopSignals::Install();
    ProgressBar progress(range.count);
    int64_t drawn = 0;
    bool fed = true;
    while (drawn < range.count && fed && StopSignals::Caught() == 0) {
        // This grid counts from beat 0, not from the first requested beat, so the range's first
        // index is added: with first 120, the fourth frame has drawn at 3 and is grid frame 123.
        // Submit gets 3, because the start already went in as firstFrame.
        const float beat = grid.BeatOf(0.0f, range.first + drawn);
        draw(beat);
        gl.BindFrameBuffer(0);
        fed = video.Submit(drawn);
        window.SwapBuffers();
        progress.Report(drawn++, beat);
    }
    progress.Finish();
    // Read once, so a signal that arrives while the file is being completed changes neither the
    // message nor the exit status.
    const int stopped = StopSignals::Caught();
    if (stopped != 0) {
        Log(LogLevel::Warning, LOG_PREFIX, "stopped by signal %d after %" PRId64 " frames", stopped,
            drawn);
    }
    // Runs however the loop ended, by count, signal or failed Submit, and before Restore, so that
    // a second Ctrl-C still goes to StopSignals while the file is completed.
    const bool written = video.Finish(drawn);
    StopSignals::Restore();
    ReportPeakMemory(video.EncoderPeakKilobytes());
    if (!written) {
        return kExitErrors;
    }
    Log(LogLevel::Info, LOG_PREFIX, "%" PRId64 " frames exported to %s in %.2f s (%.2f fps)", drawn,
        options.videoFile.c_str(), progress.Seconds(), progress.FramesPerSecond(drawn));
    // The shell's convention for a run ended by a signal: SIGINT is 2 and gives 130, SIGTERM is 15
    // and gives 143. A failed write has returned above and takes precedence.
    return stopped != 0 ? 128 + stopped : kExitClean;
}

float OfflineRender::FromBeat() const {
    return options.fromBeat.value_or(0.0f);
}

float OfflineRender::ToBeat() const {
    return options.toBeat.value_or(movieLength);
}

void OfflineRender::ReportPeakMemory(long encoderKilobytes) const {
    // Whole megabytes, rounded down: 2047 KB is printed as 1.
    Log(LogLevel::Info, LOG_PREFIX, "peak resident memory: player %ld MB, encoder %ld MB",
        ChildProcess::PeakOwnKilobytes() / 1024, encoderKilobytes / 1024);
}
