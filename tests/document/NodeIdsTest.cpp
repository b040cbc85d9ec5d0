/*
 * Fills a NodeIds table through Set and reads it back through Find, which answers with the place
 * last set for an id or with kNone. Reserve decides which ids are kept by id, and the tests put
 * ids on both sides of that range. Where an id is held cannot be seen from here, so the answers of
 * Find are the whole check.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "document/NodeIds.h"

namespace {

// Ids in the range kept by id and outside it.
TEST(NodeIds, FindsWhatWasSetUnderEveryKindOfId) {
    // That is 71, so 71 closes the list inside the range and 72 opens the one outside it.
    const int32_t lastById = 2 * 4 + 63;  // 4 entries reserved
    const std::vector<int32_t> byId = {0, 1, 7, lastById};
    const std::vector<int32_t> outside = {lastById + 1, 1000, -1, -1000, INT32_MAX, INT32_MIN};
    const std::vector<int32_t> farApart = {1 << 20, 2 << 20, 3 << 20, 4 << 20, 5 << 20};
    std::vector<int32_t> ids = byId;
    ids.insert(ids.end(), outside.begin(), outside.end());
    ids.insert(ids.end(), farApart.begin(), farApart.end());
    NodeIds table;
    table.Reserve(4);
    for (size_t place = 0; place < ids.size(); ++place) {
        table.Set(ids[place], place);
    }
    for (size_t place = 0; place < ids.size(); ++place) {
        EXPECT_EQ(table.Find(ids[place]), place) << "id " << ids[place];
    }
    // 2 and 70 are gaps inside the range; 999 and -2 sit right beside ids that were set.
    for (int32_t missing : {2, 70, 999, -2, 7 << 20}) {
        EXPECT_EQ(table.Find(missing), NodeIds::kNone) << "id " << missing;
    }
}

TEST(NodeIds, IdsSetBeforeTheRangeGrewAreStillFound) {
    NodeIds table;
    for (int32_t id = 0; id < 3000; ++id) {  // set first, reserved after: as entries stream in
        table.Set(id, static_cast<size_t>(id) + 10);
        // Going by 2 * n + 63 from the first test, id 1000 is set while the range ends at 561 (249
        // reserved) and lies inside it once 749 are reserved, at 1561.
        table.Reserve(static_cast<size_t>(id) / 4);
    }
    table.Set(2999, 0);  // the first place is a place like any other
    for (int32_t id = 0; id < 2999; ++id) {
        EXPECT_EQ(table.Find(id), static_cast<size_t>(id) + 10) << "id " << id;
    }
    EXPECT_EQ(table.Find(2999), 0u);
    EXPECT_EQ(table.Find(3000), NodeIds::kNone);
}

TEST(NodeIds, AnIdSetAgainNamesTheNewerNode) {
    NodeIds table;
    table.Reserve(2);
    for (int32_t id : {1, 5000, -3}) {
        table.Set(id, 7);
        table.Set(id, 8);
        EXPECT_EQ(table.Find(id), 8u) << "id " << id;
    }
}

TEST(NodeIds, GrowsPastAnyNumberOfScatteredIds) {
    NodeIds table;  // nothing reserved: no id is kept by id
    for (int32_t i = 0; i < 5000; ++i) {
        // The ids run from -20000000 to 19587081, all different and within int32_t.
        table.Set(i * 7919 - 20000000, static_cast<size_t>(i));
    }
    for (int32_t i = 0; i < 5000; ++i) {
        EXPECT_EQ(table.Find(i * 7919 - 20000000), static_cast<size_t>(i));
    }
    // The nearest ids set are -4525 and 3394.
    EXPECT_EQ(table.Find(3), NodeIds::kNone);
}

}  // namespace
