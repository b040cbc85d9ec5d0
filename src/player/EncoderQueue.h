#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// Frames handed from the renderer's thread to encoder threads. The queue holds at most
// `capacity` frames waiting, so memory stays bounded whatever the frame size: the renderer waits
// in Push while the encoders are behind. One worker encodes frames strictly in the order pushed
// (a pipe to a video encoder); several take them in that order and finish in any order (numbered
// files). Frame buffers go back to a pool when encoded and are handed out again by TakeBuffer.
class EncoderQueue {
public:
    struct Frame {
        int64_t index = 0;
        std::vector<uint8_t> pixels;
    };
    // Encodes one frame on a worker thread; false when it failed, with the reason in `error`.
    // Workers do not log: the logger belongs to the renderer's thread.
    using Encode = std::function<bool(const Frame&, std::string& error)>;

    EncoderQueue(int workers, size_t capacity, Encode encode);
    // Finishes first when Finish was not called.
    ~EncoderQueue();
    EncoderQueue(const EncoderQueue&) = delete;
    EncoderQueue& operator=(const EncoderQueue&) = delete;

    // A buffer of `bytes` for the next frame: one given back by an encoded frame when there is one.
    std::vector<uint8_t> TakeBuffer(size_t bytes);
    // Queues `frame`, waiting while the queue is full. False, the frame dropped, once an encode has
    // failed: nothing more is encoded after a failure.
    bool Push(Frame frame);
    // Waits until every queued frame is encoded and ends the workers. False when an encode failed.
    bool Finish();
    bool Failed() const;
    // The reason of the first failed encode; empty while none failed.
    std::string FirstError() const;

    // Encoder threads for numbered files: one per core beside the renderer's, at least one and at
    // most kMaxWorkers.
    static int DefaultWorkers();
    static constexpr int kMaxWorkers = 8;

private:
    void Work();

    Encode encode;
    size_t capacity;
    mutable std::mutex mutex;
    std::condition_variable changed;
    std::deque<Frame> waiting;
    std::vector<std::vector<uint8_t>> pool;
    bool failed = false;
    std::string firstError;
    bool closing = false;
    std::vector<std::thread> threads;
};
