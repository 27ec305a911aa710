/*
 * Checks when the engine calls a behaviour's lifecycle methods and how objects change state in the
 * tree. A recording behaviour appends "<id>.<call>" to the shared g_log, which the fixture empties
 * before a test and the tests empty again between phases. Comparing the log before and after a
 * step separates calls made at once, such as wake and enable, from those left to the frame, such
 * as start. Other tests cover scene switches, reparenting, the active state and exceptions.
 */
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "EngineFixture.h"
#include "host/templates.h"

namespace {

std::vector<std::string> g_log;

// Records every lifecycle call with its name.
class Recorder : public host::Behaviour {
public:
    std::string id = "?";
    // Lets a Recorder be made without an id, which Configure then supplies when the object comes
    // from JSON.
    Recorder() = default;
    explicit Recorder(std::string i) : id(std::move(i)) {}
    // Has to run before OnWake, or the wake entry would carry "?". A missing id gives "?", while
    // an id that is not a string makes value() throw.
    void Configure(const nlohmann::json& s) override { id = s.value("id", std::string("?")); }
    void OnWake() override { g_log.push_back(id + ".wake"); }
    void OnEnable() override { g_log.push_back(id + ".enable"); }
    void OnStart() override { g_log.push_back(id + ".start"); }
    void OnFrame() override { g_log.push_back(id + ".frame"); }
    void OnDisable() override { g_log.push_back(id + ".disable"); }
    void OnDestroy() override { g_log.push_back(id + ".destroy"); }
};
HOST_REGISTER_BEHAVIOUR(Recorder);

Recorder& AddRecorder(host::Object& o, const std::string& id) { return o.Add<Recorder>(id); }

class LifecycleTest : public EngineTest {
protected:
    void SetUp() override {
        // The base goes first because it sets up the engine; clearing afterwards removes entries
        // left by an earlier test.
        EngineTest::SetUp();
        g_log.clear();
    }
};

TEST_F(LifecycleTest, AddingToActiveObjectWakesAtOnceAndStartsBeforeFirstFrame) {
    auto& o = engine().CreateObject("A");
    AddRecorder(o, "a");
    AddRecorder(engine().CreateObject("B"), "b");
    // Checked before any step: wake and enable happen inside Add, so code after Add can rely on
    // them, but not on OnStart.
    EXPECT_EQ(g_log, (std::vector<std::string>{"a.wake", "a.enable", "b.wake", "b.enable"}));
    g_log.clear();
    Step();
    // Starts first, then the per-frame calls in creation order.
    EXPECT_EQ(g_log, (std::vector<std::string>{"a.start", "b.start", "a.frame", "b.frame"}));
    g_log.clear();
    Step();
    EXPECT_EQ(g_log, (std::vector<std::string>{"a.frame", "b.frame"}));
}

TEST_F(LifecycleTest, WakeWaitsForFirstActivationOfAnInactiveObject) {
    auto& o = engine().CreateObject("A");
    o.SetActive(false);
    AddRecorder(o, "a");
    // Not even wake is called while the object is off, so a behaviour on an inactive object must
    // not be assumed to be set up.
    EXPECT_TRUE(g_log.empty());
    Step(2);
    EXPECT_TRUE(g_log.empty());
    o.SetActive(true);
    EXPECT_EQ(g_log, (std::vector<std::string>{"a.wake", "a.enable"}));
    g_log.clear();
    Step();
    EXPECT_EQ(g_log, (std::vector<std::string>{"a.start", "a.frame"}));
}

TEST_F(LifecycleTest, TemplateWakesTopDownAfterTheWholeTreeIsBuilt) {
    auto tree = nlohmann::json::parse(R"({
        "name": "Root", "components": [ { "type": "Recorder", "id": "root" } ],
        "children": [
            { "name": "A", "components": [ { "type": "Recorder", "id": "a" } ],
              "children": [ { "name": "A1", "components": [ { "type": "Recorder", "id": "a1" } ] } ] },
            { "name": "B", "active": false, "components": [ { "type": "Recorder", "id": "b" } ] }
        ] })");
    host::Object* root = host::InstantiateJson(tree, nullptr, "test");
    ASSERT_NE(root, nullptr);
    // Parents come before children, depth first: a1 follows a directly. B is inactive in the
    // template, so its recorder logs nothing, neither here nor in the following step.
    EXPECT_EQ(g_log, (std::vector<std::string>{"root.wake", "root.enable", "a.wake", "a.enable", "a1.wake", "a1.enable"}));
    EXPECT_EQ(root->Find("A/A1")->name, "A1");
    g_log.clear();
    Step();
    EXPECT_EQ(g_log, (std::vector<std::string>{"root.start", "a.start", "a1.start", "root.frame", "a.frame", "a1.frame"}));
}

