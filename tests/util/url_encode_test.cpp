#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "support/capture.h"
#include "util/url.h"

namespace {

using vor::test::captured_stderr;

// What the record gives, in a block of just the size; every smaller one fails.
std::string encoded(const url_t &url) {
    std::vector<char> room(4096);
    if (url_encode(&url, room.data(), room.size()) != 0) return "does not fit";
    const std::string text = room.data();
    for (size_t size = 0; size <= text.size(); ++size) {
        std::vector<char> small(size + 1, '!');
        EXPECT_EQ(url_encode(&url, small.data(), size), -1) << size;
        EXPECT_EQ(small[size], '!') << "written beyond " << size;
    }
    std::vector<char> just(text.size() + 1);
    EXPECT_EQ(url_encode(&url, just.data(), just.size()), 0);
    EXPECT_STREQ(just.data(), text.c_str());
    return text;
}

url_t record(const char *proto, const char *host, const char *path, uint32_t flags = 0) {
    url_t url = {};
    url.proto = proto;
    url.host = host;
    url.path = path;
    url.flags = flags;
    return url;
}

TEST(UrlEncode, PutsAllPartsTogether) {
    url_t url = record("http", "host", "dir/file");
    EXPECT_EQ(encoded(url), "http://host/dir/file");
    url.user = "us@er";
    EXPECT_EQ(encoded(url), "http://us%40er@host/dir/file");
    url.password = "p:w/";
    url.port = 8080;
    EXPECT_EQ(encoded(url), "http://us%40er:p%3aw%2f@host:8080/dir/file");
    url.query = "a=b&c/d?";
    EXPECT_EQ(encoded(url), "http://us%40er:p%3aw%2f@host:8080/dir/file?a=b&c/d%3f");
    url.flags = URL_FRAGMENT;
    url.query = "a=b";
    url.user = nullptr;
    EXPECT_EQ(encoded(url), "http://host:8080/dir/file#a%3db");
}

TEST(UrlEncode, PartsThatAreNotSetAreLeftOut) {
    EXPECT_EQ(encoded(record(nullptr, nullptr, nullptr)), "");
    EXPECT_EQ(encoded(record(nullptr, "host", nullptr)), "//host/");
    EXPECT_EQ(encoded(record("http", nullptr, "a")), "http:a");
    EXPECT_EQ(encoded(record("", nullptr, nullptr)), ":");
}

TEST(UrlEncode, HostThatTheTextDidNotNameIsLeftOut) {
    EXPECT_EQ(encoded(record("file", "127.0.0.1", "/a", URL_NOHOST)), "file:/a");
}

TEST(UrlEncode, PortBelowOneIsLeftOut) {
    url_t url = record("http", "host", "a");
    url.port = -5;
    EXPECT_EQ(encoded(url), "http://host/a");
    url.port = INT32_MAX;
    EXPECT_EQ(encoded(url), "http://host:2147483647/a");
}

TEST(UrlEncode, AbsolutePathBehindAHostKeepsItsSlash) {
    EXPECT_EQ(encoded(record("http", "host", "/dir/a")), "http://host/%2Fdir/a");
    EXPECT_EQ(encoded(record("http", "host", "//dir")), "http://host/%2F/dir");
    EXPECT_EQ(encoded(record("http", "host", "\\dir")), "http://host/%5cdir");
}

TEST(UrlEncode, DosPathTakesABackslashAsASlash) {
    EXPECT_EQ(encoded(record("http", "host", "a\\b", URL_DOSPATH)), "http://host/a/b");
    EXPECT_EQ(encoded(record("http", "host", "/a\\b", URL_DOSPATH)), "http://host/%2Fa/b");
    EXPECT_EQ(encoded(record("http", "host", "a\\b")), "http://host/a%5cb");
    EXPECT_EQ(encoded(record("file", nullptr, "c:\\b", URL_DOSPATH)), "file:///c|/b");
}

TEST(UrlEncode, BackslashAtTheStartOfADosPathIsWrittenAsASlash) {
    EXPECT_EQ(encoded(record("http", "host", "\\a\\b", URL_DOSPATH)), "http://host/%2Fa/b");
}

TEST(UrlEncode, DriveGetsItsUrlForm) {
    EXPECT_EQ(encoded(record("file", nullptr, "c:/dir")), "file:///c|/dir");
    EXPECT_EQ(encoded(record("file", "host", "c:/dir")), "file://host////c|/dir");
    EXPECT_EQ(encoded(record("file", nullptr, "cd:/dir")), "file:cd%3a/dir");
    EXPECT_EQ(encoded(record("file", nullptr, "1:/dir")), "file:1%3a/dir");
}

TEST(UrlEncode, SeparatorIsTheStoredOneOrTheProtocols) {
    struct Row {
        const char *proto;
        uint32_t flags;
        const char *expected;
    };
    const Row rows[] = {
        {"http", 0, "http://h/?q"},      {"FTP", 0, "FTP://h/;q"},
        {"http", 0x2100, "http://h/!q"}, {"ftp", 0x3F00, "ftp://h/?q"},
        {nullptr, 0, "//h/?q"},          {"http", 0x2100 | URL_FRAGMENT, "http://h/#q"},
    };
    for (const Row &row : rows) {
        url_t url = record(row.proto, "h", nullptr, row.flags);
        url.query = "q";
        EXPECT_EQ(encoded(url), row.expected);
    }
}

// A protocol that just fits leaves no room for the end of the text.
TEST(UrlEncode, ProtocolNeedsTwoBytesMoreThanItsLength) {
    char room[8];
    const url_t url = record("http", nullptr, nullptr);
    EXPECT_EQ(url_encode(&url, room, 5), -1);
    EXPECT_EQ(url_encode(&url, room, 6), 0);
    EXPECT_STREQ(room, "http:");
}

TEST(UrlEncode, OfAUrlWithoutAHostWritesNone) {
    for (const char *text : {"/dir/file", "file:/dir/file", "file:///dir/file"}) {
        url_t url = {};
        ASSERT_NE(url_parse(&url, text), -1);
        EXPECT_EQ(encoded(url), "file:/dir/file") << text;
        url_destroy(&url);
    }
}

class Generator {
public:
    size_t below(size_t bound) { return random_() % bound; }
    bool coin() { return below(2) != 0; }
    // A text of any bytes but 0.
    std::string text(size_t shortest) {
        constexpr char marks[] = "/#?:;@=&%+[]| azAZ09.\\";
        std::string result(shortest + below(6), ' ');
        for (char &c : result)
            c = coin() ? marks[below(sizeof marks - 1)] : static_cast<char>(1 + below(255));
        return result;
    }
    // The query is not unescaped by the reader, so that only plain texts come back as they were.
    std::string query() {
        std::string result(below(6), ' ');
        for (char &c : result)
            c = "abz019._-+"[below(10)];
        return result;
    }

private:
    std::mt19937 random_{8};
};

struct Parts {
    std::string proto, user, password, host, path, query;
    bool has_user, has_password, has_query;
    int32_t port;

