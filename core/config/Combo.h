#pragma once
// One special piece placed on the board when a level starts, as a win-streak reward.
namespace fh {

struct Combo {
    int type = 0;  // piece code (a special: 10..14)
    int num = 0;   // how many of it
    Combo() = default;
    Combo(int type_, int num_) : type(type_), num(num_) {}
    bool operator==(const Combo&) const = default;
};

}  // namespace fh
