/*
 * Moves door leaves between a shut and an open pose as characters come and go. Contact events only
 * change the body count and the flags and play the sound; OnFrame reads the flags and does the
 * turning. DoorBase holds that logic, and the derived doors supply SwingTo for each step and
 * Finish for the exact end pose. OnStart has to find the leaves and shut them before the first
 * swing.
 */
#include "castle/scene/DoorRotate.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "castle/scene/DepthSorting.h"
#include "castle/scene/SceneRefs.h"
#include "core/audio/AudioManager.h"
#include "core/debug/DebugUtils.h"
#include "host/components.h"
#include "host/engine.h"
#include "host/templates.h"
#include "host/ui_settings.h"

namespace fh {

HOST_REGISTER_BEHAVIOUR(DoorRotate);
HOST_REGISTER_BEHAVIOUR(DoubleDoorRotate);

namespace {

host::Vec3 LerpAngles(host::Vec3 from, host::Vec3 to, float t) { return from + (to - from) * t; }

// Turns a leaf to the angles at t between from and to; answers whether it stands at `to`.
bool TurnLeaf(const host::Ref<host::Object>& leaf, host::Vec3 from, host::Vec3 to, float t) {
    // A missing leaf counts as arrived, so it does not hold up the end of the swing.
    if (!leaf) return true;
    leaf->SetLocalEulerAngles(LerpAngles(from, to, t));
    return host::SameRotation(leaf->localRotation(), host::Quat::FromEuler(to));
}

void SetLeaf(const host::Ref<host::Object>& leaf, host::Vec3 angles) {
    if (leaf) leaf->SetLocalEulerAngles(angles);
}

void PlayDoorSound(const char* name) {
    if (auto* audio = AudioManager::Instance()) audio->PlayAudioEffect(name, false, 1);
}

host::Ref<host::Object> Leaf(const host::Behaviour& owner, const char* member, const std::string& path) {
    host::Object* o = SettingObject(owner, member, path, true);
    // Only an empty path is reported here.
    if (!o && path.empty()) ReportBadSetting(owner, member, "no object to turn");
    return o ? o->ref() : host::Ref<host::Object>();
}

}  // namespace

void DoorBase::ReadShared(const nlohmann::json& s) {
    angleSpeed = host::SettingOr(s, "angleSpeed", angleSpeed);
    sortIndexOffset = host::SettingOr(s, "sortIndexOffset", sortIndexOffset);
}

void DoorBase::ResetState() {
    timer = 0;
    enterRoleNumber = 0;
    isOpening = isOpen = isClosing = false;
}

void DoorBase::OnFrame() {
    if (!isClosing && !isOpening) return;
    // Copied, because the flags change below while the direction is still needed. When both flags
    // are set, closing wins.
    const bool closing = isClosing;
    if (closing) isOpening = false;
    else isClosing = false;
    // The timer runs on from where it was when the direction changed; only a finished swing resets it.
    timer += host::Engine::Get().clock().deltaTime;
    // With angleSpeed 2, a timer of 0.25 s gives t = 0.5 and 0.5 s gives 1; a long frame cannot
    // carry the leaf past its target.
    const float t = std::clamp(timer * angleSpeed, 0.0f, 1.0f);
    // The swing ends when the leaves match their target or when t reaches 1, so a rotation that
    // misses the comparison by rounding cannot keep it going for ever.
    if (!SwingTo(closing, t) && t < 1) return;
    Finish(closing);
    // The one place where a finished swing clears isOpen; from here on a new body can open the
    // door again.
    if (closing) isOpen = isClosing = false;
    else isOpening = false;
    timer = 0;
}

void DoorBase::OnContactBegin(host::Object& other) {
    LogContact(other);
    if (other.tag != kPlayerTag) return;
    // Counted before the isOpen test, so that every body that leaves later has its match.
    ++enterRoleNumber;
    // A body that comes in while the door closes does not reopen it: isOpen holds until it is shut.
    if (isOpen) return;
    isOpening = true;
    PlayDoorSound("DoorOpen");
    isOpen = true;
}

void DoorBase::OnContactEnd(host::Object& other) {
    LogContact(other);
    if (other.tag != kPlayerTag) return;
    --enterRoleNumber;
    // With two bodies inside, the first to leave brings the count to 1 and the door stays open;
    // the second brings it to 0 and starts the closing.
    if (enterRoleNumber > 0 || !isOpen) return;
    PlayDoorSound("DoorClose");
    isClosing = true;
}

void DoorRotate::Configure(const nlohmann::json& s) {
    ReadShared(s);
    doorPath_ = host::SettingOr(s, "door", doorPath_);
    openRotation = host::JsonVec3(s, "openRotation", openRotation);
    closeRotation = host::JsonVec3(s, "closeRotation", closeRotation);
}

void DoorRotate::OnStart() {
    // A leaf that is already set is kept; the path serves only when there is none.
    if (!door) door = Leaf(*this, "door", doorPath_);
    ResetState();
    SetLeaf(door, closeRotation);
    // Needs the leaf found above, since both the place and the sorting group are taken from it.
    ChangeLayer();
}

void DoorRotate::ChangeLayer() {
    if (!door) return;
    auto* group = door->Get<host::SortingGroup>();
    if (!group) {
        ReportBadSetting(*this, "door", "\"" + door->Path() + "\" has no SortingGroup to order");
        return;
    }
    if (auto order = DepthSortingOrderAt(sortIndexOffset, door->position())) group->sortingOrder = *order;
}

bool DoorRotate::SwingTo(bool closing, float t) {
    // The same t serves both directions; closing just swaps the start and target angles.
    return closing ? TurnLeaf(door, openRotation, closeRotation, t) : TurnLeaf(door, closeRotation, openRotation, t);
}

void DoorRotate::Finish(bool closing) { SetLeaf(door, closing ? closeRotation : openRotation); }

void DoubleDoorRotate::Configure(const nlohmann::json& s) {
    ReadShared(s);
    leftPath_ = host::SettingOr(s, "leftDoor", leftPath_);
    rightPath_ = host::SettingOr(s, "rightDoor", rightPath_);
    leftDoorOpenRotation = host::JsonVec3(s, "leftDoorOpenRotation", leftDoorOpenRotation);
    leftDoorCloseRotation = host::JsonVec3(s, "leftDoorCloseRotation", leftDoorCloseRotation);
    rightDoorOpenRotation = host::JsonVec3(s, "rightDoorOpenRotation", rightDoorOpenRotation);
    rightDoorCloseRotation = host::JsonVec3(s, "rightDoorCloseRotation", rightDoorCloseRotation);
}

void DoubleDoorRotate::OnStart() {
    if (!leftDoor) leftDoor = Leaf(*this, "leftDoor", leftPath_);
    if (!rightDoor) rightDoor = Leaf(*this, "rightDoor", rightPath_);
    ResetState();
    // Puts the leaves into the shut pose that matches the flags ResetState has just cleared.
    SetLeaf(leftDoor, leftDoorCloseRotation);
    SetLeaf(rightDoor, rightDoorCloseRotation);
}

bool DoubleDoorRotate::SwingTo(bool closing, float t) {
    // Both leaves move with the one t; the swing is over when the right and then the left stand at
    // their targets.
    const bool right = closing ? TurnLeaf(rightDoor, rightDoorOpenRotation, rightDoorCloseRotation, t)
                               : TurnLeaf(rightDoor, rightDoorCloseRotation, rightDoorOpenRotation, t);
    // Worked out in its own statement: inside one && expression the left leaf would not be turned
    // as long as the right one had not arrived.
    const bool left = closing ? TurnLeaf(leftDoor, leftDoorOpenRotation, leftDoorCloseRotation, t)
                              : TurnLeaf(leftDoor, leftDoorCloseRotation, leftDoorOpenRotation, t);
    return right && left;
}

void DoubleDoorRotate::Finish(bool closing) {
    SetLeaf(rightDoor, closing ? rightDoorCloseRotation : rightDoorOpenRotation);
    SetLeaf(leftDoor, closing ? leftDoorCloseRotation : leftDoorOpenRotation);
}

// Called before the tag test, so contacts of bodies that are not counted are logged as well.
void DoubleDoorRotate::LogContact(const host::Object& other) {
    DebugUtils::Log(DebugType::Other, "DoubleDoorRotate " + object().name + " contact with " + other.name +
                                          " (tag \"" + other.tag + "\")");
}

}  // namespace fh
