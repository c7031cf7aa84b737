#pragma once

#include "tools/server/AccountStore.h"

#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace guide::server {

// The server's accounts: one line per account, "<user> <project> <password hash> [publisher]",
// where the hash is "pbkdf2-sha256$<iterations>$<salt hex>$<hash hex>"; blank lines and "#" lines
// are skipped. Passwords are never stored or logged in the clear. Roles: AccountRole.
class UserFile {
public:
    using Role = AccountRole;
    using Account = server::Account;

    // Fails with platform::Failure when the file cannot be read or a line is malformed.
    static UserFile Load(const std::filesystem::path& file);
    // Adds or replaces an account and writes the file atomically, readable by its owner only.
    static void Put(const std::filesystem::path& file, const std::string& user, const std::string& project,
                    const std::string& password, Role role = Role::Device);

    // A new account with the password hashed; fails when the name, the project or the password
    // is not usable.
    static Account MakeAccount(const std::string& user, const std::string& project,
                               const std::string& password, Role role = Role::Device);

    std::optional<Account> Find(const std::string& user) const;
    std::size_t Size() const { return accounts_.size(); }

    static std::string HashPassword(const std::string& password);
    static bool VerifyPassword(const std::string& password, const std::string& hash);

private:
    std::map<std::string, Account> accounts_;
};

} // namespace guide::server
