#pragma once

namespace platform {

// The device's vibration.
class Vibrator {
public:
    virtual ~Vibrator() = default;
    virtual void Vibrate() = 0;
};

// Machines without a motor (the desktop, headless runs): a vibration is a line in the log,
// "Vibrate", and counted.
class LogVibrator final : public Vibrator {
public:
    void Vibrate() override;
    int Count() const { return count_; }

private:
    int count_ = 0;
};

} // namespace platform
