/*
 * Builds pager objects from XML, drives them through ReceiveMessage, and checks the page counter,
 * texts, saved state and script calls that result. One entry point takes both kinds of input: the
 * exact words "next_page" and "prev_page" turn pages, while other non-empty text is stored as a
 * message and becomes the current page. Pages are counted from 0 inside the pager and from 1 in
 * the "count" graphic. The save tests pass a property bag from one pager to another, or fill one
 * by hand with damaged values.
 */
#include "widgets/pager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "app/property_bag.h"
#include "scene/graphics.h"
#include "scene/scene_services.h"
#include "widgets_test_support.h"

namespace {

// The "-" is a placeholder, so a test can tell a graphic the pager has written to from one it has
// left alone.
std::string PagerText(const char* name) {
  return std::string("<graphics name=\"") + name +
         "\" type=\"text\" font=\"sans\" size=\"12\" width=\"200\" height=\"20\" text=\"-\"/>";
}

std::string Pager(const char* name = "pager") {
  return std::string("<object type=\"pager\" name=\"") + name + "\">" + PagerText("text") +
         PagerText("sender") + PagerText("count") +
         R"(<event type="OnMessage"><action type="Message"/></event></object>)";
}

class Pagers : public cWidgetTest {
 protected:
  // Gives null when the object is not a pager. The tests use the result unchecked, so pass only
  // objects made from Pager().
  static cPagerObject* P(const std::unique_ptr<cObject>& o) {
    return dynamic_cast<cPagerObject*>(o.get());
  }
  static std::string Shown(const std::unique_ptr<cObject>& o, const char* name) {
    return o->FindGraphics(name)->GetText();
  }
  int Messages() const {
    return int(std::count(script.log.begin(), script.log.end(), "pager:Message"));
  }
};

// Logs whether "$new_message" is true while the pager's handler runs.
class cNewMessageScript : public cTestEventScript {
 public:
  // The flag is logged before the base class logs the action, so each message adds two entries,
  // "new" and then "pager:Message".
  bool ExecuteActions(cObject* object, const std::vector<cScriptAction*>& actions,
                      int type) override {
    log.push_back(SceneHost().GetFlag("$new_message") ? "new" : "old");
    return cTestEventScript::ExecuteActions(object, actions, type);
  }
};

TEST_F(Pagers, AFreshPagerShowsZeroOfZero) {
  std::unique_ptr<cObject> o = Make(Pager());
  ASSERT_EQ(o->GetKind(), 17);
  EXPECT_EQ(Shown(o, "count"), "0/0");
  EXPECT_EQ(Shown(o, "text"), "-") << "the text keeps what it showed";
  // With no messages there is no page to turn to, so both words must leave the counter at 0/0.
  P(o)->ReceiveMessage("next_page", "");
  P(o)->ReceiveMessage("prev_page", "");
  EXPECT_EQ(P(o)->GetMessageCount(), 0u);
  EXPECT_EQ(Shown(o, "count"), "0/0");
}

TEST_F(Pagers, MessagesJumpToTheLastPageAndPagesTurnWithinThem) {
  cNewMessageScript flags;
  SetEventScript(&flags);
  std::unique_ptr<cObject> o = Make(Pager());
  cPagerObject* p = P(o);
  p->ReceiveMessage("greeting", "radio");
  p->ReceiveMessage("second", "");
  p->ReceiveMessage("third", "post");
  EXPECT_EQ(Shown(o, "count"), "3/3");
  EXPECT_EQ(Shown(o, "text"), "third");
  EXPECT_EQ(Shown(o, "sender"), "post");
  EXPECT_EQ(flags.log, (std::vector<std::string>{"new", "pager:Message", "new", "pager:Message",
                                                 "new", "pager:Message"}));
  // The flag is up only while the handler runs and is down again once ReceiveMessage returns.
  EXPECT_FALSE(SceneHost().GetFlag("$new_message"));
  p->ReceiveMessage("prev_page", "x");
  EXPECT_EQ(Shown(o, "count"), "2/3");
  EXPECT_EQ(Shown(o, "text"), "second");
  EXPECT_EQ(Shown(o, "sender"), "unknown") << "an empty sender";
  p->ReceiveMessage("prev_page", "");
  // The first of these two turns reaches page 1; the second has nowhere to go and must not wrap
  // round to page 3.
  p->ReceiveMessage("prev_page", "");
  EXPECT_EQ(Shown(o, "count"), "1/3");
  EXPECT_EQ(Shown(o, "text"), "greeting");
  // Two turns go from page 1 to page 3, and the other two must stay there.
  for (int i = 0; i < 4; ++i) p->ReceiveMessage("next_page", "");
  EXPECT_EQ(Shown(o, "count"), "3/3");
  p->ReceiveMessage("", "someone");
  EXPECT_EQ(p->GetMessageCount(), 3u) << "page turns and empty texts are no messages";
  EXPECT_EQ(flags.log.size(), 6u) << "and raise no $new_message";
  p->ReceiveMessage("Next_page", "");
  EXPECT_EQ(p->GetMessageCount(), 4u) << "only the exact words turn pages";
  // The local script dies with this test, so the fixture's own is put back first.
  SetEventScript(&script);
}

TEST_F(Pagers, SavedMessagesReplaceThoseHeldAndKeepThePage) {
  std::unique_ptr<cObject> o = Make(Pager());
  for (const char* t : {"one", "two", "three"}) P(o)->ReceiveMessage(t, "me");
  // Leaves the page at index 1 of 0 to 2, neither the first nor the last, so a load that resets
  // the page or jumps to the end would show.
  P(o)->ReceiveMessage("prev_page", "");
  cPropertyBag bag;
  o->SaveState(&bag, "hall");
  int32_t count = 0;
  EXPECT_TRUE(bag.GetInt("hall::pager.pager_msg_count", count));
  EXPECT_EQ(count, 3);

  for (bool live : {false, true}) {
    SCOPED_TRACE(live ? "a live pager" : "a fresh pager");
    std::unique_ptr<cObject> loaded = Make(Pager());
    // If loading appended to the held messages, this pager would end with 4 instead of 3.
    if (live) P(loaded)->ReceiveMessage("one", "me");
    loaded->LoadState(&bag, "hall");
    EXPECT_EQ(P(loaded)->GetMessageCount(), 3u) << "no message doubles";
    EXPECT_EQ(P(loaded)->GetCurrentPage(), 1);
    EXPECT_EQ(P(loaded)->GetMessage(2).first, "three");
    EXPECT_EQ(P(loaded)->GetMessage(2).second, "me");
    // Messages and page are checked straight after LoadState, but the graphics only after
    // AfterLoad.
    loaded->AfterLoad();
    EXPECT_EQ(Shown(loaded, "count"), "2/3");
    EXPECT_EQ(Shown(loaded, "text"), "two");
    loaded->LoadState(&bag, "hall");
    EXPECT_EQ(P(loaded)->GetMessageCount(), 3u) << "loaded twice";
  }
  // A bag without pager keys (an older save) leaves the messages.
  cPropertyBag empty;
  o->LoadState(&empty, "hall");
  EXPECT_EQ(P(o)->GetMessageCount(), 3u);
}

// Different counts, one message on the left and two on the right, reveal any mixing of the two
// pagers' keys.
TEST_F(Pagers, TwoPagersInOneBagKeepTheirOwnMessages) {
  std::unique_ptr<cObject> room = Make("<object name=\"room\">" + Pager("left") + Pager("right") +
                                       "</object>");
  auto* left = dynamic_cast<cPagerObject*>(room->FindChild("left", false));
  auto* right = dynamic_cast<cPagerObject*>(room->FindChild("right", false));
  left->ReceiveMessage("a", "");
  right->ReceiveMessage("b", "");
  right->ReceiveMessage("c", "");
  cPropertyBag bag;
  room->SaveState(&bag, "");
  std::unique_ptr<cObject> again = Make("<object name=\"room\">" + Pager("left") +
                                        Pager("right") + "</object>");
  again->LoadState(&bag, "");
  auto* left2 = dynamic_cast<cPagerObject*>(again->FindChild("left", false));
  auto* right2 = dynamic_cast<cPagerObject*>(again->FindChild("right", false));
  ASSERT_EQ(left2->GetMessageCount(), 1u);
  EXPECT_EQ(left2->GetMessage(0).first, "a");
  ASSERT_EQ(right2->GetMessageCount(), 2u);
  EXPECT_EQ(right2->GetMessage(1).first, "c");
}

TEST_F(Pagers, ADamagedPageIsHeldWithinTheMessages) {
  cPropertyBag bag;
  bag.SetInt("pager.pager_msg_count", 2);
  // With two messages the last index is 1, so a stored page of 9 comes back as 1.
  bag.SetInt("pager.pager_current_page", 9);
  bag.SetString("pager.pager_msg_text_0", "x");
  std::unique_ptr<cObject> o = Make(Pager());
  o->LoadState(&bag, "");
  ASSERT_EQ(P(o)->GetMessageCount(), 2u);
  EXPECT_EQ(P(o)->GetMessage(1).first, "") << "an absent text reads empty";
  EXPECT_EQ(P(o)->GetCurrentPage(), 1);
  cPropertyBag huge;
  // This bag holds just two entries, the count and one text, hence the limit of 2 below.
  huge.SetInt("pager.pager_msg_count", 2000000000);
  huge.SetString("pager.pager_msg_text_0", "only");
  o->LoadState(&huge, "");
  EXPECT_LE(P(o)->GetMessageCount(), 2u) << "a damaged count is held to what the bag holds";
  EXPECT_EQ(P(o)->GetMessage(0).first, "only");
  cPropertyBag none;
  // A negative count is present, unlike in a bag without pager keys, so it empties the pager, and
  // page 3 falls back to 0.
  none.SetInt("pager.pager_msg_count", -4);
  none.SetInt("pager.pager_current_page", 3);
  o->LoadState(&none, "");
  EXPECT_EQ(P(o)->GetMessageCount(), 0u);
  EXPECT_EQ(P(o)->GetCurrentPage(), 0);
}

}  // namespace
