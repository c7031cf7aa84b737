/*
 * Opens POI pages on a simulated guide device and checks what reaches the screen, the history, the
 * log and the local database. In most tests the fixture starts the device on the home view and
 * Open runs LoadPOIDetails until the page is shown and the history is unlocked; the test then
 * reads texts, opacities and the container's children. Tests about interrupted builds start that
 * sequence themselves, so that they can act between two frames. The history lock ties the steps
 * together: while a page builds or hides, navigation is held back, so checks wait for its release.
 * Two tests call the text helpers without a device, and a parameterised one opens pages from the
 * editions' own content.
 */
#include "app/views/ProjectDetailsViewController.h"

#include "app/data/Database.h"
#include "app/project/History.h"
#include "app/settings/AppSettings.h"
#include "app/views/ProjectBaseController.h"
#include "app/views/ProjectDetailsTexts.h"
#include "app/views/ProjectDetailsViewParts.h"
#include "app/widgets/Slider2.h"
#include "platform/core/SystemBrowser.h"
#include "platform/gfx/PictureEncoder.h"
#include "platform/ui/Image.h"
#include "platform/ui/LayoutElement.h"
#include "platform/ui/OpacityGroup.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"
#include "tests/support/GuideDevice.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;
using guide::History;
using guide::POIDataRow;
using guide::ProjectDetailsViewController;
using testing_support::GuideDevice;

namespace {

// Element paths from the canvas down. Header and FooterBar serve as parents for lookups by child
// position, and Container receives the pieces built from a row, so tests count and name its
// children.
constexpr const char* Page = "Canvas/DetailsView";
constexpr const char* Header = "Canvas/DetailsView/Content/Scroll/Page/Header";
constexpr const char* FooterBar = "Canvas/DetailsView/Content/Scroll/Page/Footer/Bar";
constexpr const char* Container = "Canvas/DetailsView/Content/Scroll/Page/Body/Container";

// A returning visitor on the first edition, on the home view, with pictures of its own in the
// project's folder.
class DetailsView : public ::testing::Test {
protected:
    // The shell and its controllers are used from a test's first line, so the device is run on
    // after the start before the test body begins.
    DetailsView() {
        device.Start({.Prepare = GuideDevice::Returning});
        device.Wait(2);
    }

    // The shell holds the page under another type, so it is cast down here. A failed cast throws,
    // because a fatal gtest assertion can't be used in a function that returns a value. The lookup
    // goes through the current shell on each call, so after a scene load call it again rather than
    // keep an old reference.
    ProjectDetailsViewController& Details() {
        auto* page = dynamic_cast<ProjectDetailsViewController*>(device.Shell().DetailsViewController);
        if (page == nullptr) {
            throw platform::Failure("the project scene has no details page");
        }
        return *page;
    }
    History& Stack() { return *device.Shell().history; }

    // Resolves the path against the selected project, which must be set because it is
    // dereferenced. Test pictures thus land in the folder the page reads from.
    std::string ProjectFile(const std::string& relative) {
        return guide::AppSettings::Path(relative, &*device.Shell().SelectedProject);
    }
    // Writes a PNG of one flat colour and makes the folders above it first, since saving needs
    // them. Call it before the page is opened, because the files are read while the page builds.
    void Picture(const std::string& relative, int w, int h) {
        platform::Picture picture(w, h);
        picture.Fill({150, 110, 70, 255});
        const fs::path path = ProjectFile(relative);
        fs::create_directories(path.parent_path());
        platform::PictureEncoder::Save(picture, path, platform::PictureFormat::Png);
    }

    // A row with the bare minimum: no media, audio, action or link, so a test adds only the fields
    // it is about. The name comes from the codename, "7" giving "Room 7", and the header check
    // relies on that.
    static POIDataRow Poi(int id, const std::string& codename, const std::string& description) {
        POIDataRow poi;
        poi.Id = id;
        poi.Codename = codename;
        poi.Name = "Room " + codename;
        poi.Category = 10;
        poi.Description = description;
        return poi;
    }

