#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "document/NodeIds.h"

namespace {

NodePtr MakeNode() {
    return std::make_shared<Node>();
}

// Ids in the range kept by id and outside it.
TEST(NodeIds, FindsWhatWasSetUnderEveryKindOfId) {
    const int32_t lastById = 2 * 4 + 63;  // 4 entries reserved
    const std::vector<int32_t> byId = {0, 1, 7, lastById};
    const std::vector<int32_t> outside = {lastById + 1, 1000, -1, -1000, INT32_MAX, INT32_MIN};
    const std::vector<int32_t> farApart = {1 << 20, 2 << 20, 3 << 20, 4 << 20, 5 << 20};
    std::vector<int32_t> ids = byId;
    ids.insert(ids.end(), outside.begin(), outside.end());
    ids.insert(ids.end(), farApart.begin(), farApart.end());
    NodeIds table;
    table.Reserve(4);
    std::vector<NodePtr> nodes;
    for (int32_t id : ids) {
        nodes.push_back(MakeNode());
        table.Set(id, nodes.back());
    }
    for (size_t i = 0; i < ids.size(); ++i) {
        EXPECT_EQ(table.Find(ids[i]), nodes[i]) << "id " << ids[i];
    }
    for (int32_t missing : {2, 70, 999, -2, 7 << 20}) {
        EXPECT_EQ(table.Find(missing), nullptr) << "id " << missing;
    }
}

TEST(NodeIds, IdsSetBeforeTheRangeGrewAreStillFound) {
    NodeIds table;
    std::vector<NodePtr> nodes;
    for (int32_t id = 0; id < 3000; ++id) {  // set first, reserved after: as entries stream in
        nodes.push_back(MakeNode());
        table.Set(id, nodes.back());
        table.Reserve(static_cast<size_t>(id) / 4);
    }
    const NodePtr newer = MakeNode();
    table.Set(2999, newer);
    for (int32_t id = 0; id < 2999; ++id) {
        EXPECT_EQ(table.Find(id), nodes[static_cast<size_t>(id)]) << "id " << id;
    }
    EXPECT_EQ(table.Find(2999), newer);
    EXPECT_EQ(table.Find(3000), nullptr);
}

TEST(NodeIds, AnIdSetAgainNamesTheNewerNode) {
    NodeIds table;
    table.Reserve(2);
    for (int32_t id : {1, 5000, -3}) {
        const NodePtr first = MakeNode();
        const NodePtr second = MakeNode();
        table.Set(id, first);
        table.Set(id, second);
        EXPECT_EQ(table.Find(id), second) << "id " << id;
    }
}

TEST(NodeIds, GrowsPastAnyNumberOfScatteredIds) {
    NodeIds table;  // nothing reserved: no id is kept by id
    std::vector<NodePtr> nodes;
    for (int32_t i = 0; i < 5000; ++i) {
        nodes.push_back(MakeNode());
        table.Set(i * 7919 - 20000000, nodes.back());
    }
    for (int32_t i = 0; i < 5000; ++i) {
        EXPECT_EQ(table.Find(i * 7919 - 20000000), nodes[static_cast<size_t>(i)]);
    }
    EXPECT_EQ(table.Find(3), nullptr);
}

}  // namespace
