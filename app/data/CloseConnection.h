#pragma once

#include <memory>

namespace platform {
class SqliteDatabase;
}

namespace guide {

// Closes the connection, if any, and drops it. A failure to close is ignored: by then every write
// is committed (or the connection only reads), so nothing is lost.
void CloseConnection(std::unique_ptr<platform::SqliteDatabase>& conn);

} // namespace guide
