#include "graph/CompactList.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<int> Items(const CompactList<int>& list) {
    return std::vector<int>(list.begin(), list.end());
}

TEST(CompactList, GrowsAndErasesInOrderLikeAVector) {
    static_assert(sizeof(CompactList<void*>) == 2 * sizeof(void*));
    CompactList<int> list;
    std::vector<int> expected;
    EXPECT_TRUE(list.empty());
    for (int i = 0; i < 100; ++i) {  // through several reallocations
        list.push_back(i);
        expected.push_back(i);
    }
    EXPECT_EQ(Items(list), expected);
    for (const int index : {50, 0, 97}) {  // middle, first, last
        list.erase(list.begin() + index);
        expected.erase(expected.begin() + index);
        EXPECT_EQ(Items(list), expected) << index;
    }
    EXPECT_EQ(list.front(), 1);
    EXPECT_EQ(list[list.size() - 1], 98);
    list.clear();
    EXPECT_TRUE(list.empty());
    list.push_back(7);  // the storage is kept and reused
    EXPECT_EQ(Items(list), std::vector<int>{7});
}

}  // namespace