    // Opens the page and waits until it is shown and the history is free again.
    void Open(const POIDataRow& poi, int index) {
        device.Shell().StartSequence(Details().LoadPOIDetails(poi, index, false, false, false, {}));
        // A fatal failure here leaves only this helper; the calling test goes on with its next
        // line.
        ASSERT_TRUE(device.RunUntil([&] { return !Stack().isLocked() && device.Shown(Page); }, 900));
        device.SettlePictures();
        device.Wait(0.7);
    }

    // The position counts inactive children too, and it must exist because the result is
    // dereferenced. In the header, 3 is the number, 4 the favourite mark, 5 the visited mark, and
    // 6 and 7 the audio parts. In the footer bar, 0 is the position, 1 the favourite mark, 2 the
    // visited mark, and 3 and 4 the audio parts. Reordering either one breaks the tests that use
    // these numbers.
    platform::Element& Child(const char* parent, size_t index) {
        return *device.H().Get(parent).Child(index);
    }
    bool Active(const char* parent, size_t index) { return Child(parent, index).ActiveInHierarchy(); }
    // The opacity an element adds by itself: its effective value divided by its parent's. With the
    // parent at 0.5 and the element at 0.15 the result is 0.3, so a fade further up does not
    // disturb the check. The parent must not be fully transparent, or this divides by zero.
    float Alpha(const char* parent, size_t index) {
        return platform::OpacityGroup::EffectiveAlpha(Child(parent, index)) /
               platform::OpacityGroup::EffectiveAlpha(*Child(parent, index).Parent());
    }
    std::vector<std::string> ContainerNames() {
        std::vector<std::string> names;
        for (platform::Element* child : device.H().Get(Container).Children()) {
            names.push_back(child->Name());
        }
        return names;
    }

    GuideDevice device;
};

} // namespace

// The second line has one underscore for each character shown, counted after the zero is added:
// "5" becomes "05" and gets two, while "A" stays single and gets one.
TEST(DetailsTexts, NumberAndPosition) {
    EXPECT_EQ(guide::DetailsNumberText("5"), "05\n__");
    EXPECT_EQ(guide::DetailsNumberText("12"), "12\n__");
    EXPECT_EQ(guide::DetailsNumberText("S1"), "S1\n__");
    EXPECT_EQ(guide::DetailsNumberText("A"), "A\n_") << "only numbers get the leading zero";
    // The accented letter takes two bytes in UTF-8, so counting bytes would draw three underscores
    // here instead of two.
    EXPECT_EQ(guide::DetailsNumberText("é1"), "é1\n__") << "characters are underlined, not bytes";
    EXPECT_EQ(guide::DetailsPositionText(1), "01");
    EXPECT_EQ(guide::DetailsPositionText(12), "12");
    // Two digits are a minimum width, not a limit.
    EXPECT_EQ(guide::DetailsPositionText(104), "104");
}

// With the flag set, a child adds a heading tag with its name as the title, then its description
// and a line break. Without it only the parent's own text remains.
TEST(DetailsTexts, ChildrenJoinTheParentsPageOnlyInASingleProject) {
    POIDataRow parent;
    parent.Description = "The hall.";
    // The child list is a pointer that starts without a list, so one has to be made before
    // anything is pushed.
    parent.Childrens = guide::MakePOIList();
    for (const char* name : {"Globe", "Codex"}) {
        auto child = std::make_shared<POIDataRow>();
        child->Name = name;
        child->Description = std::string("About the ") + name + ".";
        parent.Childrens->push_back(child);
    }
    EXPECT_EQ(guide::details_view::PageText(parent, true),
              "The hall.\n<h1 title='Globe'>About the Globe.\n<h1 title='Codex'>About the Codex.\n");
    EXPECT_EQ(guide::details_view::PageText(parent, false), "The hall.\n");
    parent.Description.clear();
    // This leaves a null child list rather than an empty one, so the last check also covers a
    // single project's row that never had children.
    parent.Childrens.reset();
    EXPECT_EQ(guide::details_view::PageText(parent, true), "") << "no line break after an empty description";
}

