/*
 * Collects numbered text entries behind a mutex and draws them with ImGui as a scrolling window
 * with three buttons. PostException drops or appends an entry on the calling thread, and
 * OnInterface draws from a copy of the list. The list and the pause flag are static, so entries
 * can be posted before a window exists. OnWake must run before drawing, since it sets the sizes.
 */
#include "core/debug/DebugToScreen.h"

#include <imgui.h>

#include <cfloat>

#include "core/config/TestConfig.h"
#include "host/imgui_layer.h"
#include "host/platform.h"
#include "host/templates.h"

namespace fh {

HOST_REGISTER_BEHAVIOUR(DebugToScreen);

void ConcurrentTextList::AddNumbered(const std::string& text) {
    // Numbering and appending share one lock, so the number is the entry's index: the third entry
    // gets " i = 2 ". After Clear it restarts at 0.
    std::lock_guard<std::mutex> g(lock_);
    items_.push_back(" i = " + std::to_string(items_.size()) + " " + text);
}

std::vector<std::string> ConcurrentTextList::Snapshot() const {
    std::lock_guard<std::mutex> g(lock_);
    return items_;
}

std::size_t ConcurrentTextList::Count() const {
    std::lock_guard<std::mutex> g(lock_);
    return items_.size();
}

void ConcurrentTextList::Clear() {
    std::lock_guard<std::mutex> g(lock_);
    items_.clear();
}

void DebugToScreen::Init(host::Object& go) {
    if (instance) return;
    instance = go.Add<DebugToScreen>().ref<DebugToScreen>();
}

bool DebugToScreen::Accepting() { return TestConfig::isShowBugWindow && !isPause; }

void DebugToScreen::PostException(const std::string& message) {
    if (!Accepting()) return;
    msgList.AddNumbered(message);
}

void DebugToScreen::OnWake() {
    if (!instance) instance = ref<DebugToScreen>();
    // Sizes follow the screen, laid out for a 1280 x 720 one.
    const auto& dev = host::Device::Info();
    // A 1920 x 1080 screen gives h = w = 1.5, so the font is 45 and the window fills the screen.
    h = static_cast<float>(dev.screenHeight) / 720.0f;
    w = static_cast<float>(dev.screenWidth) / 1280.0f;
    fontSize = static_cast<int>(30 * h);
    scrollPosition = {50 * w, 50 * h};
    windowRect = {0, 0, 1280 * w, 720 * h};
    banShowOnScreen = false;
}

void DebugToScreen::OnInterface() {
    if (banShowOnScreen) return;
    const std::vector<std::string> entries = msgList.Snapshot();
    // With no entries there is no window, so Clear and Close hide it until the next post.
    if (entries.empty()) return;
    ImFont* font = host::ImGuiLayer::Font(fontSize);
    if (font) ImGui::PushFont(font);
    ImGui::SetNextWindowPos(ImVec2(windowRect.x, windowRect.y), ImGuiCond_Once);
    ImGui::SetNextWindowSize(ImVec2(windowRect.w, windowRect.h), ImGuiCond_Once);
    // "###1": the window's identity is 1 whatever its title says.
    if (ImGui::Begin("Debug###1", nullptr, ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings)) {
        ImVec2 pos = ImGui::GetWindowPos(), size = ImGui::GetWindowSize();
        windowRect = {pos.x, pos.y, size.x, size.y};
        const float buttonHeight = 70 * h;
        // Keeps room below the list for the three buttons; a negative child height means "all but
        // this much".
        const float reserve = 3 * (buttonHeight + ImGui::GetStyle().ItemSpacing.y);
        ImGui::BeginChild("entries", ImVec2(0, -reserve));
        // Applied once, or the user's scrolling would be undone each frame.
        if (!scrollApplied_) {
            ImGui::SetScrollX(scrollPosition.x);
            ImGui::SetScrollY(scrollPosition.y);
            scrollApplied_ = true;
        }
        ImGui::PushTextWrapPos(0.0f);
        // Entries are shown as they are, never used as a format.
        for (const auto& e : entries) ImGui::TextUnformatted(e.c_str(), e.c_str() + e.size());
        ImGui::PopTextWrapPos();
        scrollPosition = {ImGui::GetScrollX(), ImGui::GetScrollY()};
        ImGui::EndChild();
        if (ImGui::Button("Clear", ImVec2(-FLT_MIN, buttonHeight))) Clear();
        if (ImGui::Button("Close", ImVec2(-FLT_MIN, buttonHeight))) Close();
        if (ImGui::Button("Pause", ImVec2(-FLT_MIN, buttonHeight))) TogglePause();
    }
    // ImGui needs End even when Begin returned false.
    ImGui::End();
    if (font) ImGui::PopFont();
}

void DebugToScreen::OnDestroy() {
    // Later posts are ignored.
    isPause = true;
    // Another window's live reference is left alone.
    if (instance.get() == this || !instance) instance.reset();
    msgList.Clear();
}

void DebugToScreen::ResetForTests() {
    banShowOnScreen = false;
    isPause = false;
    instance.reset();
    msgList.Clear();
}

}  // namespace fh
