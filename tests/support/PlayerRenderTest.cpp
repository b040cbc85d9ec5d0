/*
 * Fills the stub library before making the post-processor, which is built from it, and releases
 * the two in the opposite order after each test.
 */
#include "PlayerRenderTest.h"

#include <string>

#include "shaders/StubScan.h"

void PlayerRenderTest::SetUp() {
    GLTest::SetUp();
    ASSERT_FALSE(HasFatalFailure());
    library = std::make_unique<StubLibrary>();
    ScanStubFolder(std::string(LUMO_SOURCE_DIR) + "/engine/main/", *library);
    ASSERT_NE(library->FindStub("uber"), nullptr);
    postProcessor = std::make_unique<PostProcessor>();
}

void PlayerRenderTest::TearDown() {
    postProcessor.reset();
    library.reset();
}
