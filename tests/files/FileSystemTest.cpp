/*
 * Checks which file a name leads to and what an enumeration lists. Names are tried as plain files
 * in baseq3, then in base, and after that in the packs, the one read last first. Tests lay out a
 * folder through the fixture, call ReadPacks once the packs are in place, and compare Read or List
 * with the expected strings. The end of the file covers text streams, null arguments and calls
 * made before Init.
 */
#include <unistd.h>

#include <filesystem>

#include "tests/files/FileSystemFixture.h"
#include "tests/files/PackWriter.h"

namespace {

// A case that names one file leaves the second element zeroed, so its path is null and the test
// skips it.
struct FileText {
  const char* path;  // relative to the temporary folder; null for none
  const char* content;
};

// The label becomes part of the test's name, so it must be unique and made of letters, digits and
// underscores.
struct LookupCase {
  const char* label;
  FileText files[2];
  const char* dir;  // a folder to make, or null
  const char* name;
  const char* expected;
};

// The refused cases put a real file where the name could lead, so "<null>" shows a refusal and not
// a mere absence. From base, "../secret" would reach the file in the temporary folder, and
// "maps/../../secret" gets base/maps/x so that the folder it passes through exists. An empty file
// in baseq3 still hides the one in base, while a folder of the wanted name does not.
const LookupCase kLookupCases[] = {
    {"baseq3_before_base", {{"baseq3/a.txt", "new"}, {"base/a.txt", "old"}}, nullptr, "a.txt", "new"},
    {"base_alone", {{"base/maps/a.bsp", "map"}}, nullptr, "maps/a.bsp", "map"},
    {"empty_file_ends_the_lookup", {{"baseq3/a.txt", ""}, {"base/a.txt", "old"}}, nullptr, "a.txt", "<null>"},
    {"directory_is_no_file", {{"base/maps", "file"}}, "baseq3/maps", "maps", "file"},
    {"case_folded", {{"base/PROCS/main.LUA", "boot"}}, nullptr, "Procs/Main.lua", "boot"},
    {"backslashes", {{"base/maps/a.bsp", "map"}}, nullptr, "maps\\a.bsp", "map"},
    {"missing", {{"base/a.txt", "x"}}, nullptr, "b.txt", "<null>"},
    {"parent_refused", {{"secret", "s"}}, nullptr, "../secret", "<null>"},
    {"parent_backslash_refused", {{"secret", "s"}}, nullptr, "..\\secret", "<null>"},
    {"inner_parent_refused", {{"secret", "s"}, {"base/maps/x", "x"}}, nullptr, "maps/../../secret", "<null>"},
    {"absolute_refused", {{"base/etc/x", "x"}}, nullptr, "/etc/x", "<null>"},
    {"drive_refused", {{"base/x", "x"}}, nullptr, "c:x", "<null>"},
    {"dot_names_allowed", {{"base/maps/..a", "dots"}}, nullptr, "maps/..a", "dots"},
};

class LookupTest : public FileSystemTest, public ::testing::WithParamInterface<LookupCase> {};

// ReadPacks is not called here, so plain files alone can answer although Read searches packs by
// default.
TEST_P(LookupTest, FindsThePlainFileOfTheFirstSearchDirectory) {
  const LookupCase& c = GetParam();
  for (const FileText& file : c.files) {
    if (file.path != nullptr) Put(file.path, file.content);
  }
  if (c.dir != nullptr) MakeDir(c.dir);
  EXPECT_EQ(Read(c.name), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Files, LookupTest, ::testing::ValuesIn(kLookupCases),
                         [](const ::testing::TestParamInfo<LookupCase>& info) { return std::string(info.param.label); });

TEST_F(FileSystemTest, ReadsFilesBelowALongCurrentDirectoryAndFoldsSearchDirectoryCase) {
  // A composed path longer than the record's 255-character path field is still tried.
  const std::string deep = std::string(120, 'd') + "/" + std::string(120, 'e') + "/";
  // The two folders add 120 + 1 + 120 + 1 = 242 characters, which with the temporary folder in
  // front takes the path past 255. The upper-case BASE and the mixed-case Pak.zan must be found as
  // well.
  Put(deep + "BASE/maps/a.bsp", "deep");
  PutBytes(deep + "BASE/Pak.zan", WritePack({PackMember::Stored("packed.txt", "in a pack")}).bytes);
  // The fixture's instance is stopped while a second one runs from the deep folder. It is started
  // again at the end, from root, so that the Shutdown in TearDown has an Init to match.
  fs.Shutdown();
  ASSERT_EQ(chdir((root + deep).c_str()), 0);
  Win32FileSystem deeper;
  ASSERT_TRUE(deeper.Init());
  FileData* file = deeper.OpenFile("maps/a.bsp", true);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(file->data), file->size), "deep");
  // The full path does not fit the field, so what was stored there must still end in a zero.
  EXPECT_EQ(file->path[sizeof file->path - 1], '\0');
  deeper.CloseFile(file);
  deeper.ReadPacks();
  file = deeper.OpenFile("packed.txt", true);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(file->data), file->size), "in a pack");
  deeper.CloseFile(file);
  deeper.Shutdown();
  ASSERT_EQ(chdir(root.c_str()), 0);
  fs.Init();
}