TEST_F(DetailsView, HeaderAndFooterShowNumberPositionAndAudioAsThePOIHasThem) {
    struct Case {
        int index;
        std::string codename;
        std::string audio;
        std::string position;
        std::string number;
    };
    // Index 0 covers the lower bound: it is shown as "01" and stored in the history as max(0, 1) =
    // 1, while 12 passes through unchanged. The first row has no audio file and the second has
    // one, so the audio parts are checked both hidden and shown.
    for (const Case& c : {Case{0, "7", "", "01", "07\n__"}, Case{12, "12", "Audio/12.mp3", "12", "12\n__"}}) {
        SCOPED_TRACE(c.codename);
        POIDataRow poi = Poi(500 + c.index, c.codename, "A short text.");
        poi.AudioGuideFile = c.audio;
        Open(poi, c.index);
        EXPECT_EQ(device.Text(Header + std::string("/Name")), "Room " + c.codename);
        EXPECT_EQ(GuideDevice::TextOf(Child(Header, 3)), c.number);
        EXPECT_EQ(GuideDevice::TextOf(Child(FooterBar, 0)), c.position);
        const bool audio = !c.audio.empty();
        for (size_t part : {6u, 7u}) {
            EXPECT_EQ(Active(Header, part), audio) << "header audio part " << part;
        }
        for (size_t part : {3u, 4u}) {
            EXPECT_EQ(Active(FooterBar, part), audio) << "footer audio part " << part;
        }
        if (audio) {
            EXPECT_EQ(GuideDevice::TextOf(Child(Header, 6)), "AUDIOGUIDE");
            EXPECT_TRUE(device.H().State(Header + std::string("/AudioIcon")).Interactable);
            // Quick taps while the press animation runs start the player once.
            static int starts = 0;
            starts = 0;
            // The lambda is a coroutine, and its captures would live in the lambda object and not
            // in the coroutine's own frame, so it captures nothing and counts in a static. A call
            // without a row adds nothing, which makes the count prove that a POI was handed over
            // as well.
            Details().AudioGuidePlayer = [](const POIDataRow* playing) -> platform::Sequence {
                starts += playing != nullptr ? 1 : 0;
                co_return;
            };
            // Three different buttons are pressed within a few frames: one header part, one footer
            // part and the other header part. A count of one shows that they share a single guard
            // rather than having one each.
            Child(Header, 7).GetComponent<platform::Button>()->Click();
            device.H().RunFrames(3);
            Child(FooterBar, 4).GetComponent<platform::Button>()->Click();
            Child(Header, 6).GetComponent<platform::Button>()->Click();
            EXPECT_EQ(starts, 1);
            device.Wait(0.6);
            Child(FooterBar, 3).GetComponent<platform::Button>()->Click();
            EXPECT_EQ(starts, 2) << "once the animation is over a tap goes through";
        }
        // The second round opens its page over the first one without going back, so this entry has
        // to describe the row opened last.
        EXPECT_EQ(Stack().get(1).name, "DETAILS");
        EXPECT_EQ(Stack().get(1).id, poi.Id);
        EXPECT_EQ(Stack().get(1).index, std::max(c.index, 1));
    }
}

