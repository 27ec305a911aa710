#pragma once
// Motion constants of the board and the booster choices handed from the pre-level dialog to the
// next level.
namespace fh {

class GameConfig final {
public:
    GameConfig() = delete;

    static constexpr float ElementMoveSpeed = 0.12f;
    static constexpr int FlyBombSorttingLayer = 8;  // sorting order of flying bee pieces
    static constexpr float BombGenSpeed = 0.16f;
    static constexpr float BombCreateDelay = 0.1f;

    // The hand-over. BeeLevel: 1 normal, 2 with the double-bee booster.
    static inline int BeeLevel = 1;
    static inline bool CreateOneAreaBoom = false;
    static inline bool CreateOneColorBoom = false;
    static inline bool CreateTwoAreaBoom = false;   // extra area bomb from the pre-level video
    static inline bool CreateTwoColorBoom = false;  // extra colour bomb from the pre-level video
    static inline bool isActiveGuide = true;
    static inline bool GetFaceBookUserData = true;

    // The pre-level dialog's booster buttons: 0 area bomb, 1 colour bomb, 2 double bee.
    static void SelectBooster(int buttonIndex, bool picked);
    // The pre-level reward video's outcome: 0 extra area bomb, 1 extra colour bomb, 2 double bee.
    static void GrantVideoBooster(int outcome);

    struct HandOver {
        int BeeLevel = 1;
        bool CreateOneAreaBoom = false;
        bool CreateOneColorBoom = false;
        bool CreateTwoAreaBoom = false;
        bool CreateTwoColorBoom = false;
    };
    // What a starting level takes: the five values, which are reset at once so that the next
    // level starts without boosters unless they are chosen again.
    static HandOver TakeHandOver();
    // Leaving a level from the settings panel drops the chosen boosters (not the video ones).
    static void ResetChosenBoosters();

    static void ResetForTests();
};

}  // namespace fh
