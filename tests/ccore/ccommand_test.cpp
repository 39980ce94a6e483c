/*
 * Exercises named commands in three settings: a sorted list built by hand, the registry shared by
 * the whole process, and the reader that takes arguments off a text line. The lists are rings, so
 * the Walk helper follows next or previous links until it meets its starting command again. The
 * registry test expects exact counts, so it relies on no other command having been registered
 * earlier in the same process.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ccore/ccommand.h"
#include "ccore/ccommandargs.h"
#include "ccore/ccommandlist.h"
#include "ccore/cfixedstring.h"
#include "common/logcapture.h"

namespace {

// Collects names once around the ring. The head's previous link is the last command, so a backward
// walk starts there. The test comes after the step because the start equals the end at first; a
// ring that does not close would loop forever.
std::vector<std::string> Walk(cCommand* head, bool forward) {
    std::vector<std::string> names;
    if (!head) return names;
    cCommand* c = forward ? head : head->GetPrev();
    cCommand* first = c;
    do {
        names.push_back(c->GetName());
        c = forward ? c->GetNext() : c->GetPrev();
    } while (c != first);
    return names;
}

TEST(Command, ListKeepsNamesSortedWithoutCaseAndRefusesEqualOnes) {
    cCommand mapLoad("map_load"), god("God"), alpha("alpha"), mapList("Map_List"), godAgain("GOD");
    cCommandList list;
    EXPECT_TRUE(list.Add(&mapLoad));
    EXPECT_TRUE(list.Add(&god));
    EXPECT_TRUE(list.Add(&alpha));  // a new least name becomes the head
    EXPECT_TRUE(list.Add(&mapList));
    EXPECT_EQ(Walk(list.GetFirst(), true),
              (std::vector<std::string>{"alpha", "God", "Map_List", "map_load"}));
    EXPECT_EQ(Walk(list.GetFirst(), false),
              (std::vector<std::string>{"map_load", "Map_List", "God", "alpha"}));
    cLogCapture log;
    EXPECT_FALSE(list.Add(&godAgain));
    EXPECT_TRUE(log.Asserted("nCmp != 0", "cCommand already added!"));
    // The refused command must stay unlinked, since a half-made link would pull it into the ring.
    EXPECT_EQ(godAgain.GetNext(), nullptr);
    EXPECT_EQ(list.Find("MAP_LOAD"), &mapLoad);
    EXPECT_EQ(list.Find("map"), nullptr);
}

TEST(Command, PrefixSearchWrapsBothWaysAndStops) {
    cCommand a("map_a"), b("god"), c("MAP_c"), d("zoom");
    cCommandList list;
    for (cCommand* cmd : {&a, &b, &c, &d}) list.Add(cmd);
    EXPECT_EQ(list.FindPrefix("MAP", nullptr, true), &a);
    EXPECT_EQ(list.FindPrefix("map", &a, true), &c);
    EXPECT_EQ(list.FindPrefix("map", &c, true), &a);  // wraps past the end
    EXPECT_EQ(list.FindPrefix("map", nullptr, false), &c);
    EXPECT_EQ(list.FindPrefix("map", &a, false), &c);  // wraps past the head
    EXPECT_EQ(list.FindPrefix("zo", &d, true), &d);    // the only one: back to the start
    EXPECT_EQ(list.FindPrefix("x", nullptr, true), nullptr);
    EXPECT_EQ(list.FindPrefix("x", &b, false), nullptr);
    // An empty prefix matches any name, so this gives the command that follows "god" in sorted
    // order.
    EXPECT_EQ(list.FindPrefix("", &b, true), &a);
    cCommandList empty;
    EXPECT_EQ(empty.FindPrefix("m", nullptr, true), nullptr);
}

TEST(Command, RegistryHoldsThirtyTwoNames) {
    cLogCapture log;
    cCommand* first = cCommand::FindOrAdd("Zeta");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(cCommand::FindOrAdd("zeta"), first);
    // "Zeta" already holds one place, so only 31 of these 40 names fit: "name100" to "name130".
    // The rest are refused.
    for (int i = 0; i < 40; ++i) cCommand::FindOrAdd(("name" + std::to_string(100 + i)).c_str());
    EXPECT_EQ(cCommand::FindOrAdd("one too many"), nullptr);
    EXPECT_TRUE(log.Asserted("nUsed < MAX_COMMAND_NAMES"));
    EXPECT_EQ(cCommand::Find("name130"), cCommand::FindOrAdd("name130"));  // the 32nd
    EXPECT_EQ(cCommand::Find("name131"), nullptr);
    std::vector<std::string> names = Walk(cCommand::GetFirst(), true);
    ASSERT_EQ(names.size(), 32u);
    EXPECT_EQ(names.front(), "name100");
    EXPECT_EQ(names.back(), "Zeta");
    // "name130" is the only name left with this prefix, so the search goes round the full ring and
    // returns its own start.
    EXPECT_EQ(cCommand::FindPrefix("name13", cCommand::Find("name130"), true), cCommand::Find("name130"));
}

TEST(Command, ArgumentReader) {
    cCommandArgs args("  42 0x10 -3.5 \"two words\" plain 7up \"open");
    int n = 0;
    float f = 0;
    cFixedString word;
    EXPECT_TRUE(args.ReadInt(&n));
    EXPECT_EQ(n, 42);
    EXPECT_TRUE(args.ReadInt(&n));
    EXPECT_EQ(n, 16);
    EXPECT_TRUE(args.ReadFloat(&f));
    EXPECT_FLOAT_EQ(f, -3.5f);
    EXPECT_TRUE(args.ReadWord(&word));
    EXPECT_STREQ(word.c_str(), "two words");
    // The failed read also sets n to 0 and moves past "plain"; otherwise the next read would meet
    // the same word again.
    EXPECT_FALSE(args.ReadInt(&n));  // "plain": no number, the word is skipped
    EXPECT_EQ(n, 0);
    EXPECT_TRUE(args.ReadInt(&n));  // "7up": the number it starts with
    EXPECT_EQ(n, 7);
    EXPECT_TRUE(args.ReadWord(&word));
    EXPECT_STREQ(word.c_str(), "open");
    EXPECT_TRUE(args.IsDone());
    EXPECT_FALSE(args.ReadWord(&word));
    EXPECT_FALSE(args.ReadFloat(&f));
    cCommandArgs big("99999999999 ");
    EXPECT_TRUE(big.ReadInt(&n));
    // A number too large for an int is held at the greatest int value and still counts as read.
    EXPECT_EQ(n, 2147483647);
    cCommandArgs none(nullptr);
    EXPECT_TRUE(none.IsDone());
}

}  // namespace