// A mark is drawn at opacity 0.3 when unset and at 1 when set. The test switches both marks from
// the header or the footer and expects the two places and the database to agree after each switch.
TEST_F(DetailsView, MarksToggleThroughTheLocalDatabaseWithFavouritesOnAndOff) {
    const POIDataRow poi = Poi(601, "3", "Text.");
    Open(poi, 3);
    EXPECT_FALSE(Active(Header, 4)) << "favourites are off in this edition";
    EXPECT_FALSE(Active(FooterBar, 1));
    EXPECT_TRUE(Active(Header, 5));
    EXPECT_NEAR(Alpha(Header, 5), 0.3f, 1e-3);

    device.H().Tap(Header + std::string("/Visited"));
    device.Wait(0.5);
    // The screen and the stored state are checked separately, because a mark could change its look
    // without the database being written.
    EXPECT_TRUE(device.Shell().DB->VisitorSawThis("POI", poi.Id));
    EXPECT_NEAR(Alpha(Header, 5), 1, 1e-3);
    EXPECT_NEAR(Alpha(FooterBar, 2), 1, 1e-3);
    Child(FooterBar, 2).GetComponent<platform::Button>()->Click(); // the footer mark presses the header's
    device.Wait(0.5);
    EXPECT_FALSE(device.Shell().DB->VisitorSawThis("POI", poi.Id));
    EXPECT_NEAR(Alpha(Header, 5), 0.3f, 1e-3);

    guide::AppSettings::Instance().FavoritesEnabled = true;
    // The favourite is stored before the page is opened again, so the mark has to take its state
    // from the database while the page is built and not from a tap.
    device.Shell().DB->FavoriteHandler("POI", poi.Id, poi.Name, [](bool) {});
    Open(poi, 3);
    ASSERT_TRUE(Active(Header, 4));
    ASSERT_TRUE(Active(FooterBar, 1));
    EXPECT_NEAR(Alpha(Header, 4), 1, 1e-3) << "a stored favourite shows set";
    Child(FooterBar, 1).GetComponent<platform::Button>()->Click();
    device.Wait(0.5);
    EXPECT_FALSE(device.Shell().DB->VisitorFavoritedThis("POI", poi.Id));
    EXPECT_NEAR(Alpha(Header, 4), 0.3f, 1e-3);
    EXPECT_NEAR(Alpha(FooterBar, 1), 0.3f, 1e-3);
}

TEST_F(DetailsView, MediaAndActionsFollowTheDescriptionInOrder) {
    Picture("Images/a.png", 400, 300);
    Picture("Images/b.png", 300, 400);
    Picture("Images/inline.png", 600, 300);
    POIDataRow poi = Poi(701, "9", "Before the rule<hr>After <img src='Images/inline.png'> the end");
    poi.Video = "Videos/tour.mp4";
    // Two of the four entries lead out of the project's folder, one by climbing up and one by an
    // absolute path. They stand between the good ones, so the gallery has to skip them and go on
    // to the last file.
    poi.MediaFiles = {"Images/a.png", "../../outside.png", "/etc/hosts", "Images/b.png"};
    poi.MediaFilesTexts = {"First", "Bad", "Worse", "Second"};
    poi.Action = "game_velmorin_maze";
    // The spaces around the address are deliberate: the browser is expected to receive it without
    // them.
    poi.WebsiteLink = " https://example.org/velmorin ";
    Open(poi, 9);

    const std::vector<std::string> names = ContainerNames();
    // This has to be fatal, because the lines below step back five places from the end, which is
    // undefined on a shorter list.
    ASSERT_GE(names.size(), 9u);
    // Text, rule, text, picture, text from the description; then the media and actions.
    const std::vector<std::string> tail(names.end() - 5, names.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"UIVideoPlayer", "Slider2ForDetails",
                                              "DetailsViewRichText", "POIActionButton",
                                              "DetailsViewRichTextWebLink"}));
    auto& container = device.H().Get(Container);
    // Children are counted from the end, so the checks don't depend on how many pieces the
    // description yields: 4 back is the gallery, 3 the text with only a line break, 2 the action
    // button and 1 the web link.
    platform::Element& gallery = *container.Child(names.size() - 4);
    EXPECT_FLOAT_EQ(gallery.Width(), 330);
    EXPECT_FLOAT_EQ(gallery.Height(), 200);
    EXPECT_EQ(GuideDevice::TextOf(*container.Child(names.size() - 3)), "\n");
    EXPECT_EQ(GuideDevice::TextOf(*container.Child(names.size() - 2)->Child(0)->Child(1)), "START THE GAME");
    EXPECT_EQ(GuideDevice::TextOf(*container.Child(names.size() - 1)), "Open website \n___________");

    auto* body =
        device.H().Get("Canvas/DetailsView/Content/Scroll/Page/Body").GetComponent<platform::LayoutElement>();
    // The body is 65 higher than its container, so a container of 1000 gives 1065. The plain page
    // further down has only the 15, which means the other 50 come with the media and actions.
    EXPECT_FLOAT_EQ(body->PreferredHeight(), container.Height() + 40 + 15 + 10);

    // Slides may arrive after the page is shown, so this waits for them. Two of the four files
    // remain; a third slide would keep the condition false and fail the test as well.
    ASSERT_TRUE(
        device.RunUntil([&] { return gallery.GetComponent<guide::Slider2>()->Slides().size() == 2; }));
    EXPECT_TRUE(device.H().Log().Contains("POI gallery picture left out (POI Id: 701)"));

    auto* browser = device.H().Sim().Browser;
    ASSERT_NE(browser, nullptr);
    container.Child(names.size() - 1)->GetComponent<platform::Button>()->Click();
    // Comparing the whole list also shows that one click opened the address only once.
    EXPECT_EQ(browser->Opened, (std::vector<std::string>{"https://example.org/velmorin"}));

    // The header bar's background comes back as the page scrolls: half at 1 % of the range.
    auto* scroll = device.H().Get("Canvas/DetailsView/Content/Scroll").GetComponent<platform::ScrollRect>();
    // Position 1 is the top of the page and 0 its end, so 0.99 means one hundredth of the way
    // down. A frame has to run after each change before the header's colour is read.
    scroll->SetVerticalNormalizedPosition(0.99f);
    device.H().RunFrames(1);
    EXPECT_NEAR(device.Shell().HeaderImage->GetColor().A, 0.5f, 0.02f);
    scroll->SetVerticalNormalizedPosition(1);
    device.H().RunFrames(1);
    EXPECT_NEAR(device.Shell().HeaderImage->GetColor().A, 0, 1e-3);
}