// a.zan is read before b.zan, so the deflated MAPS/A.BSP of b.zan wins over maps/a.bsp of a.zan,
// whatever the case of the name asked for.
TEST_F(FileSystemTest, PlainFilesHidePacksAndPacksReadLastWin) {
  Put("base/shadow.txt", "plain");
  Put("baseq3/empty.txt", "");
  PutBytes("base/a.zan", WritePack({PackMember::Stored("shadow.txt", "packed"), PackMember::Stored("empty.txt", "full"),
                                    PackMember::Stored("maps/a.bsp", "first")})
                             .bytes);
  PutBytes("base/b.zan", WritePack({PackMember::Deflated("MAPS/A.BSP", "second"), PackMember::Stored("dup.txt", "one"),
                                    PackMember::Stored("DUP.txt", "two")})
                             .bytes);
  fs.ReadPacks();
  EXPECT_EQ(Read("shadow.txt"), "plain");
  // The empty plain file ends the lookup, so the packed "full" is not reached.
  EXPECT_EQ(Read("empty.txt"), "<null>");
  EXPECT_EQ(Read("maps/a.bsp"), "second");
  EXPECT_EQ(Read("Maps/a.Bsp"), "second");
  EXPECT_EQ(Read("Dup.TXT"), "one");  // within a pack the entry first in its directory
  EXPECT_EQ(Read("maps\\a.bsp"), "<null>");  // pack names keep their slashes
  EXPECT_EQ(Read("maps/a.bsp", false), "<null>");
  // This path does lead to an existing file; the name is refused for its parent step.
  EXPECT_EQ(Read("../base/a.zan"), "<null>");
  // Until the packs are read again, a new start finds none of their entries.
  fs.Shutdown();
  fs.Init();
  EXPECT_EQ(Read("maps/a.bsp"), "<null>");
}

TEST_F(FileSystemTest, PackEntriesEndInAZeroByte) {
  PutBytes("base/a.zan", WritePack({PackMember::Stored("a.txt", "abc")}).bytes);
  Put("base/plain.txt", "abc");
  fs.ReadPacks();
  FileData* file = fs.OpenFile("a.txt", true);
  ASSERT_NE(file, nullptr);
  ASSERT_EQ(file->size, 3u);
  // The zero lies one past the three bytes counted in size, so packed text can be used as a C
  // string.
  EXPECT_EQ(file->data[3], 0);
  fs.CloseFile(file);
}

// Plain files are sorted without regard to case within their folder, and c.BSP matches *.bsp.
// Subfolders, dot files and folders named like a match are left out. Pack names are compared with
// case, so Maps/upper.bsp is not listed, and there the star also spans slashes, which lets
// maps/sub/x.bsp in. Repeats are kept: maps/a.bsp comes once from base and once from the pack.
TEST_F(FileSystemTest, ListsDirectoriesInSearchOrderThenPacks) {
  Put("baseq3/maps/b.bsp", "");
  Put("baseq3/maps/A.bsp", "");
  Put("baseq3/maps/c.BSP", "");
  Put("baseq3/maps/sub/deep.bsp", "");
  Put("baseq3/maps/.hidden.bsp", "");
  MakeDir("baseq3/maps/dir.bsp");
  Put("base/maps/a.bsp", "");
  Put("base/maps/note.txt", "");
  PutBytes("base/p.zan",
           WritePack({PackMember::Stored("maps/a.bsp", "x"), PackMember::Stored("maps/sub/x.bsp", "y"),
                      PackMember::Stored("Maps/upper.bsp", "z"), PackMember::Stored("scripts/x.shader", "s")})
               .bytes);
  fs.ReadPacks();
  const std::vector<std::string> all = {"maps/A.bsp", "maps/b.bsp", "maps/c.BSP", "maps/a.bsp",
                                        "maps/a.bsp", "maps/sub/x.bsp"};
  EXPECT_EQ(List("maps/*.bsp", true), all);
  // The first four names come from the two folders, the last two from the pack.
  EXPECT_EQ(List("maps/*.bsp", false), std::vector<std::string>(all.begin(), all.begin() + 4));
  EXPECT_EQ(List("Scripts/*.shader", true), std::vector<std::string>{});
  EXPECT_EQ(List("scripts/*.shader", true), std::vector<std::string>{"scripts/x.shader"});
}

