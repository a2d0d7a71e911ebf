// The control factory's XML reader: value types, the string-table elements, failures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <string>

#include "RIZozivirod/ControlBase/ControlFactory.h"
#include "RIZozivirod/ControlBase/DocumentFiles.h"

namespace QV {
namespace {

TEST(SkinReaderTest, AttributeValueTypes) {
    const LControlFactory::AttributeList attributes{{u"A", u"True"}};
    bool flag = true;
    // Names are matched case-sensitively, so "a" does not find "A". A miss returns false and
    // leaves the output as it was.
    EXPECT_FALSE(LControlFactory::GetBoolAttribute(attributes, u"a", flag));
    EXPECT_TRUE(flag);  // absent: unchanged

    const struct {
        const char16_t* text;
        bool expected;
    } bools[] = {{u"True", true},   {u"true", false}, {u"TRUE", false},
                 {u"False", false}, {u"1", false},    {u"", false}};
    for (const auto& c : bools) {
        // The value starts at the opposite of the expected result, so a parse that writes nothing
        // fails. Only the exact text "True" reads as true, but every present attribute returns
        // true.
        bool value = !c.expected;
        EXPECT_TRUE(LControlFactory::GetBoolAttribute({{u"B", c.text}}, u"B", value));
        EXPECT_EQ(value, c.expected) << WString(c.text).ToUTF8().GetString();
    }

    const struct {
        const char16_t* text;
        int32_t expected;
    } ints[] = {
        {u"0x7c04", 31748},
        {u"0x7C04", 31748},
        {u"0X10", 0},
        {u"0x12345", 0x1234},
        {u"0x0009", 9},
        {u"0x", 0},
        {u"0xg1", 0},
        {u"0x1g", 1},
        {u"9", 9},
        {u"  -12px", -12},
        {u"abc", 0},
        {u"99999999999", INT32_MAX},
        {u"-99999999999", INT32_MIN},
    };
    // The lower-case "0x" prefix reads up to four hex digits and stops at the first non-hex
    // character, so "0x12345" gives 0x1234 and "0x1g" gives 1. "0X" gives 0. Decimal text skips
    // leading spaces and stops at the first non-digit. Decimal values out of range clamp to
    // INT32_MAX or INT32_MIN.
    for (const auto& c : ints) {
        EXPECT_EQ(LControlFactory::ParseIntOrHex(c.text), c.expected) << WString(c.text).ToUTF8().GetString();
    }

    const struct {
        const char16_t* text;
        float expected;
    } floats[] = {
        {u"0.5", 0.5f}, {u"-1.25e1", -12.5f}, {u"1,5", 1.0f},      {u"abc", 0.0f},        {u"", 0.0f},
        {u"nan", 0.0f}, {u"-inf", 0.0f},      {u"1e999", FLT_MAX}, {u"-1e999", -FLT_MAX}, {u"1e300", FLT_MAX},
    };
    // Reading stops at a comma, so "1,5" gives 1. NaN and the infinities read as 0. Overflow
    // clamps to plus or minus FLT_MAX, and this includes 1e300, which fits a double but not a
    // float.
    for (const auto& c : floats) {
        EXPECT_EQ(LControlFactory::ParseFloat(c.text), c.expected) << WString(c.text).ToUTF8().GetString();
    }
}

TEST(SkinReaderTest, AttributeNamesMatchWholeAndExactly) {
    // Values longer than the reader's on-stack conversion still arrive whole.
    const std::u16string longText = std::u16string(300, u'x') + u"\u00e9";
    // 100 leading spaces are skipped just like one space; GetIntAttribute below still reads -42.
    const std::u16string longNumber = std::u16string(100, u' ') + u"-42";
    const LControlFactory::AttributeList attributes{
        {u"Width", u"1"},          {u"WidthX", u"2"},           {u"Gr\u00fc\u00dfe", u"\u00e4\U0001F600"},
        {u"\U0001F600", u"smile"}, {u"Long", longText.c_str()}, {u"Number", longNumber.c_str()},
        {u"Width", u"3"},
    };
    const struct {
        const char16_t* name;
        const char16_t* expected;  // null: absent
    } cases[] = {
        {u"Width", u"1"},  // the first of two equal names
        {u"WidthX", u"2"},
        {u"Widt", nullptr},
        {u"width", nullptr},
        {u"Gr\u00fc\u00dfe", u"\u00e4\U0001F600"},
        {u"Grusse", nullptr},
        {u"\U0001F600", u"smile"},
        {u"\xD83D", nullptr},  // half of the pair
        {u"Long", longText.c_str()},
        {u"", nullptr},
    };
    // Each lookup starts from "<unchanged>", so a miss that wrote to the value would show up.
    for (const auto& c : cases) {
        WString value(u"<unchanged>");
        // Only whole, exact names match. A prefix ("Widt"), a different case, an ASCII spelling of
        // the umlaut name, half of a surrogate pair and the empty name all miss. When a name
        // appears twice, the first entry wins.
        EXPECT_EQ(LControlFactory::GetAttribute(attributes, c.name, value), c.expected != nullptr)
            << WString(c.name).ToUTF8().GetString();
        EXPECT_EQ(value, c.expected != nullptr ? c.expected : u"<unchanged>")
            << WString(c.name).ToUTF8().GetString();
    }
    int32_t number = 0;
    EXPECT_TRUE(LControlFactory::GetIntAttribute(attributes, u"Number", number));
    EXPECT_EQ(number, -42);
    // GetDecimalAttribute also takes the first "Width", so it gives 1, not 3.
    EXPECT_TRUE(LControlFactory::GetDecimalAttribute(attributes, u"Width", number));
    EXPECT_EQ(number, 1);
    float factor = 0.0f;
    EXPECT_FALSE(LControlFactory::GetFloatAttribute(attributes, u"Factor", factor));
}

// Each test writes its documents through Testing::DocumentFiles and reads them with a new factory.
class StringDocumentTest : public ::testing::Test {
protected:
    // Reads one string-table document in English.
    void Load(const std::string& xml) {
        // The written file is passed as the application string table with LCID 0x0009. The second
        // name is not one the tests read.
        ASSERT_EQ(factory->LoadStringTables(files.Write("app.xml", xml), u"::NONE", 0x0009), S_OK);
    }
    WString Get(const char16_t* table, const char16_t* id) {
        WString text(u"<none>");
        RCPtr<LStringTable> found = factory->GetStringTable(table);
        if (found) {
            found->GetString(id, text);
        }
        return text;
    }

