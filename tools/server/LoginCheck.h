#pragma once

#include "tools/server/AccountStore.h"

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

namespace guide::server {

// Checks "LoginToken" header values ("Basic " + Base64 of "user:password") against the accounts.
// A password check costs a PBKDF2 derivation; a token that passed is remembered (as a keyed hash,
// never in the clear) together with the password hash it matched, so that the devices' next
// requests cost a lookup, and a changed password is checked afresh.
class LoginCheck {
public:
    using Finder = std::function<std::optional<Account>(const std::string& user)>;

    LoginCheck();
    std::optional<Account> Authorize(const std::string& loginToken, const Finder& find);

private:
    std::string Key(const std::string& loginToken) const;

    std::string secret_;
    std::mutex lock_;
    std::unordered_map<std::string, std::string> passed_; // token key -> password hash
};

} // namespace guide::server
