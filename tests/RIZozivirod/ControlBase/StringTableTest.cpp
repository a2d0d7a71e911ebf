/*
 * Tests the string table on its own and as the control factory loads it from string-table
 * documents. It covers exact, case-sensitive lookup, the add-or-replace results of SetString,
 * ordinal sorting and prefix queries, and the language chain chosen from the application document
 * and reused for the framework document. It also covers how control tables are keyed and handed
 * out. Small helpers build one-string documents and read back the TEXT entry, and
 * Testing::DocumentFiles writes each document to a file whose path LoadStringTables then takes.
 * Each test builds its own factory or table, so no table state carries from one test to the next.
 */
#include "RIZozivirod/ControlBase/StringTable.h"

#include <gtest/gtest.h>

#include <string>

#include "RIZozivirod/ControlBase/ControlFactory.h"
#include "RIZozivirod/ControlBase/DocumentFiles.h"

namespace QV {
namespace {

using StringEntries = Array<LStringTable::Entry>;
using Texts = std::initializer_list<std::pair<const char*, const char*>>;

// Joins the ids (the first of each entry) in array order with commas, as UTF-8, so a whole
// ordering can be checked with one string compare; an empty array gives "".
std::string Ids(const StringEntries& entries) {
    std::string text;
    for (uint32_t i = 0; i < entries.GetCount(); ++i) {
        text += (i == 0 ? "" : ",") + std::string(entries.GetAt(i).first.ToUTF8().GetString());
    }
    return text;
}

TEST(StringTableTest, LookupIsExactAndSetReportsAddOrReplace) {
    // The first id ends in a space; the lookups below show that neither a trailing space nor
    // letter case is ignored.
    RCPtr<LStringTable> table = LStringTable::Create({{u"ITEM.02 ", u"spaced"}, {u"Label", u"x"}});
    WString text(u"kept");
    EXPECT_FALSE(table->GetString(u"ITEM.02", text));
    EXPECT_FALSE(table->GetString(u"LABEL", text));
    // Failed lookups leave the out-parameter as it was.
    EXPECT_EQ(text, u"kept");
    EXPECT_TRUE(table->GetString(u"ITEM.02 ", text));
    EXPECT_EQ(text, u"spaced");

    // S_OK when the id is new, S_FALSE when an existing value is replaced, E_INVALIDARG for an
    // empty id, and the empty id adds nothing.
    EXPECT_EQ(table->SetString(u"NEW", u"a"), S_OK);
    EXPECT_EQ(table->SetString(u"NEW", u"b"), S_FALSE);
    EXPECT_EQ(table->SetString(u"", u"c"), E_INVALIDARG);
    EXPECT_TRUE(table->GetString(u"NEW", text));
    EXPECT_EQ(text, u"b");
}

TEST(StringTableTest, SortedEntriesAndPrefixesFollowOrdinalOrder) {
    RCPtr<LStringTable> table = LStringTable::Create({{u"LHK.b", u"2"},
                                                      {u"lhk.c", u"3"},
                                                      {u"LABEL", u"l"},
                                                      {u"LHKX", u"4"},
                                                      {u"LHK.a", u"1"},
                                                      {u"LH", u"0"}});
    StringEntries entries;
    entries.Add({u"stale", u"stale"});
    // The stale entry is gone afterwards, so the call replaces the array's contents instead of
    // appending to them.
    EXPECT_EQ(table->GetSortedEntries(entries), S_OK);
    // Ordinal order compares UTF-16 code units: every uppercase id sorts before "lhk.c", "LH"
    // precedes its longer extensions, and '.' (0x2E) precedes 'X' (0x58), so "LHK.b" comes before
    // "LHKX".
    EXPECT_EQ(Ids(entries), "LABEL,LH,LHK.a,LHK.b,LHKX,lhk.c");
    // The prefix match is ordinal and case-sensitive too: "lhk.c" and the shorter "LH" drop out,
    // while "LHKX" stays because the prefix need not end at a dot.
    EXPECT_EQ(table->GetEntriesWithPrefix(u"LHK", entries), S_OK);
    EXPECT_EQ(Ids(entries), "LHK.a,LHK.b,LHKX");
    EXPECT_EQ(entries.GetAt(0).second, u"1");

    // An empty table still succeeds and clears the array it is given.
    EXPECT_EQ(LStringTable::Create()->GetSortedEntries(entries), S_OK);
    EXPECT_EQ(entries.GetCount(), 0u);
}

// One text in several languages, in a table of a string-table document.
std::string Document(const std::string& tableId, Texts texts) {
    // The string id is always TEXT, and each pair becomes one Locale element with its LCID
    // attribute written verbatim, so decimal, hex and lowercase-hex spellings reach the parser
    // unchanged.
    std::string xml =
        "<Velkor_StringTable_Definitions><Application Name=\"PresetEditor\">"
        "<StringTable ID=\"" +
        tableId + "\"><String ID=\"TEXT\">";
    for (const auto& [lcid, text] : texts) {
        xml += std::string("<Locale LCID=\"") + lcid + "\">" + text + "</Locale>";
    }
    return xml + "</String></StringTable></Application></Velkor_StringTable_Definitions>";
}

// Returns the TEXT string, or an empty string when the table is null or has no TEXT entry.
WString Text(const RCPtr<LStringTable>& table) {
    WString text;
    if (table) {
        table->GetString(u"TEXT", text);
    }
    return text;
}

TEST(StringTableTest, LanguageChainOfTheApplicationDocument) {
    const struct {
        int32_t lcid;
        Texts texts;
        const char16_t* expected;
        int32_t effective;
    } cases[] = {
        {0x0407, {{"0x0009", "en"}, {"0x0007", "de"}, {"0x0407", "de-DE"}}, u"de-DE", 0x0407},
        {0x0C07, {{"0x0009", "en"}, {"0x0007", "de"}}, u"de", 0x0007},
        {0x0809, {{"0x0009", "en"}}, u"en", 0x0009},
        {0x0411, {{"0x0009", "en"}, {"0x0007", "de"}}, u"en", 0x0009},
        // Taiwan, Hong Kong and Macao read Chinese Traditional, then English.
        {0x0404, {{"0x0009", "en"}, {"0x7c04", "zh-Hant"}, {"0x0004", "zh"}}, u"zh-Hant", 0x7C04},
        {0x0C04, {{"0x0009", "en"}, {"0x7C04", "zh-Hant"}}, u"zh-Hant", 0x7C04},
        {0x1404, {{"0x0009", "en"}, {"31748", "zh-Hant"}}, u"zh-Hant", 0x7C04},
        {0x0404, {{"0x0009", "en"}, {"0x0004", "zh"}}, u"en", 0x0009},
        // Decimal and hexadecimal LCIDs name the same language.
        {0x0009, {{"9", "nine"}}, u"nine", 0x0009},
    };
    // Traces: 0x0C07 has no exact entry and falls to 0x0007; 0x0809 falls to 0x0009; 0x0411 finds
    // neither of its own and ends at 0x0009; "31748" is 0x7C04 written in decimal; the last 0x0404
    // case shows that 0x0004 alone does not serve it, so it falls to English.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lcid);
        Testing::DocumentFiles files;
        // The leading bar gives an empty parent class, and this table comes back as the
        // application table; the application name comes from the Application element, not from the
        // "Other" passed to Create.
        const WString app = files.Write("app.xml", Document("|PresetEditor", c.texts));
        // The framework document has the same languages, so it keeps the language chosen.
        const WString framework = files.Write("fw.xml", Document("Framework", c.texts));
        RCPtr<LControlFactory> factory = LControlFactory::Create(u"Other");
        EXPECT_EQ(factory->LoadStringTables(app, framework, c.lcid), S_OK);
        EXPECT_EQ(factory->GetApplicationName(), u"PresetEditor");
        EXPECT_EQ(Text(factory->GetApplicationStringTable()), c.expected);
        EXPECT_EQ(factory->GetWantedLCID(), c.effective);
    }
}

TEST(StringTableTest, FrameworkDocumentFollowsTheApplicationsLanguage) {
    const struct {
        Texts app;
        Texts framework;
        const char16_t* expected;
    } cases[] = {
        // The application's English decides, even where the framework has the user's language.
        {{{"0x0009", "en"}}, {{"0x0009", "fw-en"}, {"0x0007", "fw-de"}}, u"fw-en"},
        {{{"0x0009", "en"}, {"0x0007", "de"}}, {{"0x0009", "fw-en"}, {"0x0007", "fw-de"}}, u"fw-de"},
        {{{"0x0009", "en"}, {"0x0007", "de"}}, {{"0x0009", "fw-en"}}, u"fw-en"},
    };
    // Every case asks for 0x0407. The application's languages fix the effective LCID and the
    // framework text follows it: an English-only application gives fw-en, and a German application
    // with an English-only framework also gives fw-en.
    for (const auto& c : cases) {
        Testing::DocumentFiles files;
        RCPtr<LControlFactory> factory = LControlFactory::Create(u"PresetEditor");
        EXPECT_EQ(
            factory->LoadStringTables(files.Write("app.xml", Document("|PresetEditor", c.app)),
                                      files.Write("fw.xml", Document("Framework", c.framework)), 0x0407),
            S_OK);
        EXPECT_EQ(Text(factory->GetFrameworkStringTable()), c.expected);
    }
}

TEST(StringTableTest, TableIdsAndCopiesHandedOut) {
    Testing::DocumentFiles files;
    // Control tables are keyed "parent class|name"; the second id has the application name before
    // the bar.
    const WString app =
        files.Write("app.xml",
                    "<Doc><Application Name=\"PresetEditor\">"
                    "<StringTable ID=\"PresetEditor.DialogAbout|labelProduct\"><String ID=\"LABEL\">"
                    "<Locale LCID=\"0x0009\">Product</Locale></String></StringTable>"
                    "<StringTable ID=\"PresetEditor|dialogAbout\"><String ID=\"LABEL\"><Locale "
                    "LCID=\"0x0009\">About</Locale>"
                    "</String></StringTable></Application></Doc>");
    const WString missing(u"::NO_SUCH_DOCUMENT");
    RCPtr<LControlFactory> factory = LControlFactory::Create(u"PresetEditor");
    // A missing framework document name still returns S_OK and leaves no framework table.
    ASSERT_EQ(factory->LoadStringTables(app, missing, 0x0009), S_OK);

    WString text;
    RCPtr<LStringTable> label = factory->GetControlStringTable(u"PresetEditor.DialogAbout", u"labelProduct");
    ASSERT_TRUE(label);
    EXPECT_TRUE(label->GetString(u"LABEL", text));
    EXPECT_EQ(text, u"Product");
    // An empty parent class is replaced by the application name, so this finds
    // "PresetEditor|dialogAbout".
    RCPtr<LStringTable> dialog = factory->GetControlStringTable(u"", u"dialogAbout");
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(dialog->GetString(u"LABEL", text));
    EXPECT_EQ(text, u"About");
    // Tables match on the whole id, so the same name under another class finds nothing.
    EXPECT_FALSE(factory->GetControlStringTable(u"PresetEditor.Other", u"labelProduct"));
    EXPECT_FALSE(factory->GetFrameworkStringTable());

    // A table handed out is a copy: changing it, or loading more, leaves the other alone.
    label->SetString(u"LABEL", u"changed");
    // The second load merges into the stored table, adding TOOLTIP beside LABEL, whose stored
    // value stays "Product" although label was changed; its LCID is written in decimal.
    ASSERT_EQ(factory->LoadStringTables(
                  files.Write("more.xml",
                              "<Doc><StringTable ID=\"PresetEditor.DialogAbout|labelProduct\">"
                              "<String ID=\"TOOLTIP\"><Locale LCID=\"9\">tip</Locale></String>"
                              "</StringTable></Doc>"),
                  missing, 0x0009),
              S_OK);
    // label was handed out before the second load, so it does not see the added string.
    EXPECT_FALSE(label->GetString(u"TOOLTIP", text));
    RCPtr<LStringTable> again = factory->GetControlStringTable(u"PresetEditor.DialogAbout", u"labelProduct");
    EXPECT_TRUE(again->GetString(u"LABEL", text));
    EXPECT_EQ(text, u"Product");
    EXPECT_TRUE(again->GetString(u"TOOLTIP", text));
}

TEST(StringTableTest, AControlsTableIdIsTheWholeJoinedId) {
    // Each table's one text is its own id.
    const char* const ids[] = {"P|a", "P|ab",  "P|",          "P|a|b",         "P",
                               "Q|a", "App|x", "P\xC3\xBF|a", "P|\xEF\xBF\xBD"};
    // Each table holds one string N whose text is its own id, so a lookup's text shows which table
    // was found.
    std::string document = "<Doc>";
    for (const char* id : ids) {
        document += std::string("<StringTable ID=\"") + id + "\"><String ID=\"N\"><Locale LCID=\"9\">" + id +
                    "</Locale></String></StringTable>";
    }
    document += "</Doc>";
    Testing::DocumentFiles files;
    // The document has no Application element, so an empty parent class uses "App" from Create.
    RCPtr<LControlFactory> factory = LControlFactory::Create(u"App");
    ASSERT_EQ(factory->LoadStringTables(files.Write("app.xml", document), u"::NONE", 0x0009), S_OK);
    const struct {
        const char16_t* parentClass;
        const char16_t* name;
        const char16_t* expected;  // null: no table
    } cases[] = {
        {u"P", u"a", u"P|a"},
        {u"P", u"ab", u"P|ab"},
        {u"P", u"", u"P|"},
        {u"P|a", u"b", u"P|a|b"},
        {u"P", u"a|b", u"P|a|b"},
        {u"", u"x", u"App|x"},
        {u"P\u00FF", u"a", u"P\u00FF|a"},
        {u"P", u"\uFFFD", u"P|\uFFFD"},
        {u"P", u"abc", nullptr},
        {u"P", u"A", nullptr},
        {u"Q", u"", nullptr},
        {u"", u"", nullptr},
        {u"P|", u"", nullptr},
    };
    // The join is plain concatenation with one bar and no escaping: "P|a"+"b" and "P"+"a|b" both
    // reach "P|a|b", an empty name gives "P|", "" + "" gives "App|", which no table has, and "P|"
    // + "" gives "P||", also absent. Ids written as UTF-8 in the document match the UTF-16 class
    // and name given here.
    for (const auto& c : cases) {
        SCOPED_TRACE(WString(c.parentClass).ToUTF8().GetString() + std::string(" / ") +
                     WString(c.name).ToUTF8().GetString());
        const RCPtr<LStringTable> table = factory->GetControlStringTable(c.parentClass, c.name);
        // A null expected value means no table at all, not an empty one.
        ASSERT_EQ(static_cast<bool>(table), c.expected != nullptr);
        if (table) {
            WString text;
            EXPECT_TRUE(table->GetString(u"N", text));
            EXPECT_EQ(text, c.expected);
        }
    }
}

TEST(StringTableTest, MissingDocumentFileRaisesAndMissingResourceAddsNothing) {
    RCPtr<LControlFactory> factory = LControlFactory::Create(u"PresetEditor");
    // A missing "::" name returns S_OK and adds no table, while a missing file path throws
    // std::runtime_error.
    EXPECT_EQ(factory->LoadStringTables(u"::NONE", u"::NONE.XML", 0x0009), S_OK);
    EXPECT_FALSE(factory->GetApplicationStringTable());
    EXPECT_THROW(factory->LoadStringTables(u"/nonexistent/app.xml", u"::NONE", 0x0009), std::runtime_error);
}

}  // namespace
}  // namespace QV
