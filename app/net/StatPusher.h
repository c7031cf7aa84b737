#pragma once

#include "app/data/Database.h"
#include "platform/core/Sequence.h"

#include <memory>

namespace guide {

// Sends the statistics rows that have not been sent yet to the content server ("/api/savestat")
// in one form request, and marks exactly the rows it sent when the server answers "OK"; rows
// written meanwhile go with the next upload. The rows of one upload are a batch with an id ("b",
// beside "s" and "d"): until the server confirms it, each upload sends the same batch again, so
// that a server which stored it but whose answer was lost stores it once. Rows of a project that is not
// active stay unsent (logged). Only with the visitor's consent; failures are logged and the rows stay for a
// later upload. A pusher does one upload; its step owns what it needs, so the pusher may be dropped after
// Run.
class StatPusher {
public:
    static constexpr double TimeLimitSeconds = 10;

    StatPusher() = default;

    // Checks the preconditions and, when there is something to send, starts the upload as a
    // step of mbh. Returns at once.
    void Run(platform::SequenceHost& mbh);

    // The upload over the local database's unsent rows.
    static platform::Sequence StatUploader(std::shared_ptr<Database> database);

    std::shared_ptr<Database> DB;
};

} // namespace guide
