#pragma once
// A build-only castle item whose build squashes and stretches it: every active part of the item
// plays the same three steps on its own transform (so nested parts compound), and once the steps'
// time is over the item shows its first style and reports the build.
#include <string>
#include <vector>

#include "castle/items/ItemAnim.h"

namespace fh {

class ItemDesignAnim : public ItemAnim {
public:
    static constexpr const char* kSquash = "S(0.95,1.05,1)0.2;S(1.05,0.95,0)0.2;S(1,1,1)0.2";

    std::string animStep = kSquash;  // fixed, not a scene setting

    void PlayEffect(float roleAnimWaitEffectTime) override;

protected:
    // The squash on every active transform, the wait for its steps, style 0 and the report.
    host::Routine Squash();

private:
    host::Routine Build(float delay);
};

}  // namespace fh
