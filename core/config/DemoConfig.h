#pragma once
// The tuning record of play: drop speeds and delays, blast sizes, coin and scroll values, and the
// sale, piggy-bank and win-streak timings. Its values are content ("Config/GameConfig/DemoConfig");
// the initialisers below are the same values, used when that file is missing or broken.
#include <cstdint>
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace fh {

struct DemoConfig {
    float DropSpeed = 8.0f;          // starting fall speed of a piece, world units per second
    float DropdelayTime = 0.2f;      // pause before the cells of a removal list empty
    float BombDropdelayTime = 0.3f;  // the same for the rows and columns of rocket + area bomb
    float CreateBombSpeed = 0.35f;   // seconds of merging matched pieces into a special
    float StepToBoomSpeed = 12.0f;   // units per second of a leftover move flying to the board
    float BeeBoomFlySpeed = 8.0f;    // units per second of a bee
    float powerValueSpeed = 4.0f;    // catch-up rate of the skill bar
    int AreaBombNum = 5;             // side of an area blast (5: a 5 x 5 square)
    int CombineAreaBombNum = 7;      // side of two area bombs together
    int BeeBombNum = 1;              // bees of one bee piece (times GameConfig::BeeLevel)
    int CombineBeeBombNum = 3;       // bees per bee level of two bee pieces together
    int OneCoinNum = 5;              // coins one flying coin of the win dialog stands for
    float CoinFlySpeed = 10.0f;      // units per second of a coin leaving the board
    float WinCoinFlyTime = 0.8f;     // seconds of one win coin's flight
    float WinScrollFlyTime = 0.8f;
    int normalCoinNum = 30;  // base coins of a normal level
    int hardCoinNum = 60;    // base coins of a hard level
    int normalBookNum = 1;   // scrolls of a normal level
    int hardBookNum = 2;     // scrolls of a super-hard level
    int colorBombCoin = 15;  // coins per special going off at the level end
    int VBombCoin = 5;
    int HBombCoin = 5;
    int ABombCoin = 10;
    int flyBombCoin = 3;
    float rate = 1.2f;  // end scale of a collected vase's first grow
    float normalRate = 1.0f;
    int awesomeRemoveNum = 8;  // pieces removed in one step for each praise word
    int amazingRemoveNum = 12;
    int terrificRemoveNum = 18;
    int magnificentRemoveNum = 25;
    int awesomeComborNum = 3;  // cascades in one step for each praise word
    int amazingComborNum = 4;
    int terrificComborNum = 5;
    int magnificentComborNum = 6;
    std::int64_t SaleTime = 10800;  // seconds a sale runs
    std::int64_t HighUserCheckTime = 604800;
    int SaleActiveLevel = 15;
    int FirstSaleType = 1;  // 1: the first sale offers pack 0, 2: pack 1, else by spending
    std::int64_t SaleCDTime = 172800;
    std::int64_t BankSaleCDTime = 259200;  // seconds from one piggy-bank window's start to the next
    int BankSaleActiveLevel = 20;
    std::int64_t BankSaleTime = 86400;   // seconds a piggy-bank window runs
    int BankSaleMultiple = 10;           // bank coins per coin won
    int ComboActiveLevel = 25;           // first level of the win-streak event
    int ComboTime = 86400;               // seconds the win-streak event runs
    int ComboCDTime = 172800;            // seconds from one event's start to the next
    int MaxTimeToWinWatchVideo = 3;      // reward videos a day in the win dialog
    int TaskVideoLimit = 5;              // reward videos a day from the task panel
    int ActvieWatchVideoInGameWin = 10;  // first level whose win dialog offers a video
    int ActvieWatchVideoInTask = 8;      // first level from which the task panel offers one

    // Reads the record from a resource. A missing or unreadable file gives the built-in values;
    // a member that is missing, of the wrong kind or out of range is reported and keeps its
    // built-in value; unknown members are reported.
    static DemoConfig Load(const std::string& resourcePath = "Config/GameConfig/DemoConfig");
    static DemoConfig FromJson(const nlohmann::json& root, const std::string& source);
    nlohmann::ordered_json ToJson() const;  // every member, in order

    bool operator==(const DemoConfig&) const = default;
};

}  // namespace fh
