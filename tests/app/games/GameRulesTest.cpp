/*
 * Checks the rules behind the games without opening a scene: the size of a puzzle board, the
 * seeded draw order, the stored marks of found items and the splitting of label texts. Draws
 * depend on a generator's state and, for a game, on the GUIDE_SEED variable; marks live in a
 * preferences file. The tests therefore control the seed, the file and the captured log
 * themselves, and compare counts of log lines as well as results.
 */
#include "app/games/BookLabels.h"
#include "app/games/FoundMarks.h"
#include "app/games/GameRandom.h"
#include "app/games/PuzzleBoard.h"
#include "app/shell/Translations.h"
#include "platform/core/Log.h"
#include "platform/core/Preferences.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <numeric>

namespace guide {
namespace {

// The board first takes the area's full height, with its width following from the picture. If that
// is too wide, the excess comes off the width and the height alike. Three by three pieces of 300 ×
// 200 in a 500 × 400 area give 600 × 400, then 500 × 300, so the picture's proportions are not
// kept.
TEST(PuzzleBoardTest, BoardFillsTheAreaHeightAndTrimsAnExcessWidthOnBothSides) {
    const struct {
        int Rows, Cols;
        platform::Vec2 Piece, Area, Board, Cell;
    } cases[] = {
        {2, 2, {100, 100}, {600, 400}, {400, 400}, {200, 200}},
        {3, 3, {300, 200}, {500, 400}, {500, 300}, {500.f / 3, 100}}, // 600 wide: 100 off both sides
        {2, 3, {120, 120}, {360, 300}, {360, 210}, {120, 105}},       // 450 wide: 90 off
        {4, 2, {50, 100}, {300, 400}, {100, 400}, {50, 100}},
    };
    for (const auto& c : cases) {
        PuzzleBoard board{c.Rows, c.Cols};
        platform::Vec2 size = board.BoardSize(c.Piece, c.Area);
        EXPECT_NEAR(size.X, c.Board.X, 1e-3f) << c.Rows << "x" << c.Cols;
        EXPECT_NEAR(size.Y, c.Board.Y, 1e-3f) << c.Rows << "x" << c.Cols;
        platform::Vec2 cell = board.CellSize(size);
        EXPECT_NEAR(cell.X, c.Cell.X, 1e-3f);
        EXPECT_NEAR(cell.Y, c.Cell.Y, 1e-3f);
    }
    // Piece 5 of a 3 × 3 board: row 1, column 2, placed from the board's top centre.
    PuzzleBoard board{3, 3};
    // Cells are 100 × 100 here. Column 2 starts 200 from the left edge, which lies 150 left of the
    // centre, hence 50; row 1 is one cell down, and down is negative.
    platform::Vec2 at = board.CellPosition(5, {300, 300});
    EXPECT_FLOAT_EQ(at.X, 200 - 150);
    EXPECT_FLOAT_EQ(at.Y, -100);
    EXPECT_EQ(board.BoardSize({0, 10}, {100, 100}).X, 0) << "no picture, no board";
}

TEST(GameRandomTest, DrawOrderIsEveryNumberOnceAndASeedRepeatsIt) {
    // Drawing advances the generator, so the repeat needs b, which has the same seed and is still
    // unused; a second draw from a would start from another state.
    GameRandom a(7), b(7), c(8);
    std::vector<int> first = DrawOrder(9, a);
    std::vector<int> sorted = first;
    std::sort(sorted.begin(), sorted.end());
    std::vector<int> all(9);
    std::iota(all.begin(), all.end(), 0);
    EXPECT_EQ(sorted, all);
    EXPECT_EQ(DrawOrder(9, b), first);
    EXPECT_NE(DrawOrder(9, c), first);
    EXPECT_TRUE(DrawOrder(0, a).empty());
    EXPECT_EQ(DrawOrder(1, a), std::vector<int>{0});
}

TEST(GameRandomTest, SeedComesFromTheEnvironmentWhenItIsAWholeNumber) {
    platform::LogCapture log;
    const struct {
        const char* Value;
        std::optional<std::uint32_t> Seed;
    } cases[] = {{"42", 42u},          {"4294967295", 4294967295u}, {"", std::nullopt},
                 {"-1", std::nullopt}, {"12abc", std::nullopt},     {"99999999999", std::nullopt}};
    for (const auto& c : cases) {
        setenv("GUIDE_SEED", c.Value, 1);
        EXPECT_EQ(GameRandom::SeedFromEnvironment(), c.Seed) << c.Value;
    }
    // Four of the six values give no seed, yet only three lines are logged: one of them is turned
    // down silently.
    EXPECT_EQ(log.Count("GUIDE_SEED is not a whole number"), 3u);
    setenv("GUIDE_SEED", "5", 1);
    GameRandom seeded = GameRandom::ForGame();
    GameRandom same(5);
    EXPECT_EQ(DrawOrder(6, seeded), DrawOrder(6, same));
    // The environment belongs to the whole process, so a seed left here would reach tests that run
    // later.
    unsetenv("GUIDE_SEED");
    EXPECT_EQ(GameRandom::SeedFromEnvironment(), std::nullopt);
}

class FoundMarksTest : public ::testing::Test {
protected:
    testing_support::TempDir dir;
    platform::LogCapture log;
};

TEST_F(FoundMarksTest, MarksPersistAcrossRunsAndClearing) {
    {
        // The inner block ends the first run: its objects are gone before the second Preferences
        // opens the same file, so the marks below can only come from what Save wrote.
        platform::Preferences prefs(dir / "prefs.json");
        FoundMarks marks(prefs, "GameVelmorinSnail", 6);
        EXPECT_EQ(marks.CountFound(), 0);
        for (int i = 0; i < 4; ++i) {
            marks.Set(i, true);
        }
        EXPECT_TRUE(marks.Save());
    }
    platform::Preferences prefs(dir / "prefs.json");
    FoundMarks marks(prefs, "GameVelmorinSnail", 6);
    EXPECT_EQ(prefs.GetInt("GameVelmorinSnail3"), 1);
    EXPECT_EQ(marks.CountFound(), 4);
    EXPECT_FALSE(marks.AllFound());
    marks.Set(4, true);
    marks.Set(5, true);
    EXPECT_TRUE(marks.AllFound());
    marks.Clear();
    EXPECT_EQ(marks.CountFound(), 0);
    // One line for the whole test: the first reading finds nothing stored and says so, while the
    // second reading, the new marks and the clearing add nothing.
    EXPECT_EQ(log.Count("FoundMarks"), 1u) << log.All();
    EXPECT_TRUE(log.Contains(platform::LogLevel::Info, "no stored tally under \"GameVelmorinSnail\""));
}

TEST_F(FoundMarksTest, UnsoundStoredValuesAreReadAsTheNearestMarkAndLogged) {
    platform::Preferences prefs(dir / "prefs.json");
    prefs.SetInt("GameVelmorinPlantSearch0", -3);
    prefs.SetInt("GameVelmorinPlantSearch1", 7);
    prefs.SetFloat("GameVelmorinPlantSearch2", 0.7);
    prefs.SetString("GameVelmorinPlantSearch3", "yes");
    prefs.SetInt("GameVelmorinPlantSearch4", 1);
    // 5 is missing, as it is until its box is first tapped.
    FoundMarks marks(prefs, "GameVelmorinPlantSearch", 6);
    // Negative numbers become 0 and larger ones 1. The 0.7 counts as found, so a fraction is not
    // simply cut off; text and a missing key count as not found.
    const bool expected[] = {false, true, true, false, true, false};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(marks.Found(i), expected[i]) << i;
    }
    EXPECT_TRUE(
        log.Contains(platform::LogLevel::Warning, "\"GameVelmorinPlantSearch0\" holds -3, read as 0"));
    EXPECT_TRUE(log.Contains("\"GameVelmorinPlantSearch1\" holds 7, read as 1"));
    EXPECT_TRUE(log.Contains("\"GameVelmorinPlantSearch3\" holds \"yes\", read as 0"));
    EXPECT_EQ(log.Count("FoundMarks"), 4u) << log.All();
    // Written back as read: the next reading is quiet.
    log.Clear();
    EXPECT_EQ(marks.CountFound(), 3);
    EXPECT_TRUE(log.Lines().empty()) << log.All();
    EXPECT_EQ(prefs.GetInt("GameVelmorinPlantSearch1"), 1);
}

TEST(BookLabelsTest, TheEnglishTableHasFourteenLabelsWithOneNameTwice) {
    Translations en("en");
    std::vector<std::string> labels = SplitLabels(en.Get("game_velmorin_book_puzzle_texts"));
    // The first and last labels share a name, so a label is told apart by its index and not by its
    // text. "Edge, brim" shows that a comma does not separate labels.
    ASSERT_EQ(labels.size(), 14u);
    EXPECT_EQ(labels[0], "Endpaper");
    EXPECT_EQ(labels[1], "Edge, brim");
    EXPECT_EQ(labels[13], "Endpaper");
    // An empty label between two separators is kept, so those after it hold their index: "b" stays
    // at 2.
    EXPECT_EQ(SplitLabels("a||b"), (std::vector<std::string>{"a", "", "b"}));
    EXPECT_TRUE(SplitLabels("").empty());
    for (const char* lang : {"hu", "de"}) {
        EXPECT_EQ(SplitLabels(Translations(lang).Get("game_velmorin_book_puzzle_texts")).size(), 14u) << lang;
    }
}

} // namespace
} // namespace guide
