/*
 * Checks two small helpers of the update download: the name under which an archive is kept for a
 * while, which must be a plain file name whatever the address holds, and the login token made from
 * the project's user and password.
 */
#include "app/net/VersionUpdater.h"
#include "app/net/LoginToken.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using guide::VersionUpdater;

TEST(VersionUpdaterTest, TemporaryArchiveNamesArePlainFileNames) {
    // The explicit length carries the zero byte into the string, where a plain literal would end
    // at it.
    for (const std::string& url :
         std::vector<std::string>{"http://127.0.0.1:8080/files/p/2/a.zip", "http://h/../../etc/passwd",
                                  "http://h/files/..%2F..%2Fx.zip", std::string("http://h/a\0b/c.zip", 19),
                                  "http://h/" + std::string(500, 'x') + ".zip", "http://h/files/p/2/.."}) {
        std::string name = VersionUpdater::TemporaryArchiveName(url);
        EXPECT_TRUE(name.starts_with("update_")) << name;
        EXPECT_LE(name.size(), 127u) << name;
        EXPECT_EQ(name.find('/'), std::string::npos) << name;
        EXPECT_EQ(name.find(".."), std::string::npos) << name;
        EXPECT_EQ(name.find('\0'), std::string::npos) << name;
    }
    // The addresses differ only in a folder, so the name cannot depend on the last part alone.
    EXPECT_NE(VersionUpdater::TemporaryArchiveName("http://h/files/p/2/a.zip"),
              VersionUpdater::TemporaryArchiveName("http://h/files/p/3/a.zip"));
}

TEST(VersionUpdaterTest, LoginTokenIsBasicOfUserColonPassword) {
    guide::ProjectData project;
    // The accented letter shows that UTF-8 is encoded: it goes in as the two bytes C3 B3.
    project.ApiUser = "Fiók";
    project.ApiPass = "0123456789abcdef0123456789abcdef";
    // Base64 of the UTF-8 bytes of "Fiók:0123456789abcdef0123456789abcdef".
    EXPECT_EQ(guide::LoginToken(project), "Basic RmnDs2s6MDEyMzQ1Njc4OWFiY2RlZjAxMjM0NTY3ODlhYmNkZWY=");
}
