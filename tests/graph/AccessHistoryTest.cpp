#include "graph/AccessHistory.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using History = AccessHistory<int>;
constexpr int kAhead = static_cast<int>(History::kAhead);

// Walks one round through `items`, the first beginning it; gives what each step was told to ask
// for, -1 for nothing.
std::vector<int> Round(History& history, const std::vector<int>& items) {
    std::vector<int> hints;
    for (size_t step = 0; step < items.size(); ++step) {
        const int* ahead = history.Met(items[step], step == 0);
        hints.push_back(ahead != nullptr ? *ahead : -1);
    }
    return hints;
}

std::vector<int> Range(int first, int last) {
    std::vector<int> items;
    for (int item = first; item < last; ++item) {
        items.push_back(item);
    }
    return items;
}

// What each of `steps` steps is told when the round before was `last`: the item kAhead steps on
// in `last`, -1 past its end.
std::vector<int> HintsFrom(const std::vector<int>& last, size_t steps) {
    std::vector<int> hints;
    for (size_t step = 0; step < steps; ++step) {
        const size_t ahead = step + kAhead;
        hints.push_back(ahead < last.size() ? last[ahead] : -1);
    }
    return hints;
}

TEST(AccessHistory, TellsTheItemMetAFewStepsOnInTheRoundBefore) {
    History history;
    const std::vector<int> round = Range(100, 140);
    for (int item = 0; item < 40; ++item) {  // before any round: neither kept nor told
        EXPECT_EQ(history.Met(item, false), nullptr);
    }
    EXPECT_EQ(Round(history, round), std::vector<int>(round.size(), -1));  // nothing known yet
    EXPECT_EQ(Round(history, round), HintsFrom(round, round.size()));
    EXPECT_EQ(Round(history, round), HintsFrom(round, round.size()));
}

// A round that differs is told what the one before it met, and is what the next one is told.
TEST(AccessHistory, FollowsAWalkThatChanges) {
    struct Case {
        const char* what;
        std::vector<int> before;
        std::vector<int> after;
    };
    std::vector<int> inserted = Range(0, 40);
    inserted.insert(inserted.begin() + 10, 99);
    std::vector<int> dropped = Range(0, 40);
    dropped.erase(dropped.begin() + 10);
    const Case cases[] = {
        {"one more item", Range(0, 40), inserted},
        {"one item fewer", Range(0, 40), dropped},
        {"other items", Range(0, 40), Range(200, 240)},
        {"longer", Range(0, 20), Range(0, 60)},
    };
    for (const Case& test : cases) {
        History history;
        Round(history, test.before);
        EXPECT_EQ(Round(history, test.after), HintsFrom(test.before, test.after.size()))
            << test.what;
        EXPECT_EQ(Round(history, test.after), HintsFrom(test.after, test.after.size()))
            << test.what;
    }
}

TEST(AccessHistory, KeepsNoMoreThanTheLongestRound) {
    History history;
    const std::vector<int> round = Range(0, static_cast<int>(History::kLongest) + 100);
    Round(history, round);
    const std::vector<int> hints = Round(history, round);
    const size_t last = History::kLongest - kAhead - 1;  // the last step told anything
    EXPECT_EQ(hints[last], round[History::kLongest - 1]);
    EXPECT_EQ(hints[last + 1], -1);
    EXPECT_EQ(hints.back(), -1);
}

}  // namespace
