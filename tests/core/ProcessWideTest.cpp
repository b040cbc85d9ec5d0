#include "core/ProcessWide.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/StderrLogSink.h"

namespace {

class Service : public ProcessWide<Service> {};
class OtherService : public ProcessWide<OtherService> {};

TEST(ProcessWide, TheNewestLiveObjectIsReachedUntilItGoes) {
    EXPECT_EQ(Service::TryGet(), nullptr);
    auto outer = std::make_unique<Service>();
    EXPECT_EQ(&Service::Get(), outer.get());
    {
        Service inner;
        EXPECT_EQ(&Service::Get(), &inner);
        EXPECT_EQ(OtherService::TryGet(), nullptr);  // one list per class
    }
    EXPECT_EQ(Service::TryGet(), outer.get());
    outer.reset();
    EXPECT_EQ(Service::TryGet(), nullptr);
}

// On the ordinary path a missing object is a program error: the program stops with a line that
// names the class instead of going on with a null reference.
TEST(ProcessWideDeathTest, GetWithoutALiveObjectStopsWithAnErrorLine) {
    EXPECT_DEATH(
        {
            StderrLogSink::Register();
            OtherService::Get();
        },
        "There is no .*OtherService: it is used before it was made or after it was destroyed");
}

}  // namespace
