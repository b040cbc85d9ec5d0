/*
 * Puts the list and a std::vector through the same pushes and erases and compares their contents,
 * for lists with room for 0, 1 and 4 items in the object itself. A second test compares addresses
 * to tell whether the items still lie inside the list object.
 */
#include "graph/CompactList.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

template <class List>
std::vector<int> Items(const List& list) {
    return std::vector<int>(list.begin(), list.end());
}

// The same steps on a list and on a vector, through the move from local to heap storage.
template <uint32_t Local>
void GrowsAndErasesInOrderLikeAVector() {
    CompactList<int, Local> list;
    std::vector<int> expected;
    EXPECT_TRUE(list.empty());
    for (int i = 0; i < 100; ++i) {  // through several reallocations
        list.push_back(i);
        expected.push_back(i);
        // The move out of local storage comes by the fifth push at the latest, so the first six
        // are compared one by one and the rest once at the end.
        if (i < 6) {
            EXPECT_EQ(Items(list), expected) << i;
        }
    }
    EXPECT_EQ(Items(list), expected);
    // Each erase shortens the list: after two of them 98 items are left, so the last index is 97.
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

TEST(CompactList, GrowsAndErasesInOrderLikeAVector) {
    static_assert(sizeof(CompactList<void*>) == 2 * sizeof(void*));
    static_assert(sizeof(CompactList<void*, 1>) ==
                  2 * sizeof(void*));  // one in the pointer's place
    static_assert(sizeof(CompactList<void*, 4>) == 5 * sizeof(void*));
    GrowsAndErasesInOrderLikeAVector<0>();
    GrowsAndErasesInOrderLikeAVector<1>();
    GrowsAndErasesInOrderLikeAVector<4>();
}

TEST(CompactList, ShortListsStayInTheObject) {
    CompactList<int, 4> list;
    for (int i = 0; i < 4; ++i) {
        list.push_back(i);
    }
    auto inside = [&list] {
        // Compared as integers, since ordering pointers into different objects has no specified
        // result.
        const auto object = reinterpret_cast<uintptr_t>(&list);
        const auto first = reinterpret_cast<uintptr_t>(list.begin());
        return first >= object && first < object + sizeof(list);
    };
    EXPECT_TRUE(inside());
    list.push_back(4);
    EXPECT_FALSE(inside());
    EXPECT_EQ(Items(list), (std::vector<int>{0, 1, 2, 3, 4}));
}

}  // namespace
