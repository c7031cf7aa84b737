/*
 * Drives a canvas's element tree on the simulated platform and checks sibling order and lookup,
 * lifecycle calls, deferred destruction, step sequences and edits made during layout. Recorder
 * components append to one journal shared with the fixture, and Take empties it, so an expectation
 * covers just the calls since the previous Take. Work put off to the end of a frame is checked on
 * both sides of a Frame call, so the position of those calls is part of the test.
 */
#include "UiFixture.h"

#include "platform/core/Log.h"
#include "platform/ui/Image.h"
#include "platform/ui/LayoutRebuilder.h"
#include "platform/ui/LayoutSource.h"
#include "platform/ui/UiSystem.h"

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace platform {
namespace {

using Journal = std::shared_ptr<std::vector<std::string>>;

// Writes every lifecycle call into a journal, prefixed with its element's name.
class Recorder : public Component {
public:
    explicit Recorder(Journal journal) : journal_(std::move(journal)) {}
    bool ThrowInUpdate = false;

protected:
    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void Update() override {
        // Noted before the throw, so a failing update still shows up in the journal.
        Note("Update");
        if (ThrowInUpdate) {
            throw std::runtime_error("boom");
        }
    }
    void FixedUpdate() override { Note("FixedUpdate"); }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }

private:
    void Note(const char* what) { journal_->push_back(GetElement().Name() + "." + what); }
    // Shared ownership: the fixture's own pointer goes before the canvas in its base class, so a
    // component that outlives it still has a vector to write to.
    Journal journal_;
};

// Counts frames in a step sequence started when it is enabled.
class Ticker : public Component {
public:
    // Carries on across sequences: nothing resets it when a new one starts, so enabling again at 4
    // gives 5.
    int Ticks = 0;
    SequenceHandle Handle;

protected:
    void OnEnable() override { Handle = StartSequence(Run()); }

private:
    Sequence Run() {
        // No exit of its own: the sequence runs until it is ended from outside, as by deactivating
        // the element. Counting before the wait gives the first tick without a frame.
        while (true) {
            ++Ticks;
            co_await NextFrame();
        }
    }
};

class TreeTest : public UiTest {
protected:
    Journal journal = std::make_shared<std::vector<std::string>>();
    std::vector<std::string> Take() {
        // Copied and cleared in place, because the recorders hold the same vector and go on
        // writing to it.
        std::vector<std::string> out = *journal;
        journal->clear();
        return out;
    }
};

TEST_F(TreeTest, ChildrenSiblingOrderAndFinding) {
    Element* list = canvas.Root().AddChild("List");
    Element* a = list->AddChild("A");
    Element* b = list->AddChild("B");
    Element* c = list->AddChild("C");
    Element* deep = c->AddChild("D")->AddChild("E");
    deep->SetTag("Marker");
    EXPECT_EQ(b->SiblingIndex(), 1);
    c->SetAsFirstSibling();
    EXPECT_EQ(list->Children(), (std::vector<Element*>{c, a, b}));
    a->SetAsLastSibling();
    EXPECT_EQ(list->Children(), (std::vector<Element*>{c, b, a}));
    // An index past the end is cut to the last place: 99 among three children becomes 2.
    b->SetSiblingIndex(99);
    EXPECT_EQ(list->Child(2), b);
    EXPECT_EQ(list->Child(3), nullptr);
    EXPECT_EQ(canvas.Root().Find("List/C/D/E"), deep);
    EXPECT_EQ(canvas.Root().Find("List/X/D"), nullptr);
    EXPECT_EQ(canvas.Root().FindWithTag("Marker"), deep);
    EXPECT_EQ(deep->Path(), "Canvas/List/C/D/E");
    // Switching off C reaches E through the hierarchy: E's own flag stays true, while its combined
    // state turns false.
    c->SetActive(false);
    EXPECT_EQ(canvas.Root().FindWithTag("Marker", IncludeInactive::No), nullptr);
    EXPECT_TRUE(deep->ActiveSelf());
    EXPECT_FALSE(deep->ActiveInHierarchy());
}

TEST_F(TreeTest, ComponentsAreFoundByTypeInChildrenAndParents) {
    Element* panel = canvas.Root().AddChild("Panel");
    Element* hidden = panel->AddChild("Hidden");
    Element* shown = panel->AddChild("Shown");
    Image* hiddenImage = hidden->AddComponent<Image>();
    Image* shownImage = shown->AddComponent<Image>();
    hidden->SetActive(false);
    EXPECT_EQ(panel->GetComponentInChildren<Image>(), shownImage);
    // Hidden is the earlier sibling, so it wins as soon as inactive elements count.
    EXPECT_EQ(panel->GetComponentInChildren<Image>(IncludeInactive::Yes), hiddenImage);
    EXPECT_EQ(panel->GetComponentsInChildren<Graphic>(IncludeInactive::Yes).size(), 2u);
    Element* leaf = shown->AddChild("Leaf");
    EXPECT_EQ(leaf->GetComponentInParent<Image>(), shownImage);
    EXPECT_EQ(leaf->GetComponent<Image>(), nullptr);
}

TEST_F(TreeTest, LifecycleRunsInOrderOnTheFrameLoop) {
    Element* e = canvas.Root().AddChild("e");
    e->AddComponent<Recorder>(journal);
    EXPECT_EQ(Take(), (std::vector<std::string>{"e.Awake", "e.OnEnable"}));
    Frame(); // 1/60 s: no fixed step of 0.02 s is due yet
    EXPECT_EQ(Take(), (std::vector<std::string>{"e.Start", "e.Update"}));
    // Two frames make 2/60 s = 0.033 s, which passes 0.02 s once: one fixed step, run ahead of
    // Update.
    Frame();
    EXPECT_EQ(Take(), (std::vector<std::string>{"e.FixedUpdate", "e.Update"}));
    e->SetActive(false);
    // A frame while inactive adds no Update. The journal is read before the next frame, so
    // switching back on shows just OnEnable.
    Frame();
    e->SetActive(true);
    EXPECT_EQ(Take(), (std::vector<std::string>{"e.OnDisable", "e.OnEnable"}));
    e->GetComponent<Recorder>()->SetEnabled(false);
    Frame(2);
    EXPECT_EQ(Take(), (std::vector<std::string>{"e.OnDisable"}));
    e->GetComponent<Recorder>()->SetEnabled(true);
    // Destroy disables at once, but OnDestroy waits for the frame that follows.
    e->Destroy();
    EXPECT_EQ(Take(), (std::vector<std::string>{"e.OnEnable", "e.OnDisable"}));
    Frame();
    EXPECT_EQ(Take(), (std::vector<std::string>{"e.OnDestroy"}));
}

TEST_F(TreeTest, ATreeBuiltApartWakesWhenItJoinsTheCanvasParentsFirst) {
    auto root = std::make_unique<Element>("Template");
    root->AddComponent<Recorder>(journal);
    Element* child = root->AddChild("Child");
    child->AddComponent<Recorder>(journal);
    Element* off = root->AddChild("Off");
    off->AddComponent<Recorder>(journal);
    // Switched off before joining, so it sleeps through the join and gets its Awake on first
    // activation.
    off->SetActive(false);
    EXPECT_TRUE(journal->empty());
    EXPECT_FALSE(child->ActiveInHierarchy());
    // Ownership moves to the canvas and root becomes null; child and off stay valid because the
    // elements themselves are not moved.
    canvas.Root().AddChild(std::move(root));
    EXPECT_EQ(Take(), (std::vector<std::string>{"Template.Awake", "Template.OnEnable", "Child.Awake",
                                                "Child.OnEnable"}));
    off->SetActive(true);
    EXPECT_EQ(Take(), (std::vector<std::string>{"Off.Awake", "Off.OnEnable"}));
}

TEST_F(TreeTest, DestructionWaitsForTheEndOfTheFrameAndEmptiesWeakHandles) {
    Element* list = canvas.Root().AddChild("List");
    Element* row = list->AddChild("Row");
    Element* cell = row->AddChild("Cell");
    Image* image = cell->AddComponent<Image>();
    WeakRef<Element> weakRow = row->Weak();
    WeakRef<Element> weakCell = cell->Weak();
    WeakRef<Image> weakImage = Component::WeakOf(image);
    std::weak_ptr<const void> token = cell->AliveToken();
    // Destroying the row takes the cell and its image along, so the handles to all three have to
    // empty.
    row->Destroy();
    // Still there (inactive) until the frame ends.
    EXPECT_EQ(weakRow.Get(), row);
    EXPECT_TRUE(row->DestroyPending());
    EXPECT_FALSE(cell->ActiveInHierarchy());
    EXPECT_EQ(list->ChildCount(), 1u);
    Frame();
    EXPECT_FALSE(weakRow);
    EXPECT_FALSE(weakCell);
    EXPECT_FALSE(weakImage);
    EXPECT_TRUE(token.expired());
    EXPECT_EQ(list->ChildCount(), 0u);
}

TEST_F(TreeTest, RemovedComponentsVanishAtOnceAndGoAtTheEndOfTheFrame) {
    Element* e = canvas.Root().AddChild("e");
    Recorder* recorder = e->AddComponent<Recorder>(journal);
    WeakRef<Recorder> weak = Component::WeakOf(recorder);
    Take();
    e->RemoveComponent(*recorder);
    EXPECT_EQ(e->GetComponent<Recorder>(), nullptr);
    EXPECT_TRUE(weak);
    Frame();
    EXPECT_FALSE(weak);
    EXPECT_EQ(e->ComponentCount(), 0u);
    EXPECT_EQ(Take(), (std::vector<std::string>{"e.OnDisable", "e.OnDestroy"}));
}

TEST_F(TreeTest, SequencesEndWhenTheElementIsDeactivatedOrDestroyed) {
    Element* e = canvas.Root().AddChild("e");
    Ticker* ticker = e->AddComponent<Ticker>();
    EXPECT_EQ(ticker->Ticks, 1); // the first part runs at once
    Frame(3);
    EXPECT_EQ(ticker->Ticks, 4);
    // Deactivating an ancestor is enough to end the sequence; e itself is not touched.
    canvas.Root().SetActive(false);
    EXPECT_FALSE(ticker->IsSequenceRunning(ticker->Handle));
    Frame(3);
    EXPECT_EQ(ticker->Ticks, 4);
    canvas.Root().SetActive(true); // enabling starts a fresh sequence
    EXPECT_EQ(ticker->Ticks, 5);
    Frame();
    EXPECT_EQ(ticker->Ticks, 6);
    WeakRef<Ticker> weak = Component::WeakOf(ticker);
    e->Destroy();
    EXPECT_FALSE(ticker->IsSequenceRunning(ticker->Handle));
    Frame(3);
    EXPECT_FALSE(weak);
    EXPECT_EQ(sim.Instance->Scheduler().WaitingCount(), 0u);

    LogCapture log;
    Element* off = canvas.Root().AddChild("off");
    off->SetActive(false);
    Ticker* idle = off->AddComponent<Ticker>();
    // The lambda captures nothing, so the coroutine does not depend on the closure, which is gone
    // after this statement. On an inactive element the start is refused with an invalid handle.
    EXPECT_FALSE(idle->StartSequence([]() -> Sequence { co_return; }()).Valid());
    EXPECT_TRUE(log.Contains(LogLevel::Error, "not active"));
}

TEST_F(TreeTest, AFailingComponentIsLoggedAndTheFrameGoesOn) {
    LogCapture log;
    Element* bad = canvas.Root().AddChild("bad");
    bad->AddComponent<Recorder>(journal)->ThrowInUpdate = true;
    Element* good = canvas.Root().AddChild("good");
    good->AddComponent<Recorder>(journal);
    Take();
    Frame(2);
    // Each phase runs over both components before the next begins, and the second frame brings the
    // first fixed step. The throw in bad.Update keeps neither good.Update nor the next frame's
    // bad.Update from running.
    EXPECT_EQ(Take(),
              (std::vector<std::string>{"bad.Start", "good.Start", "bad.Update", "good.Update",
                                        "bad.FixedUpdate", "good.FixedUpdate", "bad.Update", "good.Update"}));
    // One failure per frame over two frames: a component that throws stays enabled and is called
    // again.
    EXPECT_EQ(log.Count("Recorder.Update failed on Canvas/bad: boom"), 2u);
}

// A layout controller that changes the tree while the layout pass walks it.
class TreeChanger : public Component, public LayoutController {
public:
    size_t ChildrenSeenAfterAdd = 0;
    LayoutController* AsLayoutController() override { return this; }
    void SetLayout(Axis axis) override {
        // Acts once: the flag keeps further layout calls from adding another Late.
        if (axis == Axis::Horizontal && !added_) {
            added_ = true;
            Element* late = GetElement().AddChild("Late");
            // Read straight after the add: a queued child is not counted yet, though AddChild
            // already returned its pointer.
            ChildrenSeenAfterAdd = GetElement().ChildCount();
            EXPECT_NE(late, nullptr);
            GetElement().Child(0)->SetAsLastSibling();
        }
    }

private:
    bool added_ = false;
};

TEST_F(TreeTest, TreeChangesDuringALayoutWalkAreQueuedUntilItEnds) {
    Element* e = canvas.Root().AddChild("e");
    e->AddChild("First");
    e->AddChild("Second");
    TreeChanger* changer = e->AddComponent<TreeChanger>();
    canvas.UpdateLayout();
    EXPECT_EQ(changer->ChildrenSeenAfterAdd, 2u);
    ASSERT_EQ(e->ChildCount(), 3u);
    // First lands ahead of Late: its move to the last place counts among the two children present
    // during the walk, giving Second, First, and Late follows.
    EXPECT_EQ(e->Child(0)->Name(), "Second");
    EXPECT_EQ(e->Child(1)->Name(), "First");
    EXPECT_EQ(e->Child(2)->Name(), "Late");
    EXPECT_TRUE(e->Child(2)->ActiveInHierarchy());
}

TEST_F(TreeTest, RefusesCyclesAndDestroyingTheCanvasRoot) {
    LogCapture log;
    Element* a = canvas.Root().AddChild("a");
    Element* b = a->AddChild("b");
    // b lies below a, so this would close a loop; the call is refused and a stays under the root.
    a->SetParent(b);
    EXPECT_EQ(a->Parent(), &canvas.Root());
    canvas.Root().Destroy();
    Frame();
    EXPECT_TRUE(canvas.Root().ActiveInHierarchy());
    EXPECT_TRUE(log.Contains(LogLevel::Error, "inside it"));
    // The caller owns b from here; taken must live as long as b is used below.
    std::unique_ptr<Element> taken = b->Detach();
    ASSERT_EQ(taken.get(), b);
    EXPECT_FALSE(b->ActiveInHierarchy());
    EXPECT_EQ(a->ChildCount(), 0u);
}

} // namespace
} // namespace platform
