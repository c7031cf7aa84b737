/*
 * Fills the header and footer of a POI's page with texts, colours and click handlers, and keeps
 * the two in step. The header's buttons do the real work, while the footer's mark and audio
 * buttons press their header counterparts, so each action has one path. A mark change goes through
 * the database, whose reply updates the page's flags and fades the mark in both places. The
 * header's texts must be filled before it is arranged, since its height is built from their
 * measured heights. The picture is fitted to its frame after that, as arranging resets its size.
 */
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

// Needs BaseController to be set, as it is dereferenced without a check. Missing header parts are
// tolerated, because the lookups and paint helpers accept null.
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
        // A little of the contrasting text colour is mixed into the background, so the frame
        // stands out on light and dark projects alike.
        frame->SetColor(platform::Mix(background, TextColorOn(background), 0.08f));
    }

    const bool audio = !POI.AudioGuideFile.empty();
    platform::Element* icon = HeaderChild(HeaderAudioIcon);
    platform::Element* text = HeaderChild(HeaderAudioText);
    SetShown(icon, audio);
    SetShown(text, audio);
    // The old handlers go before the audio check, so a POI without an audio guide keeps none from
    // the one shown before.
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

    // These handlers change the marks themselves; the footer passes handlers that press these
    // buttons.
    BindMarks(
        HeaderChild(HeaderFavorite), HeaderChild(HeaderVisited), base.SecondaryColor, headerFavorite_,
        headerVisited_, [this] { ToggleMark(true); }, [this] { ToggleMark(false); });
}

// Stacks the header from top to bottom: frame, title line, row of marks and audio, bottom gap.
// Each position comes from the measured height of what lies above it, so a long name that wraps
// pushes the row down and makes the header taller.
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
        // The picture starts at exactly the frame's size; FitHeaderPicture corrects its
        // proportions later.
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
    // Starting at the top of the title line keeps the row's position defined even when both texts
    // are missing.
    float textBottom = titleTop;
    if (platform::Element* name = HeaderChild(NameText)) {
        // Offsets downwards are negative here. The name sits 4 lower than the number, and that 4
        // is counted again in textBottom.
        name->SetAnchoredPosition({NameLeft, -titleTop - 4});
        // Set before the height is measured, because the width decides where the text wraps.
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
        // The lower of the two texts decides. With titleTop 200, a name 48 high ends at 252 and a
        // number 30 high at 230, so textBottom is 252.
        textBottom = std::max(textBottom, titleTop + height);
    }
    const float rowTop = textBottom + RowGap;
    for (size_t part : {HeaderFavorite, HeaderVisited, HeaderAudioText, HeaderAudioIcon}) {
        if (platform::Element* element = HeaderChild(part)) {
            // Just the vertical place is computed; the horizontal one stays as the template has
            // it.
            element->SetAnchoredPosition({element->AnchoredPosition().X, -rowTop});
        }
    }
    const float height = rowTop + RowHeight + HeaderBottomGap;
    header->SetHeight(height);
    // The preferred height must match the height set above, or a layout pass that goes by it would
    // size the header differently.
    if (auto* layout = header->GetComponent<platform::LayoutElement>()) {
        layout->SetPreferredHeight(height);
    }
}

// Like FillHeader it needs BaseController to be set, and it reads favorited_ and watched_ through
// BindMarks, so both flags must already belong to this POI.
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
    // Pressing the header's button lets a tap down here take the same way as one up there,
    // including the update of both marks.
    BindMarks(
        FooterBarChild(FooterFavorite), FooterBarChild(FooterVisited), base.MainColor, footerFavorite_,
        footerVisited_, [this] { PressHeader(HeaderFavorite); }, [this] { PressHeader(HeaderVisited); });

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
            // Text and icon both press the header's audio icon, so they depend on the handler that
            // FillHeader put there.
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
            // The button's own image already has the main colour; the images inside it get the
            // contrasting one to stay visible on it.
            if (&image->GetElement() != map) {
                image->SetColor(TextColorOn(base.MainColor));
            }
        }
        if (platform::Button* button = ButtonOf(map)) {
            mapClick_ = button->AddClickHandler([this] {
                if (List.ShowMap) {
                    // The flags are read when the button is tapped, so the map receives marks that
                    // were changed while the page was open.
                    List.ShowMap(favorited_, watched_);
                } else {
                    platform::Log::Warning("ProjectDetailsViewController: no map view to go back to");
                }
            });
        }
    }
}

// Clicks the button by code, which runs the handlers attached to it. A missing part or one without
// a button does nothing.
void ProjectDetailsViewController::PressHeader(size_t part) {
    if (platform::Button* button = ButtonOf(HeaderChild(part))) {
        button->Click();
    }
}

// Header and footer taps both end here. Taps during the running animation are dropped, so a quick
// double tap starts the guide once. The player is used if one was supplied, otherwise the audio
// guide window opens.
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

