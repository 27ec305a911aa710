// Input fields: focus, typing, deleting whole characters, limits, submit, placeholder.
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "host/input.h"
#include "host/templates.h"
#include "ui_test_fixture.h"

namespace {

using host::InputField;
using host::Key;

// Records what a field reports while a test drives it through the engine's input. MakeName hooks
// up listeners that append to changes, ended and submits; Type and PressKey put input in place and
// step one frame, after which the test compares the field and the lists. The lists are not cleared
// on the way, so a check sees the whole history since the test began.
class InputFieldTest : public UiTest {
protected:
    InputField& MakeName() {
        InputField& f = host::MakeInputField(*ui, "Name", {0, 100}, {420, 80}, "Your castle's name");
        f.valueChanged.Add([this](const std::string& t) { changes.push_back(t); });
        f.editEnded.Add([this](const std::string& t) { ended.push_back(t); });
        f.submitted.Add([this](const std::string& t) { submits.push_back(t); });
        return f;
    }
    void Type(const std::string& text) {
        engine().input().typedText += text;
        Step();
    }
    // The key is down for exactly one stepped frame. The release has no frame of its own and is
    // seen in the next step.
    void PressKey(Key k) {
        engine().input().PressKey(k);
        Step();
        engine().input().ReleaseKey(k);
    }
    std::vector<std::string> changes, ended, submits;
};

TEST_F(InputFieldTest, AClickFocusesItAndTypingFillsIt) {
    InputField& f = MakeName();
    Type("ignored");  // not focused yet
    EXPECT_EQ(f.text(), "");
    ASSERT_TRUE(host::ClickPath("UI/Name"));
    EXPECT_TRUE(f.IsFocused());
    EXPECT_EQ(host::SelectedObject(), &f.object());
    Type("Brisk");
    Type("wood");
    EXPECT_EQ(f.text(), "Briskwood");
    // One notice per frame of typing, carrying the full text and not the piece added. That
    // "ignored" is missing shows that text typed without focus is dropped, not saved for later.
    EXPECT_EQ(changes, (std::vector<std::string>{"Brisk", "Briskwood"}));
    // The text child shows it, with a caret that blinks while focused.
    EXPECT_EQ(f.textComponent()->text, "Briskwood|");
    Step(32);
    EXPECT_EQ(f.textComponent()->text, "Briskwood");
    Step(32);
    EXPECT_EQ(f.textComponent()->text, "Briskwood|");
    // A press elsewhere ends the edit.
    host::PressAt(At(0, -400));
    Step();
    host::ReleaseAt(At(0, -400));
    Step();
    EXPECT_FALSE(f.IsFocused());
    EXPECT_EQ(ended, (std::vector<std::string>{"Briskwood"}));
    EXPECT_EQ(f.textComponent()->text, "Briskwood");
    Type("more");
    EXPECT_EQ(f.text(), "Briskwood");
    EXPECT_TRUE(submits.empty());
}

TEST_F(InputFieldTest, BackspaceDeletesAWholeCharacter) {
    InputField& f = MakeName();
    f.Focus();
    // One, two, three and four bytes in UTF-8, ten in all, so deleting a single byte would leave a
    // broken character behind.
    Type("a\xc3\xb1\xe4\xb8\xad\xf0\x9f\x98\x80");  // a, n with tilde, a Han character, an emoji
    EXPECT_EQ(f.text(), "a\xc3\xb1\xe4\xb8\xad\xf0\x9f\x98\x80");
    // Lengths of 6, 3, 1, 0 and 0 bytes: four presses empty the field and the fifth finds nothing
    // to delete.
    const std::vector<std::string> after = {"a\xc3\xb1\xe4\xb8\xad", "a\xc3\xb1", "a", "", ""};
    for (const auto& want : after) {
        PressKey(Key::Backspace);
        EXPECT_EQ(f.text(), want);
    }
    // Typed and deleted in the same frame: typed first.
    engine().input().typedText = "xy";
    // Set by hand because Type would step a frame before the key goes down. Backspace handled
    // first would have met an empty field and left "xy".
    engine().input().PressKey(Key::Backspace);
    Step();
    EXPECT_EQ(f.text(), "x");
}

TEST_F(InputFieldTest, TheLimitCountsCharactersNotBytes) {
    InputField& f = MakeName();
    f.characterLimit = 5;
    f.Focus();
    Type("abcdefg");
    EXPECT_EQ(f.text(), "abcde");
    f.SetText("");
    // Eighteen bytes, of which five characters keep fifteen; a limit of five bytes would stop
    // within the second character.
    Type("\xe5\x9f\x8e\xe5\xa0\xa1\xe5\x9f\x8e\xe5\xa0\xa1\xe5\x9f\x8e\xe5\xa0\xa1");  // six Han characters
    EXPECT_EQ(f.text(), "\xe5\x9f\x8e\xe5\xa0\xa1\xe5\x9f\x8e\xe5\xa0\xa1\xe5\x9f\x8e");
    f.SetText("0123456789");
    EXPECT_EQ(f.text(), "01234");
    // Control characters and malformed bytes never get in.
    f.characterLimit = 0;
    f.SetText("");
    // \xff is never valid in UTF-8, and \xe4\xb8 opens a three-byte character that the ! cuts
    // short: the broken bytes go, the ! stays. The limit of 0 means no limit, or nothing would
    // remain.
    Type("ok\n\t\x01\xff\xe4\xb8!");
    EXPECT_EQ(f.text(), "ok!");
    // Markup and format characters are only text.
    f.SetText("<b>%s{0}</b>");
    EXPECT_EQ(f.text(), "<b>%s{0}</b>");
}

TEST_F(InputFieldTest, ReturnSubmitsAndEndsTheEditEscapeOnlyEnds) {
    InputField& f = MakeName();
    host::ClickPath("UI/Name");
    Type("Hall");
    PressKey(Key::Return);
    EXPECT_EQ(submits, (std::vector<std::string>{"Hall"}));
    EXPECT_EQ(ended, (std::vector<std::string>{"Hall"}));
    EXPECT_FALSE(f.IsFocused());
    EXPECT_EQ(host::SelectedObject(), nullptr);
    host::ClickPath("UI/Name");
    // The second click resumes with "Hall" still there, and Escape keeps the added letter instead
    // of restoring the old text.
    Type("s");
    PressKey(Key::Escape);
    EXPECT_EQ(f.text(), "Halls");
    EXPECT_EQ(submits.size(), 1u);
    EXPECT_EQ(ended, (std::vector<std::string>{"Hall", "Halls"}));
}

TEST_F(InputFieldTest, ThePlaceholderShowsWhileEmptyAndUnfocused) {
    InputField& f = MakeName();
    host::Object* ph = f.placeholder();
    ASSERT_NE(ph, nullptr);
    EXPECT_TRUE(ph->activeSelf());
    // This test steps no frame: the placeholder follows focus and text within the call itself.
    f.Focus();
    EXPECT_FALSE(ph->activeSelf());
    f.EndEdit();
    EXPECT_TRUE(ph->activeSelf());
    f.SetText("Keep");
    EXPECT_FALSE(ph->activeSelf());
    EXPECT_EQ(f.textComponent()->text, "Keep");
    // Skips valueChanged yet still updates the placeholder, so changes holds just "Keep".
    f.SetTextWithoutNotify("");
    EXPECT_TRUE(ph->activeSelf());
    EXPECT_EQ(changes, (std::vector<std::string>{"Keep"}));
}

TEST_F(InputFieldTest, ContentTypesFilterWhatIsTyped) {
    struct Case {
        InputField::ContentType type;
        const char* typed;
        const char* kept;
    };
    // The leading minus and the first point stay, later ones go: "-12-3a4" loses its second minus
    // and the a, "1.5.2x" its second point and the x.
    for (auto c : {Case{InputField::ContentType::Integer, "-12-3a4", "-1234"},
                   Case{InputField::ContentType::Decimal, "1.5.2x", "1.52"},
                   Case{InputField::ContentType::Alphanumeric, "Lv 12-b!", "Lv12b"},
                   Case{InputField::ContentType::Standard, "Lv 12-b!", "Lv 12-b!"}}) {
        InputField& f = MakeName();
        f.contentType = c.type;
        f.Focus();
        Type(c.typed);
        EXPECT_EQ(f.text(), c.kept) << c.typed;
        f.EndEdit();
        engine().Destroy(f.object());
        Step();
    }
}

TEST_F(InputFieldTest, ANonInteractableFieldTakesNoFocusAndDeactivatingEndsTheEdit) {
    InputField& f = MakeName();
    f.SetInteractable(false);
    host::ClickPath("UI/Name");
    EXPECT_FALSE(f.IsFocused());
    Type("x");
    EXPECT_EQ(f.text(), "");
    f.SetInteractable(true);
    host::ClickPath("UI/Name");
    EXPECT_TRUE(f.IsFocused());
    f.object().SetActive(false);
    // Checked before any step: deactivating ends the edit at once, while the selection is looked
    // at a frame later.
    EXPECT_FALSE(f.IsFocused());
    // Just one, because the refused click above began no edit.
    EXPECT_EQ(ended.size(), 1u);
    Step();
    EXPECT_EQ(host::SelectedObject(), nullptr);
    f.object().SetActive(true);
    host::ClickPath("UI/Name");
    EXPECT_TRUE(f.IsFocused());
}

TEST_F(InputFieldTest, TemplateFieldReadsItsSettings) {
    nlohmann::json node = R"({"name": "Time", "components": [
        {"type": "UiImage", "size": [200, 60]},
        {"type": "InputField", "text": "12", "characterLimit": 3, "contentType": "integer",
         "textComponent": "Value", "placeholder": "Hint"}],
      "children": [{"name": "Value", "components": [{"type": "UiText", "size": [180, 60]}]},
                   {"name": "Hint", "components": [{"type": "UiText", "text": "seconds", "size": [180, 60]}]}]})"_json;
    // The template names its text and placeholder children; both are resolved when this returns,
    // as the checks before the click step no frame.
    host::Object* o = host::InstantiateJson(node, ui, "test");
    auto* f = o->Get<InputField>();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->text(), "12");
    EXPECT_EQ(f->characterLimit, 3);
    EXPECT_EQ(f->textComponent(), o->Find("Value")->Get<host::UiText>());
    EXPECT_EQ(f->textComponent()->text, "12");
    EXPECT_FALSE(o->Find("Hint")->activeSelf());
    host::ClickPath("UI/Time");
    // Two of three characters are taken, so there is room for the 3 alone. Digits suit the integer
    // type, so it is the limit that drops the 4 and the 5.
    Type("345");
    EXPECT_EQ(f->text(), "123");
}

}  // namespace
