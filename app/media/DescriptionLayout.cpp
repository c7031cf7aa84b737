/*
 * Makes the text element inside the container, hands the options to a new ParseHTML and starts it,
 * giving back null when the element cannot be made.
 */
#include "app/media/DescriptionLayout.h"

#include "platform/core/FailureText.h"
#include "platform/core/Log.h"
#include "platform/scene/TemplateLibrary.h"
#include "platform/ui/Element.h"

#include <exception>

namespace guide {

std::shared_ptr<ParseHTML> LayOutDescription(platform::Component& host, platform::Element& container,
                                             std::string text, DescriptionLayoutOptions options) {
    platform::Element* textElement = nullptr;
    try {
        textElement = platform::Templates::Instantiate("DetailsViewRichText", container);
    } catch (const std::exception& e) {
        platform::Log::Error(platform::FailureLine("ParseHTML: the text element could not be made: ", e));
        return nullptr;
    }
    auto layout = std::make_shared<ParseHTML>(host);
    layout->bottomSpaceNeeded = options.BottomSpaceNeeded;
    layout->setHRColor(options.RuleColor);
    layout->setMaxImageWidth(options.MaxImageWidth);
    layout->setProject(options.Project);
    layout->setRowId(options.RowId);
    // setup() takes the container from textElement's parent, so the element has to be made in
    // container before this.
    layout->setup(textElement, std::move(text));
    layout->onFinish(std::move(options.OnFinish));
    layout->onInit(std::move(options.OnInit));
    // Comes last because a text without tags is laid out, and OnFinish called, before run()
    // returns.
    layout->run();
    return layout;
}

} // namespace guide
