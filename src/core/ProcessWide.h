#pragma once

#include <algorithm>
#include <typeinfo>
#include <vector>

// Stops the program after an Error line naming the class: a process-wide object was asked for
// on the ordinary path while none lives.
[[noreturn]] void ReportMissingProcessWide(const std::type_info& type);

// Process-wide state comes in two lifetimes, each made one way:
//
// - Made by the entry at start-up and destroyed at shutdown in a fixed order (the OpenGL layer,
//   the resource cache, the stub library, the post-processor): the class derives from
//   ProcessWide<T> below and is reached through T::Get().
// - Made during static start-up and kept to the end (the message queue, the node class registry,
//   the callback sets, the tables and scratch lists of single units): one object made with `new`
//   by the function or definition that first needs it and never destroyed, because nodes that
//   static objects hold are released at exit and may still post, log or unregister then:
//       MessageQueue& MessageQueue::Get() { static auto* queue = new MessageQueue(); ... }
//       CallbackSet<float>& frameCallbacks = *new CallbackSet<float>();
//
// Base of the objects of the first kind:
//     class ResourceCache : public ProcessWide<ResourceCache> { ... };
// While one lives it is reachable from anywhere; when several do (tests nest them), the newest.
//
// Get() is the ordinary path: the object exists, and its absence is a program error that stops
// the program. TryGet() is only for the places where absence is normal: destructors that may run
// after the object is gone, and work that goes on without OpenGL (the loader without a window,
// the fuzz targets), which then report what they could not do.
template <class T>
class ProcessWide {
public:
    static T& Get() {
        T* live = TryGet();
        if (live == nullptr) {
            ReportMissingProcessWide(typeid(T));
        }
        return *live;
    }

    // Null while none lives.
    static T* TryGet() {
        const std::vector<ProcessWide*>& live = Live();
        return live.empty() ? nullptr : static_cast<T*>(live.back());
    }

    ProcessWide(const ProcessWide&) = delete;
    ProcessWide& operator=(const ProcessWide&) = delete;

protected:
    ProcessWide() { Live().push_back(this); }
    ~ProcessWide() {
        std::vector<ProcessWide*>& live = Live();
        live.erase(std::remove(live.begin(), live.end(), this), live.end());
    }

private:
    // Oldest first. Never destroyed, so an object that outlives static destruction can still
    // take itself out.
    static std::vector<ProcessWide*>& Live() {
        static auto* live = new std::vector<ProcessWide*>();
        return *live;
    }
};
