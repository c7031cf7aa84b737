#pragma once

#include <string>

namespace guide {

// Where a download shows its progress: a percentage text and an image whose fill amount
// (0 to 1) grows with it. The update screens bind it to their elements.
class ProgressDisplay {
public:
    virtual ~ProgressDisplay() = default;
    virtual void SetText(const std::string& text) = 0;
    virtual void SetFill(float amount) = 0;
};

} // namespace guide
