/*
 * Scans temporary folder trees with ScanStubFolder and checks the StubLibrary it fills: which
 * files become stubs, what they are called and what the scan logs. A test builds its tree before
 * the scan, then compares the library's names with an exact list, so an extra stub fails as surely
 * as a missing one. Where messages matter, a LogCapture is created just before the scan and
 * examined after it.
 */
#include "shaders/StubScan.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "LogCapture.h"
#include "TempFolder.h"
#include "shaders/StubLibrary.h"

namespace {

std::vector<std::string> NamesIn(const StubLibrary& library) {
    std::vector<std::string> names;
    for (const auto& [name, stub] : library.GetStubs()) {
        names.push_back(name);
    }
    return names;
}

// The suffix match is case-sensitive, and a name that does not match is tried as a folder: hence
// the folder errors for X.SHADER and x.shader.bak. A folder that does match is tried as a file, so
// inside.shader is never reached.
TEST(ScanStubFolder, AddsTheStubFilesOfTheWholeTree) {
    TempFolder folder;
    const std::string root = folder.MakeFolder("engine/main/");
    folder.Write("engine/main/a.shader", ":name \"a\"\r\n");
    folder.Write("engine/main/b/c.shader", ":name \"c\"\r\n:param float x\r\n");
    folder.Write("engine/main/x.shader.bak", ":name \"bak\"\r\n");
    folder.Write("engine/main/X.SHADER", ":name \"upper\"\r\n");
    folder.Write("engine/main/empty.shader", "");
    folder.Write("engine/main/dir.shader/inside.shader", ":name \"inside\"\r\n");
    // The current directory belongs to the whole process; a scan that moved it would disturb later
    // relative paths.
    const std::string before = std::filesystem::current_path().string();

    StubLibrary library;
    LogCapture capture;
    ScanStubFolder(root, library);

    EXPECT_EQ(NamesIn(library), (std::vector<std::string>{"a", "b/c", "empty"}));
    ASSERT_TRUE(library.GetStub("b/c")->GetMetadata());
    EXPECT_EQ(library.GetStub("b/c")->GetMetadata()->name, "c");
    EXPECT_NE(library.GetStub("b/c")->FindSlot("x"), nullptr);
    EXPECT_EQ(library.GetStub("empty")->GetMetadata(), nullptr);  // read, but nothing to analyse

    // Entries in name order; a folder named like a stub cannot be read and is skipped whole.
    const std::vector<std::string> expected = {
        "2 [System::ReadFilesInFolder():41]: Cannot read folder: " + root + "X.SHADER/",
        "0 [System::ReadFile():27]: Reading file done: " + root + "a.shader",
        "0 [System::ReadFile():27]: Reading file done: " + root + "b/c.shader",
        "2 [System::ReadFile():22]: Cannot read file: " + root + "dir.shader",
        "0 [System::ReadFile():27]: Reading file done: " + root + "empty.shader",
        "2 [System::ReadFilesInFolder():41]: Cannot read folder: " + root + "x.shader.bak/",
    };
    // Comparing the whole log as one text makes an additional, missing or reordered message fail.
    // Upper case sorts first, so X.SHADER precedes a.shader.
    EXPECT_EQ(capture.Dump(), [&] {
        std::string dump;
        for (const std::string& line : expected) {
            dump += line + "\n";
        }
        return dump;
    }());
    EXPECT_EQ(std::filesystem::current_path().string(), before);
}

// Folders of the root itself stay out of the name; those below it are kept, and only the extension
// is dropped.
TEST(ScanStubFolder, NamesStubsRelativeToTheRoot) {
    TempFolder folder;
    const std::string root = folder.MakeFolder("demo/engine/main/");
    folder.Write("demo/engine/main/material/solid/solidPass-vertex.shader", ":name \"v\"\n");
    StubLibrary library;
    ScanStubFolder(root, library);
    EXPECT_EQ(NamesIn(library), std::vector<std::string>{"material/solid/solidPass-vertex"});
}

TEST(ScanStubFolder, SkipsAFolderLinkedIntoItself) {
    TempFolder folder;
    const std::string root = folder.MakeFolder("engine/main/");
    folder.Write("engine/main/sub/s.shader", ":name \"s\"\n");
    // Relative link targets resolve from the folder holding the link: sub/up leads to the root and
    // sub/here to sub itself. Following either would find s.shader again under a longer name.
    std::filesystem::create_directory_symlink("..", root + "sub/up");
    std::filesystem::create_directory_symlink(".", root + "sub/here");
    StubLibrary library;
    LogCapture capture;
    ScanStubFolder(root, library);
    EXPECT_EQ(NamesIn(library), std::vector<std::string>{"sub/s"});
    EXPECT_EQ(
        capture.CountContaining(LogLevel::Error, "Folder loop, skipped: " + root + "sub/here/"),
        1u);
    EXPECT_EQ(capture.CountContaining(LogLevel::Error, "Folder loop, skipped: " + root + "sub/up/"),
              1u);
}

TEST(ScanStubFolder, AMissingRootAddsNothing) {
    TempFolder folder;
    StubLibrary library;
    LogCapture capture;
    ScanStubFolder(folder.Path() + "engine/main/", library);
    EXPECT_TRUE(library.GetStubs().empty());
    EXPECT_EQ(capture.CountContaining(LogLevel::Error, "Cannot read folder: "), 1u);
}

}  // namespace
