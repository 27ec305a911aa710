#pragma once
// Reading and checking level texts: the override in the data folder first, then the built-in
// "Levels/Level_<n>". A level is checked in full before any board is built from it.
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "level/controller/LevelData.h"

namespace fh {

// Why a level text was refused: the member ("boardData[0].map") and what is wrong with it.
struct LevelProblem {
    std::string member;
    std::string what;
    std::string Text() const { return member.empty() ? what : member + ": " + what; }
};

class LevelFile final {
public:
    LevelFile() = delete;

    static constexpr int kMaxBoardSide = 64;
    // The largest colour weight; seven of them still sum within an int.
    static constexpr int kMaxColourWeight = 1000000;
    // Levels up to this one get the difficulty help, which knows the grades ("hard") 0 to 2 only.
    static constexpr int kHelpedLevels = 100;

    static std::string ResourcePath(int level) { return "Levels/Level_" + std::to_string(level); }

    // Fills `record` from a parsed level text. "probabilityList" is read only while no process-wide
    // colour weight list is held; otherwise the record keeps its own. On a refusal `record` is left
    // untouched and `problem` says why. Never throws.
    static bool Read(const nlohmann::json& root, LevelData& record, LevelProblem& problem);

    // Checks what the board builder and the start rely on: sizes, map length, positions, areas, flow
    // links, at least one target, and a grade the difficulty help knows when `level` is one it helps
    // (a record of no known level is checked as such).
    static bool Validate(const LevelData& record, LevelProblem& problem, int level = 0);

    // Read + Validate of one text, for tools and tests. Malformed JSON is a refusal.
    static bool ReadText(const std::string& text, LevelData& record, LevelProblem& problem, int level = 0);

    // Loads level `level` into `record`: a valid override wins; a refused override is logged with
    // its path and the built-in level is used. False when the built-in level is missing or refused
    // (also logged): the level cannot be played. On success, when no colour weight list was held,
    // the level's list becomes the process-wide one, unless `adoptColourWeights` is false (a preview
    // of the level must not fix the weights of the attempts to come).
    static bool Load(int level, LevelData& record, bool adoptColourWeights = true);

    // A level loaded ahead of its scene (to check that it can be played) is handed to the scene's
    // controller, so its files are read, and their faults reported, once per start.
    static void HandOver(int level, LevelData record);
    // The record handed over for `level`, if any; what was handed over is dropped either way.
    static bool TakeHandedOver(int level, LevelData& record);
};

}  // namespace fh