TEST_F(DetailsView, APlainPageEndsWithRoomAfterItsLastText) {
    Open(Poi(702, "4", "Only a few words."), 4);
    auto& container = device.H().Get(Container);
    ASSERT_EQ(container.ChildCount(), 1u);
    EXPECT_GE(container.Child(0)->Height(), 50);
    // The description has no line break of its own; the one at the end is added when the page text
    // is put together.
    EXPECT_EQ(GuideDevice::TextOf(*container.Child(0)), "Only a few words.\n");
    auto* body =
        device.H().Get("Canvas/DetailsView/Content/Scroll/Page/Body").GetComponent<platform::LayoutElement>();
    EXPECT_FLOAT_EQ(body->PreferredHeight(), container.Height() + 15);
}

TEST_F(DetailsView, TheVisitIsOpenFromTheShowUntilThePageHides) {
    const POIDataRow poi = Poi(801, "2", "Text.");
    Open(poi, 2);
    // The number is taken while the page is open, because hiding sets the shell's field back to 0
    // and the closed visit could then no longer be looked up.
    const int statId = device.Shell().OpenedPOIStatId;
    ASSERT_GT(statId, 0);
    guide::Stat open = device.Shell().DB->GetStat(statId);
    EXPECT_EQ(open.ViewedId, poi.Id);
    // An end of 0 marks a visit that is still running; hiding the page fills it in.
    EXPECT_EQ(open.End, 0);
    EXPECT_EQ(open.QR + open.Number + open.Beacon, 0);
    EXPECT_EQ(device.Shell().SelectedPOI, poi.Id);

    device.H().Back();
    ASSERT_TRUE(device.RunUntil([&] { return !Stack().isLocked() && !device.H().Get(Page).ActiveSelf(); }));
    // The wait and the second look at the page catch one that comes back after it was hidden.
    device.Wait(0.5);
    EXPECT_FALSE(device.H().Get(Page).ActiveSelf());
    EXPECT_EQ(device.Shell().OpenedPOIStatId, 0);
    EXPECT_EQ(device.Shell().SelectedPOI, 0);
    EXPECT_GT(device.Shell().DB->GetStat(statId).End, 0) << "the visit is closed";
    // The home view has no entry of its own, so leaving the only page empties the history.
    EXPECT_EQ(Stack().count(), 0);
    EXPECT_EQ(device.H().Get(Container).ChildCount(), 0u);
}

