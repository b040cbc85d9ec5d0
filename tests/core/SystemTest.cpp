/*
 * Runs System::ReadFile and System::ReadFilesInFolder on real files and folders inside a
 * TempFolder and checks both the result and what is logged. Expected lines are compared as literal
 * text, prefix included, so a change to a function name, number or wording in the log output fails
 * here. Captures are made after the files are set up, just before the calls under test.
 */
#include "core/System.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "LogCapture.h"
#include "TempFolder.h"

namespace {

TEST(ReadFile, ReturnsTheBytesFollowedByAZero) {
    TempFolder folder;
    // The explicit length of 8 keeps the zero in the middle, where a plain C string would end.
    // With "\r\n" and 0xff beside it, the content shows any translation of line ends or
    // characters.
    const std::string bytes("line\r\n\0\xff", 8);
    const std::string path = folder.Write("caf\xc3\xa9.txt", bytes);
    LogCapture capture;
    const auto buffer = System::ReadFile(path);
    ASSERT_TRUE(buffer);
    // The 8 bytes give a buffer of 9: whoever needs the length of the file must take one off.
    ASSERT_EQ(buffer->size(), bytes.size() + 1);
    EXPECT_EQ(std::string(buffer->data(), bytes.size()), bytes);
    EXPECT_EQ(buffer->back(), '\0');
    ASSERT_EQ(capture.Lines().size(), 1u);
    EXPECT_EQ(capture.Lines()[0].level, LogLevel::Info);
    EXPECT_EQ(capture.Lines()[0].utf8, "[System::ReadFile():27]: Reading file done: " + path);
}

TEST(ReadFile, AnEmptyFileIsASingleZero) {
    TempFolder folder;
    const auto buffer = System::ReadFile(folder.Write("empty", ""));
    ASSERT_TRUE(buffer);
    // An empty file is a success with one element, unlike a failure, which gives no buffer.
    EXPECT_EQ(*buffer, std::vector<char>{'\0'});
}

TEST(ReadFile, ReportsWhatCannotBeRead) {
    TempFolder folder;
    const std::string missing = folder.Path() + "missing.txt";
    const std::string directory = folder.MakeFolder("directory.shader");
    LogCapture capture;
    EXPECT_FALSE(System::ReadFile(missing));
    EXPECT_FALSE(System::ReadFile(directory));
    // The two fail at different steps: the missing file cannot be opened, while the directory gets
    // past opening and fails when read.
    ASSERT_EQ(capture.Lines().size(), 2u) << capture.Dump();
    EXPECT_EQ(capture.Lines()[0].utf8,
              "[System::ReadFile():9]: Cannot open file for read: " + missing);
    EXPECT_EQ(capture.Lines()[1].utf8, "[System::ReadFile():22]: Cannot read file: " + directory);
    EXPECT_EQ(capture.Count(LogLevel::Error), 2u);
}

// A sparse file: 4 GiB long without taking the space.
TEST(ReadFile, RefusesFilesOf4GiBOrMore) {
    TempFolder folder;
    const std::string path = folder.Write("huge", "");
    std::error_code error;
    // The overload with an error code does not throw when the file system refuses the size, so the
    // test can skip instead of failing. The 1 must be 64 bits wide, as shifting a 32-bit int by 32
    // is undefined.
    std::filesystem::resize_file(path, uint64_t{1} << 32, error);
    if (error) {
        GTEST_SKIP() << "the temporary folder cannot hold a sparse 4 GiB file: " << error.message();
    }
    LogCapture capture;
    EXPECT_FALSE(System::ReadFile(path));
    EXPECT_EQ(capture.CountContaining(LogLevel::Error,
                                      "[System::ReadFile():22]: Cannot read file: " + path),
              1u);
}

TEST(ReadFilesInFolder, ListsEveryEntrySortedByName) {
    TempFolder folder;
    folder.Write("b.shader", "");
    folder.Write("A.txt", "");
    folder.MakeFolder("a");
    // An entry already in the list must survive: results are appended, which is why the list is
    // cleared by hand before the second search.
    std::vector<std::string> list = {"kept"};
    LogCapture capture;
    System::ReadFilesInFolder(folder.Path(), "*", list);
    const std::string& p = folder.Path();
    // "*" matches folders too, "." and ".." among them. The order is by byte value, so "A.txt"
    // (65) comes before "a" (97).
    EXPECT_EQ(list, (std::vector<std::string>{"kept", p + ".", p + "..", p + "A.txt", p + "a",
                                              p + "b.shader"}));
    EXPECT_EQ(capture.Lines().size(), 0u);

    list.clear();
    System::ReadFilesInFolder(folder.Path(), "*.shader", list);
    EXPECT_EQ(list, std::vector<std::string>{p + "b.shader"});
}

TEST(ReadFilesInFolder, ReportsWhatIsNoFolderOrMatchesNothing) {
    TempFolder folder;
    const std::string file = folder.Write("file.txt", "x");
    const std::string before = std::filesystem::current_path().string();
    // A file used as a folder, a folder that does not exist, and a real one where nothing matches:
    // all three give the same single Error line.
    for (const std::string& path : {file + "/", folder.Path() + "missing/", folder.Path()}) {
        SCOPED_TRACE(path);
        std::vector<std::string> list;
        LogCapture capture;
        System::ReadFilesInFolder(path, "*.none", list);
        EXPECT_TRUE(list.empty());
        ASSERT_EQ(capture.Lines().size(), 1u);
        EXPECT_EQ(capture.Lines()[0].level, LogLevel::Error);
        EXPECT_EQ(capture.Lines()[0].utf8,
                  "[System::ReadFilesInFolder():41]: Cannot read folder: " + path);
    }
    // The searches, failed ones included, must leave the working directory of the process as it
    // was.
    EXPECT_EQ(std::filesystem::current_path().string(), before);
}

}  // namespace
