/*
 * Tests the font file index. The fixture makes a temporary folder tree, writes font files built in
 * memory into it, and builds the index from chosen subfolders; each test then asks the index for
 * families, per-style paths and file ids. A file id is the family's index times four plus the
 * style (regular 0, bold 1, italic 2, bold italic 3), and GetFilePath maps an id back to a path.
 * TearDown empties the index, so each test starts without families. Later tests cover the tests'
 * own fonts, the system font fallback for unknown faces, a font left over from an earlier index,
 * and the machine's real fontconfig setup.
 */
#include "RIZozivirod/Renderer/FontRenderer/FontFileInfo.h"

#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <stdexcept>
#include <string>
#include <vector>

#include "Platform/Fonts/FontFileIndexFolders.h"
#include "RIZozivirod/Renderer/FontRenderer/SfntBuilder.h"
#include "RIZozivirod/Utilities/Graphics/Font.h"
#include "RIZozivirod/Utilities/Storage/Utf8Text.h"
#include "UITestSupport/TestApplicationServices.h"
#include "UITestSupport/TestFonts.h"

namespace QV {
namespace {

using namespace SfntBuilder;

using ::TestSupport::Utf8;

// Font folders made for the test under the system's temporary folder.
class FontFileInfoTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp needs the six trailing X characters, which it overwrites in place with a unique
        // name while creating the folder.
        std::string pattern = (std::filesystem::temp_directory_path() / "FontFileInfoTest.XXXXXX").string();
        // A null return means no folder was made, so the test stops before writing anything.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        // pattern now holds the created folder's real name, not the template.
        mRoot = pattern;
    }
    void TearDown() override {
        LFontFileInfo::EmptyFontIndex();
        std::filesystem::remove_all(mRoot);
    }

    // Writes a file (folders made as needed) and returns its path.
    std::string Put(const std::string& relative, const std::string& bytes) const {
        const std::filesystem::path path = std::filesystem::path(mRoot) / relative;
        std::filesystem::create_directories(path.parent_path());
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before its path is returned.
        std::ofstream(path, std::ios::binary) << bytes;
        return path.string();
    }

    void Build(const std::vector<std::string>& folders) const {
        WStringArray list;
        for (const std::string& folder : folders) {
            // Each folder is joined to the test root; a name with no folder behind it is still
            // passed on.
            list.Add(WString((mRoot + "/" + folder).c_str()));
        }
        // The build must succeed even when a listed folder does not exist.
        ASSERT_EQ(LFontFileInfo::BuildFontIndex(list), S_OK);
    }

    static std::string PathOf(const char16_t* family, int32_t style) {
        const ConstRCPtr<LFontFileInfo> entry = LFontFileInfo::FindFamily(family);
        // A missing family gives a readable marker instead of a path, so a failed comparison shows
        // the cause.
        return entry ? Utf8(entry->GetPath(style)) : "(no family)";
    }

    static int32_t IdOf(const char16_t* face, int32_t style) {
        // Goes through a real LFont, so the face lookup and the style mapping are both exercised.
        return LFontFileInfo::GetFileID(LFont::GetFont(face, 9.0f, style));
    }

    std::string mRoot;
    // Lets tests choose the system font face that unknown faces fall back to.
    ScopedTestApplicationServices mServices;
};

