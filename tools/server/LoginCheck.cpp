/*
 * Turns a login header into an account, or into nothing when the header is malformed, the user
 * unknown or the password wrong. Each well-formed header is looked up through the caller's finder
 * first; then the token is either found among those that passed before or checked in full and
 * remembered. The remembered tokens are shared between threads under the lock.
 */
#include "tools/server/LoginCheck.h"

#include "platform/core/Failure.h"
#include "platform/core/Hash.h"
#include "tools/server/UserFile.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

namespace guide::server {

namespace {

// Remembered tokens beyond this many are forgotten all at once; devices then pass one check each.
constexpr std::size_t MaxRemembered = 100000;

} // namespace

LoginCheck::LoginCheck() : secret_(32, '\0') {
    if (RAND_bytes(reinterpret_cast<unsigned char*>(secret_.data()), static_cast<int>(secret_.size())) != 1) {
        throw platform::Failure("No random bytes for the login check");
    }
}

// The secret is random for each object, so a key means nothing to another process or after a
// restart.
std::string LoginCheck::Key(const std::string& loginToken) const {
    unsigned char mac[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    HMAC(EVP_sha256(), secret_.data(), static_cast<int>(secret_.size()),
         reinterpret_cast<const unsigned char*>(loginToken.data()), loginToken.size(), mac, &size);
    return std::string(reinterpret_cast<const char*>(mac), size);
}

std::optional<Account> LoginCheck::Authorize(const std::string& loginToken, const Finder& find) {
    const std::string prefix = "Basic ";
    if (loginToken.rfind(prefix, 0) != 0) {
        return std::nullopt;
    }
    auto decoded = platform::Base64Decode(loginToken.substr(prefix.size()));
    if (!decoded) {
        return std::nullopt;
    }
    size_t colon = decoded->find(':');
    if (colon == std::string::npos) {
        return std::nullopt;
    }
    // Split at the first colon, so a password may hold more of them: "ann:a:b" is user "ann" with
    // password "a:b".
    std::string user = decoded->substr(0, colon);
    std::string password = decoded->substr(colon + 1);
    auto account = find(user);
    if (!account) {
        // The same work as for a known user, so that timing does not tell which names exist.
        static const std::string decoy = UserFile::HashPassword("decoy");
        UserFile::VerifyPassword(password, decoy);
        return std::nullopt;
    }
    std::string key = Key(loginToken);
    {
        std::lock_guard guard(lock_);
        auto it = passed_.find(key);
        if (it != passed_.end() && it->second == account->PasswordHash) {
            return account;
        }
    }
    // Runs without the lock, so that a slow derivation does not hold up other logins. Two threads
    // may check the same token at once; both then store the same entry.
    if (!UserFile::VerifyPassword(password, account->PasswordHash)) {
        return std::nullopt;
    }
    std::lock_guard guard(lock_);
    if (passed_.size() >= MaxRemembered) {
        passed_.clear();
    }
    passed_[key] = account->PasswordHash;
    return account;
}

} // namespace guide::server