TEST_F(LifecycleTest, DeactivationDisablesSubtreeAndReactivationEnablesWithoutSecondWake) {
    auto& p = engine().CreateObject("P");
    auto& c = engine().CreateObject("C", &p);
    AddRecorder(p, "p");
    AddRecorder(c, "c");
    Step();
    g_log.clear();
    p.SetActive(false);
    // The parent is told before the child, and both within SetActive, with no step in between.
    EXPECT_EQ(g_log, (std::vector<std::string>{"p.disable", "c.disable"}));
    EXPECT_FALSE(c.activeInHierarchy());
    g_log.clear();
    Step();
    EXPECT_TRUE(g_log.empty());
    // The child's own flag was not touched by its parent going off, so it comes back with the
    // parent. OnWake belongs to the first activation and is not repeated.
    p.SetActive(true);
    EXPECT_EQ(g_log, (std::vector<std::string>{"p.enable", "c.enable"}));
}

TEST_F(LifecycleTest, DestroyIsDeferredToTheEndOfTheFrameAndRefsGoNull) {
    auto& o = engine().CreateObject("A");
    auto& r = AddRecorder(o, "a");
    // A Ref can be tested after its target is gone, unlike the plain references o and r, which
    // dangle once the frame has ended.
    host::Ref<host::Object> ref = o.ref();
    host::Ref<Recorder> rref = r.ref<Recorder>();
    Step();
    g_log.clear();
    // Until the next step ends the object can still be reached, so code that runs meanwhile may
    // find one that is already due to go.
    engine().Destroy(o);
    EXPECT_TRUE(ref);  // still there until the frame ends
    EXPECT_TRUE(g_log.empty());
    Step();
    // The destroyed object gets no per-frame call; disable then destroy at frame end.
    EXPECT_EQ(g_log, (std::vector<std::string>{"a.disable", "a.destroy"}));
    EXPECT_FALSE(ref);
    EXPECT_FALSE(rref);
    EXPECT_EQ(ref.get(), nullptr);
}

TEST_F(LifecycleTest, DisabledBehaviourIsNotCalledAndStartsWhenEnabled) {
    auto& o = engine().CreateObject("A");
    auto& r = AddRecorder(o, "a");
    g_log.clear();
    r.SetEnabled(false);
    // No "a.start" has been logged yet: the behaviour was turned off before its first frame, so
    // the start stays owed.
    EXPECT_EQ(g_log, (std::vector<std::string>{"a.disable"}));
    g_log.clear();
    Step(2);
    EXPECT_TRUE(g_log.empty());
    r.SetEnabled(true);
    Step();
    // "a.enable" comes from SetEnabled itself; the start that was put off and the first frame call
    // come from the step.
    EXPECT_EQ(g_log, (std::vector<std::string>{"a.enable", "a.start", "a.frame"}));
}

TEST_F(LifecycleTest, KeptObjectsSurviveASceneSwitchAndOthersAreDestroyed) {
    auto& kept = engine().CreateObject("Kept");
    AddRecorder(kept, "kept");
    auto& gone = engine().CreateObject("Gone");
    AddRecorder(gone, "gone");
    engine().KeepAcrossScenes(kept);
    Step();
    g_log.clear();
    engine().NewScene("Next");
    // Unlike Destroy, a scene switch removes the objects at once: both entries are there without a
    // step. References into the old scene are dead when NewScene returns.
    EXPECT_EQ(g_log, (std::vector<std::string>{"gone.disable", "gone.destroy"}));
    EXPECT_NE(engine().Find("Kept"), nullptr);
    EXPECT_EQ(engine().Find("Gone"), nullptr);
    g_log.clear();
    Step();
    // The kept object simply goes on, with no second wake, enable or start.
    EXPECT_EQ(g_log, (std::vector<std::string>{"kept.frame"}));
}

