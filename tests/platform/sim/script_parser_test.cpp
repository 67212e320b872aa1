// Headless script parsing: commands with their line numbers, and the first bad line as the error.
#include "platform/sim/script_parser.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace mivo::platform::sim::testing {
namespace {

using ::testing::HasSubstr;

// The input mixes CRLF and LF endings, a leading comment, a blank line, leading spaces, a tab
// separator and a trailing comment, so the expected fields show how the parser normalises each of
// them.
TEST(ScriptParse, ReadsCommandsSkippingCommentsBlankLinesAndCarriageReturns) {
    auto parsed = ParseScript(
        "# start\r\n"
        "\r\n"
        "  click\tmain 769 10   # the close button\r\n"
        "dblclick main -3 4\n"
        "key devcheck escape\n"
        "wait 700\n"
        "tray rpress\n"
        "menu exit\n"
        "second-copy\n"
        "mouse refuse c0\n"
        "mouse version 0x0105\n"
        "screenshot reset after-reset");
    // The streamed message is only evaluated when the assertion fails, so Text() is never called
    // on an empty error.
    ASSERT_FALSE(parsed.error) << parsed.error->Text();
    const auto& c = parsed.commands;
    ASSERT_EQ(c.size(), 10u);
    // Line numbers start at one and count the skipped comment and blank lines, so the click on the
    // third physical line reports 3.
    EXPECT_EQ(c[0].line, 3);
    // The stored text keeps the command with its tab and runs of spaces reduced to single spaces
    // and with the trailing comment and spaces removed.
    EXPECT_EQ(c[0].text, "click main 769 10");
    EXPECT_EQ(c[0].op, ScriptOp::Click);
    EXPECT_EQ(c[1].op, ScriptOp::DoubleClick);
    EXPECT_EQ(c[1].x, -3);
    EXPECT_EQ(c[2].key, WindowCommand::Escape);
    EXPECT_EQ(c[2].window, "devcheck");
    EXPECT_EQ(c[3].ms, 700);
    // The word "rpress" maps to the right-button press event.
    EXPECT_EQ(c[4].tray, TrayEvent::RightDown);
    EXPECT_EQ(c[5].menu_command, kMenuExit);
    EXPECT_EQ(c[6].op, ScriptOp::SecondCopy);
    EXPECT_EQ(c[7].mouse, MouseOp::Refuse);
    EXPECT_EQ(c[7].value, 0xC0);
    EXPECT_EQ(c[8].value, 0x105);
    // The parser appends ".png" to the screenshot name.
    EXPECT_EQ(c[9].name, "after-reset.png");
    // The last line has no newline after it and is still parsed, keeping its own line number of
    // 12.
    EXPECT_EQ(c[9].line, 12);
}

// Each case is one bad line that the runner fails on, paired with a fragment that the error
// message must contain.
TEST(ScriptParse, BadLineNamesItsLineAndNothingRuns) {
    struct Case {
        const char* line;
        const char* message;
    };
    const Case cases[] = {
        {"clik main 1 2", "unknown command 'clik'"},
        {"click main 1", "'click' takes W X Y"},
        {"click main 1 2 3", "'click' takes W X Y"},
        {"click mian 1 2", "unknown window 'mian'"},
        {"down main x 2", "bad x coordinate 'x'"},
        {"move main 1 2.5", "bad y coordinate '2.5'"},
        {"wait -5", "bad wait '-5'"},
        {"wait 10ms", "bad wait '10ms'"},
        {"wait 99999999999999999999", "bad wait"},
        {"key main space", "unknown key 'space'"},
        {"tray middle", "unknown tray event 'middle'"},
        {"menu quit", "unknown menu command 'quit'"},
        {"second-copy now", "takes no arguments"},
        {"memory now", "'memory' takes no arguments"},
        {"mouse", "'mouse' takes"},
        {"mouse wiggle", "unknown mouse action 'wiggle'"},
        {"mouse unplug now", "takes no more arguments"},
        {"mouse refuse XYZ", "bad command byte 'XYZ'"},
        {"mouse refuse 1C0", "bad command byte '1C0'"},
        {"mouse refuse -1", "bad command byte '-1'"},
        {"mouse refuse 0x-1", "bad command byte '0x-1'"},
        {"mouse refuse +1", "bad command byte '+1'"},
        {"mouse version 70000", "bad version '70000'"},
        {"screenshot main", "'screenshot' takes W NAME"},
        {"screenshot main ../outside", "bad screenshot name"},
        {"screenshot main ..", "bad screenshot name"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        auto parsed = ParseScript(std::string("# header\n\nwait 10\n") + c.line + "\nwait 10\n");
        ASSERT_TRUE(parsed.error.has_value());
        EXPECT_EQ(parsed.error->line, 4);
        EXPECT_THAT(parsed.error->message, HasSubstr(c.message));
        // Text() prefixes the message with "script:" and the line number.
        EXPECT_THAT(parsed.error->Text(), ::testing::StartsWith("script:4: "));
        // A single bad line leaves the command list empty, so none of the script runs.
        EXPECT_TRUE(parsed.commands.empty());
    }
}

TEST(ScriptParse, UnreadableFileIsAnError) {
    auto parsed = ParseScriptFile("/nonexistent/dir/script.txt");
    ASSERT_TRUE(parsed.error.has_value());
    EXPECT_EQ(parsed.error->line, 0);
    EXPECT_THAT(parsed.error->Text(), HasSubstr("cannot read"));
}

}  // namespace
}  // namespace mivo::platform::sim::testing
