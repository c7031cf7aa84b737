#pragma once

#include "tools/server/AccountStore.h"
#include "tools/server/PgConnection.h"
#include "tools/server/StatStore.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace guide::server {

// Statistics and accounts in a PostgreSQL database that any number of server processes share.
// The schema is made and brought up to date at opening, one process at a time. Each upload is
// one transaction; its batch id is unique per account and device, so a batch that two processes
// receive at once is stored by the first and found stored by the second. Connections are kept
// in a pool of at most `connections`, one per request being handled.
class PostgresStore : public StatStore, public AccountStore {
public:
    PostgresStore(std::string url, int connections);
    ~PostgresStore() override;

    std::unique_ptr<Writer> Begin(const UploadHead& head) override;
    std::vector<Upload> All() override;
    std::vector<SummaryRow> Summary(const SummaryQuery& query) override;

    std::optional<Account> FindAccount(const std::string& user) override;
    void PutAccount(const Account& account) override;

    // A pooled connection, given back when the lease ends; one that broke is dropped instead.
    class Lease {
    public:
        Lease(PostgresStore& store, std::unique_ptr<PgConnection> connection);
        ~Lease();
        Lease(Lease&&) = default;
        PgConnection& operator*() const { return *connection_; }
        PgConnection* operator->() const { return connection_.get(); }
        // Not to be reused, although it still answers (a transaction left in an unknown state).
        void Discard() { discard_ = true; }

    private:
        PostgresStore* store_;
        std::unique_ptr<PgConnection> connection_;
        bool discard_ = false;
    };
    Lease Take();

private:
    void Migrate(PgConnection& connection);
    void Give(std::unique_ptr<PgConnection> connection, bool discard);

    std::string url_;
    int maxConnections_;
    std::mutex lock_;
    std::condition_variable freed_;
    std::vector<std::unique_ptr<PgConnection>> idle_;
    int open_ = 0;
};

} // namespace guide::server