TEST_F(DetailsView, QuickTapsAndBackPressesDuringTheBuildLeaveOnePageAndAFreeHistory) {
    // Six pictures make the build long enough for the taps and presses a few frames later to meet
    // an unfinished page.
    for (int i = 0; i < 6; ++i) {
        Picture("Images/p" + std::to_string(i) + ".png", 800, 600);
    }
    std::string description;
    for (int i = 0; i < 6; ++i) {
        description += "Part " + std::to_string(i) + " <img src='Images/p" + std::to_string(i) + ".png'> ";
    }
    const POIDataRow first = Poi(901, "1", description);
    const POIDataRow second = Poi(902, "2", "Another page.");
    auto& page = Details();
    device.Shell().StartSequence(page.LoadPOIDetails(first, 1, false, false, false, {}));
    device.H().RunFrames(2);
    device.Shell().StartSequence(
        page.LoadPOIDetails(second, 2, false, false, false, {})); // a second tap: ignored
    device.H().Back();
    device.H().RunFrames(2);
    device.H().Back(); // while the page builds the history is locked: ignored
    ASSERT_TRUE(device.RunUntil([&] { return !Stack().isLocked() && device.Shown(Page); }, 900));
    device.SettlePictures();
    EXPECT_EQ(page.ShownPOI()->Id, first.Id);
    EXPECT_EQ(Stack().count(), 1);
    // A picture tag becomes one element of this name. Had the second tap or a repeated request
    // built the page again, there would be twelve.
    size_t pictures = 0;
    for (platform::Element* child : device.H().Get(Container).Children()) {
        pictures += child->Name() == "EmptyImage" ? 1 : 0;
    }
    EXPECT_EQ(pictures, 6u) << "one page's pictures, once";

    // The same press that was ignored during the build works now that the lock is free, and one is
    // enough because only one entry was made.
    device.H().Back();
    ASSERT_TRUE(device.RunUntil([&] { return !Stack().isLocked() && !device.H().Get(Page).ActiveSelf(); }));
    EXPECT_EQ(Stack().count(), 0);
}

TEST_F(DetailsView, APageLeftWhileBuildingStopsAndTheNextOneBuildsAlone) {
    for (int i = 0; i < 4; ++i) {
        Picture("Images/q" + std::to_string(i) + ".png", 900, 700);
    }
    std::string description;
    for (int i = 0; i < 4; ++i) {
        description += "<img src='Images/q" + std::to_string(i) + ".png'> Words " + std::to_string(i) + ". ";
    }
    auto& page = Details();
    // The handle is kept so that the test can ask later whether the request itself has ended, not
    // just whether the page is gone.
    const platform::SequenceHandle request = device.Shell().StartSequence(
        page.LoadPOIDetails(Poi(911, "1", description), 1, false, false, false, {}));
    device.H().RunFrames(3);
    // A navigation that takes the page away mid-build (it holds the lock it took itself).
    Stack().lockIt(false);
    // The page is hidden directly and not with Back, because a Back press is ignored while a build
    // holds the history.
    page.StackActionsHide("DETAILS", "HOME", false);
    Stack().unlockIt();
    // Time passes before the checks so that a picture or text still on its way would have arrived
    // and been counted.
    device.Wait(1);
    EXPECT_FALSE(device.H().Get(Page).ActiveSelf());
    EXPECT_EQ(device.H().Get(Container).ChildCount(), 0u) << "nothing of the stopped page arrives later";
    EXPECT_FALSE(device.Shell().IsSequenceRunning(request)) << "the request ends with the page it asked for";

    Open(Poi(912, "2", "The next page."), 2);
    // A single text is the whole content of the second page, so even one piece left from the first
    // would change this list.
    EXPECT_EQ(ContainerNames(), (std::vector<std::string>{"DetailsViewRichText"}));
    EXPECT_EQ(page.ShownPOI()->Id, 912);
}

