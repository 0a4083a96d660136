// What the line sends made safe to show: controls, escapes, separators, bidirectional controls and bad UTF-8
// as visible codes; markup characters as entities for a notification's body.
#include "analyser/appels/nettoyage.h"

#include <gtest/gtest.h>

using namespace appels;

namespace {

TEST(Nettoyage, TableDesCas) {
    const std::pair<std::string, std::string> table[] = {
        {"DUPONT", "DUPONT"},
        {"Ren\xC3\xA9"
         "e",
         "Ren\xC3\xA9"
         "e"},                                                      // UTF-8 kept
        {"\x1B[2J\x1B]0;titre\x07", "\\x1B[2J\\x1B]0;titre\\x07"},  // terminal escapes
        {"a\nb\rc\td", "a\\x0Ab\\x0Dc\\x09d"},
        {"\x7F", "\\x7F"},
        {"\xC2\x9B"
         "31m",
         "\\xC2\\x9B31m"},  // C1 CSI in UTF-8
        {"\x9B", "\\x9B"},  // a lone byte, not UTF-8
        {"\xE2\x80\xAE"
         "evil",
         "\\xE2\\x80\\xAEevil"},                   // right-to-left override
        {"\xE2\x80\xA8", "\\xE2\\x80\\xA8"},       // line separator
        {"\xC0\xAF", "\\xC0\\xAF"},                // overlong
        {"\xED\xA0\x80", "\\xED\\xA0\\x80"},       // surrogate
        {"\xF0\x9F\x93\x9E", "\xF0\x9F\x93\x9E"},  // a telephone sign, kept
        {"\xE2\x82", "\\xE2\\x82"},                // cut short
        {std::string("a\0b", 3), "a\\x00b"},
    };
    for (const auto& [brut, vu] : table) EXPECT_EQ(visible(brut), vu) << vu;
}

TEST(Nettoyage, BalisageDeNotification) {
    EXPECT_EQ(pour_balisage("<b>A&B</b>\x1B"), "&lt;b&gt;A&amp;B&lt;/b&gt;\\x1B");
    EXPECT_EQ(pour_balisage("<img src=x>"), "&lt;img src=x&gt;");
}

}  // namespace
