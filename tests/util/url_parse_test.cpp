#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "support/failing_malloc.h"
#include "util/url.h"

namespace {

using vor::test::FailingMalloc;

// A URL taken apart; the record goes when the object goes.
class Url {
public:
    explicit Url(const char *text, uint32_t flags = 0) {
        std::memset(&url_, 0xA5, sizeof url_); // nothing but the flags counts
        url_.flags = flags;
        result_ = url_parse(&url_, text);
    }
    ~Url() { url_destroy(&url_); }
    Url(const Url &) = delete;
    Url &operator=(const Url &) = delete;

    const url_t *operator->() const { return &url_; }
    int32_t result() const { return result_; }

private:
    url_t url_;
    int32_t result_;
};

std::string quoted(const char *part) {
    if (!part) return "-";
    std::string text = "<";
    text += part;
    return text += ">";
}

// "proto user:password@host:port path ?query" with "-" for what is not set, and the flags.
std::string shown(const Url &url) {
    if (url.result() == -1) return "-1";
    std::string flags;
    if (url->flags & URL_NOPROTO) flags += " noproto";
    if (url->flags & URL_NOHOST) flags += " nohost";
    if (url->flags & URL_NOPORT) flags += " noport";
    if (url->flags & URL_NOPATH) flags += " nopath";
    if (url->flags & URL_FRAGMENT) flags += " fragment";
    EXPECT_EQ(static_cast<uint32_t>(url.result()), url->flags);
    return std::string(url->proto) + " " + quoted(url->user) + ":" + quoted(url->password) + "@" +
           url->host + ":" + std::to_string(url->port) + " " + quoted(url->path) + " ?" +
           quoted(url->query) + flags;
}

struct Row {
    const char *text;
    const char *expected;
};

template <size_t count>
void expect_rows(const Row (&rows)[count]) {
    for (const Row &row : rows)
        EXPECT_EQ(shown(Url(row.text)), row.expected) << row.text;
}

TEST(UrlParse, TakesAUrlApart) {
    expect_rows({{"http://user:secret@host:80/dir/file#part",
                  "http <user>:<secret>@host:80 <dir/file> ?<part> fragment"},
                 {"ftp://host/a", "ftp -:-@host:0 <a> ?- noport"},
                 {"http://host", "http -:-@host:0 - ?- noport nopath"},
                 {"http://host/", "http -:-@host:0 <> ?- noport"},
                 {"x+y-1.z://host/a", "x+y-1.z -:-@host:0 <a> ?- noport"}});
}

TEST(UrlParse, PlainRelativeNameIsAHostOfHttp) {
    expect_rows({{"dir/file.vor", "http -:-@dir:0 <file.vor> ?- noproto noport"},
                 {"file.vor", "http -:-@file.vor:0 - ?- noproto noport nopath"}});
}

TEST(UrlParse, NameWithOneSlashIsALocalFile) {
    expect_rows({{"/dir/file", "file -:-@127.0.0.1:0 </dir/file> ?- noproto nohost noport"},
                 {"/", "file -:-@127.0.0.1:0 </> ?- noproto nohost noport"}});
}

TEST(UrlParse, EvenNumberOfSlashesWithoutAProtocolNamesAHost) {
    expect_rows({{"//host/a", "http -:-@host:0 <a> ?- noproto noport"},
                 {"////host/a", "http -:-@host:0 <a> ?- noproto noport"},
                 {"///a", "file -:-@127.0.0.1:0 </a> ?- noproto nohost noport"}});
}

TEST(UrlParse, ProtocolWithoutSlashes) {
    expect_rows({{"http:host/a", "http -:-@host:0 <a> ?- noport"},
                 {"HTTPS:host", "HTTPS -:-@host:0 - ?- noport nopath"},
                 {"file:a/b", "file -:-@127.0.0.1:0 <a/b> ?- nohost noport"},
                 {"mailto:a@b", "mailto -:-@127.0.0.1:0 <a@b> ?- nohost noport"},
                 {"file:", "file -:-@127.0.0.1:0 <> ?- nohost noport"}});
}

TEST(UrlParse, LetterBeforeAColonIsAProtocol) {
    expect_rows({{"c:/x", "c -:-@127.0.0.1:0 <x> ?- nohost noport"}});
}

TEST(UrlParse, FileWithThreeSlashesKeepsTheLeadingOne) {
    expect_rows({{"file:///dir/file", "file -:-@127.0.0.1:0 </dir/file> ?- nohost noport"},
                 {"FILE:///dir", "FILE -:-@127.0.0.1:0 </dir> ?- nohost noport"},
                 {"file:/dir", "file -:-@127.0.0.1:0 </dir> ?- nohost noport"}});
}

TEST(UrlParse, OddNumberOfSlashesOfAnotherProtocolIsDropped) {
    expect_rows({{"ftp:///dir/file", "ftp -:-@127.0.0.1:0 <dir/file> ?- nohost noport"},
                 {"ftp:/dir", "ftp -:-@127.0.0.1:0 <dir> ?- nohost noport"}});
}

TEST(UrlParse, FileWithTwoSlashesAndADriveHasNoHost) {
    expect_rows({{"file://c:/dir", "file -:-@127.0.0.1:0 <c:/dir> ?- nohost noport"},
                 {"file://c|/dir", "file -:-@127.0.0.1:0 <c:/dir> ?- nohost noport"},
                 {"file://c:", "file -:-@127.0.0.1:0 <c:> ?- nohost noport"},
                 {"file://c|", "file -:-@127.0.0.1:0 <c:> ?- nohost noport"},
                 {"file:////c:/dir", "file -:-@127.0.0.1:0 <c:/dir> ?- nohost noport"},
                 // These only look like a drive.
                 {"file://c:80/dir", "file -:-@c:80 <dir> ?-"},
                 {"file://1:/dir", "file -:-@1:0 <dir> ?- noport"},
                 {"http://c:/dir", "http -:-@c:0 <dir> ?- noport"}});
}

TEST(UrlParse, FileWithTwoSlashesAndAHostHasThatHost) {
    expect_rows({{"file://host/dir", "file -:-@host:0 <dir> ?- noport"}});
}

TEST(UrlParse, DriveWithABarBehindAHostComesOutWithAColon) {
    expect_rows({{"http://host/c|/dir", "http -:-@host:0 <c:/dir> ?- noport"},
                 {"http://host//c|/dir", "http -:-@host:0 </c:/dir> ?- noport"},
                 {"http://host/\\c|/dir", "http -:-@host:0 </c:/dir> ?- noport"},
                 {"http://host///c|", "http -:-@host:0 <//c|> ?- noport"},
                 {"http://host/1|", "http -:-@host:0 <1|> ?- noport"},
                 {"http://host/ab|", "http -:-@host:0 <ab|> ?- noport"}});
}

TEST(UrlParse, FileDropsTheSlashBeforeADriveAndSurplusSlashes) {
    expect_rows({{"file:///c:/dir", "file -:-@127.0.0.1:0 <c:/dir> ?- nohost noport"},
                 {"file:///c|/dir", "file -:-@127.0.0.1:0 <c:/dir> ?- nohost noport"},
                 {"file://host///dir", "file -:-@host:0 </dir> ?- noport"},
                 {"file://host/%2f%2F%2fdir", "file -:-@host:0 </dir> ?- noport"},
                 {"file://host//c:/dir", "file -:-@host:0 <c:/dir> ?- noport"},
                 {"http://host///dir", "http -:-@host:0 <//dir> ?- noport"},
                 {"http://host//c:/dir", "http -:-@host:0 </c:/dir> ?- noport"}});
}

TEST(UrlParse, UserAndPasswordAreUnescapedAfterTheSplit) {
    expect_rows({{"http://us%40er:pa%3Ass@host/", "http <us@er>:<pa:ss>@host:0 <> ?- noport"},
                 {"http://user@host", "http <user>:-@host:0 - ?- noport nopath"},
                 {"http://user:@host", "http <user>:<>@host:0 - ?- noport nopath"},
                 {"http://:p:q@host", "http <>:<p:q>@host:0 - ?- noport nopath"},
                 {"http://@host", "http <>:-@host:0 - ?- noport nopath"},
                 {"http://a@b@host", "http <a>:-@b@host:0 - ?- noport nopath"},
                 {"http://host/a@b", "http -:-@host:0 <a@b> ?- noport"}});
}

TEST(UrlParse, PortThatIsNoNumberIsDropped) {
    expect_rows({{"http://host:80", "http -:-@host:80 - ?- nopath"},
                 {"http://host:80x/", "http -:-@host:80 <> ?-"},
                 {"http://host:%380/", "http -:-@host:80 <> ?-"},
                 {"http://host:0/", "http -:-@host:0 <> ?-"},
                 {"http://host:/", "http -:-@host:0 <> ?- noport"},
                 {"http://host:x80/", "http -:-@host:0 <> ?- noport"},
                 {"http://host:-1/", "http -:-@host:0 <> ?- noport"},
                 {"http://host:99999999999/", "http -:-@host:2147483647 <> ?-"}});
}

TEST(UrlParse, BracketedHostComesWithoutBrackets) {
    expect_rows({{"http://[fe80::1]:8080/a", "http -:-@fe80::1:8080 <a> ?-"},
                 {"http://[fe80::1]/a", "http -:-@fe80::1:0 <a> ?- noport"},
                 {"http://user@[::1]:1", "http <user>:-@::1:1 - ?- nopath"},
                 {"http://[::1]x:80/", "http -:-@::1:0 <> ?- noport"},
                 {"http://[::1/", "http -:-@[:0 <> ?- noport"}});
}

TEST(UrlParse, HostIsUnescaped) {
    expect_rows({{"http://h%6Fst+x/", "http -:-@host x:0 <> ?- noport"}});
}

TEST(UrlParse, QueryIsLookedForInTheHostAtAllTimes) {
    expect_rows({{"http://host?a=b", "http -:-@host:0 - ?<a=b> noport nopath"},
                 {"http://host:80?a", "http -:-@host:80 - ?<a> nopath"},
                 {"http://host?a/b", "http -:-@host:0 <b> ?<a> noport"},
                 {"ftp://host;type=i", "ftp -:-@host:0 - ?<type=i> noport nopath"},
                 {"FTP://host;a?b", "FTP -:-@host:0 - ?<a?b> noport nopath"},
                 {"http://host;a", "http -:-@host;a:0 - ?- noport nopath"},
                 // Behind a path it is the unescaped host that is searched.
                 {"http://host%3Fa/b", "http -:-@host:0 <b> ?<a> noport"},
                 {"http://?a/b", "http -:-@:0 <b> ?<a> noport"},
                 {"http://host%3Fa", "http -:-@host?a:0 - ?- noport nopath"},
                 {"http://host%3Fa/b#c", "http -:-@host?a:0 <b> ?<c> noport fragment"},
                 {"http://host?%41", "http -:-@host:0 - ?<%41> noport nopath"}});
}

TEST(UrlParse, QuestionMarkInAPathStaysAndAFragmentIsSplitOff) {
    expect_rows({{"http://host/a?b=c", "http -:-@host:0 <a?b=c> ?- noport"},
                 {"/a?b", "file -:-@127.0.0.1:0 </a?b> ?- noproto nohost noport"},
                 {"http://host/a?b#c", "http -:-@host:0 <a?b> ?<c> noport fragment"},
                 {"/a#b#c", "file -:-@127.0.0.1:0 </a> ?<b#c> noproto nohost noport fragment"},
                 {"http://host#b", "http -:-@host:0 - ?<b> noport nopath fragment"},
                 {"http://host#b?c", "http -:-@host:0 - ?<b?c> noport nopath fragment"},
                 {"http://host?b#c", "http -:-@host?b:0 - ?<c> noport nopath fragment"}});
}

TEST(UrlParse, FragmentIsNotUnescapedAndThePathIs) {
    expect_rows(
        {{"http://host/a%20b+c\\d#e%20f+", "http -:-@host:0 <a b c/d> ?<e%20f+> noport fragment"}});
}

TEST(UrlParse, ColonAtTheStartFails) {
    Url url(":abc");
    EXPECT_EQ(url.result(), -1);
    EXPECT_EQ(url->buffer, nullptr);
    EXPECT_EQ(url->host, nullptr);
}

TEST(UrlParse, EmptyHostFails) {
    expect_rows({{"http://", "-1"},
                 {"ftp://", "-1"},
                 {"http:", "-1"},
                 {"", "-1"},
                 {"http:///", "http -:-@127.0.0.1:0 <> ?- nohost noport"},
                 {"http://:80/", "-1"},
                 {"http://user@/a", "-1"},
                 {"http://?a", "-1"},
                 {"http://[]:1/", "-1"},
                 {"file://", "-1"},
                 {"http://%00/", "-1"}});
}

TEST(UrlParse, FailureAfterTheCopyLeavesItToDestroy) {
    url_t url = {};
    EXPECT_EQ(url_parse(&url, "http://"), -1);
    EXPECT_NE(url.buffer, nullptr);
    EXPECT_EQ(url_destroy(&url), 0);
}

TEST(UrlParse, NoMemoryFails) {
    url_t url = {};
    url.flags = URL_DOSPATH;
    {
        const FailingMalloc failing(1);
        EXPECT_EQ(url_parse(&url, "http://host/"), -1);
    }
    EXPECT_EQ(url.buffer, nullptr);
    EXPECT_EQ(url.flags, URL_DOSPATH);
    EXPECT_EQ(url_destroy(&url), 0);
}

TEST(UrlParse, KeepsTheCallersOptionsIfTheWordIsPositive) {
    const char *const text = "http://host:1/a";
    EXPECT_EQ(Url(text, URL_DOSPATH)->flags, URL_DOSPATH);
    EXPECT_EQ(Url(text, 0x7FFF3BFF)->flags, 0x7FFF0000U);
    EXPECT_EQ(Url(text, 0x80010000)->flags, 0U);
    EXPECT_EQ(Url(text, 0xFFFFFFFF)->flags, 0U);
    EXPECT_EQ(Url("/a", 0x10000).result(), 0x10000 + 7);
}

TEST(UrlParse, OverlongProtocolIsNone) {
    const std::string longest(1023, 'p');
    EXPECT_EQ(Url((longest + "://host").c_str())->proto, longest);
    const std::string too_long = longest + "p";
    const Url url((too_long + ":8").c_str());
    EXPECT_STREQ(url->proto, "http");
    EXPECT_EQ(url->host, too_long);
    EXPECT_EQ(url->port, 8);
}

TEST(UrlDestroy, ClearsTheRecord) {
    url_t url = {};
    url_parse(&url, "http://user@host:1/a#b");
    EXPECT_EQ(url_destroy(&url), 0);
    const url_t cleared = {};
    EXPECT_EQ(std::memcmp(&url.flags, &cleared.flags, sizeof url.flags), 0);
    EXPECT_TRUE(!url.buffer && !url.proto && !url.user && !url.password && !url.host && !url.path &&
                !url.query && url.port == 0);
    EXPECT_EQ(url_destroy(&url), 0); // once more does no harm
}

TEST(UrlProtolen, IsTheLengthOfTheNameBeforeTheColon) {
    struct Length {
        const char *text;
        int32_t expected;
    };
    const Length rows[] = {{"http://x", 4}, {"", 0},      {":", 0},        {"http", 0},
                           {"a/b:c", 0},    {"c:", 1},    {"a.b+c-9:", 7}, {"a_b:", 0},
                           {"\xE4:", 0},    {"HTTP:", 4}, {"1:2:", 1}};
    for (const Length &row : rows)
        EXPECT_EQ(url_protolen(row.text), row.expected) << row.text;
}

} // namespace