    Testing::DocumentFiles files;
    RCPtr<LControlFactory> factory = LControlFactory::Create(u"App");
};

TEST_F(StringDocumentTest, TextsMergeAndRunOnAsTheDocumentSays) {
    Load(R"(<StringTable ID="root">
  <Unknown><StringTable ID="T"><String ID="A"><Locale LCID="0x0009"> one </Locale></String>
    <String><Locale LCID="9">+more</Locale><Locale LCID="0x0007">nicht</Locale></String>
    <String ID="B"><Locale LCID="0x0009">b1</Locale><Locale LCID="0x0009">b2</Locale></String>
  </StringTable></Unknown>
  <StringTable ID="T"><String ID="C"><Locale LCID="0x0009">c&amp;&#x263A;</Locale></String></StringTable>
</StringTable>)");
    // The document element is never read, whatever its name.
    EXPECT_FALSE(factory->GetStringTable(u"root"));
    // A String without ID continues the one before; repeated matches join; tables of one ID merge.
    EXPECT_EQ(Get(u"T", u"A"), u" one +more");
    // Two Locale elements with the same LCID are joined in order. LCID "9" matches as well as
    // "0x0009", while the 0x0007 text above is skipped.
    EXPECT_EQ(Get(u"T", u"B"), u"b1b2");
    // The entity and the character reference are decoded before the text is stored.
    EXPECT_EQ(Get(u"T", u"C"), u"c&\u263A");
    // The only warning is for Unknown, and the table nested inside it is still read: "A" comes
    // from there.
    EXPECT_EQ(factory->GetReaderWarnings().GetCount(), 1u);  // the unknown element
}

// Longer than the pieces the reader hands expat at a time: texts, multi-byte characters and line
// numbers run on across the pieces' ends.
TEST_F(StringDocumentTest, ALongDocumentReadsAsOne) {
    std::string xml = "<Doc>\n<StringTable ID=\"T\">\n";
    int32_t count = 0;
    // Adds strings until the document passes 200000 bytes; count ends as the number of strings
    // added.
    for (; xml.size() < 200000; ++count) {
        xml += "<String ID=\"S" + std::to_string(count) + "\"><Locale LCID=\"9\">\u00e9\u263A" +
               std::to_string(count) + "</Locale></String>\n";
    }
    Load(xml + "</StringTable></Doc>");
    EXPECT_EQ(Get(u"T", u"S0"), u"\u00e9\u263A0");
    const std::string number = std::to_string(count - 1);
    const WString last = WString(u"S") + WString(number.c_str());
    const WString lastText = WString(u"\u00e9\u263A") + WString(number.c_str());
    EXPECT_EQ(Get(u"T", last.GetString()), lastText);
    EXPECT_TRUE(factory->GetLastErrorText().IsEmpty());

    // A new factory, so tables and error state start empty. It then reads the same long document
    // with a broken close tag appended.
    factory = LControlFactory::Create(u"App");
    Load(xml + "<String ID=\"B\"><Locale LCID=\"9\">b</Locale></Strin>\n</StringTable></Doc>");
    EXPECT_EQ(Get(u"T", last.GetString()), lastText);
    EXPECT_EQ(factory->GetLastErrorText(), u"mismatched tag");
    // The broken tag follows every newline in xml, so it sits on the line one past their count.
    EXPECT_EQ(factory->GetLastErrorLine(),
              static_cast<int32_t>(std::count(xml.begin(), xml.end(), '\n')) + 1);
}

TEST_F(StringDocumentTest, MalformedDocumentsKeepWhatWasReadBeforeTheError) {
    Load(
        "<Doc>\n<StringTable ID=\"T\"><String ID=\"A\"><Locale LCID=\"9\">a</Locale></String>\n"
        "<String ID=\"B\"><Locale LCID=\"9\">b</Locale></Strin>\n</StringTable></Doc>");
    EXPECT_EQ(Get(u"T", u"A"), u"a");
    // B's Locale closed before the bad tag, so its text is kept.
    EXPECT_EQ(Get(u"T", u"B"), u"b");
    EXPECT_EQ(factory->GetLastErrorText(), u"mismatched tag");
    EXPECT_EQ(factory->GetLastErrorLine(), 3);

    const struct {
        const char* document;
        const char16_t* error;
    } cases[] = {
        {"", u"no element found"},
        {"   ", u"no element found"},
        {"<Doc><a></Doc>", u"mismatched tag"},
        {"<Doc>\xff</Doc>", u"not well-formed (invalid token)"},
    };
    for (const auto& c : cases) {
        // A new factory for each case, so no error text carries over from an earlier case.
        RCPtr<LControlFactory> fresh = LControlFactory::Create(u"App");
        // The messages are expat's error strings, and a failed parse returns E_FAIL.
        EXPECT_EQ(fresh->ParseXml(c.document, static_cast<int32_t>(std::string(c.document).size())), E_FAIL);
        EXPECT_EQ(fresh->GetLastErrorText(), c.error);
    }
    // An empty document file is a failed parse, not a text to count the length of.
    EXPECT_EQ(factory->LoadSkins(files.Write("empty.xml", "")), E_FAIL);
    // A path that does not exist fails the same way as an empty file.
    EXPECT_EQ(factory->LoadSkins(u"/nonexistent/skins.xml"), E_FAIL);
}

}  // namespace
}  // namespace QV
