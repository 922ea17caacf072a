// The virtual-key table: each key once in each direction, and its copied keysym numbers equal
// the X protocol's own (checked against the X headers where they are installed).
#include "triggers/vk_keysym_table.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>

#if __has_include(<X11/keysym.h>) && __has_include(<X11/XF86keysym.h>)
#include <X11/XF86keysym.h>
#include <X11/keysym.h>
// The macro is defined only when both X headers exist, and it gates the test that compares with
// their constants.
#define VEMARIS_HAVE_X_KEYSYMS 1
#endif

namespace vemaris {
namespace {

// Each row's virtual key and each of its keysyms must appear only once in the whole table, and
// every lookup must lead back to the same row.
TEST(VkKeysymTable, EveryKeyMapsBothWaysToItself)
{
    std::set<std::uint16_t> codes;
    std::set<std::uint32_t> keysyms;
    for (const VirtualKeyRow& row : VirtualKeyTable()) {
        SCOPED_TRACE(row.virtualKey);
        // insert returns false in .second when the value is already in the set, which is how a
        // repeat is caught.
        EXPECT_TRUE(codes.insert(row.virtualKey).second) << "code listed twice";
        EXPECT_NE(row.keysym, 0u);
        EXPECT_TRUE(keysyms.insert(row.keysym).second) << "keysym used twice";
        // A row's plain keysym maps back to its key with the extended flag cleared.
        EXPECT_EQ(VirtualKeyForKeysym(row.keysym), (VirtualKey{row.virtualKey, false}));
        EXPECT_EQ(KeysymForVirtualKey(row.virtualKey, false), row.keysym);
        if (row.extendedKeysym != 0) {
            EXPECT_TRUE(keysyms.insert(row.extendedKeysym).second) << "keysym used twice";
            // The extended keysym maps back with the flag set, and both sets of keysyms share one
            // uniqueness check.
            EXPECT_EQ(VirtualKeyForKeysym(row.extendedKeysym), (VirtualKey{row.virtualKey, true}));
            EXPECT_EQ(KeysymForVirtualKey(row.virtualKey, true), row.extendedKeysym);
        } else {
            // A row with no extended keysym answers a request for the extended form with its plain
            // keysym.
            EXPECT_EQ(KeysymForVirtualKey(row.virtualKey, true), row.keysym);
        }
    }
    // Digits, letters, number pad, F1-F24 and the named keys.
    EXPECT_GE(codes.size(), 70u + 60u);
}

// Codes missing from the table, modifier and menu codes among them, give keysym 0 in both forms.
// This holds also above 0xFF, where the 16-bit code has no table row. Keysyms without a row give
// no key.
TEST(VkKeysymTable, ModifiersAndUnknownCodesHaveNoKey)
{
    for (const int code : {0x00, 0x01, 0x10, 0x11, int{kVkMenu}, 0x3A, 0x40, 0x88, 0xFF, 0x100, 0xFFFF}) {
        const auto vk = static_cast<std::uint16_t>(code);
        EXPECT_EQ(KeysymForVirtualKey(vk, false), 0u) << code;
        EXPECT_EQ(KeysymForVirtualKey(vk, true), 0u) << code;
    }
    for (std::uint32_t keysym : {0u, 0xffe1u /* Shift_L */, 0xffe9u /* Alt_L */, 0x20acu, 0xffffffu}) {
        EXPECT_FALSE(VirtualKeyForKeysym(keysym).has_value()) << keysym;
    }
}

// The uppercase keysym also finds the letter key, even though the table's own keysym for 0x41 is
// lowercase XK_a, as the X header test below expects.
TEST(VkKeysymTable, UpperCaseLettersNameTheLetterKey)
{
    EXPECT_EQ(VirtualKeyForKeysym(0x41), (VirtualKey{0x41, false}));  // A
    EXPECT_EQ(VirtualKeyForKeysym(0x5a), (VirtualKey{0x5A, false}));  // Z
}

#ifdef VEMARIS_HAVE_X_KEYSYMS
// For the cursor-block codes the plain form gives the number-pad keysym (KP_Prior) and the
// extended form gives the dedicated key (Prior). kVkSnapshot gives XK_Print in both forms.
TEST(VkKeysymTable, KeysymNumbersAreTheXProtocols)
{
    struct Case {
        std::uint16_t vk;
        bool extended;
        std::uint32_t keysym;
    };
    const Case cases[] = {
        {0x08, false, XK_BackSpace},    {0x09, false, XK_Tab},          {0x0C, false, XK_KP_Begin},
        {0x0C, true, XK_Clear},         {0x0D, false, XK_Return},       {0x0D, true, XK_KP_Enter},
        {0x13, false, XK_Pause},        {0x14, false, XK_Caps_Lock},    {0x15, false, XK_Hiragana_Katakana},
        {0x19, false, XK_Zenkaku_Hankaku}, {0x1B, false, XK_Escape},    {0x1C, false, XK_Henkan},
        {0x1D, false, XK_Muhenkan},     {0x20, false, XK_space},        {0x21, false, XK_KP_Prior},
        {0x21, true, XK_Prior},         {0x22, false, XK_KP_Next},      {0x22, true, XK_Next},
        {0x23, false, XK_KP_End},       {0x23, true, XK_End},           {0x24, false, XK_KP_Home},
        {0x24, true, XK_Home},          {0x25, false, XK_KP_Left},      {0x25, true, XK_Left},
        {0x26, false, XK_KP_Up},        {0x26, true, XK_Up},            {0x27, false, XK_KP_Right},
        {0x27, true, XK_Right},         {0x28, false, XK_KP_Down},      {0x28, true, XK_Down},
        {0x29, false, XK_Select},       {0x2B, false, XK_Execute},      {kVkSnapshot, false, XK_Print},
        {kVkSnapshot, true, XK_Print},  {0x2D, false, XK_KP_Insert},    {0x2D, true, XK_Insert},
        {0x2E, false, XK_KP_Delete},    {0x2E, true, XK_Delete},        {0x2F, false, XK_Help},
        {0x30, false, XK_0},            {0x39, false, XK_9},            {0x41, false, XK_a},
        {0x5A, false, XK_z},            {0x5B, true, XK_Super_L},       {0x5C, true, XK_Super_R},
        {0x5D, true, XK_Menu},          {0x5F, false, XF86XK_Sleep},    {0x60, false, XK_KP_0},
        {0x69, false, XK_KP_9},         {0x6A, false, XK_KP_Multiply},  {0x6B, false, XK_KP_Add},
        {0x6C, false, XK_KP_Separator}, {0x6D, false, XK_KP_Subtract},  {0x6E, false, XK_KP_Decimal},
        {0x6F, true, XK_KP_Divide},     {0x70, false, XK_F1},           {0x7B, false, XK_F12},
        {0x87, false, XK_F24},          {0x90, true, XK_Num_Lock},      {0x91, false, XK_Scroll_Lock},
        {0xA6, false, XF86XK_Back},     {0xA7, false, XF86XK_Forward},  {0xA8, false, XF86XK_Refresh},
        {0xA9, false, XF86XK_Stop},     {0xAA, false, XF86XK_Search},   {0xAB, false, XF86XK_Favorites},
        {0xAC, false, XF86XK_HomePage}, {0xAD, false, XF86XK_AudioMute}, {0xAE, false, XF86XK_AudioLowerVolume},
        {0xAF, false, XF86XK_AudioRaiseVolume}, {0xB0, false, XF86XK_AudioNext}, {0xB1, false, XF86XK_AudioPrev},
        {0xB2, false, XF86XK_AudioStop}, {0xB3, false, XF86XK_AudioPlay}, {0xB4, false, XF86XK_Mail},
        {0xB5, false, XF86XK_AudioMedia}, {0xB6, false, XF86XK_Launch0}, {0xB7, false, XF86XK_Launch1},
        {0xBA, false, XK_semicolon},    {0xBB, false, XK_equal},        {0xBC, false, XK_comma},
        {0xBD, false, XK_minus},        {0xBE, false, XK_period},       {0xBF, false, XK_slash},
        {0xC0, false, XK_grave},        {0xDB, false, XK_bracketleft},  {0xDC, false, XK_backslash},
        {0xDD, false, XK_bracketright}, {0xDE, false, XK_apostrophe},   {0xE2, false, XK_less},
    };
    for (const Case& c : cases) {
        // Failures print the virtual key in hex, the way the table lists the codes.
        EXPECT_EQ(KeysymForVirtualKey(c.vk, c.extended), c.keysym) << std::hex << c.vk << " ext " << c.extended;
    }
    // The separate print-key constant must agree with the table and with X.
    EXPECT_EQ(kKeysymPrint, static_cast<std::uint32_t>(XK_Print));
}
#endif

}  // namespace
}  // namespace vemaris