// Dims the icon and the text and brings them back. AudioguideAnimationInProgress stays true until
// the text's second fade ends, which is what holds off further taps in AudioAction.
void ProjectDetailsViewController::AudioGuideButtonAnimation(platform::Element* icon,
                                                             platform::Element* text) {
    AudioguideAnimationInProgress = true;
    const auto self = platform::Component::WeakOf(this);
    if (icon != nullptr) {
        platform::Element* target = icon;
        // The icon's fade runs beside the text's and does not report its end, since the text alone
        // clears the flag.
        OpacityFader::FadeTo(*target, MarkDimmed, PressFadeSeconds, 0, [target] {
            OpacityFader::FadeTo(*target, 1, PressFadeSeconds, PressHoldSeconds);
        });
    }
    auto done = [self] {
        if (auto* page = self.Get()) {
            page->AudioguideAnimationInProgress = false;
        }
    };
    // Without a text no fade would ever clear the flag, and the audio buttons would stay dead; so
    // it is cleared at once.
    if (text == nullptr) {
        done();
        return;
    }
    platform::Element* target = text;
    OpacityFader::FadeTo(*target, MarkDimmed, PressFadeSeconds, 0, [target, done] {
        OpacityFader::FadeTo(*target, 1, PressFadeSeconds, PressHoldSeconds, done);
    });
}

// Shared by header and footer, which differ in the elements, the colour, the subscriptions and
// what a tap does. Old subscriptions are dropped first, so a page filled again does not answer one
// tap twice.
void ProjectDetailsViewController::BindMarks(platform::Element* favorite, platform::Element* visited,
                                             platform::Color color,
                                             platform::CallbackSubscription& favoriteClick,
                                             platform::CallbackSubscription& visitedClick,
                                             std::function<void()> onFavorite,
                                             std::function<void()> onVisited) {
    favoriteClick.Reset();
    visitedClick.Reset();
    if (AppSettings::Instance().FavoritesEnabled) {
        // A set mark is shown at full opacity and an unset one dimmed, but both can be tapped.
        SetShown(favorite, true, favorited_ ? 1 : MarkDimmed);
        Paint(favorite, color);
        if (platform::Button* button = ButtonOf(favorite)) {
            favoriteClick = button->AddClickHandler(std::move(onFavorite));
        }
    } else if (favorite != nullptr) {
        // With favourites switched off the mark disappears and, after the reset above, has no
        // handler either.
        favorite->SetActive(false);
    }
    SetShown(visited, true, watched_ ? 1 : MarkDimmed);
    Paint(visited, color);
    if (platform::Button* button = ButtonOf(visited)) {
        visitedClick = button->AddClickHandler(std::move(onVisited));
    }
}

// Does not flip the flag itself: the database handler reports the resulting state through done,
// and the page then takes that state over. A reply of true for a favourite sets favorited_ and
// fades both favourite marks to 1.
void ProjectDetailsViewController::ToggleMark(bool favorite) {
    if (!shownPOI_ || BaseController == nullptr || !BaseController->DB) {
        return;
    }
    const auto self = platform::Component::WeakOf(this);
    auto done = [self, favorite](bool set) {
        // A reply that arrives after the page is gone changes nothing on screen.
        if (auto* page = self.Get()) {
            (favorite ? page->favorited_ : page->watched_) = set;
            page->FadeMarks(favorite ? HeaderFavorite : HeaderVisited,
                            favorite ? FooterFavorite : FooterVisited, set);
        }
    };
    try {
        Database& db = *BaseController->DB;
        if (favorite) {
            db.FavoriteHandler(PoiModule, shownPOI_->Id, shownPOI_->Name, done);
        } else {
            db.WatchedHandler(PoiModule, shownPOI_->Id, shownPOI_->Name, done);
        }
    } catch (const std::exception& e) {
        UIBase::Log(std::string("ProjectDetailsViewController: the ") + (favorite ? "favourite" : "visited") +
                        " mark could not be changed",
                    &e, true);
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
            // The helper animates the change; without one the opacity jumps to the same end value.
            anim->Get(mark).Alpha(set ? 1 : MarkDimmed, false).Run(0);
        } else {
            OpacityFader::GroupOf(*mark).SetAlpha(set ? 1 : MarkDimmed);
        }
    }
}

// Scales a landscape picture to cover the frame without distortion. In a 400 by 200 frame, a 300
// by 200 picture would be 300 wide, so it grows to 400 by about 267; a 600 by 200 picture stays
// 600 by 200 and reaches past the sides. Square and upright pictures just take the frame's height.
void ProjectDetailsViewController::FitHeaderPicture() {
    platform::Element* picture = HeaderPicture();
    platform::Element* frame = HeaderChild(PictureFrame);
    auto* image = picture ? picture->GetComponent<platform::Image>() : nullptr;
    if (image == nullptr || frame == nullptr || !image->GetPicture()) {
        return;
    }
    const float pw = static_cast<float>(image->GetPicture()->Width());
    const float ph = static_cast<float>(image->GetPicture()->Height());
    // Both sizes are used as divisors, directly or through the width, so zero must be ruled out
    // first.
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