TEST_F(FontFileInfoTest, IndexesStylesOfFontFolders) {
    // Files are named in mixed letter case with varied separators, and extensions such as .TTF and
    // .Ttf are indexed too.
    Put("a/Sans.ttf", Font(u"Sans", u"Regular"));
    const std::string bold = Put("a/SANS-BOLD.TTF", Font(u"Sans", u"BOLD"));
    const std::string oblique = Put("a/Sans_Oblique.ttf", Font(u"Sans", u"Oblique"));
    const std::string italic = Put("b/SansItalic.ttf", Font(u"Sans", u"Italic"));
    const std::string boldItalic = Put("b/Sans-BI.Ttf", Font(u"Sans", u"bold italic"));
    // A collection is scanned after every single font, whatever its folder: its style wins.
    const std::string collection = Put("a/Pack.ttc", Collection({{Win(1, u"Serif"), Win(2, u"Regular")},
                                                                 {Win(1, u"Serif"), Win(2, u"Bold")},
                                                                 {Win(1, u"Sans"), Win(2, u"Italic")}}));
    Put("b/Serif.ttf", Font(u"Serif", u"Regular"));
    Put("b/Other.otf", Font(u"Other", u"Regular"));
    // A truncated file and an empty file are skipped without failing the build.
    Put("b/Broken.ttf", Font(u"Sans", u"Regular").substr(0, 20));
    Put("b/Empty.ttf", "");
    // "missing" has no folder under the root, and the build still returns S_OK.
    Build({"a", "b", "missing"});

    // Only Sans and Serif count: the .otf file is not indexed and the broken files add nothing.
    ASSERT_EQ(LFontFileInfo::GetFamilyCount(), 2u);
    const ConstRCPtr<LFontFileInfo> sans = LFontFileInfo::FindFamily(u"Sans");
    ASSERT_TRUE(sans);
    // Sans is index 0 and Serif index 1; the ids checked below follow from these.
    EXPECT_EQ(sans->GetIndex(), 0);
    // An oblique file is a regular style; scanned after "Sans.ttf", it replaced it.
    EXPECT_EQ(Utf8(sans->GetPath(LFontFileInfo::kRegular)), oblique);
    EXPECT_EQ(Utf8(sans->GetPath(LFontFileInfo::kBold)), bold);
    // The collection's third face, Sans Italic, replaced b/SansItalic.ttf because collections are
    // scanned after every single font.
    EXPECT_EQ(Utf8(sans->GetPath(LFontFileInfo::kItalic)), collection);
    EXPECT_EQ(Utf8(sans->GetPath(LFontFileInfo::kBoldItalic)), boldItalic);
    EXPECT_EQ(LFontFileInfo::FindFamily(u"Serif")->GetIndex(), 1);
    // Serif's regular comes from the collection, not b/Serif.ttf, for the same reason.
    EXPECT_EQ(PathOf(u"Serif", LFontFileInfo::kRegular), collection);
    EXPECT_EQ(PathOf(u"Serif", LFontFileInfo::kBold), collection);
    EXPECT_FALSE(LFontFileInfo::FindFamily(u"Other"));
    // Family lookup is case-sensitive.
    EXPECT_FALSE(LFontFileInfo::FindFamily(u"sans"));

    // Ids and paths: index x 4 + style; ids outside the index have no path.
    EXPECT_EQ(IdOf(u"Serif", LFont::kBold | LFont::kUnderline), 5);
    EXPECT_EQ(Utf8(LFontFileInfo::GetFilePath(5)), collection);
    // Id 3 is Sans (index 0) with style 3, bold italic.
    EXPECT_EQ(Utf8(LFontFileInfo::GetFilePath(3)), boldItalic);
    // Two families give ids 0 to 7, so -1 and -4 are below the range and 8 and 9 are past it.
    for (const int32_t outside : {-1, -4, 8, 9}) {
        EXPECT_TRUE(LFontFileInfo::GetFilePath(outside).IsEmpty()) << outside;
    }

    // Rebuilding starts from an empty index.
    Build({"b"});
    // Folder b alone still holds Sans and Serif files, so there are two families again.
    EXPECT_EQ(LFontFileInfo::GetFamilyCount(), 2u);
    // Without the collection from folder a, Sans italic is the single file SansItalic.ttf.
    EXPECT_EQ(PathOf(u"Sans", LFontFileInfo::kItalic), italic);
    LFontFileInfo::EmptyFontIndex();
    EXPECT_EQ(LFontFileInfo::GetFamilyCount(), 0u);
}

