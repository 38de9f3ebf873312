// A restored generator draws again what it drew after the save, however much
// was drawn in between, and a save does not disturb the numbers.
#include "demo/RandomState.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace {

std::vector<int> draw(int count) {
    std::vector<int> numbers;
    for (int i = 0; i < count; ++i) numbers.push_back(std::rand());
    return numbers;
}

TEST(RandomState, RestoreDrawsAgainWhatFollowedTheSave) {
    std::srand(5);
    draw(37);
    const std::vector<int> undisturbed = [] {
        std::srand(5);
        draw(37);
        return draw(105);
    }();
    const std::vector<int> first100(undisturbed.begin(), undisturbed.begin() + 100);

    std::srand(5);
    draw(37);
    RandomState state;
    state.save();
    EXPECT_EQ(draw(100), first100) << "saving changes nothing";
    for (int gap : {0, 1, 30, 1000}) {
        SCOPED_TRACE(gap);
        draw(gap);
        state.restore();
        EXPECT_EQ(draw(100), first100);
    }
    RandomState never;
    never.restore();
    EXPECT_EQ(draw(5), std::vector<int>(undisturbed.begin() + 100, undisturbed.end()))
        << "an unsaved state restores nothing";
}

}  // namespace
