#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace guide {

enum class FindingLevel { Error, Warning };

struct Finding {
    FindingLevel Level;
    std::string Text;
};

// What a check found, in the order found. Printed one per line as "error: ..." / "warning: ...".
class Findings {
public:
    void Error(std::string text);
    void Warning(std::string text);
    // Adds every finding of other, in its order.
    void Append(const Findings& other);

    bool HasErrors() const { return errors_ > 0; }
    int ErrorCount() const { return errors_; }
    int WarningCount() const { return static_cast<int>(items_.size()) - errors_; }
    const std::vector<Finding>& Items() const { return items_; }

    void Print(std::ostream& out) const;

private:
    std::vector<Finding> items_;
    int errors_ = 0;
};

} // namespace guide
