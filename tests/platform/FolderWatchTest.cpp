#include "platform/FolderWatch.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "TempFolder.h"

namespace {

using Paths = std::vector<std::string>;

// A watched demo folder with a stub folder below it. Time is what the test says it is: a burst
// ends 100 ms after its last event.
class FolderWatchTest : public testing::Test {
protected:
    void SetUp() override {
        folder.Write("demo.lumo", "{}");
        folder.Write("engine/main/uber.shader", "a");
        folder.Write("engine/main/material/solid.shader", "b");
        ASSERT_TRUE(watch.Watch(folder.Path(), false));
        ASSERT_TRUE(watch.Watch(folder.Path() + "engine/main/", true));
    }

    // The change set once the burst is over, after checking that it is still open just before.
    Paths BurstEndingAt(uint32_t lastEvent) {
        EXPECT_TRUE(watch.Poll(lastEvent).empty());
        EXPECT_TRUE(watch.Poll(lastEvent + 99).empty()) << "the burst ended too early";
        return watch.Poll(lastEvent + 100);
    }

    std::string In(const std::string& relative) const { return folder.Path() + relative; }

    TempFolder folder;
    FolderWatch watch;
};

TEST_F(FolderWatchTest, WatchesTheFoldersBelowTheStubFolder) {
    EXPECT_EQ(watch.GetFolders(),
              (Paths{folder.Path(), In("engine/main/"), In("engine/main/material/")}));
    EXPECT_TRUE(watch.Poll(1000).empty());
}

// An editor that writes a new file and renames it over the old one: the name saved is seen.
TEST_F(FolderWatchTest, RenameOnSaveIsSeen) {
    folder.Write("demo.lumo.tmp", "{\"nodes\": []}");
    ASSERT_EQ(std::rename(In("demo.lumo.tmp").c_str(), In("demo.lumo").c_str()), 0);
    const Paths burst = BurstEndingAt(500);
    EXPECT_EQ(burst, (Paths{In("demo.lumo"), In("demo.lumo.tmp")}));
    // The watch is on the folder: a second save the same way is seen as well.
    folder.Write("demo.lumo.tmp", "{}");
    ASSERT_EQ(std::rename(In("demo.lumo.tmp").c_str(), In("demo.lumo").c_str()), 0);
    EXPECT_EQ(BurstEndingAt(900), burst);
}

TEST_F(FolderWatchTest, DeleteAndRecreateAreSeen) {
    std::filesystem::remove(In("engine/main/material/solid.shader"));
    EXPECT_EQ(BurstEndingAt(10), (Paths{In("engine/main/material/solid.shader")}));
    folder.Write("engine/main/material/solid.shader", "c");
    EXPECT_EQ(BurstEndingAt(300), (Paths{In("engine/main/material/solid.shader")}));
}

// Ten writes, each 50 ms after the one before, are one burst that ends 100 ms after the last.
TEST_F(FolderWatchTest, ABurstOfWritesIsOneChangeSet) {
    for (uint32_t write = 0; write < 10; ++write) {
        folder.Write("engine/main/uber.shader", "a" + std::to_string(write));
        EXPECT_TRUE(watch.Poll(write * 50).empty()) << "write " << write;
        EXPECT_TRUE(watch.IsBurstOpen());
    }
    EXPECT_EQ(BurstEndingAt(450), (Paths{In("engine/main/uber.shader")}));
    EXPECT_TRUE(watch.Poll(2000).empty());
}

// A folder made below the stub folder is watched from then on, folders made inside it too.
TEST_F(FolderWatchTest, NewFoldersBelowAreWatched) {
    folder.MakeFolder("engine/main/post");
    EXPECT_EQ(BurstEndingAt(0), (Paths{In("engine/main/post")}));
    folder.Write("engine/main/post/blur.shader", "d");
    EXPECT_EQ(BurstEndingAt(200), (Paths{In("engine/main/post/blur.shader")}));
    EXPECT_EQ(watch.GetFolders().size(), 4u);
}

// Only the demo folder itself is watched, not what lies beside the stub folder below it.
TEST_F(FolderWatchTest, TheDemoFolderIsWatchedAlone) {
    folder.Write("other/readme.txt", "x");
    const Paths burst = BurstEndingAt(0);
    EXPECT_EQ(burst, (Paths{In("other")}));
    folder.Write("other/readme.txt", "y");
    EXPECT_TRUE(BurstEndingAt(200).empty());
}

TEST(FolderWatch, AMissingFolderIsAnError) {
    FolderWatch watch;
    EXPECT_FALSE(watch.Watch("/nonexistent-lumo-folder/", true));
    EXPECT_TRUE(watch.Poll(1000).empty());
}

}  // namespace
