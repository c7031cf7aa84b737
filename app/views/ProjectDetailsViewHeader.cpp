#include "app/views/ProjectDetailsViewController.h"

#include "app/settings/AppSettings.h"
#include "app/views/ProjectBaseController.h"
#include "app/views/ProjectDetailsTexts.h"
#include "app/views/ProjectDetailsViewParts.h"
#include "app/widgets/AnimHelper.h"
#include "app/widgets/OpacityFader.h"
#include "app/widgets/ThemeColors.h"
#include "platform/core/Log.h"
#include "platform/core/Platform.h"
#include "platform/core/TextHelpers.h"
#include "platform/ui/LayoutElement.h"
#include "platform/ui/OpacityGroup.h"
#include "platform/ui/Text.h"

#include <algorithm>

namespace guide {

using namespace details_view;

void ProjectDetailsViewController::FillHeader(const POIDataRow& POI) {
    ProjectBaseController& base = *BaseController;
    const platform::Color ink = TextColorOn(AppSettings::Instance().ProjectBackgroundColor);
    if (platform::Text* name = TextOf(HeaderChild(NameText))) {
        name->SetText(POI.Name);
        name->SetColor(ink);
    }
    if (platform::Text* number = TextOf(HeaderChild(NumberText))) {
        number->SetText(DetailsNumberText(POI.Codename));
        number->SetColor(base.SecondaryColor);
    }
    Paint(HeaderChild(HeaderBand), base.MainColor);
    if (auto* frame = HeaderChild(PictureFrame) ? HeaderChild(PictureFrame)->GetComponent<platform::Image>()
                                                : nullptr) {
        const platform::Color background = AppSettings::Instance().ProjectBackgroundColor;
        frame->SetColor(platform::Mix(background, TextColorOn(background), 0.08f));
    }

    const bool audio = !POI.AudioGuideFile.empty();
    platform::Element* icon = HeaderChild(HeaderAudioIcon);
    platform::Element* text = HeaderChild(HeaderAudioText);
    SetShown(icon, audio);
    SetShown(text, audio);
    headerAudioIcon_.Reset();
    headerAudioText_.Reset();
    if (audio) {
        Paint(icon, base.SecondaryColor);
        if (platform::Text* label = TextOf(text)) {
            label->SetText(
                platform::UpperLetters(base.Trans ? base.Trans->Get("audio_guide") : "audio_guide"));
            label->SetColor(base.SecondaryColor);
        }
        if (platform::Button* button = ButtonOf(icon)) {
            headerAudioIcon_ = button->AddClickHandler([this] { AudioAction(); });
        }
        if (platform::Button* button = ButtonOf(text)) {
            headerAudioText_ = button->AddClickHandler([this] { AudioAction(); });
        }
    }

    platform::Element* favorite = HeaderChild(HeaderFavorite);
    headerFavorite_.Reset();
    if (AppSettings::Instance().FavoritesEnabled) {
        SetShown(favorite, true, favorited_ ? 1 : MarkDimmed);
        Paint(favorite, base.SecondaryColor);
        if (platform::Button* button = ButtonOf(favorite)) {
            headerFavorite_ = button->AddClickHandler([this] { ToggleFavorite(); });
        }
    } else if (favorite != nullptr) {
        favorite->SetActive(false);
    }
    platform::Element* visited = HeaderChild(HeaderVisited);
    SetShown(visited, true, watched_ ? 1 : MarkDimmed);
    Paint(visited, base.SecondaryColor);
    headerVisited_.Reset();
    if (platform::Button* button = ButtonOf(visited)) {
        headerVisited_ = button->AddClickHandler([this] { ToggleWatched(); });
    }
}

void ProjectDetailsViewController::ArrangeHeader(bool hasPicture) {
    platform::Element* header = DetailsViewHeader.Get();
    platform::Element* frame = HeaderChild(PictureFrame);
    if (header == nullptr || frame == nullptr) {
        return;
    }
    const float W = header->Width();
    const float frameHeight = hasPicture ? PictureHeight : NoPictureHeight;
    frame->SetHeight(frameHeight);
    if (platform::Element* picture = HeaderPicture()) {
        picture->SetActive(hasPicture);
        picture->SetSize({W, frameHeight});
        if (!hasPicture) {
            if (auto* image = picture->GetComponent<platform::Image>()) {
                image->SetPicture(nullptr); // no picture of an earlier POI on this one's page
            }
        }
    }
    if (platform::Element* band = HeaderChild(HeaderBand)) {
        band->SetSize({W, frameHeight});
    }
    const float titleTop = frameHeight + TitleGap;
    float textBottom = titleTop;
    if (platform::Element* name = HeaderChild(NameText)) {
        name->SetAnchoredPosition({NameLeft, -titleTop - 4});
        name->SetWidth(W - NameLeft - SideMargin);
        const platform::Text* text = TextOf(name);
        const float height = std::max(text ? text->PreferredHeight() : 0.f, 24.f);
        name->SetHeight(height);
        textBottom = std::max(textBottom, titleTop + 4 + height);
    }
    if (platform::Element* number = HeaderChild(NumberText)) {
        number->SetAnchoredPosition({SideMargin, -titleTop});
        const platform::Text* text = TextOf(number);
        const float height = text ? text->PreferredHeight() : number->Height();
        number->SetHeight(height);
        textBottom = std::max(textBottom, titleTop + height);
    }
    const float rowTop = textBottom + RowGap;
    for (size_t part : {HeaderFavorite, HeaderVisited, HeaderAudioText, HeaderAudioIcon}) {
        if (platform::Element* element = HeaderChild(part)) {
            element->SetAnchoredPosition({element->AnchoredPosition().X, -rowTop});
        }
    }
    const float height = rowTop + RowHeight + HeaderBottomGap;
    header->SetHeight(height);
    if (auto* layout = header->GetComponent<platform::LayoutElement>()) {
        layout->SetPreferredHeight(height);
    }
}

void ProjectDetailsViewController::FillFooter(const POIDataRow& POI, int Index) {
    ProjectBaseController& base = *BaseController;
    const platform::Color background = AppSettings::Instance().ProjectBackgroundColor;
    if (platform::Element* bar = DetailsViewFooter.Get() ? DetailsViewFooter->Child(0) : nullptr) {
        if (auto* image = bar->GetComponent<platform::Image>()) {
            image->SetColor(platform::Mix(background, TextColorOn(background), 0.07f));
        }
    }
    if (platform::Text* position = TextOf(FooterBarChild(PositionText))) {
        position->SetText(DetailsPositionText(Index));
        position->SetColor(base.SecondaryColor);
    }
    platform::Element* favorite = FooterBarChild(FooterFavorite);
    footerFavorite_.Reset();
    if (AppSettings::Instance().FavoritesEnabled) {
        SetShown(favorite, true, favorited_ ? 1 : MarkDimmed);
        Paint(favorite, base.MainColor);
        if (platform::Button* button = ButtonOf(favorite)) {
            footerFavorite_ = button->AddClickHandler([this] { PressHeader(HeaderFavorite); });
        }
    } else if (favorite != nullptr) {
        favorite->SetActive(false);
    }
    platform::Element* visited = FooterBarChild(FooterVisited);
    SetShown(visited, true, watched_ ? 1 : MarkDimmed);
    Paint(visited, base.MainColor);
    footerVisited_.Reset();
    if (platform::Button* button = ButtonOf(visited)) {
        footerVisited_ = button->AddClickHandler([this] { PressHeader(HeaderVisited); });
    }

    const bool audio = !POI.AudioGuideFile.empty();
    platform::Element* text = FooterBarChild(FooterAudioText);
    platform::Element* icon = FooterBarChild(FooterAudioIcon);
    footerAudioText_.Reset();
    footerAudioIcon_.Reset();
    for (platform::Element* part : {text, icon}) {
        if (part != nullptr) {
            part->SetActive(audio);
        }
    }
    if (audio) {
        if (platform::Text* label = TextOf(text)) {
            label->SetText(
                platform::UpperLetters(base.Trans ? base.Trans->Get("audio_guide") : "audio_guide"));
            label->SetColor(base.SecondaryColor);
        }
        Paint(icon, base.SecondaryColor);
        if (platform::Button* button = ButtonOf(text)) {
            footerAudioText_ = button->AddClickHandler([this] { PressHeader(HeaderAudioIcon); });
        }
        if (platform::Button* button = ButtonOf(icon)) {
            footerAudioIcon_ = button->AddClickHandler([this] { PressHeader(HeaderAudioIcon); });
        }
    }
    Paint(FooterBarChild(FooterBand), base.SecondaryColor);

    platform::Element* map = MapButton();
    mapClick_.Reset();
    if (map != nullptr) {
        Paint(map, base.MainColor);
        if (platform::Text* label = TextOf(map)) {
            label->SetText(platform::UpperLetters(base.Trans ? base.Trans->Get("map") : "map"));
            label->SetColor(TextColorOn(base.MainColor));
        }
        for (auto* image : map->GetComponentsInChildren<platform::Image>(platform::IncludeInactive::Yes)) {
            if (&image->GetElement() != map) {
                image->SetColor(TextColorOn(base.MainColor));
            }
        }
        if (platform::Button* button = ButtonOf(map)) {
            mapClick_ = button->AddClickHandler([this] {
                if (List.ShowMap) {
                    List.ShowMap(favorited_, watched_);
                } else {
                    platform::Log::Warning("ProjectDetailsViewController: no map view to go back to");
                }
            });
        }
    }
}

void ProjectDetailsViewController::PressHeader(size_t part) {
    if (platform::Button* button = ButtonOf(HeaderChild(part))) {
        button->Click();
    }
}

void ProjectDetailsViewController::AudioAction() {
    if (AudioguideAnimationInProgress || !shownPOI_) {
        return;
    }
    AudioGuideButtonAnimation(HeaderChild(HeaderAudioIcon), HeaderChild(HeaderAudioText));
    if (AudioGuidePlayer) {
        StartSequence(AudioGuidePlayer(&*shownPOI_));
    } else if (BaseController != nullptr) {
        BaseController->OpenAudioGuideWindow();
    }
}

void ProjectDetailsViewController::AudioGuideButtonAnimation(platform::Element* icon,
                                                             platform::Element* text) {
    AudioguideAnimationInProgress = true;
    const auto self = platform::Component::WeakOf(this);
    if (icon != nullptr) {
        platform::Element* target = icon;
        OpacityFader::FadeTo(*target, MarkDimmed, PressFadeSeconds, 0, [target] {
            OpacityFader::FadeTo(*target, 1, PressFadeSeconds, PressHoldSeconds);
        });
    }
    auto done = [self] {
        if (auto* page = self.Get()) {
            page->AudioguideAnimationInProgress = false;
        }
    };
    if (text == nullptr) {
        done();
        return;
    }
    platform::Element* target = text;
    OpacityFader::FadeTo(*target, MarkDimmed, PressFadeSeconds, 0, [target, done] {
        OpacityFader::FadeTo(*target, 1, PressFadeSeconds, PressHoldSeconds, done);
    });
}

void ProjectDetailsViewController::ToggleFavorite() {
    if (!shownPOI_ || BaseController == nullptr || !BaseController->DB) {
        return;
    }
    const auto self = platform::Component::WeakOf(this);
    try {
        BaseController->DB->FavoriteHandler(
            PoiModule, shownPOI_->Id, shownPOI_->Name, [self](bool favorited) {
                if (auto* page = self.Get()) {
                    page->favorited_ = favorited;
                    page->FadeMarks(HeaderFavorite, FooterFavorite, favorited);
                }
            });
    } catch (const std::exception& e) {
        UIBase::Log("ProjectDetailsViewController: the favourite mark could not be changed", &e, true);
    }
}

void ProjectDetailsViewController::ToggleWatched() {
    if (!shownPOI_ || BaseController == nullptr || !BaseController->DB) {
        return;
    }
    const auto self = platform::Component::WeakOf(this);
    try {
        BaseController->DB->WatchedHandler(PoiModule, shownPOI_->Id, shownPOI_->Name, [self](bool watched) {
            if (auto* page = self.Get()) {
                page->watched_ = watched;
                page->FadeMarks(HeaderVisited, FooterVisited, watched);
            }
        });
    } catch (const std::exception& e) {
        UIBase::Log("ProjectDetailsViewController: the visited mark could not be changed", &e, true);
    }
}

void ProjectDetailsViewController::FadeMarks(size_t headerPart, size_t footerPart, bool set) {
    AnimHelper* anim = BaseController ? BaseController->Anim : nullptr;
    for (platform::Element* mark : {HeaderChild(headerPart), FooterBarChild(footerPart)}) {
        if (mark == nullptr) {
            continue;
        }
        OpacityFader::GroupOf(*mark); // the helper fades the mark's own group
        if (anim != nullptr) {
            anim->Get(mark).Alpha(set ? 1 : MarkDimmed, false).Run(0);
        } else {
            OpacityFader::GroupOf(*mark).SetAlpha(set ? 1 : MarkDimmed);
        }
    }
}

void ProjectDetailsViewController::FitHeaderPicture() {
    platform::Element* picture = HeaderPicture();
    platform::Element* frame = HeaderChild(PictureFrame);
    auto* image = picture ? picture->GetComponent<platform::Image>() : nullptr;
    if (image == nullptr || frame == nullptr || !image->GetPicture()) {
        return;
    }
    const float pw = static_cast<float>(image->GetPicture()->Width());
    const float ph = static_cast<float>(image->GetPicture()->Height());
    if (pw <= 0 || ph <= 0) {
        return;
    }
    picture->SetHeight(frame->Height());
    if (pw > ph) {
        float width = pw / ph * frame->Height();
        float height = frame->Height();
        if (width < frame->Width()) {
            // A picture too narrow to fill the frame's width covers it and is cut at the bottom.
            height *= frame->Width() / width;
            width = frame->Width();
        }
        picture->SetSize({width, height});
    }
}

} // namespace guide
