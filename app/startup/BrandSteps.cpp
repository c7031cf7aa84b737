// The chooser's step machine: the entry action of each step (LoadStepData) and what every fixed
// step does while a step runs. Every animated value eases from where it is towards its target,
// V := SmoothStep(V, target, t), with t the seconds since StartTime (twice that in the half-second
// steps), so a motion starts slowly and lands on the target when t reaches 1.

#include "app/media/SpriteLoader.h"
#include "app/startup/BrandController.h"
#include "app/startup/BrandLook.h"
#include "app/widgets/AnimHelper.h"
#include "app/widgets/Slider.h"
#include "app/widgets/ThemeColors.h"
#include "platform/core/Platform.h"
#include "platform/core/TextHelpers.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Element.h"

namespace guide {

namespace {

float Ease(float value, float target, float t) {
    return AnimHelper::SmoothStep(value, target, t);
}

void EaseAlpha(platform::OpacityGroup* group, float target, float t) {
    if (group) {
        group->SetAlpha(Ease(group->Alpha(), target, t));
    }
}

// Gives the element an opacity group on first use, so a part laid out without one can still be
// faded.
void EaseAlpha(platform::Element* element, float target, float t) {
    if (element) {
        EaseAlpha(element->GetOrAddComponent<platform::OpacityGroup>(), target, t);
    }
}

void EaseWorldX(platform::Element* element, float x, float t) {
    if (element) {
        const platform::Vec2 p = element->WorldPosition();
        element->SetWorldPosition({Ease(p.X, x, t), p.Y});
    }
}

void EaseWorldY(platform::Element* element, float y, float t) {
    if (element) {
        const platform::Vec2 p = element->WorldPosition();
        element->SetWorldPosition({p.X, Ease(p.Y, y, t)});
    }
}

void EaseLocal(platform::Element* element, platform::Vec2 target, float t) {
    if (element) {
        const platform::Vec2 p = element->LocalPosition();
        element->SetLocalPosition({Ease(p.X, target.X, t), Ease(p.Y, target.Y, t)});
    }
}

void EaseLocalX(platform::Element* element, float x, float t) {
    if (element) {
        const platform::Vec2 p = element->LocalPosition();
        element->SetLocalPosition({Ease(p.X, x, t), p.Y});
    }
}

// The progress line over the picture: white with a shadow while checking, dark over the light veil
// while downloading.
void StyleProgress(platform::Text* text, bool overPicture, float size) {
    if (!text) {
        return;
    }
    text->SetColor(overPicture ? platform::Color::White() : Ink);
    text->SetShadow(overPicture ? platform::Color{0, 0, 0, 0.6f} : platform::Color::Clear(),
                    overPicture ? platform::Vec2{1, -1} : platform::Vec2{});
    text->SetFontSize(size);
}

} // namespace

// StartTime is taken from this fixed-step clock, so the time a step has run must be measured on
// the same clock.
double BrandController::Now() const {
    return platform::Platform::Current().Loop().FixedTime();
}

float BrandController::ScreenWidth() const {
    platform::Canvas* canvas = GetElement().GetCanvas();
    return canvas ? canvas->Size().X : GetElement().Width();
}

// Set Step before calling this, since the branch is chosen by its present value. The entry actions
// prepare visibility, texts and starting positions, and StepAction then moves things from there.
// Sliders, slides and parts may be missing and are skipped.
void BrandController::LoadStepData() {
    Slider* categories = SecondViewCategorySlider.Get();
    Slider* projects = SecondViewProjectSlider.Get();
    Slider* intro = FirstViewSlider.Get();
    if (Step == "SHOW_FIRST_VIEW") {
        for (Slider* slider : {projects, categories}) {
            if (slider) {
                slider->SetInactiveSlidesVisibilityTo(false);
            }
        }
        SetChooserSlidersAvailable(false);
        if (categories) {
            categories->GetElement().SetActive(false);
        }
    } else if (Step == "SHOW_SECOND_VIEW") {
        // Set on entry, before the views move, whereas the way back sets StackStep to 0 when its
        // motion has ended.
        StackStep = 1;
        if (categories) {
            categories->GetElement().SetActive(true);
        }
        for (Slider* slider : {categories, projects}) {
            if (slider) {
                // The slides that the way to the first view hid are slides again.
                slider->SetInactiveSlidesVisibilityTo(true);
                slider->Initialize(true, false);
                slider->SetAvailabilityTo(true, false);
                slider->SetForceSliderToThisIndex(-1);
            }
        }
        // The category slider starts on its first slide again; its projects are shown with it.
        if (categories && CategoryIndex != 0 && !categories->GetSlides().empty()) {
            CategoryChanged(0, categories->GetSlides().front());
        }
        // A returning visitor's start never showed the introduction, whose carousel then has no pages.
        if (intro && intro->Initialized()) {
            intro->SetInactiveSlidesVisibilityTo(false);
            intro->SetForceSliderToThisIndex(intro->GetSlideIndex());
            intro->SetAvailabilityTo(false, false);
        }
    } else if (Step == "RESTORE_UI") {
        // The updater must exist by the time this step is entered. Its request is stopped before
        // the screen eases back.
        updater->StopRequest();
        SetChooserSlidersAvailable(false);
        UpdateInProgress = false;
        // After a failed opening the category slider comes back with the chooser.
        if (categories) {
            categories->GetElement().SetActive(true);
        }
    } else if (Step == "PREPARE_VIEWS_FOR_LATER_ACTION") {
        SlideParts parts = Parts(SelectedSlide.Get());
        if (parts.Complete()) {
            // The later slide steps aim at positions derived from these three values, so they are
            // recorded before anything moves. The cancel button's X in particular must be read
            // before the button is put onto the open button below, or the place it returns to
            // would be lost.
            SelectedSlideImageContainerYPos = parts.ImageContainer->LocalPosition().Y;
            SelectedSlideButtonXPos = parts.OpenButton->LocalPosition().X;
            SelectedSlideCancelButtonXPos = parts.CancelButton->LocalPosition().X;
            if (platform::Text* question = TextIn(parts.Question)) {
                question->SetText(Text("ov_download_wait"));
            }
            SetAlpha(parts.Question, 0);
            // The cancel button starts invisible on top of the open button, so the two seem to
            // part when the question comes. Its alpha is cleared before it is activated, so it
            // does not flash up.
            parts.CancelButton->SetLocalPosition(parts.OpenButton->LocalPosition());
            SetAlpha(parts.CancelButton, 0);
            parts.CancelButton->SetActive(true);
        }
    } else if (Step == "REQUEST_MANUAL_DOWNLOAD_START") {
        SlideParts parts = Parts(SelectedSlide.Get());
        if (parts.Complete()) {
            SetAlpha(parts.Question, 0);
            parts.Question->SetActive(true);
            // The question starts unseen at the title's place and is eased down to its own from
            // there.
            parts.Question->SetWorldPosition(parts.Title->WorldPosition());
            if (platform::Text* secondary = TextIn(parts.SecondaryTitle)) {
                secondary->SetText(platform::UpperLetters(Text("ov_download_question")));
            }
        }
    }
    // Reached for steps without a branch above as well, such as APP_LOADED_2 and SHOW_LOADING_2,
    // for which the call just restarts the timing.
    StartTime = Now();
}

void BrandController::StepAction(double elapsed) {
    // A copy, because the branches assign Step while they run. One call handles one step, and a
    // step set here gets its first motion in a later call. EaseSlideSteps also needs the copy to
    // notice that Step has changed.
    const std::string step = Step;
    const float e = static_cast<float>(elapsed);
    TimeStep = e;
    const float width = ScreenWidth();
    platform::Element* logo = LoadingLogo.Get();
    if (step == "APP_LOAD") {
        EaseAlpha(loadingLogoGroup_.Get(), 1, e);
        if (e >= 1) {
            // LOGO_ANIM has no motion here, so the machine waits in it until another step is set.
            // It is set before the images are requested, so a step set during that call is not
            // overwritten.
            Step = "LOGO_ANIM";
            LoadSlideImages();
        }
    } else if (step == "APP_LOADED") {
        if (AlreadyViewed()) {
            if (platform::Element* second = SecondView.Get()) {
                second->SetActive(true);
                const platform::Vec2 p = second->WorldPosition();
                // The introduction is skipped: the chooser is put one screen width to the right
                // and SHOW_SECOND_VIEW slides it in. At a width of 400, a view at 0 starts at 400
                // and eases back to 0.
                second->SetWorldPosition({p.X + width, p.Y});
                SetAlpha(second, 1);
            }
            Step = "SHOW_SECOND_VIEW";
            LoadStepData();
            return;
        }
        EaseWorldY(logo, 50, e);
        if (e >= 1) {
            StartTime = Now();
            Step = "APP_LOADED_2";
            LoadStepData();
            if (Slider* intro = FirstViewSlider.Get()) {
                intro->Initialize(true, true);
                intro->First();
            }
        }
    } else if (step == "APP_LOADED_2") {
        // Doubled time makes this a half-second step: 0.25 s gives t = 0.5, and at 0.5 s t is 1,
        // just when the step ends.
        TimeStep = 2 * e;
        EaseAlpha(initialViewGroup_.Get(), 1, TimeStep);
        EaseWorldY(logo, 50, TimeStep);
        if (e >= 0.5f) {
            if (platform::OpacityGroup* initial = initialViewGroup_.Get()) {
                // The introduction takes input from here on, when it has fully faded in.
                initial->SetInteractable(true);
                initial->SetBlocksRaycasts(true);
            }
            if (platform::Element* second = SecondView.Get()) {
                second->SetActive(true);
                SetAlpha(second, 1);
            }
            // An empty step matches no branch, so the screen rests until something sets the next
            // one.
            Step = "";
        }
    } else if (step == "SHOW_FIRST_VIEW") {
        // The logo travels with the views by about one screen width: at 401 the integer halves put
        // it at 200 here and at -200 in SHOW_SECOND_VIEW, off the left edge.
        EaseWorldX(logo, static_cast<float>(static_cast<int>(width) / 2), e);
        EaseWorldX(FirstView.Get(), 0, e);
        EaseWorldX(SecondView.Get(), width, e);
        if (e >= 1) {
            StackStep = 0;
            Step = "";
            if (Slider* intro = FirstViewSlider.Get()) {
                intro->SetInactiveSlidesVisibilityTo(true);
                // The carousel can be used again once the views have stopped moving.
                intro->SetAvailabilityTo(true, false);
            }
        }
    } else if (step == "SHOW_SECOND_VIEW") {
        EaseWorldX(logo, -static_cast<float>(static_cast<int>(width) / 2), e);
        EaseWorldX(FirstView.Get(), -width, e);
        EaseWorldX(SecondView.Get(), 0, e);
        EaseAlpha(secondViewGroup_.Get(), 1, e);
        EaseAlpha(projectSliderGroup_.Get(), 1, e);
        if (e >= 1) {
            Step = "";
            for (Slider* slider : {SecondViewProjectSlider.Get(), SecondViewCategorySlider.Get()}) {
                if (slider) {
                    slider->SetInactiveSlidesVisibilityTo(true);
                    slider->SetAvailabilityTo(true, false);
                }
            }
        }
    } else if (step == "OK") {
        // The fade reaches its target after half a second, but the project is opened after a full
        // one.
        TimeStep = 2 * e;
        if (Slider* categories = SecondViewCategorySlider.Get()) {
            categories->GetElement().SetActive(false);
        }
        EaseAlpha(secondViewGroup_.Get(), 0, TimeStep);
        if (e >= 1) {
            // Cleared before the sequence starts, so that the next fixed step does not start it
            // again and a step set by the sequence is kept. The false skips the check for updates.
            Step = "";
            StartSequence(LoadProjectHomeView(false));
        }
    } else {
        EaseSlideSteps(step, 2 * e, elapsed);
    }
}

// Moves the parts of the selected slide through checking, question, download and restoring. Here t
// is twice the elapsed seconds. Names not listed below, among them the empty step and the waiting
// SHOW_LOADING_2, do nothing.
void BrandController::EaseSlideSteps(const std::string& step, float t, double elapsed) {
    if (step != "PREPARE_VIEWS_FOR_LATER_ACTION" && step != "SHOW_LOADING" &&
        step != "REQUEST_MANUAL_DOWNLOAD_START" && step != "DOWNLOAD_PROGRESS" &&
        step != "DOWNLOAD_PROGRESS_2" && step != "RESTORE_UI") {
        return;
    }
    TimeStep = t;
    const bool done = elapsed >= 0.5;
    // A step set during this call, for instance from within GetUpdateList, takes precedence: the
    // follow-up step is set just when Step is still the one being run.
    auto unchanged = [this, &step] { return Step == step; };
    SlideParts parts = Parts(SelectedSlide.Get());
    // Without a complete slide the motions are left out, but the steps still follow one another,
    // so the update itself goes on.
    const bool slide = parts.Complete();
    const float restY = SelectedSlideImageContainerYPos;

    if (step == "PREPARE_VIEWS_FOR_LATER_ACTION") {
        EaseAlpha(secondViewGroup_.Get(), 0.5f, t);
        if (slide) {
            StyleProgress(parts.ProgressText, true, 11);
            parts.ProgressText->SetText(Text("ov_update_check"));
        }
        // No follow-up is chosen here; the machine rests with the second view dimmed to half until
        // another step is set.
        if (done && unchanged()) {
            Step = "";
        }
    } else if (step == "SHOW_LOADING") {
        EaseAlpha(secondViewGroup_.Get(), 1, t);
        for (const auto& group : updateStartAnimGroups_) {
            EaseAlpha(group.Get(), 0, t);
        }
        if (slide) {
            // A fixed target, unlike the recorded restY, to which DOWNLOAD_PROGRESS and RESTORE_UI
            // bring the picture back.
            EaseLocal(parts.ImageContainer, {0, -20}, t);
            EaseAlpha(parts.Title, 0, t);
            EaseAlpha(parts.SecondaryTitle, 0, t);
            EaseAlpha(parts.OpenButton, 0, t);
            parts.ProgressText->SetText("");
            parts.ProgressText->SetFontSize(16);
        }
        if (done) {
            // Asked for once, since Step leaves SHOW_LOADING in this same call: either the request
            // has already changed it, or it becomes SHOW_LOADING_2, which just waits.
            updater->GetUpdateList();
            if (unchanged()) {
                StartTime = Now();
                Step = "SHOW_LOADING_2";
                LoadStepData();
            }
        }
    } else if (step == "REQUEST_MANUAL_DOWNLOAD_START") {
        if (slide) {
            EaseAlpha(parts.Question, 1, t);
            EaseLocal(parts.Question, {0, -165}, t);
            EaseAlpha(parts.SecondaryTitle, 1, t);
            EaseAlpha(parts.OpenButton, 1, t);
            // Both targets are offsets from the recorded positions, not from the present ones, so
            // repeated calls do not add up. With both buttons recorded at 0, they end at -45 and
            // 45.
            EaseLocalX(parts.OpenButton, SelectedSlideButtonXPos - 45, t);
            EaseAlpha(parts.CancelButton, 1, t);
            EaseLocalX(parts.CancelButton, SelectedSlideCancelButtonXPos + 45, t);
        }
        if (done && unchanged()) {
            Step = "";
        }
    } else if (step == "DOWNLOAD_PROGRESS") {
        if (slide) {
            EaseLocal(parts.ImageContainer, {0, restY}, t);
            EaseAlpha(parts.Question, 0, t);
            EaseLocal(parts.Question, {0, -12}, t);
            EaseAlpha(parts.OpenButton, 0, t);
            EaseLocalX(parts.OpenButton, SelectedSlideButtonXPos, t);
            EaseAlpha(parts.CancelButton, 1, t);
            // The cancel button stays visible for the download and takes the open button's height,
            // while the open button fades out and returns to its recorded X.
            EaseLocal(parts.CancelButton,
                      {SelectedSlideCancelButtonXPos, parts.OpenButton->LocalPosition().Y}, t);
            // The line is faded out first so that its text can be changed unseen below;
            // DOWNLOAD_PROGRESS_2 fades it in again with the new words.
            EaseAlpha(parts.SecondaryTitle, 0, t);
        }
        if (done && unchanged()) {
            if (platform::Text* secondary = slide ? TextIn(parts.SecondaryTitle) : nullptr) {
                secondary->SetText(platform::UpperLetters(Text("ov_download_wait")));
            }
            // Without a new start time the next step would begin with t already at 1 or more and
            // jump to its end instead of easing.
            StartTime = Now();
            Step = "DOWNLOAD_PROGRESS_2";
        }
    } else if (step == "DOWNLOAD_PROGRESS_2") {
        if (slide) {
            EaseAlpha(parts.Title, 1, t);
            EaseAlpha(parts.SecondaryTitle, 1, t);
            // The overlays change places here, which gives the progress text the light veil it is
            // restyled for below. RESTORE_UI swaps them back.
            EaseAlpha(parts.ImageOverlay, 0, t);
            EaseAlpha(parts.SecondImageOverlay, 1, t);
        }
        if (done && unchanged()) {
            UpdateStartAllowed = false;
            // Cleared before the download starts, so it is started once and a step set from within
            // that call survives.
            Step = "";
            if (slide) {
                StyleProgress(parts.ProgressText, false, 16);
                updater->DownloadUpdates(WeakOf(parts.ProgressText), WeakOf(parts.ProgressImage));
            } else {
                // With no complete slide the download runs without a text or picture to show its
                // progress.
                updater->DownloadUpdates(nullptr);
            }
        }
    } else if (step == "RESTORE_UI") {
        // Undoes what the earlier steps did, from whichever of them the chooser was in. The X and
        // Y targets are those recorded by PREPARE_VIEWS_FOR_LATER_ACTION, which must have run for
        // this same slide.
        for (const auto& group : updateStartAnimGroups_) {
            EaseAlpha(group.Get(), 1, t);
        }
        EaseAlpha(secondViewGroup_.Get(), 1, t);
        if (slide) {
            EaseAlpha(parts.Question, 0, t);
            EaseLocal(parts.Question, {0, -180}, t);
            EaseAlpha(parts.OpenButton, 1, t);
            EaseLocalX(parts.OpenButton, SelectedSlideButtonXPos, t);
            EaseAlpha(parts.CancelButton, 0, t);
            EaseLocalX(parts.CancelButton, SelectedSlideCancelButtonXPos, t);
            EaseAlpha(parts.Title, 1, t);
            EaseAlpha(parts.SecondaryTitle, 1, t);
            EaseAlpha(parts.ImageOverlay, 1, t);
            EaseAlpha(parts.SecondImageOverlay, 0, t);
            const platform::Vec2 p = parts.ImageContainer->LocalPosition();
            parts.ImageContainer->SetLocalPosition({p.X, Ease(p.Y, restY, t)});
        }
        if (done) {
            FinishRestore();
        }
    }
}

// Ends RESTORE_UI once the parts have eased back: resets what cannot be eased, such as texts and
// active flags, and gives the sliders back to the user.
void BrandController::FinishRestore() {
    UpdateInProgress = false;
    SlideParts parts = Parts(SelectedSlide.Get());
    if (parts.Complete()) {
        // The question and the cancel button have faded out by now. They become active again in
        // the entry actions of REQUEST_MANUAL_DOWNLOAD_START and PREPARE_VIEWS_FOR_LATER_ACTION.
        parts.Question->SetActive(false);
        parts.CancelButton->SetActive(false);
        if (platform::Text* secondary = TextIn(parts.SecondaryTitle)) {
            const ProjectData* project = ProjectOfSlide(SelectedSlide.Get());
            // The line may still hold the download question or the waiting text, so the project's
            // place is put back. A slide without a known project gets an empty line.
            secondary->SetText(platform::UpperLetters(project ? project->Place : std::string()));
        }
        parts.ProgressText->SetText("");
        parts.ProgressText->SetFontSize(16);
    }
    if (Slider* categories = SecondViewCategorySlider.Get()) {
        categories->SetAvailabilityTo(true, false);
        // Returns the slider to the selected category; OK may have deactivated it in the meantime.
        categories->Go(CategoryIndex);
    }
    if (Slider* projects = SecondViewProjectSlider.Get()) {
        projects->SetAvailabilityTo(true, false);
    }
    // The chooser is the view in front again, as after SHOW_SECOND_VIEW, and the machine rests.
    StackStep = 1;
    Step = "";
}

} // namespace guide
