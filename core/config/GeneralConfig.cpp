/*
 * Builds the picture lookups and the object pools from tables compiled in here. Load empties each
 * map and refills it from its table; an entry whose template can't be used is left out or, for the
 * praise words, replaced by a plain picture. It then registers one pool per usable PoolTable row,
 * with the spare copies PlayReserve lists under the same id. ElementPicture and UIPicture read the
 * finished maps and answer null for a key without an entry, so they find nothing before Load has
 * run. TemplatePaths walks the same tables without loading anything.
 */
#include "core/config/GeneralConfig.h"

#include <set>

#include <nlohmann/json.hpp>

#include "core/config/ContentPath.h"
#include "core/debug/DebugUtils.h"
#include "core/pool/PoolManager.h"
#include "host/resources.h"
#include "host/templates.h"

namespace fh {

namespace {

// clang-format off
// Pool ids of the effects that are not piece bursts, numbered from 50000000 in this order.
// The match-3 engine names the same numbers; only their values matter here.
enum Effect : int {
    // Each name takes the number after the one before it, so Move is 50000001 and Fly is 50000002.
    // Adding or removing a name in the middle shifts the ids of all that follow; a new one belongs
    // at the end. The enum is unscoped, which lets these names stand in the int-keyed pool tables
    // without casts.
    Tap = 50000000, Move, Fly, StandByBomb, Mix, StandByHBomb, StandByVBomb, StandByTreasure, StandByPearl,
    GoldFly, GoldFinishUIFly, ScrollFinishUIFly, AreaBomb, ColorBomb, HBomb, VBomb, CombinAreaBomb,
    CombinColorBomb, CombinBees, CombinAreaAndVH, Up, Down, Left, Right, ShanDian, ShanDianAttack,
    ColorBombDestroy, StandByRing, StandByBee, End, EndAttack, RefreshTip, BeeStartAttack, BeeHit,
    StandByColor, StandByShell, FlyAndVHBombHit, FlyAndVHBombStartAttack, FlyAndVHBombFly, FlyAndAreaBombHit,
    FlyAndAreaBombStartAttack, FlyAndAreaBombFly, CreateOneElementByDrop, HammerHit, SpoonHit, Portal,
    GloveMove, CollectPower,
    Border_Up_Line, Border_Up_Line_N, Border_Left_Line, Border_Left_Line_N, Border_Right_Line,
    Border_Right_Line_n, Border_Down_Line, Border_Down_Line_N, Border_Left_Up_Line, Border_Left_Up_Line_N,
    Border_Right_Up_Line, Border_Right_Up_Line_N, Border_Left_Down_Line, Border_Left_Down_Line_N,
    Border_Right_Down_Line, Border_Right_Down_Line_N, Border_Up_SLine1, Border_Up_SLine2, Border_Left_SLine1,
    Border_Left_SLine2, Border_Right_SLine1, Border_Right_SLine2, Border_Down_SLine1, Border_Down_SLine2,
    Border_Up_SLine1_N, Border_Up_SLine2_N, Border_Left_SLine1_N, Border_Left_SLine2_N, Border_Right_SLine1_N,
    Border_Right_SLine2_N, Border_Down_SLine1_N, Border_Down_SLine2_N, StandByCat, StandByFish,
};
// Three probes along the list. A name added or removed ahead of one changes its number and stops
// the build, before a shifted id can pick the wrong pool. Two names swapped between the probes
// leave these numbers as they are, so the order itself still needs care.
static_assert(Portal == 50000045 && Border_Left_Up_Line == 50000056 && StandByFish == 50000081);

// What the name means depends on the table. In kElementTemplates it is a bare file name that
// ElementTemplatePath completes; in the other tables it is a resource path handed on as it stands.
struct Named {
    int key;
    const char* name;
};

// Piece code -> template name under "Textures/GameElements/".
const Named kElementTemplates[] = {
    {-1, "none"},
    {1, "green"}, {2, "blue"}, {3, "cyan"}, {4, "orange"}, {5, "red"}, {6, "yellow"}, {7, "purple"},
    {10, "fly_bomb"}, {11, "hengshuxiaochu2"}, {12, "hengshuxiaochu"}, {13, "area_bomb"}, {14, "color_bomb"},
    {23, "butterfly"}, {22, "jewel"}, {21, "shell"},
    {31, "box_0"}, {32, "box_1"}, {33, "box_2"}, {34, "box_3"}, {35, "box_4"},
    {71, "kouzi1"}, {72, "kouzi2"}, {73, "kouzi3"}, {74, "kouzi4"},
    {51, "baoxiang"}, {52, "cbaoxiang"}, {61, "baoxiangnull"}, {62, "cbaoxiangnull"},
    {41, "cloud_0"}, {42, "cloud_1"}, {43, "cloud_2"},
    {99, "no_init"},
    {100, "ice_0"}, {200, "ice_1"}, {300, "ice_2"},
    {600, "grass"},
    {302, "trans2"}, {301, "trans1"}, {24, "cat"}, {304, "trans2"}, {303, "trans1"},
    {81, "pearl"},
    {10000, "green_bramble_0"}, {11000, "green_bramble_1"},
    {20000, "honey_0"}, {21000, "honey_1"}, {22000, "honey_2"}, {23000, "honey_3"}, {24000, "honey_4"},
    {1000000, "collect_3_6"}, {1100000, "collect_3_6"}, {1200000, "collect_3_6"},
    {1300000, "collect_3_6"}, {1400000, "collect_3_6"}, {1500000, "collect_3_6"},
    {40000006, "shnegchengqi4"}, {40000007, "shnegchengqi5"}, {40000005, "shnegchengqi2"},
    {40000009, "shnegchengqi6"}, {40000008, "shnegchengqi3"}, {40000004, "shnegchengqi1"},
};

// The port-cell markers are plain pictures.
const Named kElementPicturesDirect[] = {{-3, "Textures/Editor/col"}, {-2, "Textures/Editor/row"}};

// These go through FromPicture without a template check, so after Load each key from 1 to 12 has
// an entry.
const Named kCreaterPictures[] = {
    {1, "Editor/build_jewel"}, {2, "Editor/build_fly"},   {3, "Editor/build_rc"},    {4, "Editor/build_area"},
    {5, "Editor/build_color"}, {6, "Editor/build_shell"}, {7, "Editor/build_2fs"},   {8, "Editor/build_2frc"},
    {9, "Editor/build_2fa"},   {10, "Editor/build_2cs"},  {11, "Editor/build_3frca"}, {12, "Editor/build_3rcas"},
};

// The praise words, smallest to largest.
const Named kCreaterTextures[] = {
    {51, "Textures/GameElements/awesom"},
    {52, "Textures/GameElements/Amazing"},
    {53, "Textures/GameElements/tennif"},
    {54, "Textures/GameElements/magnif"},
};

// Load stores only the path from these rows, not a picture, and only when the template is usable.
// Code that reads ItemCollect must allow for an absent key.
const Named kItemCollect[] = {
    {2, "Prefabs/GameScene/FriendItem"},   {3, "Prefabs/GameScene/InBoxItem"}, {4, "Prefabs/GameScene/FriendListItem"},
    {5, "Prefabs/GameScene/CreaterTip"},   {6, "Prefabs/GameScene/JewelTip"},
};

struct UINamed {
    UIType kind;
    const char* path;
};

// Each difficulty keeps its own key even where the picture is shared: Easy_green, Normal_green and
// Hard_green all name button_tongyong. One of them can get its own picture by changing a single
// row, with no change to the code that asks for it.
const UINamed kUIPictures[] = {
    {UIType::blueBtn, "Textures/HardChangeUI/button_tongyong2"},
    {UIType::DefultHeadPic, "Textures/HardChangeUI/touxiang"},
    {UIType::Easy_buttonRuZhan, "Textures/HardChangeUI/button_ruzhan"},
    {UIType::Normal_buttonRuZhan, "Textures/HardChangeUI/button_ruzhan_kn"},
    {UIType::Hard_buttonRuZhan, "Textures/HardChangeUI/button_ruzhan_cjkn"},
    {UIType::Easy_green, "Textures/HardChangeUI/button_tongyong"},
    {UIType::Normal_green, "Textures/HardChangeUI/button_tongyong"},
    {UIType::Hard_green, "Textures/HardChangeUI/button_tongyong"},
    {UIType::Easy_red, "Textures/HardChangeUI/red"},
    {UIType::Normal_red, "Textures/HardChangeUI/red"},
    {UIType::Hard_red, "Textures/HardChangeUI/red"},
    {UIType::Easy_title, "Textures/HardChangeUI/taitou"},
    {UIType::Normal_title, "Textures/HardChangeUI/taitou_hardlevel"},
    {UIType::Hard_title, "Textures/HardChangeUI/taitou_superhardlevel"},
    {UIType::Easy_tishiban, "Textures/HardChangeUI/tishidi"},
    {UIType::Normal_tishiban, "Textures/HardChangeUI/tishidi"},
    {UIType::Hard_tishiban, "Textures/HardChangeUI/tishidi"},
    {UIType::Easy_DlgBG, "Textures/HardChangeUI/tongyongmianban"},
    {UIType::Normal_DlgBG, "Textures/HardChangeUI/mianban_hardlevel"},
    {UIType::Hard_DlgBG, "Textures/HardChangeUI/mianban_superhardlevel"},
    {UIType::Easy_DlgBG2, "Textures/HardChangeUI/tongyongxiaoban2"},
    {UIType::Normal_DlgBG2, "Textures/HardChangeUI/xiaoban_hardlevel_1"},
    {UIType::Hard_DlgBG2, "Textures/HardChangeUI/xiaoban_superhardlevel_1"},
    {UIType::Easy_DlgBG3, "Textures/HardChangeUI/tongyongxiaoban3"},
    {UIType::Normal_DlgBG3, "Textures/HardChangeUI/xiaoban_hardlevel_2"},
    {UIType::Hard_DlgBG3, "Textures/HardChangeUI/xiaoban_superhardlevel_2"},
    {UIType::Vase, "Textures/GameElements/icon_collect_huaping"},
    {UIType::ComboLevel1, "Textures/Combo/1"},
    {UIType::ComboLevel2, "Textures/Combo/2"},
    {UIType::ComboLevel3, "Textures/Combo/3"},
    {UIType::ComboLevel4, "Textures/Combo/4"},
};

// The position gives the key: Load stores entry 0 under key 1, entry 1 under key 2 and so on.
// Reordering the list therefore changes which skill gets which picture.
const char* const kSkillTemplates[] = {
    "Textures/SkillElements/1", "Textures/SkillElements/2", "Textures/SkillElements/3", "Textures/SkillElements/4",
    "Textures/SkillElements/5", "Textures/SkillElements/6", "Textures/SkillElements/7",
};

// clang-format on

std::string ElementTemplatePath(const char* name) { return std::string("Textures/GameElements/") + name; }

// A template that list rows and pools are made from: it must exist and be an object tree. What
// the checker finds wrong inside is reported; the builder skips such parts.
bool TemplateUsable(const std::string& path, std::map<std::string, bool>& checked) {
    // Several pools can share a template, as 31, 52 and 62 do with DX_Board1. Remembering the
    // answer per path means the file is checked, and its problems are reported, once for all of
    // them.
    if (auto it = checked.find(path); it != checked.end()) return it->second;
    bool usable = false;
    if (auto j = host::LoadTemplate(path)) {  // reports a missing or malformed file; kept for the copies
        if (!j->is_object()) {
            DebugUtils::ContentError(ContentPath(path), "a template must be an object");
        } else {
            // Set before the contents are validated: problems inside the object tree are reported
            // but don't turn the template away. Only a file that fails to load, or whose top level
            // is not an object, counts as unusable.
            usable = true;
            // The file's full name is looked up only for a template that has something to report.
            if (!host::ValidateTemplate(*j, path).empty()) {
                // The first pass only asked whether anything is wrong. This one repeats the check
                // with the file's full name and reports each problem.
                const std::string file = ContentPath(path);
                for (const auto& problem : host::ValidateTemplate(*j, file)) DebugUtils::ContentError(file, problem);
            }
        }
    }
    // Failures are stored as well, so a second row naming a missing template doesn't try to load
    // it again.
    checked[path] = usable;
    return usable;
}

}  // namespace

// Load looks ids up here while walking PoolTable, so an id without a row there would have no
// effect, and an id missing here gets a reserve of 0. The map is built on the first call and lives
// until the program ends, so the returned reference may be kept.
const std::map<int, int>& GeneralConfig::PlayReserve() {
    // The most copies of each pool in use at once over all the authored levels auto-played, with a
    // little room: made as a level starts, so a busy frame hands them out instead of making them.
    // clang-format off
    static const std::map<int, int> reserve = {
        {1, 28}, {2, 28}, {3, 28}, {4, 28}, {5, 28}, {6, 28}, {7, 28},
        {21, 8}, {23, 8}, {31, 12}, {32, 8}, {33, 8}, {34, 8}, {35, 8}, {41, 8}, {42, 12},
        {71, 12}, {72, 8}, {73, 8}, {74, 8}, {100, 12}, {200, 12}, {300, 8}, {600, 20},
        {10000, 12}, {11000, 12}, {12000, 8}, {13000, 12}, {20000, 16}, {40000010, 24},
        {Fly, 12}, {StandByBomb, 10}, {Mix, 12}, {StandByHBomb, 14}, {StandByVBomb, 10}, {StandByTreasure, 10},
        {GoldFly, 30}, {AreaBomb, 12}, {ColorBomb, 8}, {HBomb, 12}, {VBomb, 12}, {ShanDian, 48},
        {ShanDianAttack, 56}, {ColorBombDestroy, 8}, {StandByBee, 14}, {End, 8}, {EndAttack, 12},
        {BeeStartAttack, 12}, {BeeHit, 12}, {StandByShell, 18}, {CollectPower, 28}, {StandByCat, 6},
        {StandByFish, 6},
    };
    // clang-format on
    return reserve;
}

// Each row gives a pool id, the template its copies are made from and a count. Where the id is
// also a piece code, the row names the piece's effect and not its look: code 1 is drawn from
// "green" in kElementTemplates, while pool 1 copies DX_Green. Ids that share a template still get
// separate rows, such as 302 and 304 with Trans2, because counts and reserves belong to the id.
const std::vector<GeneralConfig::PoolEntry>& GeneralConfig::PoolTable() {
    // clang-format off
    static const std::vector<PoolEntry> table = {
        // Colour bursts.
        {1, "Effect/Eff/DX/DX_Green", 5}, {4, "Effect/Eff/DX/DX_Orange", 5}, {2, "Effect/Eff/DX/DX_Blue", 5},
        {3, "Effect/Eff/DX/Dx_Cyan", 5}, {6, "Effect/Eff/DX/DX_Yellow", 5}, {7, "Effect/Eff/DX/DX_Purple", 5},
        {5, "Effect/Eff/DX/DX_Red", 5},
        // Obstacles and other pieces.
        {23, "Effect/Eff/DX/DX_Butterfly", 2}, {20000, "Effect/Eff/DX/DX_Honey", 2},
        {21, "Effect/Eff/DX/DX_jianguo", 2}, {100, "Effect/Eff/DX/DX_Ice", 2}, {200, "Effect/Eff/DX/DX_Ice2", 2},
        {300, "Effect/Eff/DX/DX_Ice3", 2}, {41, "Effect/Eff/DX/DX_CloudX", 2},
        {40000001, "Effect/Eff/DX/DX_DCloudM", 2}, {31, "Effect/Eff/DX/DX_Board1", 2},
        {32, "Effect/Eff/DX/DX_Board2", 2}, {33, "Effect/Eff/DX/DX_Board3", 2}, {34, "Effect/Eff/DX/DX_Board4", 2},
        {35, "Effect/Eff/DX/DX_Board5", 2}, {51, "Effect/Eff/DX/DX_shoushihe", 2}, {52, "Effect/Eff/DX/DX_Board1", 2},
        {61, "Effect/Eff/DX/DX_shoushihe", 2}, {62, "Effect/Eff/DX/DX_Board1", 2}, {600, "Effect/Eff/DX/DX_Grass", 2},
        {10000, "Effect/Eff/DX/DX_Thorns1", 2}, {11000, "Effect/Eff/DX/DX_Thorns2", 2},
        {302, "Effect/Eff/DX/Trans2", 2}, {301, "Effect/Eff/DX/Trans1", 2}, {304, "Effect/Eff/DX/Trans2", 2},
        {303, "Effect/Eff/DX/Trans1", 2}, {42, "Effect/Eff/DX/DX_DCloudX2", 2},
        {40000002, "Effect/Eff/DX/DX_DCloudM2", 2}, {40000003, "Effect/Eff/DX/DX_DCloudS", 2},
        // The buttons' knocks, the brambles' upper stages and the rope between two buttons snapping.
        {71, "Effect/Eff/DX/DX_Button1", 2}, {72, "Effect/Eff/DX/DX_Button2", 2}, {73, "Effect/Eff/DX/DX_Button3", 2},
        {74, "Effect/Eff/DX/DX_Button4", 2}, {12000, "Effect/Eff/DX/DX_Thorns3", 2},
        {13000, "Effect/Eff/DX/DX_Thorns4", 2}, {40000010, "Effect/Eff/DX/DX_ButtonLine", 4},
        // Input and stand-by glows.
        {Tap, "Effect/Eff/DX/DX_Tap", 2}, {Move, "Effect/Eff/DX/DX_MoveE", 2}, {Fly, "Effect/Eff/DX/DX_StandbyBee_F", 2},
        {StandByBomb, "Effect/Eff/DX/StandbyBomb", 4}, {StandByHBomb, "Effect/Eff/DX/StandbyHBomb", 4},
        {StandByVBomb, "Effect/Eff/DX/StandbyVBomb", 4}, {StandByColor, "Effect/Eff/DX/StandbyCBomb", 4},
        {StandByShell, "Effect/Eff/DX/StandbyShell", 4}, {StandByTreasure, "Effect/Eff/DX/StandbyTreasure", 4},
        {StandByCat, "Effect/Eff/DX/StandbyCat", 1}, {StandByFish, "Effect/Eff/DX/StandbyFish", 1},
        {StandByRing, "Effect/Eff/DX/StandbyRing", 4}, {StandByBee, "Effect/Eff/DX/DX_StandbyBee", 4},
        {Mix, "Effect/Eff/DX/DX_Mix", 2}, {StandByPearl, "Effect/Eff/DX/StandByPearl", 4},
        // Reward flights.
        {GoldFly, "Effect/Eff/UI/eff_ui_jinbi", 10}, {GoldFinishUIFly, "Effect/Eff/UI/eff_ui_jinbi2", 30},
        {ScrollFinishUIFly, "Effect/Eff/UI/eff_ui_juanzoutuowei", 2},
        {CollectPower, "Effect/Eff/UI/eff_ui_jinengshouji_bai", 4},
        // Special pieces.
        {AreaBomb, "Effect/Eff/DX/DX_TriggerBomb5", 2}, {VBomb, "Effect/Eff/DX/DX_TriggerRocket1", 2},
        {HBomb, "Effect/Eff/DX/DX_TriggerRocket2", 2}, {CombinAreaBomb, "Effect/Eff/DX/DX_TriggerBomb7", 2},
        {CombinColorBomb, "Effect/Eff/DX/DX_DoubleCrown", 2}, {CombinBees, "Effect/Eff/DX/DX_ComboBees", 2},
        {CombinAreaAndVH, "Effect/Eff/DX/DX_zhadan_hengshuxiao", 2}, {Up, "Effect/Eff/DX/DX_point_shang", 2},
        {Down, "Effect/Eff/DX/DX_point_xia", 2}, {Right, "Effect/Eff/DX/DX_point_you", 2},
        {Left, "Effect/Eff/DX/DX_point_zuo", 2}, {BeeStartAttack, "Effect/Eff/DX/DX_BeeFly", 2},
        {BeeHit, "Effect/Eff/DX/DX_BeeHit", 2}, {FlyAndAreaBombFly, "Effect/Eff/DX/DX_mifeng_TNT_2fei", 2},
        {FlyAndAreaBombHit, "Effect/Eff/DX/DX_mifeng_TNT_3jizhong", 2},
        {FlyAndAreaBombStartAttack, "Effect/Eff/DX/DX_mifeng_TNT_1fashe", 2},
        {FlyAndVHBombFly, "Effect/Eff/DX/DX_mifeng_hsx_2fei", 2},
        {FlyAndVHBombHit, "Effect/Eff/DX/DX_mifeng_hsx_3jizhong", 2},
        {FlyAndVHBombStartAttack, "Effect/Eff/DX/DX_mifeng_hsx_1fashe", 2},
        {ColorBombDestroy, "Effect/Eff/DX/DX_TriggerRainbow_bao", 2}, {ShanDian, "Effect/Eff/DX/DX_TriggerRainbow2f3", 2},
        {ShanDianAttack, "Effect/Eff/DX/DX_TriggerRainbow3", 2}, {ColorBomb, "Effect/Eff/DX/DX_TriggerRainbow1", 2},
        {End, "Effect/Eff/DX/DX_MToB", 2}, {EndAttack, "Effect/Eff/DX/DX_MToB2", 2},
        // Board borders.
        {Border_Up_Line, "Prefabs/GameScene/U_Line", 4}, {Border_Up_Line_N, "Prefabs/GameScene/U_Line_N", 4},
        {Border_Left_Line, "Prefabs/GameScene/L_Line", 4}, {Border_Left_Line_N, "Prefabs/GameScene/L_Line_N", 4},
        {Border_Right_Line, "Prefabs/GameScene/R_Line", 4}, {Border_Right_Line_n, "Prefabs/GameScene/R_Line_N", 4},
        {Border_Down_Line, "Prefabs/GameScene/D_Line", 4}, {Border_Down_Line_N, "Prefabs/GameScene/D_Line_N", 4},
        {Border_Left_Up_Line, "Prefabs/GameScene/LU", 4}, {Border_Left_Up_Line_N, "Prefabs/GameScene/LU_N", 4},
        {Border_Right_Up_Line, "Prefabs/GameScene/RU", 4}, {Border_Right_Up_Line_N, "Prefabs/GameScene/RU_N", 4},
        {Border_Left_Down_Line, "Prefabs/GameScene/LD", 4}, {Border_Left_Down_Line_N, "Prefabs/GameScene/LD_N", 4},
        {Border_Right_Down_Line, "Prefabs/GameScene/RD", 4}, {Border_Right_Down_Line_N, "Prefabs/GameScene/RD_N", 4},
        {Border_Up_SLine1, "Prefabs/GameScene/U_SLine1", 4}, {Border_Up_SLine2, "Prefabs/GameScene/U_SLine2", 4},
        {Border_Left_SLine1, "Prefabs/GameScene/L_SLine1", 4}, {Border_Left_SLine2, "Prefabs/GameScene/L_SLine2", 4},
        {Border_Right_SLine1, "Prefabs/GameScene/R_SLine1", 4}, {Border_Right_SLine2, "Prefabs/GameScene/R_SLine2", 4},
        {Border_Down_SLine1, "Prefabs/GameScene/D_SLine1", 4}, {Border_Down_SLine2, "Prefabs/GameScene/D_SLine2", 4},
        {Border_Up_SLine1_N, "Prefabs/GameScene/U_SLine1_N", 4}, {Border_Up_SLine2_N, "Prefabs/GameScene/U_SLine2_N", 4},
        {Border_Left_SLine1_N, "Prefabs/GameScene/L_SLine1_N", 4},
        {Border_Left_SLine2_N, "Prefabs/GameScene/L_SLine2_N", 4},
        {Border_Right_SLine1_N, "Prefabs/GameScene/R_SLine1_N", 4},
        {Border_Right_SLine2_N, "Prefabs/GameScene/R_SLine2_N", 4},
        {Border_Down_SLine1_N, "Prefabs/GameScene/D_SLine1_N", 4},
        {Border_Down_SLine2_N, "Prefabs/GameScene/D_SLine2_N", 4},
        // Others.
        {RefreshTip, "Prefabs/GameScene/reshuffle", 4}, {CreateOneElementByDrop, "Effect/Eff/DX/DX_ruzhanqian", 3},
        {HammerHit, "Effect/Eff/UI/eff_ui_s_cuizi", 1}, {SpoonHit, "Effect/Eff/UI/eff_ui_saozi", 1},
        {Portal, "Effect/Eff/DX/DX_Portal", 4}, {GloveMove, "Effect/Eff/UI/Glove", 1},
    };
    // clang-format on
    return table;
}

// Gives each template path once, in the order first met. kElementPicturesDirect and
// kCreaterPictures are not walked because Load turns them straight into pictures, nor is
// kCreaterTextures, whose templates are optional.
std::vector<std::string> GeneralConfig::TemplatePaths() {
    std::vector<std::string> out;
    std::set<std::string> seen;
    auto add = [&](const std::string& p) {
        // The set's insert tells whether the path is new, while the vector keeps the order. The
        // six piece codes from 1000000 to 1500000 all name collect_3_6, which is listed once.
        if (seen.insert(p).second) out.push_back(p);
    };
    for (const auto& i : kItemCollect) add(i.name);
    for (const auto& e : kElementTemplates) add(ElementTemplatePath(e.name));
    for (const auto& u : kUIPictures) add(u.path);
    for (const char* s : kSkillTemplates) add(s);
    for (const auto& p : PoolTable()) add(p.templatePath);
    return out;
}

// May be called again: each map is cleared before it is refilled, so an entry whose template has
// since gone does not linger.
void GeneralConfig::Load() {
    // Shared by the list rows and the pools within this one call. Being local, it makes a later
    // Load check the templates afresh.
    std::map<std::string, bool> checked;

    ItemCollect.clear();
    for (const auto& i : kItemCollect)
        if (TemplateUsable(i.name, checked)) ItemCollect[i.key] = i.name;

    ElementPictures.clear();
    // These use the keys -3 and -2, which no row of kElementTemplates has, so the template loop
    // after this can't overwrite them.
    for (const auto& d : kElementPicturesDirect) ElementPictures[d.key] = SpriteAsset::FromPicture(d.name);
    // FromTemplate can answer empty, unlike FromPicture above. The code then gets no entry, and
    // ElementPicture returns null for it.
    for (const auto& e : kElementTemplates)
        if (auto s = SpriteAsset::FromTemplate(ElementTemplatePath(e.name))) ElementPictures[e.key] = *s;

    CreaterPictures.clear();
    for (const auto& c : kCreaterPictures) CreaterPictures[c.key] = SpriteAsset::FromPicture(c.name);

    CreaterTexturePictures.clear();
    // A praise word's look comes with its picture file when it has one.
    for (const auto& t : kCreaterTextures) {
        // Three cases: no file of that name, a file that yields no look, and a file that yields
        // one. The first two fall back to the plain picture, so keys 51 to 54 always get an entry.
        // Testing Exists first keeps FromTemplate from being tried on a word that has no such
        // file.
        auto look = host::Resources::Exists(t.name) ? SpriteAsset::FromTemplate(t.name) : std::nullopt;
        CreaterTexturePictures[t.key] = look ? *look : SpriteAsset::FromPicture(t.name);
    }

    UIPictures.clear();
    // A kind whose template gives no sprite is skipped, so UIPicture answers null for it while the
    // other kinds are unaffected.
    for (const auto& u : kUIPictures)
        if (auto s = SpriteAsset::FromTemplate(u.path)) UIPictures[u.kind] = *s;

    // The pools: a pool whose template is missing is left out, so nobody spawns from it.
    PoolManager& pools = PoolManager::Ins();
    pools.Init();
    const auto& reserve = PlayReserve();
    for (const auto& p : PoolTable()) {
        // An unusable template drops every id that names it: without Trans1, neither 301 nor 303
        // gets a pool.
        if (!TemplateUsable(p.templatePath, checked)) continue;
        // An id without a reserve row is not an error. Tap is added with count 2 and reserve 0,
        // AreaBomb with count 2 and reserve 12.
        const auto r = reserve.find(p.id);
        pools.AddObjPool(p.id, p.templatePath, p.count, r == reserve.end() ? 0 : r->second);
    }

    SkillPictures.clear();
    // The bound is written out and has to follow the length of kSkillTemplates: a larger number
    // would read past the end of the list, a smaller one would leave skills without a picture.
    // Keys run from 1 to 7, so "Textures/SkillElements/1" is found under 1 and not under 0.
    for (int i = 0; i < 7; ++i)
        if (auto s = SpriteAsset::FromTemplate(kSkillTemplates[i])) SkillPictures[i + 1] = *s;

    // Set last, so that during a first call it turns true only once the maps and pools are filled.
    loaded = true;
}

// The result points into ElementPictures. Load and ResetForTests clear that map, so a pointer kept
// across either of them dangles; ask again instead. Using find also keeps a query for an unknown
// code from adding an empty entry.
const SpriteAsset* GeneralConfig::ElementPicture(int code) {
    auto it = ElementPictures.find(code);
    return it == ElementPictures.end() ? nullptr : &it->second;
}

// Follows the rules of ElementPicture: null for an absent kind, and a pointer that lasts only
// until UIPictures is cleared.
const SpriteAsset* GeneralConfig::UIPicture(UIType kind) {
    auto it = UIPictures.find(kind);
    return it == UIPictures.end() ? nullptr : &it->second;
}

// Empties what Load fills and also restores the move limits and the contact address, which Load
// never touches. A test that changes those has to call this to get them back, since another Load
// won't do it.
void GeneralConfig::ResetForTests() {
    ElementPictures.clear();
    SkillPictures.clear();
    CreaterPictures.clear();
    UIPictures.clear();
    CreaterTexturePictures.clear();
    ItemCollect.clear();
    // The limits are not centred on zero: x runs from -25 to 5, a span of 30, and y from -10 to
    // 25, a span of 35.
    MaxMoveDistanceX = 5.0f;
    MinMoveDistanceX = -25.0f;
    MaxMoveDistanceY = 25.0f;
    MinMoveDistanceY = -10.0f;
    ContactUsEmail.clear();
    // Load makes this same call before adding its pools; here none are added after it, so the next
    // Load has to register them again.
    PoolManager::Ins().Init();
    loaded = false;
}

}  // namespace fh
