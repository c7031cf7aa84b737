#include "app/data/CloseConnection.h"

#include "platform/storage/SqliteDatabase.h"

namespace guide {

void CloseConnection(std::unique_ptr<platform::SqliteDatabase>& conn) {
    if (!conn) {
        return;
    }
    try {
        conn->Close();
    } catch (const std::exception&) {
        // Ignored on purpose; the header says why.
    }
    conn.reset();
}

} // namespace guide
