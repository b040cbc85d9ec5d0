#include "document/PayloadReader.h"

#include <gtest/gtest.h>

#include "ProbeNode.h"

namespace {

class Reader final : public PayloadReader {
public:
    void Read(JSONDeserializer&, const JSONReader&, Node&) const override {}
};

class DerivedProbe final : public ProbeNode {};

// The table remembers its answers; a registration after a lookup must still be seen.
TEST(PayloadReaderTable, FindsTheExactClassAndTheLastRegistrationEvenAfterALookup) {
    PayloadReaderTable table;
    const Reader first;
    const Reader second;
    ProbeNode probe;
    DerivedProbe derived;
    StandInNode other;

    EXPECT_EQ(table.Find(probe), nullptr);
    table.Register(typeid(ProbeNode), &first);
    EXPECT_EQ(table.Find(probe), &first);
    EXPECT_EQ(table.Find(derived), nullptr);  // a derived class has no reader of its own
    EXPECT_EQ(table.Find(other), nullptr);

    table.Register(typeid(ProbeNode), &second);
    table.Register(typeid(DerivedProbe), &first);
    EXPECT_EQ(table.Find(probe), &second);
    EXPECT_EQ(table.Find(derived), &first);
    EXPECT_EQ(table.Find(other), nullptr);

    // The class asked for last is remembered apart: asked again, and registered anew.
    EXPECT_EQ(table.Find(probe), &second);
    EXPECT_EQ(table.Find(probe), &second);
    table.Register(typeid(ProbeNode), &first);
    EXPECT_EQ(table.Find(probe), &first);
}

}  // namespace