TEST_F(FontFileInfoTest, MissingStylesFallBackAndAreKept) {
    // Families named after the styles they have: R regular, B bold, I italic, X bold italic.
    const struct {
        const char16_t* family;
        int32_t requested;
        int32_t chosen;
    } cases[] = {
        {u"BIX", LFontFileInfo::kRegular, LFontFileInfo::kBold},
        {u"IX", LFontFileInfo::kRegular, LFontFileInfo::kItalic},
        {u"X", LFontFileInfo::kRegular, LFontFileInfo::kBoldItalic},
        {u"RIX", LFontFileInfo::kBold, LFontFileInfo::kBoldItalic},
        {u"RI", LFontFileInfo::kBold, LFontFileInfo::kRegular},
        {u"I", LFontFileInfo::kBold, LFontFileInfo::kItalic},
        {u"RBX", LFontFileInfo::kItalic, LFontFileInfo::kBoldItalic},
        {u"RB", LFontFileInfo::kItalic, LFontFileInfo::kRegular},
        {u"B", LFontFileInfo::kItalic, LFontFileInfo::kBold},
        {u"RBI", LFontFileInfo::kBoldItalic, LFontFileInfo::kBold},
        {u"IR", LFontFileInfo::kBoldItalic, LFontFileInfo::kItalic},
        {u"R", LFontFileInfo::kBoldItalic, LFontFileInfo::kRegular},
    };
    // Letter positions match style numbers: R 0, B 1, I 2, X 3.
    const std::u16string letters = u"RBIX";
    const char16_t* subfamilies[] = {u"Regular", u"Bold", u"Italic", u"Bold Italic"};
    // Each family gets one file per letter in its name; the style number in the file name keeps
    // the files of one family apart.
    for (const auto& c : cases) {
        const std::u16string family = c.family;
        for (int32_t style = 0; style < 4; ++style) {
            if (family.find(letters[style]) != std::u16string::npos) {
                Put("f/" + Utf8(family.c_str()) + std::to_string(style) + ".ttf",
                    Font(family, subfamilies[style]));
            }
        }
    }
    Build({"f"});
    // The table gives the fallback orders: regular tries bold, italic, bold italic; bold tries
    // bold italic, regular, italic; italic tries bold italic, regular, bold; bold italic tries
    // bold, italic, regular.
    for (const auto& c : cases) {
        const ConstRCPtr<LFontFileInfo> entry = LFontFileInfo::FindFamily(c.family);
        ASSERT_TRUE(entry) << Utf8(c.family);
        // The expected path is the file of the style that should stand in for the missing one.
        const std::string expected = Utf8(entry->GetPath(c.chosen));
        const int32_t id = IdOf(c.family, c.requested);
        // The id keeps the requested style even though the file comes from another style.
        EXPECT_EQ(id, entry->GetIndex() * 4 + c.requested) << Utf8(c.family) << " " << c.requested;
        EXPECT_EQ(Utf8(LFontFileInfo::GetFilePath(id)), expected) << Utf8(c.family) << " " << c.requested;
        EXPECT_EQ(Utf8(entry->GetPath(c.requested)), expected) << Utf8(c.family) << " " << c.requested;
    }
}

// The tests' own fonts are indexed from the folder fontconfig was given them in.
TEST_F(FontFileInfoTest, IndexesTheFontsTheApplicationAdded) {
    TestSupport::UseTestFonts();
    // Without a folder list the index takes its folders from the platform font configuration,
    // where UseTestFonts put the tests' fonts.
    ASSERT_EQ(LFontFileInfo::BuildFontIndex(), S_OK);
    const ConstRCPtr<LFontFileInfo> dejaVu = LFontFileInfo::FindFamily(u"DejaVu Sans");
    ASSERT_TRUE(dejaVu);
    EXPECT_EQ(Utf8(dejaVu->GetPath(LFontFileInfo::kRegular)), TestSupport::TestFontPath());
    EXPECT_EQ(Utf8(dejaVu->GetPath(LFontFileInfo::kBold)), TestSupport::TestBoldFontPath());
}

