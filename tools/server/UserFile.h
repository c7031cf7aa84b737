#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace guide::server {

// The server's accounts: one line per account, "<user> <project> <password hash> [publisher]",
// where the hash is "pbkdf2-sha256$<iterations>$<salt hex>$<hash hex>"; blank lines and "#" lines
// are skipped. Passwords are never stored or logged in the clear.
//
// A device account (the edition's ApiUser, whose password every copy of the app carries) reads
// updates and uploads statistics; a publisher account (an editor's) only publishes new versions.
class UserFile {
public:
    enum class Role { Device, Publisher };

    struct Account {
        std::string User;
        std::string Project;
        std::string PasswordHash;
        Role Kind = Role::Device;
    };

    // Fails with platform::Failure when the file cannot be read or a line is malformed.
    static UserFile Load(const std::filesystem::path& file);
    // Adds or replaces an account and writes the file atomically, readable by its owner only.
    static void Put(const std::filesystem::path& file, const std::string& user, const std::string& project,
                    const std::string& password, Role role = Role::Device);

    // The account that a "LoginToken" header value ("Basic " + Base64 of "user:password") opens.
    std::optional<Account> Authorize(const std::string& loginToken) const;
    std::size_t Size() const { return accounts_.size(); }

    static std::string HashPassword(const std::string& password);
    static bool VerifyPassword(const std::string& password, const std::string& hash);

private:
    std::map<std::string, Account> accounts_;
};

} // namespace guide::server
