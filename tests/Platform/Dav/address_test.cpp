#include <gtest/gtest.h>

#include "Platform/Dav/dav_address.hpp"
#include "dav_test_support.hpp"

namespace lumora::dav {

TEST(DavAddress, OnlyLoopbackHostsCountAsThisMachine) {
    for (const char* host : {"localhost", "LocalHost", "127.0.0.1", "127.8.9.10", "::1", "[::1]"})
        EXPECT_TRUE(isLoopbackHost(host)) << host;
    for (const char* host : {"128.0.0.1", "example.com", "127.0.0.1.example.com", "::2", "", "localhost.evil"})
        EXPECT_FALSE(isLoopbackHost(host)) << host;
}

TEST(DavAddress, PlainHttpIsRefusedExceptToThisMachine) {
    EXPECT_NO_THROW(checkTransport("https://dav.example.com/"));
    EXPECT_NO_THROW(checkTransport("http://127.0.0.1:5232/"));
    EXPECT_NO_THROW(checkTransport("http://[::1]:5232/"));
    EXPECT_DAV_ERROR(checkTransport("http://dav.example.com/"), DavError::InsecureAddress, "http://dav.example.com/");
    EXPECT_DAV_ERROR(checkTransport("ftp://dav.example.com/"), DavError::InvalidAddress, "ftp://dav.example.com/");
    EXPECT_DAV_ERROR(checkTransport("not an address"), DavError::InvalidAddress, "not an address");
    // The account is refused before anything is sent, and its password is not in the message.
    EXPECT_DAV_ERROR(DavClient({"http://u:hunter2@dav.example.com/dav", "u", "hunter2"}), DavError::InsecureAddress,
                     "http://dav.example.com/dav");
}

TEST(DavAddress, HrefsResolveAgainstTheRequestAddress) {
    const std::string request = "https://dav.example.com/alice/calendar/";
    EXPECT_EQ(resolveHref(request, "a.ics"), "https://dav.example.com/alice/calendar/a.ics");
    EXPECT_EQ(resolveHref(request, "/bob/x.vcf"), "https://dav.example.com/bob/x.vcf");
    EXPECT_EQ(resolveHref(request, "https://other.example.com/y"), "https://other.example.com/y");
    EXPECT_EQ(resolveHref(request, "my event.ics"), "https://dav.example.com/alice/calendar/my%20event.ics");
    EXPECT_DAV_ERROR(resolveHref(request, "mailto:alice@example.com"), DavError::InvalidAddress,
                     "mailto:alice@example.com");
    EXPECT_EQ(asCollectionAddress("https://dav.example.com/alice"), "https://dav.example.com/alice/");
    EXPECT_EQ(originOf("HTTPS://Dav.Example.com/x"), "https://dav.example.com:443");
    EXPECT_EQ(pathOf("https://dav.example.com/alice/a%40b.ics"), "/alice/a%40b.ics");
}

}  // namespace lumora::dav
