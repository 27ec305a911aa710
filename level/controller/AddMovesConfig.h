#pragma once
// The add-moves table, "Config/AddMoves/AddMovesConfig": offers of extra moves for coins, some with
// pieces. Loaded when the level interface wakes and kept for the process; nothing looks rows up yet.
#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace fh {

struct AddMovesConfigData {
    std::int32_t ID = 0;
    std::int32_t GoldNum = 0;
    std::int32_t Moves = 0;
    std::int32_t Bee = 0;
    std::int32_t Rocket = 0;
    std::int32_t Bomb = 0;
    std::int32_t Crown = 0;
    bool operator==(const AddMovesConfigData&) const = default;
};

// The document: {"data": [row, ...]}.
struct AddMovesConfigDataList {
    std::vector<AddMovesConfigData> data;
    // A missing member reads as 0, others are ignored. On a fault `error` names the member, the list
    // stays empty and the answer is false.
    static bool Parse(const nlohmann::json& doc, AddMovesConfigDataList& out, std::string& error);
};

class AddMovesConfig final {
public:
    AddMovesConfig() = delete;
    static constexpr const char* Path = "Config/AddMoves/AddMovesConfig";

    static inline std::vector<AddMovesConfigData> addMovesConfig;

    // Replaces the list with the table as it is now; a missing or malformed table gives an empty
    // list, reported with its path and member.
    static void Load();
    // The last row with that ID; a row of zeros when none has it.
    static AddMovesConfigData GetAddMovesData(int id);
};

}  // namespace fh
