#pragma once

#include <functional>
#include <iosfwd>

namespace guide {

// The device side of the content server, for editors and tests: what the app does at startup
// (update window) and at a pause (statistics upload), run from a command line. Both need the
// device's platform installed as current (data, cache and assets directories, application
// identifier); they use the current web request service or start a desktop one.

struct UpdateCommandOptions {
    bool AssumeYes = false; // download without asking
};

// For each active project of the running edition: installs the packaged content when needed,
// then checks for, lists, downloads and installs updates, printing each result list as a line
// ("UPDATE_NEEDED", "REQUEST_MANUAL_DOWNLOAD_START <name> <size>", "PROGRESS 40%", "OK 7", ...).
// Without AssumeYes it asks on `in` and declines on anything but "y"/"yes". Stores the installed
// version as the update window does. When the run installed nothing, a last line says why:
// "UP_TO_DATE <version>" when the device has the server's latest version, else "NOT_UPDATED " and
// the cause (server unreachable, account refused, no version above the device's). Exit code 0, or 1
// after "INTERNAL_ERROR", "NO_INTERNET" or "NOT_UPDATED".
int RunUpdateCommand(const UpdateCommandOptions& options, std::ostream& out, std::istream& in);

// Uploads the unsent statistics rows and prints "SENT <n>" and "UNSENT <n>" ("CONSENT_OFF"
// first when the visitor did not agree). Exit code 0 when nothing is left unsent or without consent.
int RunSendStatsCommand(std::ostream& out);

// Runs frames of real time until done() holds, waiting on the network between frames.
void RunFramesUntil(const std::function<bool()>& done);

} // namespace guide
