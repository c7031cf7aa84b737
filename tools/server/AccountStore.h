#pragma once

#include <optional>
#include <string>

namespace guide::server {

// A device account (the edition's ApiUser, whose password every copy of the app carries) reads
// updates and uploads statistics; a publisher account (an editor's) only publishes new versions.
enum class AccountRole { Device, Publisher };

// An account opens one project; its password is kept only as a PBKDF2 hash
// ("pbkdf2-sha256$<iterations>$<salt hex>$<hash hex>").
struct Account {
    std::string User;
    std::string Project;
    std::string PasswordHash;
    AccountRole Kind = AccountRole::Device;
};

// Accounts kept in a database that every server process reads, so that a change is seen by all
// of them at the next request.
class AccountStore {
public:
    virtual ~AccountStore() = default;
    virtual std::optional<Account> FindAccount(const std::string& user) = 0;
    // Adds the account or replaces the one of the same name.
    virtual void PutAccount(const Account& account) = 0;
};

} // namespace guide::server