// Entries that climb out, start with a slash or a drive, or end in a slash as folders do are not
// offered. p.zan itself is listed because it is a plain file in base.
TEST_F(FileSystemTest, PackListingsOfferOnlyFilesThatOpen) {
  PutBytes("base/p.zan", WritePack({PackMember::Stored("../CREDITS", "c"), PackMember::Stored("..\\COPYING", "c"),
                                    PackMember::Stored("maps/", ""), PackMember::Stored("maps/a.bsp", "map"),
                                    PackMember::Stored("maps/sub/", ""), PackMember::Stored("/abs.txt", "a"),
                                    PackMember::Stored("c:/x.txt", "x"), PackMember::Stored("maps/../x.txt", "x")})
                             .bytes);
  fs.ReadPacks();
  const std::vector<std::string> listed = List("*", true);
  EXPECT_EQ(listed, (std::vector<std::string>{"p.zan", "maps/a.bsp"}));
  for (const std::string& name : listed) EXPECT_NE(Read(name.c_str()), "<null>") << name;
  EXPECT_EQ(List("maps/*", true), std::vector<std::string>{"maps/a.bsp"});
}

TEST_F(FileSystemTest, PatternsThatLeaveTheSearchDirectoriesListNothing) {
  Put("secret.txt", "s");
  Put("base/etc/passwd", "p");
  Put("base/c:x", "x");
  Put("base/maps/a.bsp", "m");
  PutBytes("base/p.zan", WritePack({PackMember::Stored("../secret.txt", "s"), PackMember::Stored("etc/passwd", "p")}).bytes);
  fs.ReadPacks();
  const char* const patterns[] = {"../*", "..\\*", "../../../../etc/*", "maps/../../*", "/etc/*", "\\etc\\*", "c:*"};
  for (const char* pattern : patterns) {
    EXPECT_EQ(List(pattern, true), std::vector<std::string>{}) << pattern;
    EXPECT_EQ(List(pattern, false), std::vector<std::string>{}) << pattern;
  }
  // Without the leading slash the same folder gives the plain file and the pack entry, so the
  // empty results above come from the form of the patterns.
  EXPECT_EQ(List("etc/*", true), (std::vector<std::string>{"etc/passwd", "etc/passwd"}));
}

// baseq3/demos exists but offers just a folder and a dot file. The enumeration has to move on to
// base and the pack instead of ending there.
TEST_F(FileSystemTest, DirectoriesWithoutMatchesAreSkipped) {
  MakeDir("baseq3/demos/only.dem");
  Put("baseq3/demos/.dot.dem", "");
  Put("base/demos/demo0001.dem", "");
  PutBytes("base/p.zan", WritePack({PackMember::Stored("demos/demo0002.dem", "x")}).bytes);
  fs.ReadPacks();
  EXPECT_EQ(List("demos/*.dem", true), (std::vector<std::string>{"demos/demo0001.dem", "demos/demo0002.dem"}));
  EXPECT_EQ(List("nothing/*.dem", true), std::vector<std::string>{});
}

TEST_F(FileSystemTest, StreamsStartEmptyAndFlushEachText) {
  Put("console.log", "old text");
  FileStream* stream = fs.OpenStream("console.log");
  ASSERT_NE(stream, nullptr);
  // Opening alone has emptied the file, which lies in the current directory and not in a search
  // folder.
  EXPECT_EQ(std::filesystem::file_size(root + "console.log"), 0u);
  stream->WriteText("line\n");
  // Read back while the stream is still open, so the bytes can be there only if WriteText flushed
  // them.
  EXPECT_EQ(ReadBinaryFile(root + "console.log"), std::vector<uint8_t>({'l', 'i', 'n', 'e', '\n'}));
  fs.CloseStream(stream);
  EXPECT_EQ(fs.OpenStream("missing/dir/console.log"), nullptr);
  // A stream without a file accepts text and drops it, and the three close calls below accept
  // null.
  FileStream closed{nullptr};
  closed.WriteText("nothing");
  fs.CloseStream(nullptr);
  fs.CloseFile(nullptr);
  fs.CloseSearch(nullptr);
}

// Uses no fixture, so Init has not run. Type and version can be asked for even then, while
// OpenFile must end the process with a message containing "init".
TEST(FileSystemDeathTest, OperationsBeforeInitAssert) {
  Win32FileSystem fs;
  EXPECT_EQ(fs.GetType(), 2);
  EXPECT_EQ(fs.GetVersion(), 1);
  EXPECT_DEATH(fs.OpenFile("a", true), "init");
}

}  // namespace
