/*
 * Builds a scrolling page of group headings with category rows beneath them, and shows or hides it
 * as a step of the navigation history. InitializeSliders fills Content from the shell's groups and
 * categories, and ResetView empties it again. Both ways of showing go through FadeIn, which turns
 * input on and changes the history only when the fade has ended. They differ in that step:
 * AnimatedShowOfThisView pushes an entry, while StackActionsShow removes the active one because
 * the user is returning to this page.
 */
#include "app/views/ProjectOverviewController.h"

#include "app/project/History.h"
#include "app/settings/AppSettings.h"
#include "app/views/ProjectBaseController.h"
#include "app/widgets/OpacityFader.h"
#include "app/widgets/ThemeColors.h"
#include "platform/core/Log.h"
#include "platform/core/TextHelpers.h"
#include "platform/scene/TemplateLibrary.h"
#include "platform/ui/Element.h"
#include "platform/ui/Image.h"
#include "platform/ui/OpacityGroup.h"

namespace guide {

namespace {

// A null element or one without a text component is passed over, so a template lacking a child
// merely loses that label.
void SetText(platform::Element* element, const std::string& text) {
    if (element == nullptr) {
        return;
    }
    if (auto* label = element->GetComponent<platform::Text>()) {
        label->SetText(text);
    }
}

} // namespace

void ProjectOverviewController::ResetView() {
    if (auto* content = Content.Get()) {
        // An empty Content is also the sign by which StackActionsShow knows that the rows must be
        // built anew.
        content->DestroyChildren();
    }
    if (auto* scroll = Scroll.Get()) {
        scroll->StopMovement();
        scroll->SetNormalizedPosition({0, 1});
    }
}

void ProjectOverviewController::InitializeSliders() {
    platform::Element* content = Content.Get();
    if (content == nullptr || BaseController == nullptr) {
        return;
    }
    // Clearing first keeps a repeated call from adding a second set of rows.
    content->DestroyChildren();
    if (auto* title = Title.Get(); title && BaseController->SelectedProject) {
        title->SetText(Database::GetProjectName(*BaseController->SelectedProject, ""));
    }
    const ProjectData* project =
        BaseController->SelectedProject ? &*BaseController->SelectedProject : nullptr;
    const platform::Color background = AppSettings::Instance().ProjectBackgroundColor;
    // Cards a step lighter than a dark page, or a warm paper tone on a light one.
    const bool dark = TextColorOn(background) == Paper;
    const platform::Color card =
        dark ? platform::Mix(background, platform::Color::White(), 0.08f) : platform::Mix(Paper, Ink, 0.04f);
    const platform::Color ink = TextColorOn(card);
    if (auto* page = GetElement().GetComponent<platform::Image>()) {
        page->SetColor(background);
    }
    if (auto* title = Title.Get()) {
        title->SetColor(TextColorOn(background));
    }
    auto paint = [](platform::Element* element, platform::Color color) {
        if (auto* text = element ? element->GetComponent<platform::Text>() : nullptr) {
            text->SetColor(color);
        }
    };
    // An exception ends the building but keeps the rows made so far, and the layout is still
    // marked dirty afterwards.
    try {
        for (const auto& group : BaseController->Groups) {
            platform::Element* heading = platform::Templates::Instantiate("ProjectOverviewHeading", *content);
            SetText(heading->Child(0), platform::Upper(group->Name));
            paint(heading->Child(0), {ink.R, ink.G, ink.B, 0.7f});
            if (auto* rule =
                    heading->Child(1) ? heading->Child(1)->GetComponent<platform::Image>() : nullptr) {
                rule->SetColor(BaseController->SecondaryColor);
            }
            for (const auto& category : BaseController->Categories) {
                // The full category list is walked once per group, so rows keep the list's order
                // within their group. A group without categories still gets its heading, and a
                // category whose group is not listed gets no row.
                if (category->Group != group->Id) {
                    continue;
                }
                platform::Element* row = platform::Templates::Instantiate("ProjectOverviewRow", *content);
                SetText(row->Child(1), category->Name);
                SetText(row->Child(2), category->Alt);
                if (auto* image = row->GetComponent<platform::Image>()) {
                    image->SetColor(card);
                }
                paint(row->Child(1), ink);
                paint(row->Child(2), {ink.R, ink.G, ink.B, 0.7f});
                // The picture sits one level down, inside the row's first child, and that outer
                // child's height is what the loader is given.
                platform::Element* picture = row->Child(0) ? row->Child(0)->Child(0) : nullptr;
                if (picture != nullptr && !category->Image.empty() && BaseController->SPLoader) {
                    BaseController->SPLoader->Load(picture, AppSettings::Path(category->Image, project),
                                                   row->Child(0)->Height(), false);
                }
            }
        }
    } catch (const std::exception& e) {
        UIBase::Log("ProjectOverviewController.InitializeSliders failed", &e, true);
    }
    content->MarkLayoutDirty();
}

void ProjectOverviewController::FadeIn(float from, std::function<void(History&)> shown) {
    platform::Element& view = GetElement();
    view.SetActive(true);
    auto self = platform::Component::WeakOf(this);
    // The page may be destroyed before the fade ends, so the callback holds a weak reference and
    // does nothing if the page or its shell is gone.
    OpacityFader::Fade(view, from, 1, FadeSeconds, 0, [self, shown] {
        auto* overview = self.Get();
        if (overview == nullptr || overview->BaseController == nullptr) {
            return;
        }
        auto& group = OpacityFader::GroupOf(overview->GetElement());
        group.SetInteractable(true);
        group.SetBlocksRaycasts(true);
        // The history is changed before the back button is refreshed, so the button reflects the
        // new state.
        shown(*overview->BaseController->history);
        overview->BaseController->FixBackButton();
    });
}

void ProjectOverviewController::AnimatedShowOfThisView() {
    FadeIn(0, [](History& history) {
        history.set(Modules::Category);
        history.unlockIt();
    });
}

void ProjectOverviewController::StackActionsHide(const std::string&, const std::string&, bool _animateIt) {
    platform::Element& view = GetElement();
    // A page already inactive is left alone, so hiding twice does no harm.
    if (!view.ActiveSelf()) {
        return;
    }
    auto& group = OpacityFader::GroupOf(view);
    // Input goes off at once, before any fade, so a page on its way out cannot be tapped.
    group.SetInteractable(false);
    group.SetBlocksRaycasts(false);
    auto weak = view.Weak();
    if (_animateIt) {
        OpacityFader::FadeTo(view, 0, FadeSeconds, 0, [weak] {
            if (auto* v = weak.Get()) {
                v->SetActive(false);
            }
        });
        return;
    }
    // A fade still running would go on changing the opacity after it is set to 0 here, so it is
    // stopped first.
    OpacityFader::Stop(view);
    group.SetAlpha(0);
    view.SetActive(false);
}

void ProjectOverviewController::StackActionsShow(const std::string&, const HistoryInfo&) {
    if (Content.Get() && Content->ChildCount() == 0) {
        InitializeSliders();
    }
    // Starts from the present opacity, so a page caught halfway through hiding, say at 0.4, fades
    // up from 0.4 without blinking to 0.
    FadeIn(OpacityFader::GroupOf(GetElement()).Alpha(), [](History& history) {
        history.removeActive();
        history.unlockIt();
        history.unsetRestoreMode();
    });
}

void ProjectOverviewController::DeclareProperties(platform::PropertyList<ProjectOverviewController>& list) {
    list.Property("Scroll", &ProjectOverviewController::Scroll);
    list.Property("Content", &ProjectOverviewController::Content);
    list.Property("Title", &ProjectOverviewController::Title);
}

} // namespace guide