TEST_F(DetailsView, FaultyMarkupAndPicturesOutsideTheProjectStillOpenThePage) {
    Picture("Images/ok.png", 200, 100);
    // The markup mixes a path that climbs out of the project, an absolute path in double quotes, a
    // good picture, a file that does not exist and a heading that is never closed. One bad piece
    // must not stop the pieces after it.
    POIDataRow poi =
        Poi(1001, "5",
            "Start <img src='../../../etc/passwd'> <img src=\"/etc/hosts\"> <img src='Images/ok.png'> "
            "<img src='Images/missing.png'> <h1 title='Unclosed heading <b>bold");
    poi.Image = "../../outside_thumbnail.jpg";
    Open(poi, 5);
    EXPECT_TRUE(device.Shown(Page));
    size_t pictures = 0;
    for (platform::Element* child : device.H().Get(Container).Children()) {
        // Elements that are switched off are not counted, so the number is that of the pictures a
        // visitor can see.
        pictures += child->Name() == "EmptyImage" && child->ActiveSelf() ? 1 : 0;
    }
    EXPECT_EQ(pictures, 1u) << "only the picture inside the project folder";
    EXPECT_TRUE(device.H().Log().Contains("1001")) << "the row is named in the log";
    EXPECT_TRUE(device.H().Log().Contains("LoadPOIDetails image load error"));
    // A lock left behind by a failed picture would hold back later navigation, so it has to be
    // released on this path too.
    EXPECT_FALSE(Stack().isLocked());
}

TEST_F(DetailsView, TheHistoryEntryRebuildsThePageAfterASceneLoad) {
    const auto& pois = device.Shell().POIs;
    ASSERT_TRUE(pois && !pois->empty());
    // The row comes from the project's content, since the new scene has to find it again from the
    // history entry. It is copied because the shell and its list may be replaced by the load,
    // while the checks below still need the name and id.
    const POIDataRow poi = *pois->front();
    Open(poi, 1);
    // Restoring has to be asked for before the load, as the new scene acts on it while starting.
    // Once the page is back the mode must be off again.
    Stack().forceRestore();
    device.H().LoadScene("02_project_home");
    ASSERT_TRUE(device.RunUntil(
        [&] {
            // The canvas can be absent for some frames during the load, so it is looked for before
            // it is used. The condition below tests the shell first, which keeps the history and
            // the page from being asked before there is one.
            auto* shell = device.H().Find("Canvas")
                              ? device.H().Get("Canvas").GetComponent<guide::ProjectBaseController>()
                              : nullptr;
            return shell && shell->Loaded && !Stack().isLocked() && device.Shown(Page);
        },
        1200));
    device.Wait(0.5);
    EXPECT_EQ(Details().ShownPOI()->Id, poi.Id);
    EXPECT_EQ(device.Text(Header + std::string("/Name")), poi.Name);
    // The rebuild has to reuse the entry it came from; a second one would make the visitor press
    // Back twice.
    EXPECT_EQ(Stack().count(), 1);
    EXPECT_EQ(Stack().get(1).name, "DETAILS");
    EXPECT_FALSE(Stack().isInRestoreMode());
    EXPECT_GT(device.Shell().OpenedPOIStatId, 0);

    device.H().Back();
    ASSERT_TRUE(device.RunUntil([&] { return !Stack().isLocked() && !device.H().Get(Page).ActiveSelf(); }));
    EXPECT_EQ(Stack().count(), 0);
}

