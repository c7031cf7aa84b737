#pragma once

#include "app/media/ParseHTML.h"

#include <memory>
#include <string>

namespace guide {

// How a description is laid out (see ParseHTML).
struct DescriptionLayoutOptions {
    bool BottomSpaceNeeded = true;
    platform::Color RuleColor = platform::Color::White();
    float MaxImageWidth = 100;
    ProjectData Project;
    int RowId = 0; // named in the log lines about faulty pieces
    ParseHTML::ContainerCallback OnFinish;
    ParseHTML::ContainerCallback OnInit;
};

// The details view's entry point: appends a "DetailsViewRichText" text element to container and
// lays text out after it, on host's steps. Returns the running layout: keep it while the page
// shows (its Built() lists the elements made, in order; OnFinish gets the container once all are
// in place) and stop() it when leaving early. Null, logged, when the text element cannot be made.
//
//   auto layout = LayOutDescription(*this, *bodyContainer, description,
//                                   {.BottomSpaceNeeded = !hasMedia, .RuleColor = secondary,
//                                    .MaxImageWidth = bodyWidth - 30, .Project = project,
//                                    .RowId = poi.Id, .OnFinish = finalize});
std::shared_ptr<ParseHTML> LayOutDescription(platform::Component& host, platform::Element& container,
                                             std::string text, DescriptionLayoutOptions options);

} // namespace guide
