#pragma once

#include "platform/core/Sequence.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace guide {

// A screen component as the updater sees it: it runs the updater's asynchronous steps on its
// sequence host (so they end when the component is deactivated or goes) and receives results
// through handlers registered by name.
class StepCaller {
public:
    using Result = std::vector<std::string>;
    using ResultHandler = std::function<void(const Result&)>;

    virtual ~StepCaller() = default;
    virtual platform::SequenceHost& Steps() = 0;

    // A new registration under a name replaces the old one.
    void SetResultHandler(const std::string& name, ResultHandler handler);
    // Runs the handler at once; a name without a handler is logged.
    void CallResultHandler(const std::string& name, const Result& result);

private:
    std::map<std::string, ResultHandler> handlers_;
};

// A caller with a sequence host of its own, for tools and tests.
class OwnedStepCaller : public StepCaller {
public:
    platform::SequenceHost& Steps() override { return steps_; }

private:
    platform::SequenceHost steps_;
};

} // namespace guide