    url_t record() const {
        url_t url = ::record(proto.c_str(), host.c_str(), path.c_str());
        if (has_user) url.user = user.c_str();
        if (has_password) url.password = password.c_str();
        if (has_query) url.query = query.c_str();
        if (has_query) url.flags = URL_FRAGMENT; // another is not looked for behind a path
        url.port = port;
        return url;
    }
};

Parts generate(Generator *draw) {
    Parts parts;
    parts.proto = draw->coin() ? "http" : draw->coin() ? "ftp" : "x-1";
    parts.host = draw->text(1);
    parts.has_user = draw->coin();
    parts.user = draw->text(0);
    parts.has_password = parts.has_user && draw->coin();
    parts.password = draw->text(0);
    parts.port = draw->coin() ? static_cast<int32_t>(1 + draw->below(65535)) : 0;
    parts.path = draw->text(0);
    parts.has_query = draw->coin();
    parts.query = draw->query();
    return parts;
}

// A "+" is written as it is and read as a blank.
std::string with_blanks(const char *text) {
    std::string result = text ? "<" + std::string(text) + ">" : "-";
    std::replace(result.begin(), result.end(), '+', ' ');
    return result;
}

std::string shown(const url_t &url) {
    return std::string(url.proto) + " " + with_blanks(url.user) + with_blanks(url.password) +
           with_blanks(url.host) + std::to_string(url.port) + with_blanks(url.path) +
           with_blanks(url.query) + ((url.flags & URL_FRAGMENT) ? " fragment" : "");
}

// It is written in a form of its own, and comes back with slashes in front.
bool is_drive(const std::string &path) {
    return path.size() > 1 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':';
}

// The reader looks for a query in the host when that is unescaped already.
bool hides_query(const Parts &parts) {
    const char separator = parts.proto == "ftp" ? ';' : '?';
    return !parts.has_query && parts.host.find(separator) != std::string::npos;
}

TEST(UrlEncode, WhatItWritesIsReadBack) {
    Generator draw;
    int compared = 0;
    for (int i = 0; i < 20000; ++i) {
        const Parts parts = generate(&draw);
        if (is_drive(parts.path) || hides_query(parts)) continue;
        ++compared;
        char room[512];
        const url_t url = parts.record();
        ASSERT_EQ(url_encode(&url, room, sizeof room), 0);
        ASSERT_EQ(url_syntax(room), 0) << room;
        url_t back = {};
        ASSERT_NE(url_parse(&back, room), -1) << room;
        ASSERT_EQ(shown(back), shown(parts.record())) << room;
        url_destroy(&back);
    }
    EXPECT_GT(compared, 15000);
}

TEST(UrlEncode, QueryWithoutAPathIsReadBackAsThePath) {
    url_t url = record("http", "host", nullptr);
    url.query = "a=b";
    char room[64];
    ASSERT_EQ(url_encode(&url, room, sizeof room), 0);
    EXPECT_STREQ(room, "http://host/?a=b");
    url_t back = {};
    ASSERT_NE(url_parse(&back, room), -1);
    EXPECT_STREQ(back.path, "?a=b");
    EXPECT_EQ(back.query, nullptr);
    url_destroy(&back);
}

std::string escaped(const std::string &text, int32_t flags = 0) {
    char room[4096];
    const size_t size = url_escape_ex(text.c_str(), flags, room, sizeof room);
    EXPECT_EQ(size, std::strlen(room) + 1);
    return room;
}

TEST(UrlEscape, UnsafeCharactersAreEscapedInEveryClass) {
    for (const int32_t part : {URL_ESCAPE_ALL, URL_ESCAPE_USER, URL_ESCAPE_HOST, URL_ESCAPE_PATH,
                               URL_ESCAPE_QUERY, URL_ESCAPE_FRAGMENT}) {
        for (int c = 1; c < 256; ++c) {
            const bool unsafe = c < 32 || c >= 127 || std::strchr("<>\"%{}|\\^~[]'` ", c);
            const bool reserved = std::strchr(part == URL_ESCAPE_PATH    ? "#?:;@=&"
                                              : part == URL_ESCAPE_QUERY ? "#?:;@"
                                                                         : "/#?:;@=&",
                                              c) != nullptr;
            char expected[8];
            std::snprintf(expected, sizeof expected, unsafe || reserved ? "%%%02x" : "%c", c);
            EXPECT_EQ(escaped(std::string(1, static_cast<char>(c)), part), expected) << c;
        }
    }
}

TEST(UrlEscape, BackslashesBecomeSlashesFirst) {
    EXPECT_EQ(escaped("a\\b/c", URL_ESCAPE_SLASHES), "a%2fb%2fc");
    EXPECT_EQ(escaped("a\\b/c", URL_ESCAPE_SLASHES | URL_ESCAPE_PATH), "a/b/c");
}

TEST(UrlEscape, WithoutRoomNothingIsWrittenAndTheSizeIsCounted) {
    char untouched = '!';
    EXPECT_EQ(url_escape_ex("a b", 0, &untouched, 0), 6U);
    EXPECT_EQ(untouched, '!');
    EXPECT_EQ(url_escape_ex("a b", 0, nullptr, 100), 6U);
    EXPECT_EQ(url_escape("", nullptr, 0), 1U);
}

TEST(UrlEscape, BytesAreWrittenOnlyWhileTheyFitAndEscapesOnlyWhole) {
    struct Row {
        size_t size;
        const char *written;
    };
    const Row rows[] = {
        {1, "a!!!!!!!"}, {2, "a!!!!!!!"}, {3, "a!!!!!!!"}, {4, "a%20!!!!"}, {5, "a%20b!!!"}};
    for (const Row &row : rows) {
        char room[9] = "!!!!!!!!";
        EXPECT_EQ(url_escape("a b", room, row.size), 6U);
        EXPECT_STREQ(room, row.written) << row.size;
    }
    char room[7] = "!!!!!!";
    EXPECT_EQ(url_escape("a b", room, 6), 6U);
    EXPECT_STREQ(room, "a%20b");
}

TEST(UrlEscape, UnknownClassIsPrintedAndTakenAsTheFirst) {
    for (int32_t part = 0x60; part <= 0xF0; part += 0x10) {
        char expected[64];
        std::snprintf(expected, sizeof expected, "url_escape_ex: bogous flags: 0x%x\n",
                      static_cast<unsigned>(part | 1));
        EXPECT_EQ(captured_stderr([&] { EXPECT_EQ(escaped("/=\\", part | 1), "%2f%3d%2f"); }),
                  expected);
    }
}

std::string unescaped(const std::string &text) {
    std::vector<char> room(text.begin(), text.end());
    room.push_back(0);
    const size_t length = url_unescape(room.data());
    return {room.data(), length};
}

TEST(UrlUnescape, DecodesInPlace) {
    struct Row {
        const char *text;
        std::string expected;
    };
    const Row rows[] = {
        {"", ""},
        {"a%20b", "a b"},
        {"%41%5a%5A", "AZZ"},
        {"%4", "%4"},
        {"%", "%"},
        {"%%", "%"},
        {"%%41", "%41"},
        {"%%%41", "%A"},
        {"%g1", "%g1"},
        {"%1g", "%1g"},
        {"a+b", "a b"},
        {"a\\b", "a/b"},
        {"%2b%5c", "+\\"},
        {"%E4", "\xE4"},
        {"%4%31", "%41"},
        {"a%00b", std::string("a\0b", 3)},
    };
    for (const Row &row : rows)
        EXPECT_EQ(unescaped(row.text), row.expected) << row.text;
}

TEST(UrlUnescape, UndoesEscape) {
    std::string all;
    for (int c = 1; c < 256; ++c)
        if (c != '+') all += static_cast<char>(c);
    EXPECT_EQ(unescaped(escaped(all)), all);
}

TEST(UrlSyntax, TellsWhatMayStandInAUrl) {
    for (const char *text : {"", "a", "http://host/a?b#c", "a%20b", "c|/dir", "100%"})
        EXPECT_EQ(url_syntax(text), 0) << text;
    for (const char *text : {":", ":a", "a b", "a\\b", "<", ">", "\"", "{", "}", "^", "~", "[", "]",
                             "'", "`", "\x1F", "\x7F", "\xE4"})
        EXPECT_EQ(url_syntax(text), -1) << text;
}

} // namespace
