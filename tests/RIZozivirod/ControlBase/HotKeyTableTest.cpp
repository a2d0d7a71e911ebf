/*
 * Tests a hot-key table that binds parsed key codes to command names. Bindings are either added
 * one at a time or loaded from name/key-text entries or from a string table, filtered by a prefix.
 * Each test builds a fresh table, fills it, then reads it back through FindCommand, GetKeys and
 * HasCommand, so every lookup depends on the key equality that KeyCodeTest checks. A key maps to
 * at most one command, while a command can hold several keys.
 */
#include "RIZozivirod/ControlBase/HotKeyTable.h"

#include "RIZozivirod/ControlBase/StringTable.h"
#include "RIZozivirod/Utilities/Storage/Utf8Text.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>

namespace QV {
namespace {

using ::TestSupport::Utf8;

// Turns (name, key text) pairs into table entries in the given order, so the loading test can list
// its entries inline.
Array<LHotKeyTable::Entry> HotKeyEntries(
    std::initializer_list<std::pair<const char16_t*, const char16_t*>> entries) {
    Array<LHotKeyTable::Entry> out;
    for (const auto& [id, text] : entries) {
        out.Add({id, text});
    }
    return out;
}

TEST(HotKeyTableTest, AKeyIsBoundToOneCommandOnly) {
    LHotKeyTable table;
    const KeyCode ctrlC = KeyCode::Parse(u"Ctrl+VKEY_C");
    const KeyCode insert = KeyCode::Parse(u"Ctrl+VKEY_INSERT");
    EXPECT_EQ(table.AddBinding(ctrlC, u"NID_EDIT_COPY_REQ"), S_OK);
    EXPECT_EQ(table.AddBinding(insert, u"NID_EDIT_COPY_REQ"), S_OK);
    // Once a key is bound it is refused, whether the new command differs or is the same one again;
    // an empty command name is refused too.
    EXPECT_EQ(table.AddBinding(ctrlC, u"NID_OTHER_REQ"), E_INVALIDARG);
    EXPECT_EQ(table.AddBinding(ctrlC, u"NID_EDIT_COPY_REQ"), E_INVALIDARG);
    EXPECT_EQ(table.AddBinding(KeyCode::Parse(u"VKEY_F1"), u""), E_INVALIDARG);
    // A character matches whatever Ctrl says, so 'a' with Ctrl is already taken by 'a'.
    EXPECT_EQ(table.AddBinding(KeyCode(u'a', 0), u"NID_A"), S_OK);
    EXPECT_EQ(table.AddBinding(KeyCode(u'a', KeyCode::kCtrl), u"NID_OTHER_REQ"), E_INVALIDARG);

    // Side bits do not take part in matching: the binding came from Ctrl+VKEY_C with no side, yet
    // a lookup with RightCtrl set still finds it.
    EXPECT_EQ(Utf8(table.FindCommand(KeyCode(0x43, true, 0, KeyCode::kCtrl | KeyCode::kRightCtrl))),
              "NID_EDIT_COPY_REQ");
    // Shift on a character is ignored as well, so 'a' with Shift finds the binding made for plain
    // 'a'.
    EXPECT_EQ(Utf8(table.FindCommand(KeyCode(u'a', KeyCode::kShift))), "NID_A");
    // A key-up event (second argument false) for the same key and Ctrl finds nothing, and neither
    // does an empty key code.
    EXPECT_TRUE(table.FindCommand(KeyCode(0x43, false, 1, KeyCode::kCtrl)).IsEmpty());
    EXPECT_TRUE(table.FindCommand(KeyCode()).IsEmpty());

    // Keys come back in the order they were bound.
    const Array<KeyCode> keys = table.GetKeys(u"NID_EDIT_COPY_REQ");
    ASSERT_EQ(keys.GetCount(), 2u);
    EXPECT_EQ(keys.GetAt(0).GetCode(), ctrlC.GetCode());
    EXPECT_EQ(keys.GetAt(1).GetCode(), insert.GetCode());
    EXPECT_EQ(table.GetKeys(u"NID_OTHER_REQ").GetCount(), 0u);
    EXPECT_EQ(table.GetKeys(u"").GetCount(), 0u);

    EXPECT_TRUE(table.HasCommand(u"NID_EDIT_COPY_REQ"));
    EXPECT_FALSE(table.HasCommand(u"NID_OTHER_REQ"));
    EXPECT_FALSE(table.HasCommand(u""));
}

TEST(HotKeyTableTest, LoadsTheEntriesOfItsPrefixFollowedByADot) {
    // GHK_WIN and GHKX both begin with GHK but have no dot right after it, so a GHK load takes
    // neither of them.
    const Array<LHotKeyTable::Entry> entries = HotKeyEntries({
        {u"GHK.NID_EDIT_COPY_REQ", u"Ctrl+VKEY_C"},
        {u"GHK.NID_EDIT_PASTE_REQ", u"Ctrl+VKEY_V"},
        {u"GHK.NID_EDIT_PASTE_REQ2", u"ctrl+vkey_v"},  // already bound: passed over
        {u"GHK.SUB.NID_HELP_REQ", u"VKEY_F1"},         // the command follows the last dot
        {u"GHK.NID_EMPTY_REQ", u""},                   // names no key
        {u"GHK.NID_BIG_REQ", u"[65601]"},              // names no character
        {u"GHK.", u"VKEY_F2"},                         // no command
        {u"GHK_WIN.NID_APP_EXIT_REQ", u"Alt+VKEY_F4"},
        {u"GHKX.NID_X_REQ", u"VKEY_F3"},
        {u"LHK.NID_LOCAL_REQ", u"VKEY_F5"},
    });
    struct Case {
        const char16_t* prefix;
        std::vector<std::pair<const char16_t*, const char*>> bound;  // key text, command
        std::vector<const char16_t*> commandsWithout;
    };
    // For GHK, the keys of skipped entries (F2, F3, F5, Alt+F4) must stay unbound. The "A" check
    // makes sure that [65601], which is 65536 + 65, was not cut down to [65], the 'A' character.
    const std::vector<Case> cases = {
        {u"GHK",
         {{u"Ctrl+VKEY_C", "NID_EDIT_COPY_REQ"},
          {u"Ctrl+VKEY_V", "NID_EDIT_PASTE_REQ"},
          {u"VKEY_F1", "NID_HELP_REQ"},
          {u"VKEY_F2", ""},
          {u"VKEY_F3", ""},
          {u"VKEY_F5", ""},
          {u"Alt+VKEY_F4", ""},
          {u"A", ""}},
         {u"NID_EDIT_PASTE_REQ2", u"NID_EMPTY_REQ", u"NID_BIG_REQ", u"NID_APP_EXIT_REQ"}},
        {u"GHK_WIN", {{u"Alt+VKEY_F4", "NID_APP_EXIT_REQ"}, {u"Ctrl+VKEY_C", ""}}, {u"NID_EDIT_COPY_REQ"}},
        {u"LHK", {{u"VKEY_F5", "NID_LOCAL_REQ"}}, {u"NID_X_REQ"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Utf8(c.prefix));
        LHotKeyTable table;
        // Entries that get skipped do not make the load fail; it still returns S_OK.
        EXPECT_EQ(table.LoadFromEntries(entries, c.prefix), S_OK);
        for (const auto& [key, command] : c.bound) {
            SCOPED_TRACE(Utf8(key));
            EXPECT_EQ(Utf8(table.FindCommand(KeyCode::Parse(key))), command);
        }
        for (const char16_t* command : c.commandsWithout) {
            EXPECT_FALSE(table.HasCommand(command)) << Utf8(command);
        }
    }
}

TEST(HotKeyTableTest, LoadsFromAStringTable) {
    LHotKeyTable table;
    // A null string table gives E_INVALIDARG.
    EXPECT_EQ(table.LoadFromStringTable(nullptr, u"GHK"), E_INVALIDARG);
    const RCPtr<LStringTable> strings = LStringTable::Create({
        {u"GHK.NID_EDIT_COPY_REQ", u"Ctrl+VKEY_C"},
        {u"GHK_WIN.NID_APP_EXIT_REQ", u"Alt+VKEY_F4"},
        {u"GHK.NID_NOTHING_REQ", u""},
        {u"LABEL", u"Copy"},
    });
    // Only names under "GHK." are taken; LABEL and the entry with empty key text add no bindings.
    EXPECT_EQ(table.LoadFromStringTable(strings, u"GHK"), S_OK);
    EXPECT_EQ(Utf8(table.FindCommand(KeyCode(0x43, true, 0, KeyCode::kCtrl))), "NID_EDIT_COPY_REQ");
    // The stored key has 0x21430000, the same code that parsing "Ctrl+VKEY_C" gives in
    // KeyCodeTest.
    EXPECT_EQ(table.GetKeys(u"NID_EDIT_COPY_REQ").GetAt(0).GetCode(), 0x21430000u);
    EXPECT_FALSE(table.HasCommand(u"NID_APP_EXIT_REQ"));
    EXPECT_FALSE(table.HasCommand(u"NID_NOTHING_REQ"));
    // A second load into the same table adds the GHK_WIN bindings.
    EXPECT_EQ(table.LoadFromStringTable(strings, u"GHK_WIN"), S_OK);
    EXPECT_EQ(Utf8(table.FindCommand(KeyCode::Parse(u"Alt+VKEY_F4"))), "NID_APP_EXIT_REQ");
}

}  // namespace
}  // namespace QV