namespace {

// The POI of the content that shows the most of the page: gallery, action, web link, picture.
std::shared_ptr<POIDataRow> RichestPOI(const guide::POIList& pois) {
    std::shared_ptr<POIDataRow> best;
    // Starting below zero lets a row that scores 0 be chosen, so the result is null only when the
    // content has no rows.
    int bestScore = -1;
    // Lists still to be visited are kept here in place of recursion. A row's children are added
    // while its own list is being read, which is possible because that list was taken out first.
    std::vector<guide::POIList> levels{pois};
    while (!levels.empty()) {
        const guide::POIList level = levels.back();
        levels.pop_back();
        // A null list is read as an empty one.
        for (const auto& poi : level ? *level : std::vector<std::shared_ptr<POIDataRow>>{}) {
            // A single empty file name counts as no gallery.
            const bool gallery =
                poi->MediaFiles.size() > 1 || (poi->MediaFiles.size() == 1 && !poi->MediaFiles[0].empty());
            // A gallery weighs most, with 8. A row with only a picture, audio and 1000 bytes of
            // text gets 4 + 1 + 2 = 7 and loses to a bare gallery. Text adds one point per 400
            // bytes, up to 3.
            const int score = (gallery ? 8 : 0) + (poi->Action.empty() ? 0 : 2) +
                              (poi->WebsiteLink.empty() ? 0 : 2) + (poi->Image.empty() ? 0 : 4) +
                              (poi->AudioGuideFile.empty() ? 0 : 1) +
                              static_cast<int>(std::min<size_t>(poi->Description.size() / 400, 3));
            // On equal scores the row found first stays, so the choice is the same on each run.
            if (score > bestScore) {
                best = poi;
                bestScore = score;
            }
            if (poi->HasChildren()) {
                levels.push_back(poi->Childrens);
            }
        }
    }
    return best;
}

class DetailsViewEdition : public ::testing::TestWithParam<const char*> {};

} // namespace

// Each edition's richest page opens from its content; with GUIDE_SCREENSHOT_DIR set the page and
// its gallery are written as pictures.
TEST_P(DetailsViewEdition, TheRichestPageOfTheContentOpens) {
    GuideDevice device;
    device.Start({.AppId = GetParam(), .Prepare = GuideDevice::Returning});
    device.Wait(2);
    auto& shell = device.Shell();
    auto* page = dynamic_cast<ProjectDetailsViewController*>(shell.DetailsViewController);
    ASSERT_NE(page, nullptr);
    const std::shared_ptr<POIDataRow> poi = RichestPOI(shell.POIs);
    ASSERT_NE(poi, nullptr);
    shell.StartSequence(page->LoadPOIDetails(*poi, 3, false, false, false, {}));
    ASSERT_TRUE(device.RunUntil([&] { return !shell.history->isLocked() && device.Shown(Page); }, 1200));
    device.SettlePictures();
    device.Wait(1);
    // Pictures are settled a second time because the wait may have started new ones, and the
    // screenshot should have them.
    device.SettlePictures();
    EXPECT_EQ(device.Text(Header + std::string("/Name")), poi->Name);
    EXPECT_FALSE(device.H().Log().Contains("ProjectHomeController details content load failed"));
    device.Shot("5_details");

    auto& container = device.H().Get(Container);
    auto* scroll = device.H().Get("Canvas/DetailsView/Content/Scroll").GetComponent<platform::ScrollRect>();
    for (platform::Element* child : container.Children()) {
        if (child->Name() != "Slider2ForDetails") {
            continue;
        }
        const platform::Rect content = device.H().Get("Canvas/DetailsView/Content/Scroll/Page").WorldRect();
        const platform::Rect view = scroll->GetElement().WorldRect();
        const platform::Rect gallery = child->WorldRect();
        // How far the page can scroll. The next value is the distance from the top of the page to
        // the top of the gallery; heights grow upwards, so a top edge is Y plus height.
        const float range = content.Height - view.Height;
        const float fromTop = (content.Y + content.Height) - (gallery.Y + gallery.Height);
        // A page that fits its view has nothing to scroll, and the division below would be by
        // zero.
        if (range > 0) {
            // Puts the gallery's top 140 below the top of the view. With a range of 1000 and a
            // gallery 640 down, 1 - 500 / 1000 = 0.5, so the page moves by 500 and leaves 140. The
            // clamp keeps a gallery near either end within the scroll range.
            scroll->SetVerticalNormalizedPosition(std::clamp(1 - (fromTop - 140) / range, 0.f, 1.f));
        }
        device.Wait(0.5);
        device.SettlePictures();
        device.Shot("6_details_gallery");
    }
    scroll->SetVerticalNormalizedPosition(0);
    device.Wait(0.5);
    device.Shot("7_details_end");
}

INSTANTIATE_TEST_SUITE_P(Editions, DetailsViewEdition,
                         ::testing::Values("hu.tarvesta.velmorinov", "hu.tarvesta.ostrevanabbey",
                                           "hu.tarvesta.ostrevanjubilee"));
