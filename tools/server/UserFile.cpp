/*
 * Keeps accounts in a text file, one line each with user, project, password hash and an optional
 * role word. Load reads the file into a map that Find answers from, so later changes to the file
 * show only after another Load. Put reads the file again, replaces or appends one account and
 * writes everything anew. Both read through ReadAccounts, which throws at the first malformed
 * line, so Put never rewrites a file while leaving out a line it could not parse.
 */
#include "tools/server/UserFile.h"

#include "platform/core/Failure.h"
#include "tools/server/ContentStore.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace guide::server {

namespace fs = std::filesystem;

namespace {

// Used for new hashes only. Verifying takes the count stored with each hash, so a change here
// leaves existing accounts working.
constexpr int Iterations = 10000;
// Also the one hash length that ParseHash accepts, so changing it would make the stored hashes
// malformed.
constexpr int HashBytes = 32;
constexpr const char* PublisherWord = "publisher";

std::string Hex(const unsigned char* data, size_t size) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (size_t i = 0; i < size; ++i) {
        out += digits[data[i] >> 4];
        out += digits[data[i] & 15];
    }
    return out;
}

// Reverses Hex and takes lower-case digits only. An odd length or another character gives none,
// while an empty text gives an empty vector, which ParseHash turns down itself.
std::optional<std::vector<unsigned char>> Unhex(std::string_view text) {
    if (text.size() % 2 != 0) {
        return std::nullopt;
    }
    std::vector<unsigned char> out;
    for (size_t i = 0; i < text.size(); i += 2) {
        int value = 0;
        for (char c : text.substr(i, 2)) {
            int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
            if (digit < 0) {
                return std::nullopt;
            }
            // For "a5" the value is 10 after the first digit and 10 * 16 + 5 = 165 after the
            // second.
            value = value * 16 + digit;
        }
        out.push_back(static_cast<unsigned char>(value));
    }
    return out;
}

std::vector<unsigned char> Derive(const std::string& password, const std::vector<unsigned char>& salt,
                                  int iterations) {
    std::vector<unsigned char> out(HashBytes);
    PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()), salt.data(),
                      static_cast<int>(salt.size()), iterations, EVP_sha256(), HashBytes, out.data());
    return out;
}

struct ParsedHash {
    int Iterations = 0;
    std::vector<unsigned char> Salt;
    std::vector<unsigned char> Hash;
};

// Splits the text at "$" into scheme, iteration count, salt and hash, the form that HashPassword
// writes.
std::optional<ParsedHash> ParseHash(const std::string& text) {
    std::vector<std::string> parts;
    std::stringstream in(text);
    for (std::string part; std::getline(in, part, '$');) {
        parts.push_back(part);
    }
    if (parts.size() != 4 || parts[0] != "pbkdf2-sha256") {
        return std::nullopt;
    }
    ParsedHash parsed;
    try {
        // Throws when the text does not start with a number or the number exceeds an int; both
        // count as a malformed hash.
        parsed.Iterations = std::stoi(parts[1]);
    } catch (...) {
        return std::nullopt;
    }
    auto salt = Unhex(parts[2]);
    auto hash = Unhex(parts[3]);
    // VerifyPassword relies on the length test: it compares HashBytes bytes without looking at the
    // size.
    if (parsed.Iterations < 1 || !salt || !hash || hash->size() != HashBytes || salt->empty()) {
        return std::nullopt;
    }
    parsed.Salt = *salt;
    parsed.Hash = *hash;
    return parsed;
}

std::vector<UserFile::Account> ReadAccounts(const fs::path& file, bool mustExist) {
    std::ifstream in(file);
    if (!in) {
        if (mustExist) {
            throw platform::Failure("Cannot read the users file " + file.string());
        }
        // Lets Put create the file with its first account.
        return {};
    }
    std::vector<UserFile::Account> accounts;
    int number = 0;
    for (std::string line; std::getline(in, line);) {
        // Blank and comment lines count too, so the number in the message is the one a text editor
        // shows.
        ++number;
        if (!line.empty() && line.back() == '\r') {
            // Otherwise an empty line of a CRLF file would still hold "\r", pass the test for
            // blank lines and be refused as malformed.
            line.pop_back();
        }
        if (line.find_first_not_of(" \t") == std::string::npos ||
            line[line.find_first_not_of(" \t")] == '#') {
            continue;
        }
        std::istringstream fields(line);
        UserFile::Account account;
        using Role = UserFile::Role;
        std::string role, rest;
        bool read = static_cast<bool>(fields >> account.User >> account.Project >> account.PasswordHash);
        if (read && (fields >> role)) {
            // Set for whatever fourth word there is; the check below then refuses the line unless
            // it is the publisher word.
            account.Kind = Role::Publisher;
        }
        // Checking the hash already here makes a damaged one show up when the file is read, not
        // later as a password that never matches.
        if (!read || (!role.empty() && role != PublisherWord) || (fields >> rest) ||
            !ParseHash(account.PasswordHash) || !ContentStore::IsSafeName(account.Project)) {
            throw platform::Failure("The users file " + file.string() + " has a malformed line " +
                                    std::to_string(number));
        }
        accounts.push_back(account);
    }
    return accounts;
}

