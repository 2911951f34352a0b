// The Details dialog on the scripted host: the labels, "..." until the task has read the Info
// entries, then their texts (UTF-16BE titles decoded, a missing entry empty, the date made
// readable); closing it before or after the task ran leaves the busy count as it was. And
// FormatPdfDate over dates with and without their prefix.

#include "viewer/commands/document_properties.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "tests/viewer/support/command_view_fixture.h"
#include "viewer/commands/viewer_commands.h"
#include "viewer/strings/ui_strings.h"

namespace scryva::testing {
namespace {

struct DateCase {
  std::u16string text;
  size_t capacity;
  std::u16string expected;
};

TEST(FormatPdfDateTest, MakesDatesReadable) {
  const DateCase cases[] = {
      // A UTC date ends in its bare "Z": the zone's colon only stands before its minutes.
      {u"D:20200420174632Z", 256, u"2020/04/20 17:46:32 Z"},
      {u"20060315143000Z", 256, u"2006/03/15 14:30:00 Z"},
      {u"D:20060315143000Z00'00'", 256, u"2006/03/15 14:30:00 Z00:00"},
      {u"D:20060315143000+01", 256, u"2006/03/15 14:30:00 +01"},
      {u"D:20060315143000+01'00'", 256, u"2006/03/15 14:30:00 +01:00"},
      {u"20060315143000-08'30'", 256, u"2006/03/15 14:30:00 -08:30"},
      {u"D:2006", 256, u"2006/"},
      {u"2006", 256, u"2006/"},
      {u"D:200603", 256, u"2006/03/"},
      {u"D:", 256, u""},
      {u"", 256, u""},
      {u"D:20060315143000+01'00'", 30, u"2006/03/15 14:30:00 +01:00"},
      {u"D:20060315143000+01'00'", 29, u""},
      // Longer than any date: the parts stop at the minutes of the offset.
      {u"D:20060315143000+01'00'99999999999999", 256, u"2006/03/15 14:30:00 +01:00"},
  };
  for (const DateCase& c : cases) {
    std::array<char16_t, 256> text{};
    std::copy(c.text.begin(), c.text.end(), text.begin());
    FormatPdfDate(text.data(), c.capacity);
    EXPECT_EQ(std::u16string(text.data()), c.expected)
        << std::string(c.text.begin(), c.text.end()) << " in " << c.capacity;
  }
  FormatPdfDate(nullptr, 256);
}

std::string InfoFile(const std::string& info) {
  TestPdfWriter writer;
  writer.AddObject(1, "<< /Type /Catalog /Pages 2 0 R >>");
  writer.AddObject(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  writer.AddObject(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 400] >>");
  if (info.empty()) {
    writer.SetTrailer("/Root 1 0 R");
  } else {
    writer.AddObject(4, info);
    writer.SetTrailer("/Root 1 0 R /Info 4 0 R");
  }
  return writer.Finish();
}

class DetailsTest : public CommandViewTest {
 protected:
  // Runs Details; with `wait` the dialog stays until the task has ended.
  const DialogRecord& RunDetails(bool wait) {
    DialogScript script;
    script.result = kDialogOk;
    if (wait) {
      script.during_run = [this] {
        host_.FireTimersUntil([&] { return !Session().properties_task.IsUnfinished(); });
      };
    }
    host_.script.push_back(script);
    const int32_t busy = Session().busy_count;
    ViewerCommand(Context(), kCommandDetails);
    EXPECT_EQ(Session().busy_count, busy);
    EXPECT_EQ(host_.busy_cursor, busy > 0);
    EXPECT_FALSE(Session().properties_task);
    EXPECT_EQ(Session().running_dialog, nullptr);
    return host_.dialogs.back();
  }
};

TEST_F(DetailsTest, ShowsTheInfoEntries) {
  // "Titel" in UTF-16BE with its byte-order mark; no Keywords; a number as Author.
  ShowFile(InfoFile("<< /Title <FEFF0054006900740065006C> /Subject (Maps) /Author 7 "
                    "/ModDate (D:20060315143000+01'00') >>"));
  const DialogRecord& dialog = RunDetails(true);
  EXPECT_EQ(dialog.kind, "Properties");
  EXPECT_EQ(dialog.title, kProductName);
  EXPECT_EQ(dialog.strings.at(1401), UiString(0, 39));
  EXPECT_EQ(dialog.strings.at(1409), UiString(0, 44));
  EXPECT_EQ(dialog.strings.at(1402), u"Titel");
  EXPECT_EQ(dialog.strings.at(1404), u"Maps");
  EXPECT_EQ(dialog.strings.at(1406), u"");
  EXPECT_EQ(dialog.strings.at(1408), u"");
  EXPECT_EQ(dialog.strings.at(1410), u"2006/03/15 14:30:00 +01:00");
}

TEST_F(DetailsTest, ControlCodesShowAsSpacesAndNoValueEndsInHalfACharacter) {
  // Title "Line1" CR LF "Line2"; Author "Tab" TAB "here"; Subject "A" 0x01 "B"; Keywords in
  // UTF-16BE: "K", TAB, U+FFFD, "W".
  std::string wide_title = "<FEFF";
  for (int i = 0; i < 254; ++i) wide_title += "0061";
  wide_title += "D83DDE00>";  // 254 letters and a pair that the 255 units of a value cut
  struct Case {
    std::string info;
    int32_t key;
    std::u16string expected;
  };
  const Case cases[] = {
      {"/Title <4C696E65310D0A4C696E6532>", 1402, u"Line1  Line2"},
      {"/Author <5461620968657265>", 1406, u"Tab here"},
      {"/Subject <410142>", 1404, u"A B"},
      {"/Keywords <FEFF004B0009FFFD0057>", 1408, u"K  W"},
      {"/Title " + wide_title, 1402, std::u16string(254, u'a')},
  };
  for (const Case& c : cases) {
    ShowFile(InfoFile("<< " + c.info + " >>"));
    EXPECT_EQ(RunDetails(true).strings.at(c.key), c.expected) << c.info.substr(0, 40);
  }
}

TEST_F(DetailsTest, WithoutInfoTheValuesStayAsShown) {
  ShowFile(InfoFile(""));
  const DialogRecord& dialog = RunDetails(true);
  for (int32_t key : {1402, 1404, 1406, 1408, 1410}) EXPECT_EQ(dialog.strings.at(key), u"...");
}

TEST_F(DetailsTest, ClosedAtOnceTheBusyCountStaysAndNothingIsRead) {
  ShowFile(InfoFile("<< /Title (T) >>"));
  const DialogRecord& dialog = RunDetails(false);
  EXPECT_EQ(dialog.strings.at(1402), u"...");
  // A second run after the first was cut short reads as usual.
  EXPECT_EQ(RunDetails(true).strings.at(1402), u"T");
}

}  // namespace
}  // namespace scryva::testing