TEST_F(LifecycleTest, ReparentKeepsWorldPlacementUnlessAskedNotTo) {
    auto& a = engine().CreateObject("A");
    a.SetLocalPosition({10, 0, 0});
    a.SetLocalScale({2, 2, 1});
    auto& b = engine().CreateObject("B");
    b.SetLocalPosition({4, 6, 0});
    // With true the world place stays and the local one is recomputed: (4 - 10) / 2 = -3 for x.
    b.SetParent(&a, true);
    EXPECT_FLOAT_EQ(b.position().x, 4);
    EXPECT_FLOAT_EQ(b.position().y, 6);
    EXPECT_FLOAT_EQ(b.localPosition().x, -3);
    auto& c = engine().CreateObject("C");
    c.SetLocalPosition({1, 1, 0});
    // With false the local values stay and the parent's transform applies: x = 10 + 2 * 1 = 12 and
    // y = 0 + 2 * 1 = 2.
    c.SetParent(&a, false);
    EXPECT_FLOAT_EQ(c.position().x, 12);
    EXPECT_FLOAT_EQ(c.position().y, 2);
    // C is already a child of A, so this would close a loop in the tree; it is refused with an
    // exception.
    EXPECT_THROW(a.SetParent(&c), std::logic_error);
}

// Whether an object is active in the hierarchy follows every change above it, at once.
TEST_F(LifecycleTest, ActiveInHierarchyFollowsEveryChangeAboveIt) {
    auto& a = engine().CreateObject("A");
    auto& b = engine().CreateObject("B", &a);
    auto& c = engine().CreateObject("C", &b);
    auto& other = engine().CreateObject("Other");
    auto expect = [&](const char* after, bool aa, bool bb, bool cc) {
        // Adds the name of the step to a failure message, since the checks below share the same
        // lines for all the steps.
        SCOPED_TRACE(after);
        EXPECT_EQ(a.activeInHierarchy(), aa);
        EXPECT_EQ(b.activeInHierarchy(), bb);
        EXPECT_EQ(c.activeInHierarchy(), cc);
    };
    expect("made", true, true, true);
    a.SetActive(false);
    expect("root off", false, false, false);
    // Turned off while its parent is off, which changes nothing visible yet. When A comes back,
    // B's own flag keeps B and C off.
    b.SetActive(false);
    a.SetActive(true);
    expect("root on, middle off", true, false, false);
    c.SetParent(&a);
    expect("moved out of the inactive middle", true, false, true);
    other.SetActive(false);
    c.SetParent(&other);
    expect("moved under an inactive root", true, false, false);
    // Created under an inactive chain: D's own flag is on, yet the answer must be false from the
    // beginning.
    auto& d = engine().CreateObject("D", &c);
    EXPECT_FALSE(d.activeInHierarchy());
    other.SetActive(true);
    EXPECT_TRUE(d.activeInHierarchy());
    // Moving C to the root and keeping it across scenes must leave D's state right as well, since
    // D hangs below.
    c.SetParent(nullptr);
    engine().KeepAcrossScenes(c);
    EXPECT_TRUE(d.activeInHierarchy());
    c.SetActive(false);
    EXPECT_FALSE(d.activeInHierarchy());
    // A template's inactive node and what is under it.
    host::Object* t = host::InstantiateJson(
        nlohmann::json::parse(R"({"name": "T", "children": [{"name": "Off", "active": false, "children": [{"name": "Leaf"}]}]})"),
        nullptr, "test");
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(t->activeInHierarchy());
    EXPECT_FALSE(t->Find("Off")->activeInHierarchy());
    EXPECT_FALSE(t->Find("Off/Leaf")->activeInHierarchy());
    // Leaf was off just because of its parent, so turning on the parent is enough.
    t->Find("Off")->SetActive(true);
    EXPECT_TRUE(t->Find("Off/Leaf")->activeInHierarchy());
}

TEST_F(LifecycleTest, AnExceptionInAFrameCallIsReportedAndTheFrameGoesOn) {
    struct Thrower : host::Behaviour {
        void OnFrame() override { throw std::runtime_error("boom"); }
    };
    std::vector<std::string> reports;
    engine().SetExceptionSink([&](const std::string& what, const std::string&) { reports.push_back(what); });
    engine().CreateObject("T").Add<Thrower>();
    auto& o = engine().CreateObject("A");
    AddRecorder(o, "a");
    g_log.clear();
    Step(2);
    // Two frames give two reports: a behaviour that throws is not turned off. The recorder created
    // after it still gets its start and its frame calls.
    EXPECT_EQ(reports, (std::vector<std::string>{"boom", "boom"}));
    EXPECT_EQ(g_log, (std::vector<std::string>{"a.start", "a.frame", "a.frame"}));
}

}  // namespace