TEST_F(FontFileInfoTest, UnknownFacesUseTheSystemFontsFamily) {
    TestSupport::UseTestFonts();
    const std::string system = Put("f/System.ttf", Font(u"System Sans", u"Regular"));
    const std::string dejaVu = Put("f/DejaVu.ttf", Font(u"DejaVu Sans", u"Bold"));
    Put("f/Case.ttf", Font(u"Mixed Case", u"Regular"));
    Build({"f"});

    // Face names match exactly: another letter case is another family.
    mServices->systemFontFace = u"System Sans";
    // "mixed case" is not an indexed family because lookup is case-sensitive, so the font falls
    // back to the system font face, System Sans.
    const RCPtr<LFont> other = LFont::GetFont(u"mixed case", 9.0f, 0);
    EXPECT_EQ(Utf8(LFontFileInfo::GetFilePath(LFontFileInfo::GetFileID(other))), system);
    // A generic system face resolves through fontconfig (to DejaVu Sans in the tests' set).
    mServices->systemFontFace = u"sans-serif";
    // "sans-serif" names no indexed family, so fontconfig resolves it to DejaVu Sans; the only
    // DejaVu file here is bold, and regular falls back to bold.
    EXPECT_EQ(Utf8(LFontFileInfo::GetFilePath(IdOf(u"Nowhere", 0))), dejaVu);
    // A font keeps the family it was resolved to until the index is rebuilt.
    EXPECT_EQ(Utf8(LFontFileInfo::GetFilePath(LFontFileInfo::GetFileID(other))), system);

    // Folder g makes "Mixed Case" a real family, but "other" was resolved against the earlier
    // index.
    Put("g/Case.ttf", Font(u"Mixed Case", u"Regular"));
    Build({"g"});
    // Asking for the old font's id after the rebuild throws a runtime_error whose message names
    // the function, the source file and a line.
    try {
        LFontFileInfo::GetFileID(other);
        // Reached only if GetFileID returned normally.
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_TRUE(std::regex_match(
            e.what(), std::regex("Runtime Error : QV::LFontFileInfo::GetFileID : "
                                 "RIZozivirod/Renderer/FontRenderer/FontFileInfo\\.cpp : Line [0-9]+")))
            << e.what();
    }
}

// The machine's own fonts: every indexed path is a font file of a folder fontconfig scans.
TEST_F(FontFileInfoTest, IndexesTheMachinesFonts) {
    // The machine's configuration rather than the tests' own, kept for the process (faces are
    // remembered by configuration).
    static FcConfig* const machine = FcInitLoadConfigAndFonts();
    // A null configuration means fontconfig could not load the machine's setup, so nothing below
    // can run.
    ASSERT_NE(machine, nullptr);
    // FcConfigReference(nullptr) returns the current configuration with an extra reference. The
    // Restore guard makes it current again and drops that reference on every exit, including a
    // skip or a failed ASSERT.
    FcConfig* const previous = FcConfigReference(nullptr);
    FcConfigSetCurrent(machine);
    struct Restore {
        FcConfig* config;
        ~Restore() {
            FcConfigSetCurrent(config);
            FcConfigDestroy(config);
        }
    } restore{previous};

    WStringArray folders;
    // GTEST_SKIP returns from the test body; the guard still restores the configuration.
    if (Failed(Platform::GetFontFolders(folders))) {
        GTEST_SKIP() << "fontconfig names no font folder";
    }
    ASSERT_EQ(LFontFileInfo::BuildFontIndex(), S_OK);
    // Walks every id of every family; ids whose style has no file give an empty path and are
    // skipped.
    for (uint32_t i = 0; i < LFontFileInfo::GetFamilyCount() * 4; ++i) {
        const std::string path = Utf8(LFontFileInfo::GetFilePath(static_cast<int32_t>(i)));
        if (path.empty()) {
            continue;
        }
        EXPECT_TRUE(std::filesystem::is_regular_file(path)) << path;
        // Only .ttf and .ttc files, in any letter case, may be indexed.
        EXPECT_TRUE(std::regex_match(path, std::regex(".*\\.tt[fc]", std::regex::icase))) << path;
        // The file's own folder, not just a parent of it, must be one of the folders fontconfig
        // names.
        EXPECT_NE(folders.Find(WString(std::filesystem::path(path).parent_path().c_str()), true), -1) << path;
    }
    // A regular DejaVu Sans that fontconfig knows is indexed under its family.
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("DejaVu Sans:style=Book"));
    FcObjectSet* objects = FcObjectSetBuild(FC_FILE, nullptr);
    FcFontSet* fonts = FcFontList(machine, pattern, objects);
    // FcFontList can return null, and an empty set means the font is absent; either way the family
    // check is skipped.
    if (fonts != nullptr && fonts->nfont > 0) {
        EXPECT_TRUE(LFontFileInfo::FindFamily(u"DejaVu Sans"));
    }
    if (fonts != nullptr) {
        FcFontSetDestroy(fonts);
    }
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
}

}  // namespace
}  // namespace QV
