/*
 * Keeps each registered type under its name and its class, both sharing one object. Look-ups go
 * through Registered, which adds the built-in types on first use, while Add writes to the bare
 * registry.
 */
#include "platform/scene/ComponentTypes.h"

#include "platform/scene/BuiltinComponents.h"

#include <map>

namespace platform {

namespace {

struct Registry {
    std::map<std::string, std::shared_ptr<ComponentType>, std::less<>> byName;
    std::map<std::type_index, std::shared_ptr<ComponentType>> byClass;
};

Registry& TheRegistry() {
    static Registry registry;
    return registry;
}

// The platform's components are registered before the first look-up, so they need no call.
Registry& Registered() {
    static const bool builtins = [] {
        RegisterBuiltinComponents();
        return true;
    }();
    (void)builtins;
    return TheRegistry();
}

} // namespace

void ComponentTypes::Add(std::shared_ptr<ComponentType> type) {
    // Registered() must not be used here: registering the built-ins ends in this call, so it would
    // re-enter its own static initialiser.
    Registry& registry = TheRegistry();
    registry.byClass[type->Type()] = type;
    std::string name = type->Name();
    registry.byName[std::move(name)] = std::move(type);
}

std::shared_ptr<const ComponentType> ComponentTypes::Find(std::string_view name) {
    Registry& registry = Registered();
    auto it = registry.byName.find(name);
    return it == registry.byName.end() ? nullptr : it->second;
}

const ComponentType* ComponentTypes::TypeOf(const Component& component) {
    Registry& registry = Registered();
    // typeid on the reference gives the object's dynamic class, so a subclass that was not
    // registered itself finds nothing.
    auto it = registry.byClass.find(std::type_index(typeid(component)));
    return it == registry.byClass.end() ? nullptr : it->second.get();
}

} // namespace platform
