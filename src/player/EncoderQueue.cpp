/*
 * One mutex guards the waiting frames, the buffer pool and the flags. One condition variable
 * serves both Push, waiting for room, and idle workers, waiting for frames, hence notify_all
 * throughout. Pixel buffers go round from TakeBuffer through Push and Work back to the pool. A
 * failed encode wakes everyone: Push then refuses frames and the workers end.
 */
#include "player/EncoderQueue.h"

#include <sched.h>

#include <algorithm>

// A capacity or worker count of 0 is raised to 1, since either could leave Push waiting forever.
EncoderQueue::EncoderQueue(int workers, size_t capacity, Encode encode)
    : encode(std::move(encode)), capacity(std::max<size_t>(capacity, 1)) {
    for (int worker = 0; worker < std::max(workers, 1); ++worker) {
        threads.emplace_back([this] { Work(); });
    }
}

EncoderQueue::~EncoderQueue() {
    Finish();
}

std::vector<uint8_t> EncoderQueue::TakeBuffer(size_t bytes) {
    std::vector<uint8_t> buffer;
    {
        const std::lock_guard<std::mutex> lock(mutex);
        if (!pool.empty()) {
            buffer = std::move(pool.back());
            pool.pop_back();
        }
    }
    // A reused buffer of the same size keeps its old pixels, so the caller must overwrite all of
    // them.
    buffer.resize(bytes);
    return buffer;
}

bool EncoderQueue::Push(Frame frame) {
    std::unique_lock<std::mutex> lock(mutex);
    changed.wait(lock, [this] { return failed || waiting.size() < capacity; });
    if (failed) {
        return false;
    }
    waiting.push_back(std::move(frame));
    changed.notify_all();
    return true;
}

bool EncoderQueue::Finish() {
    {
        const std::lock_guard<std::mutex> lock(mutex);
        // Set under the lock so that a worker between testing its condition and going to sleep
        // cannot miss the wake-up.
        closing = true;
    }
    changed.notify_all();
    for (std::thread& thread : threads) {
        if (thread.joinable()) {
            thread.join();
        }
    }
    threads.clear();
    return !Failed();
}

bool EncoderQueue::Failed() const {
    const std::lock_guard<std::mutex> lock(mutex);
    return failed;
}

std::string EncoderQueue::FirstError() const {
    const std::lock_guard<std::mutex> lock(mutex);
    return firstError;
}

// The cores this process may run on (taskset narrows them), not all the machine's.
int EncoderQueue::DefaultWorkers() {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    const int cores = sched_getaffinity(0, sizeof(allowed), &allowed) == 0
                          ? CPU_COUNT(&allowed)
                          : static_cast<int>(std::thread::hardware_concurrency());
    // 4 cores give 3 workers, 16 give 8, and a single core, or an unknown count of 0, still gives
    // 1.
    return std::clamp(cores - 1, 1, kMaxWorkers);
}

// Takes frames until the queue is closed and empty; after a failure drops what is left.
void EncoderQueue::Work() {
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
        changed.wait(lock, [this] { return closing || failed || !waiting.empty(); });
        // Closing alone does not end a worker: while frames wait, it goes on taking them.
        if (failed || waiting.empty()) {
            waiting.clear();
            return;
        }
        Frame frame = std::move(waiting.front());
        waiting.pop_front();
        changed.notify_all();
        lock.unlock();
        std::string error;
        const bool encoded = encode(frame, error);
        lock.lock();
        if (!encoded && !failed) {
            failed = true;
            firstError = error;
        }
        pool.push_back(std::move(frame.pixels));
        changed.notify_all();
    }
}