// Writes a file that only its owner may read, from the first byte on: a temporary file made with
// mode 0600 beside it, synced and renamed into place; on failure it is removed and the old file stays.
void WritePrivately(const fs::path& file, const std::string& text) {
    // In the same directory, so that the rename stays within one file system and replaces the old
    // file in one step.
    std::string temporary = file.string() + ".XXXXXX";
    int fd = mkstemp(temporary.data());
    if (fd < 0) {
        throw platform::Failure("Cannot write beside " + file.string() + ": " + std::strerror(errno));
    }
    bool ok = fchmod(fd, 0600) == 0;
    for (size_t done = 0; ok && done < text.size();) {
        // May write only a part, so the loop goes on from `done`. An interrupted call is repeated,
        // and a result of 0 counts as failure, which keeps the loop from spinning.
        ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        ok = n > 0;
        done += ok ? static_cast<size_t>(n) : 0;
    }
    // Synced before the rename, so that a crash does not leave the final name on contents that
    // never reached the disk.
    ok = ok && fsync(fd) == 0;
    // The call stands before `&& ok`, so the descriptor is closed even when an earlier step
    // failed.
    ok = close(fd) == 0 && ok;
    ok = ok && rename(temporary.c_str(), file.c_str()) == 0;
    if (!ok) {
        // Taken before unlink, which may overwrite errno.
        std::string why = std::strerror(errno);
        unlink(temporary.c_str());
        throw platform::Failure("Cannot write " + file.string() + ": " + why);
    }
}

} // namespace

// Draws a new salt each time, so the same password gives a different text on every call; hashes
// can only be checked with VerifyPassword, not compared. The text has no blanks and so stays one
// field of the account line.
std::string UserFile::HashPassword(const std::string& password) {
    std::vector<unsigned char> salt(16);
    if (RAND_bytes(salt.data(), static_cast<int>(salt.size())) != 1) {
        throw platform::Failure("No random bytes for a password salt");
    }
    auto hash = Derive(password, salt, Iterations);
    return "pbkdf2-sha256$" + std::to_string(Iterations) + "$" + Hex(salt.data(), salt.size()) + "$" +
           Hex(hash.data(), hash.size());
}

bool UserFile::VerifyPassword(const std::string& password, const std::string& hash) {
    auto parsed = ParseHash(hash);
    if (!parsed) {
        return false;
    }
    auto derived = Derive(password, parsed->Salt, parsed->Iterations);
    // Takes the same time wherever the first difference lies, unlike memcmp.
    return CRYPTO_memcmp(derived.data(), parsed->Hash.data(), HashBytes) == 0;
}

UserFile UserFile::Load(const fs::path& file) {
    UserFile users;
    for (auto& account : ReadAccounts(file, true)) {
        // When a user has several lines, the last one wins.
        users.accounts_[account.User] = account;
    }
    return users;
}

UserFile::Account UserFile::MakeAccount(const std::string& user, const std::string& project,
                                        const std::string& password, Role role) {
    // A blank or line break in the name would shift the fields when the line is read back.
    if (user.empty() || user.find_first_of(" \t\r\n:") != std::string::npos) {
        throw platform::Failure("A user name must be non-empty, without blanks or \":\"");
    }
    // The same test as in ReadAccounts, which would refuse the whole file over a name that fails
    // it.
    if (!ContentStore::IsSafeName(project)) {
        throw platform::Failure("The project name \"" + project + "\" is not a plain directory name");
    }
    if (password.empty()) {
        throw platform::Failure("The password is empty");
    }
    return {user, project, HashPassword(password), role};
}

void UserFile::Put(const fs::path& file, const std::string& user, const std::string& project,
                   const std::string& password, Role role) {
    // Comes first, so that a bad name or an empty password throws before the file is touched.
    Account account = MakeAccount(user, project, password, role);
    auto accounts = ReadAccounts(file, false);
    // Removes all lines of this user; the new one goes to the end.
    std::erase_if(accounts, [&](const Account& a) { return a.User == user; });
    accounts.push_back(account);
    // The text is built from the accounts alone, so comments and blank lines of the old file are
    // not kept; this heading is written each time.
    std::string text = "# guide-server accounts: user project password-hash [publisher]\n";
    for (const auto& a : accounts) {
        text += a.User + ' ' + a.Project + ' ' + a.PasswordHash +
                (a.Kind == Role::Publisher ? std::string(" ") + PublisherWord : "") + '\n';
    }
    WritePrivately(file, text);
}

std::optional<UserFile::Account> UserFile::Find(const std::string& user) const {
    auto it = accounts_.find(user);
    if (it == accounts_.end()) {
        return std::nullopt;
    }
    // Returns a copy, which stays valid after this object is gone.
    return it->second;
}

} // namespace guide::server
