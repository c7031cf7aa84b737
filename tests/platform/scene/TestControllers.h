#pragma once

#include "platform/core/Color.h"
#include "platform/ui/Button.h"
#include "platform/ui/Component.h"
#include "platform/ui/Element.h"
#include "platform/ui/Text.h"
#include "platform/ui/Vec2.h"
#include "platform/ui/WeakRef.h"

#include <string>
#include <vector>

namespace platform {

// A controller with one field of every kind, that records what it saw when it woke.
class PanelController : public Component {
public:
    static void DeclareProperties(PropertyList<PanelController>& list);

    WeakRef<Element> Panel;
    Text* Title = nullptr;
    WeakRef<Button> Ok;
    std::vector<WeakRef<Element>> Items;
    float Speed = 0;
    int Count = 0;
    bool Flag = false;
    std::string Label;
    Color Tint;
    Vec2 Offset;

    bool AwokeWithFields = false;
    int Starts = 0;
    int Updates = 0;
    static int Alive;

    PanelController() { ++Alive; }
    ~PanelController() override { --Alive; }

protected:
    void Awake() override { AwokeWithFields = Title != nullptr && Panel && Ok; }
    void Start() override { ++Starts; }
    void Update() override { ++Updates; }
};

// Counts back presses and clicks of its button field, as a scene controller would.
class BackCounter : public Component {
public:
    static void DeclareProperties(PropertyList<BackCounter>& list);

    WeakRef<Button> Target;
    int Backs = 0;
    int Clicks = 0;

protected:
    void Awake() override;
    void Update() override;

private:
    CallbackSubscription click_;
};

// Registers the controllers above (idempotent).
void RegisterTestControllers();

} // namespace platform
