#include "app/net/StepCaller.h"

#include "platform/core/Log.h"

namespace guide {

void StepCaller::SetResultHandler(const std::string& name, ResultHandler handler) {
    handlers_[name] = std::move(handler);
}

void StepCaller::CallResultHandler(const std::string& name, const Result& result) {
    auto it = handlers_.find(name);
    if (it == handlers_.end() || !it->second) {
        platform::Log::Error("The result handler \"" + name + "\" is not registered; result " +
                             (result.empty() ? std::string("(empty)") : result.front()) + " dropped");
        return;
    }
    // A copy, so that a handler that registers a new one does not destroy itself while it runs.
    ResultHandler handler = it->second;
    handler(result);
}

} // namespace guide
