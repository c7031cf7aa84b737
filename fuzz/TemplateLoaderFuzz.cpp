// libFuzzer target: template and scene files as they come from disk. Each input is parsed and
// checked as a template and as a scene; whatever loads is instantiated into a throwaway element
// of a live canvas, laid out and drawn into a draw list, then destroyed.
#include "platform/core/Log.h"
#include "platform/scene/ComponentTypes.h"
#include "platform/scene/Instantiator.h"
#include "platform/scene/TemplateError.h"
#include "platform/scene/TemplateLibrary.h"
#include "platform/sim/SimPlatform.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSystem.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

namespace {

// A controller with a field of every kind, so bindings are exercised too.
class FuzzController : public platform::Component {
public:
    platform::WeakRef<platform::Element> Panel;
    platform::Text* Title = nullptr;
    platform::WeakRef<platform::Button> Ok;
    std::vector<platform::WeakRef<platform::Element>> Items;
    float Speed = 0;
    int Count = 0;
    bool Flag = false;
    std::string Label;
    platform::Color Tint;
    platform::Vec2 Offset;
    std::vector<std::string> Keys;

    static void DeclareProperties(platform::PropertyList<FuzzController>& list) {
        list.Property("Panel", &FuzzController::Panel);
        list.Property("Title", &FuzzController::Title);
        list.Property("Ok", &FuzzController::Ok);
        list.Property("Items", &FuzzController::Items);
        list.Property("Speed", &FuzzController::Speed);
        list.Property("Count", &FuzzController::Count);
        list.Property("Flag", &FuzzController::Flag);
        list.Property("Label", &FuzzController::Label);
        list.Property("Tint", &FuzzController::Tint);
        list.Property("Offset", &FuzzController::Offset);
        list.Property("Keys", &FuzzController::Keys);
    }
};

struct World {
    platform::SimPlatform Sim;
    platform::Canvas Canvas;

    World() {
        platform::ComponentTypes::Register<FuzzController>("FuzzController", platform::ListedIn::Controllers);
    }

    // Lays out and paints what was built, then takes it away at once.
    void Exercise(platform::Element& holder) {
        Canvas.UpdateLayout();
        Canvas.BuildDrawList();
        holder.Destroy();
        if (auto* system = platform::UiSystem::Current()) {
            system->FlushDestroyed();
        }
    }
};

World& TheWorld() {
    static World* world = [] {
        platform::Log::SetConsoleEnabled(false);
        return new World();
    }();
    return *world;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    World& world = TheWorld();
    std::string_view text(reinterpret_cast<const char*>(data), size);
    auto& library = platform::TemplateLibrary::Current();

    try {
        auto document = library.ParseTemplate(text, "fuzz.json");
        platform::Element* holder = world.Canvas.Root().AddChild("Holder");
        try {
            platform::Instantiator::Instantiate(*document, *holder);
        } catch (const platform::TemplateError&) {
        }
        world.Exercise(*holder);
    } catch (const platform::TemplateError&) {
    }

    try {
        auto document = library.ParseScene(text, "fuzz.json");
        platform::Element* holder = world.Canvas.Root().AddChild("SceneRoot");
        holder->SetActive(false);
        try {
            platform::Instantiator::InstantiateScene(*document, *holder);
        } catch (const platform::TemplateError&) {
        }
        holder->SetActive(true);
        world.Exercise(*holder);
    } catch (const platform::TemplateError&) {
    }
    return 0;
}
