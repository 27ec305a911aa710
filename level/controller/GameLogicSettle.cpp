// The win bookkeeping: everything a won level pays is credited and saved before the win chain
// plays, so leaving during the chain loses nothing.
#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>

#include "core/config/PlayGameData.h"
#include "core/data/UserDataManager.h"
#include "core/debug/DebugUtils.h"
#include "core/events/GlobalVariables.h"
#include "core/save/SaveWriter.h"
#include "level/controller/GameLogic.h"
#include "level/controller/LevelMap.h"
#include "match3/Cell.h"
#include "match3/Element.h"
#include "match3/ProcessTool.h"
#include "meta/lives/LifeManager.h"

namespace fh {

namespace {

int ClampToInt(std::int64_t v) {
    return static_cast<int>(
        std::clamp<std::int64_t>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

}  // namespace

void GameLogic::SettleAccounts(const std::vector<Cell*>& bombCells, const std::vector<ElementType>& bombTypes) {
    // A level pays once, whoever asks again.
    if (settled) return;
    settled = true;
    // The record and the level report go to the writer together.
    SaveWriter::Batch handOver;

    UserDataManager& data = UserDataManager::Instance();
    UserData& user = data.GetService();
    const DemoConfig& tuning = PlayGameData::Instance().gameConfig;

    if (continueNum == 0) stepCount = levelData.move - TotleMoveCount();
    const int initCoins = initCoinsNum = user.coin;
    const int initScrolls = initScrollNum = user.scrollNum;
    const int initBank = initBankNum = data.GetBankNum();
    DebugUtils::Log(DebugType::Other, "Game Win Level " + std::to_string(data.GetProgress()));

    const int hard = levelData.hard;
    std::int64_t won = hard == 1 || hard == 2 ? tuning.hardCoinNum : tuning.normalCoinNum;
    for (ElementType type : bombTypes) won += ProcessTool::GetCoinNumByBombType(ToInt(type));
    for (const Cell* cell : bombCells)
        if (cell && cell->element()) won += ProcessTool::GetCoinNumByBombType(cell->element()->typeCode());

    user.scrollNum =
        ClampToInt(static_cast<std::int64_t>(initScrolls) + (hard == 2 ? tuning.hardBookNum : tuning.normalBookNum));
    user.coin = ClampToInt(initCoins + won);
    data.SetBankNum(ClampToInt(initBank + won * tuning.BankSaleMultiple));
    // Three stars and the level report, unless moves were bought in this attempt.
    // The bookkeeping's own write below holds the reset counters, so the report does not save.
    stars = 3;
    if (GlobalVariables::UseAddStep)
        stars = 2;
    else
        StartAnalyticsIEnumerator(1, false);

    if (data.GetIsComboing()) GlobalVariables::SetComboNum(GlobalVariables::ComboNum() + 1);
    // Advancing the level writes the record itself, so it comes after the rest and one write holds it
    // all: the life is returned unsaved.
    const bool advance = user.level == user.curLevel;
    if (!user.unlimitedLife) LifeManager::AddUserLife(1, false, false);
    if (user.tutorialProgress == 2) user.tutorialProgress = 3;
    if (advance)
        data.IncreaseLevel();
    else
        data.Save();
    GlobalVariables::LevelFirstPass = true;
    LevelMap::CompleteLevel(user.curLevel, stars);
}

}  // namespace fh
