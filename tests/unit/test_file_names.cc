// Name services: absolute names against a directory with a default extension, wildcard
// patterns applied to names and matched against them, and the last-component helpers.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/startup.h"
#include "base/file_names.h"

namespace {

// Copies the name into a buffer of NAME_MAX_LEN + 1 bytes, so snprintf cuts anything longer, then
// full_path rewrites that buffer in place against the directory and default extension.
std::string full(const std::string &name, const char *dir = "/text/", const char *ext = "C") {
    char buf[NAME_MAX_LEN + 1];
    std::snprintf(buf, sizeof buf, "%s", name.c_str());
    full_path(buf, dir, ext);
    return buf;
}

TEST(FullPath, MakesNamesAbsoluteWithTheDefaultExtension) {
    struct {
        const char *name, *want;
    } cases[] = {
        {"main", "/text/main.C"},
        {"../x.h", "/x.h"},
        {"/src/", "/src/*."},
        {"", ""},
        {"MixedCase", "/text/MixedCase.C"},
        {"a/./b", "/text/a/b.C"},
        {"./b.txt", "/text/b.txt"},
        {"sub/", "/text/sub/*."},
        {"..", "/*."},
        {"../../../../x", "/x.C"},  // ".." at the root stays at the root
        {"/a/b/../c", "/a/c.C"},
        {"a//b", "/text/a/b.C"},
        {"dir.d/file", "/text/dir.d/file.C"},  // a dot in a directory is not an extension
        {".profile", "/text/.profile"},
        {"back\\slash", "/text/back\\slash.C"},  // a backslash is part of the name
        {"name.", "/text/name."},
    };
    // A name ending in a slash, and "..", become a directory with the pattern "*." added. A name
    // that already has a dot in its last component, even a leading or trailing one, gets no
    // extension.
    for (const auto &c : cases) EXPECT_EQ(full(c.name), c.want) << "name " << c.name;
}

TEST(FullPath, DirectoryWithoutTrailingSlashAndEmptyExtension) {
    // A directory without a trailing slash still gets one before the name.
    EXPECT_EQ(full("main", "/text"), "/text/main.C");
    // On Linux "main." and "main" are different files: no extension means none is added.
    EXPECT_EQ(full("main", "/text/", ""), "/text/main");
    // A null extension behaves like an empty one: nothing is appended.
    EXPECT_EQ(full("main", "/text/", nullptr), "/text/main");
}

TEST(FullPath, TooLongIsCutAndTheExtensionLeftOff) {
    std::string longname(300, 'a');
    // With 300 characters the result is exactly NAME_MAX_LEN long. The six characters of "/text/"
    // leave room for NAME_MAX_LEN - 6 name characters.
    std::string r = full(longname);
    EXPECT_EQ(r.size(), static_cast<size_t>(NAME_MAX_LEN));
    EXPECT_EQ(r, "/text/" + std::string(NAME_MAX_LEN - 6, 'a'));
    // Room for the name but not for ".C": the extension is dropped, not cut.
    std::string fits(NAME_MAX_LEN - 7, 'b');
    // Here 6 + (NAME_MAX_LEN - 7) = NAME_MAX_LEN - 1 characters. Adding ".C" would make
    // NAME_MAX_LEN + 1, so the whole extension is left off.
    EXPECT_EQ(full(fits), "/text/" + fits);
    std::string fits2(NAME_MAX_LEN - 9, 'b');
    // Here 6 + (NAME_MAX_LEN - 9) + 2 = NAME_MAX_LEN - 1 characters, so ".C" fits.
    EXPECT_EQ(full(fits2), "/text/" + fits2 + ".C");
}

TEST(MapWildcard, AppliesPatternToName) {
    struct {
        const char *name, *pattern, *want;
    } cases[] = {
        {"/src/MAIN.C", "*.BAK", "/src/MAIN.BAK"},
        {"/bin/TOV.EXE", "*.HLP", "/bin/TOV.HLP"},
        {"/src/main.c", "*.S$", "/src/main.S$"},
        {"/src/main", "*.BAK", "/src/main.BAK"},
        {"/src/main.c", "bak/*.*", "/src/bak/main.c"},
        {"/src/main.c", "/tmp/*.old", "/tmp/main.old"},
        {"/src/main.c", "../*.c", "/main.c"},
        {"/src/main.c", "?a?.x", "/src/mai.x"},
        {"/src/a.tar.gz", "*.*", "/src/a.tar"},
        {"/src/ab", "x??y.z", "/src/xby.z"},  // a literal character uses up one of the name
        {"/src/main.c", "*", "/src/main.$$"},
    };
    // The pattern's directory part is taken relative to the name's directory. "*.*" on "a.tar.gz"
    // keeps "a.tar", so only the last dot starts the extension.
    for (const auto &c : cases) {
        char out[NAME_MAX_LEN + 1];
        map_wildcard(out, c.name, c.pattern);
        EXPECT_STREQ(out, c.want) << c.pattern << " on " << c.name;
    }
}

TEST(WildMatch, OriginalRulesIgnoringCase) {
    struct {
        const char *pattern, *name;
        int want;
    } cases[] = {
        {"*.*", "main.c", 1},  {"*.*", "Makefile", 1},  {"*.", "Makefile", 1},
        {"*.", "main.c", 0},   {"*.C", "main.c", 1},    {"*.c", "MAIN.C", 1},
        {"m?in.*", "MAIN", 1}, {"m?in.*", "main.h", 1}, {"*.h", "x.hpp", 0},
        {"a*b", "aXXb", 1},    {"a*b", "aXXbc", 0},     {"*", ".bashrc", 1},
        {"?", "", 0},          {"a?c", "abc", 1},       {"*.tar.*", "x.tar.gz", 1},
    };
    // Results are 1 or 0. "*." matches only names with no dot, and "*" also matches names that
    // start with a dot.
    for (const auto &c : cases)
        EXPECT_EQ(wild_match(c.pattern, c.name), c.want) << c.pattern << " vs " << c.name;
}

TEST(NameHelpers, LastComponent) {
    char p[NAME_MAX_LEN + 1] = "/a/b/c.txt";
    EXPECT_STREQ(name_part(p), "c.txt");
    EXPECT_STREQ(name_part("plain"), "plain");
    replace_name(p, "d.h");
    EXPECT_STREQ(p, "/a/b/d.h");
    std::string huge(NAME_MAX_LEN, 'x');
    // A replacement that would pass NAME_MAX_LEN leaves the buffer as it was, so the later
    // cut_to_dir still sees "/a/b/d.h".
    replace_name(p, huge.c_str());  // would pass the limit: unchanged
    EXPECT_STREQ(p, "/a/b/d.h");
    cut_to_dir(p);
    EXPECT_STREQ(p, "/a/b/");
}

TEST(NameHelpers, WildcardAndDotTests) {
    EXPECT_EQ(has_wildcard("a*"), 1);
    EXPECT_EQ(has_wildcard("a?b"), 1);
    EXPECT_EQ(has_wildcard("ab"), 0);
    struct {
        const char *p;
        int dot, dotdot;
    } cases[] = {{".", 1, 0},    {"./x", 1, 0}, {".x", 0, 0},   {"..", 0, 1},
                 {"../x", 0, 1}, {"..x", 0, 0}, {".\\x", 0, 0}, {"...", 0, 0}};
    // Each case counts as a dot or dot-dot component only when followed by the end or '/'. A
    // backslash is not a separator, so ".\x" is neither.
    for (const auto &c : cases) {
        EXPECT_EQ(is_dot(c.p), c.dot) << c.p;
        EXPECT_EQ(is_dotdot(c.p), c.dotdot) << c.p;
    }
}

TEST(DriveCwd, RecordsTheCurrentDirectoryWithASlash) {
    app_reset();
    char out[NAME_MAX_LEN + 1];
    EXPECT_EQ(drive_cwd(out), 1);
    std::string want = std::filesystem::current_path().string();
    // The root already ends in a slash, so none is added there; every other directory gets one.
    if (want != "/") want += "/";
    EXPECT_EQ(std::string(out), want);
    EXPECT_EQ(std::string(names().work_dir), want);
}

}  // namespace
