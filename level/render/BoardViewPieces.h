#pragma once
// Small components of the board view and the level interface: the treasure chest view with its
// pearl, a chest view for controls, the skill book's clips, a bobbing arrow, a panel closed by a
// press, and two empty ones the scene carries.
#include <string>

#include "host/clip_player.h"
#include "host/object.h"

namespace fh {

// On the pooled chest effect. Settings: "pearl": the name of the pearl's child (default "Peral");
// the chest's clips are on the first clip player of the object or its children.
class StandByTreasureItem : public host::Behaviour {
public:
    host::Ref<host::ClipPlayer> Ani;
    host::Ref<host::Object> Peral;
    std::string pearlName = "Peral";

    void Configure(const nlohmann::json& s) override;
    void OnWake() override;
    // The named clip on track 0, looping or once.
    void Play(const std::string& name, bool isLoop);
    // The pearl grows from nothing to full size over 0.2 s of level time.
    void ShowPearl();
    // The pearl goes 0.27 s of level time from now, once the chest's own clip has covered it.
    void HidePearl();
    void PeralActive(bool isActive);

    static constexpr float PearlGrowTime = 0.2f;
    static constexpr float PearlHideAfter = 0.27f;
};

// A chest view driven by controls or animation events. Setting "tr": the path of the object that
// carries the StandByTreasureItem (default: this object).
class GongGe_Treasure : public host::Behaviour {
public:
    host::Ref<host::Object> tr;
    void Configure(const nlohmann::json& s) override;
    void OnWake() override;
    void Open();
    void Close();

private:
    StandByTreasureItem* Item() const;
    std::string path_;
};

// The skill book's clips: "shu" opens it, "shu 2" closes it.
class Book : public host::Behaviour {
public:
    host::Ref<host::ClipPlayer> BookAnimation;
    void OnWake() override;
    void PlayOpen();
    void PlayClose();
};

// Bobs 30 units above its start and back, a second each way, for ever.
class ArrowUp : public host::Behaviour {
public:
    host::Vec3 startPosition;
    void OnStart() override;
    static constexpr float Rise = 30;
    static constexpr float Duration = 1;
};

// A press anywhere closes it.
class SkillPanel : public host::Behaviour {
public:
    void OnFrame() override;
};

class BgScaler : public host::Behaviour {};

struct AddOrderInLayer {};

}  // namespace fh
