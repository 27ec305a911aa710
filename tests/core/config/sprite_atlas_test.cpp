// Sprite atlases: named pictures read from one content file.
#include <gtest/gtest.h>

#include <string>

#include "core/config/ResourceRoot.h"
#include "core/config/SpriteAtlas.h"

namespace {

using fh::SpriteAtlas;

TEST(SpriteAtlas, EachEntryIsThePictureOfItsName) {
    // Must exist before Load runs, since the atlas file is written through it.
    ScratchResources res;
    // The file is written with its .json ending, while Load takes the path without it. That
    // shorter path is also what path() and each sprite's source return.
    res.Write("Atlas/Room.json", R"({"sprites": {
        "Bed_1": {"picture": "Textures/Castle/Bed_1", "color": "#c58b5a", "shape": "circle", "size": [1.5, 0.75],
                  "label": "Bed"},
        "Rug": {"picture": "Textures/Castle/Rug"}}})");
    SpriteAtlas atlas = SpriteAtlas::Load("Atlas/Room");
    EXPECT_EQ(atlas.path(), "Atlas/Room");
    ASSERT_EQ(atlas.spriteCount(), 2u);
    const fh::SpriteAsset* bed = atlas.GetSprite("Bed_1");
    // An unknown name gives a null pointer, so the members are read only after this assert.
    ASSERT_NE(bed, nullptr);
    EXPECT_EQ(bed->picture, "Textures/Castle/Bed_1");
    EXPECT_EQ(bed->shape, host::PlaceholderShape::Circle);
    EXPECT_EQ(bed->size, (host::Vec2{1.5f, 0.75f}));
    EXPECT_EQ(bed->label, "Bed");
    EXPECT_EQ(bed->source, "Atlas/Room");
    ASSERT_NE(atlas.GetSprite("Rug"), nullptr);
    EXPECT_EQ(atlas.GetSprite("Rug")->label, "Rug");  // a picture without a label is named after itself
    EXPECT_EQ(atlas.GetSprite("rug"), nullptr);         // names are exact
    EXPECT_EQ(atlas.GetSprite(""), nullptr);
}

TEST(SpriteAtlas, BadFilesGiveAnEmptyAtlasAndBadEntriesAreLeftOutNamingThem) {
    struct Case {
        const char* name;
        const char* text;  // null: no file
        std::size_t kept;
        const char* reported;
    };
    const Case cases[] = {
        {"missing", nullptr, 0, "Atlas/Bad"},
        {"not JSON", "{\"sprites\": ", 0, "Atlas/Bad"},
        {"no table", R"({"pictures": {}})", 0, "\"sprites\""},
        {"an entry that is no object", R"({"sprites": {"Lamp": "Textures/Lamp", "Rug": {}}})", 1, "sprite \"Lamp\""},
        {"a member of the wrong type", R"({"sprites": {"Lamp": {"picture": 5}, "Rug": {}}})", 1, "sprite \"Lamp\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchResources res;
        // The first case writes nothing, so Load meets a path without a file.
        if (c.text) res.Write("Atlas/Bad.json", c.text);
        testing::internal::CaptureStderr();
        SpriteAtlas atlas = SpriteAtlas::Load("Atlas/Bad");
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(atlas.spriteCount(), c.kept);
        // Holds in every case: the atlas is empty in the first three, and Lamp itself is the
        // rejected entry in the last two.
        EXPECT_EQ(atlas.GetSprite("Lamp"), nullptr);
        EXPECT_NE(err.find(c.reported), std::string::npos) << err;
    }
}

}  // namespace
