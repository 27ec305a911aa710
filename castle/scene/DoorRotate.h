#pragma once
// Doors of the castle that swing open while a character passes through them, and close behind the
// last one. A door is an object whose trigger area covers the way through; bodies tagged "Player"
// count in and out of it. The leaf turns between two sets of Euler angles in 1 / angleSpeed seconds.
//
// DoorRotate settings: "door" (the object that turns, a path below the door, else in the scene),
// "openRotation", "closeRotation" (Euler degrees), "angleSpeed", "sortIndexOffset" (its depth
// offset; the door's sorting group is ordered by the castle's depth rule when it starts).
// DoubleDoorRotate settings: "leftDoor", "rightDoor", "leftDoorOpenRotation",
// "leftDoorCloseRotation", "rightDoorOpenRotation", "rightDoorCloseRotation", "angleSpeed",
// "sortIndexOffset" (kept, never read: the double door is not depth-ordered).
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "host/object.h"

namespace fh {

// What both doors share: the count of bodies inside, the motion flags and the swing's timer.
class DoorBase : public host::Behaviour {
public:
    static constexpr const char* kPlayerTag = "Player";

    bool isOpening = false;
    bool isOpen = false;
    bool isClosing = false;
    float angleSpeed = 2;
    int enterRoleNumber = 0;
    int sortIndexOffset = 0;
    float timer = 0;

    void OnFrame() override;
    void OnContactBegin(host::Object& other) override;
    void OnContactEnd(host::Object& other) override;

protected:
    void ReadShared(const nlohmann::json& s);
    void ResetState();
    // Turns the leaves to the angles at t (0: where the swing starts, 1: its target); answers
    // whether every leaf now stands at its target.
    virtual bool SwingTo(bool closing, float t) = 0;
    // Sets every leaf exactly at its target.
    virtual void Finish(bool closing) = 0;
    virtual void LogContact(const host::Object&) {}
};

class DoorRotate final : public DoorBase {
public:
    host::Ref<host::Object> door;
    host::Vec3 openRotation{-90, 0, 0};
    host::Vec3 closeRotation{-90, 90, 0};

    void Configure(const nlohmann::json& s) override;
    void OnStart() override;
    // Orders the door's sorting group by the castle's depth rule.
    void ChangeLayer();

private:
    bool SwingTo(bool closing, float t) override;
    void Finish(bool closing) override;
    std::string doorPath_;
};

class DoubleDoorRotate final : public DoorBase {
public:
    host::Ref<host::Object> leftDoor, rightDoor;
    host::Vec3 leftDoorOpenRotation{-90, 0, 0};
    host::Vec3 leftDoorCloseRotation{-90, 90, 0};
    host::Vec3 rightDoorOpenRotation{-90, 0, 0};
    host::Vec3 rightDoorCloseRotation{-90, 90, 0};

    void Configure(const nlohmann::json& s) override;
    void OnStart() override;
    // The double door keeps no depth order.
    void ChangeLayer() {}

private:
    bool SwingTo(bool closing, float t) override;
    void Finish(bool closing) override;
    void LogContact(const host::Object& other) override;
    std::string leftPath_, rightPath_;
};

}  // namespace fh
