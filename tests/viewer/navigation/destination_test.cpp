// Destinations and actions followed in a document view of ten 300 x 400 pages, shown at 100 %
// and scrolled into page 1 so that the window's top-left corner lies inside the page: each
// case checks the page, the zoom mode and scale and the pending position (a missing
// coordinate is the window's top-left corner in the page's space), or the error.

#include "viewer/navigation/document_actions.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "pdf/objects/pdf_document.h"
#include "runtime/try_frame.h"
#include "tests/viewer/support/command_view_fixture.h"
#include "viewer/layout/page_layout.h"

namespace scryva::testing {
namespace {

constexpr Fixed F(int v) { return v * 65'536; }

// Ten 300 x 400 pages (objects 3 to 12, page n is object n + 3), the catalog's extra entries
// and more objects from 60 on.
std::string NavigationFile(const std::string& catalog_extra,
                           const std::vector<std::string>& objects = {}) {
  TestPdfWriter writer;
  std::string kids;
  for (int i = 0; i < 10; ++i) {
    writer.AddObject(3 + i, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 400] >>");
    kids += std::to_string(3 + i) + " 0 R ";
  }
  writer.AddObject(1, "<< /Type /Catalog /Pages 2 0 R " + catalog_extra + " >>");
  writer.AddObject(2, "<< /Type /Pages /Kids [" + kids + "] /Count 10 >>");
  for (size_t i = 0; i < objects.size(); ++i) writer.AddObject(60 + static_cast<int>(i), objects[i]);
  writer.SetTrailer("/Root 1 0 R");
  return writer.Finish();
}

// Where the pending position's point must be.
enum class Point {
  kGiven,        // (x, y) of the case
  kCorner,       // the window's top-left corner in the page's space
  kCornerX,      // the corner's x, the case's y
  kUnchanged,    // the position from before
  kRectCentre,   // about (x, y): the centre of a zoomed rectangle
};

struct Case {
  const char* name;
  // The destination value, written into the catalog as /Go.
  std::string value;
  int start_page = 1;
  int page = 2;
  int zoom_mode = kZoomExplicit;
  Fixed scale = kFixedOne;
  Point point = Point::kGiven;
  Fixed x = 0;
  Fixed y = 0;
  // Where the point is to appear: the window's corner, or the page's cell corner (6, 6).
  int window = 0;
  // "" when none, else "DOMAIN CODE".
  std::string error = "";
  // Host operations expected, in order.
  std::string host = "";
  // Objects 60 on.
  std::vector<std::string> objects = {};
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// A page point goes through the page's matrix and back once the view has its new zoom: at a
// scale other than 1 that costs a few units of 16.16, never 1/64 point.
void ExpectNear(Fixed actual, Fixed expected) { EXPECT_LE(std::abs(actual - expected), 1024); }

class DestinationTest : public CommandViewTest,
                        public ::testing::WithParamInterface<Case> {
 protected:
  // Follows the catalog's /Go from `default_page` as a bookmark would; "" or the error.
  std::string Follow(int32_t default_page) {
    std::optional<ErrorRecord> error;
    Apply([&](ViewState&) {
      error = TryRun(Engine(), [&] {
        const PdfObject value = document_->Pdf()->GetCatalog().Get("Go");
        FollowDestination(*view_, value, default_page);
      });
    });
    if (!error) return "";
    return std::string(error->domain) + " " + std::to_string(error->code);
  }
  std::string HostNavigation() {
    std::string lines;
    for (const std::string& line : host_.log) {
      if (line.rfind("OpenUri", 0) == 0 || line.rfind("OpenRemoteDocument", 0) == 0) {
        lines += line + ";";
      }
    }
    return lines;
  }
};

TEST_P(DestinationTest, GoesWhereTheDestinationSays) {
  const Case& c = GetParam();
  ShowFile(NavigationFile("/Go " + c.value, c.objects), kLayoutSinglePage, kZoomExplicit,
           kFixedOne);
  MoveTo(c.start_page, 50, 50);
  ASSERT_EQ(Layout().current_page, c.start_page);
  const FixedRect visible = VisiblePageRect(Layout(), c.start_page);
  const ViewPosition before = State().view.params.position;
  const Fixed before_scale = Layout().scale;
  host_.log.clear();

  EXPECT_EQ(Follow(c.start_page), c.error);
  EXPECT_EQ(HostNavigation(), c.host);
  const ViewParams& params = State().view.params;
  EXPECT_EQ(params.zoom_mode, c.zoom_mode);
  if (c.zoom_mode == kZoomExplicit && c.point != Point::kRectCentre) {
    EXPECT_EQ(params.explicit_scale, c.scale);
  }
  const ViewPosition& p = params.position;
  if (c.point == Point::kUnchanged) {
    EXPECT_EQ(p, before);
    return;
  }
  EXPECT_EQ(p.page, c.page);
  EXPECT_EQ(Layout().current_page, c.page);
  EXPECT_EQ(p.kind, ViewPosition::kPagePoint);
  switch (c.point) {
    case Point::kGiven:
      ExpectNear(p.x, c.x);
      ExpectNear(p.y, c.y);
      break;
    case Point::kCorner:
      ExpectNear(p.x, visible.x0);
      ExpectNear(p.y, visible.y1);
      break;
    case Point::kCornerX:
      ExpectNear(p.x, visible.x0);
      ExpectNear(p.y, c.y);
      break;
    case Point::kRectCentre: {
      EXPECT_LE(std::abs(p.x - c.x), F(2));
      EXPECT_LE(std::abs(p.y - c.y), F(2));
      // The rectangle fills the window: its side that fits worse decides the scale.
      const double ratio = static_cast<double>(params.explicit_scale) / before_scale;
      EXPECT_GT(ratio, 1.0) << "the quarter page is enlarged";
      EXPECT_LT(ratio, 2.0);
      return;
    }
    default:
      break;
  }
  const int32_t corner = c.window == 0 ? 0 : 6;
  EXPECT_EQ(p.window_x, corner);
  EXPECT_EQ(p.window_y, corner);
}

const Case kCases[] = {
    {"XyzWithoutZoomKeepsTheZoom", "[5 0 R /XYZ 100 300 0]", 1, 2, kZoomExplicit, kFixedOne,
     Point::kGiven, F(100), F(300)},
    {"XyzWithNullZoom", "[5 0 R /XYZ 100 300 null]", 1, 2, kZoomExplicit, kFixedOne,
     Point::kGiven, F(100), F(300)},
    {"XyzWithZoomKeepsTheCorner", "[5 0 R /XYZ null null 2]", 1, 2, kZoomExplicit, F(2),
     Point::kCorner},
    {"XyzLeftBelowTheRangeCountsAsMissing", "[5 0 R /XYZ -40000 300 0]", 1, 2, kZoomExplicit,
     kFixedOne, Point::kCornerX, 0, F(300)},
    {"NullPageIsTheDefaultPage", "[null /Fit]", 3, 3, kZoomFitPage, kFixedOne, Point::kCorner,
     0, 0, 6},
    {"IntegerPageIsAnIndex", "[7 /Fit]", 1, 7, kZoomFitPage, kFixedOne, Point::kCorner, 0, 0, 6},
    {"FitHFitsTheWidthAtItsTop", "[5 0 R /FitH 300]", 1, 2, kZoomFitWidth, kFixedOne,
     Point::kCornerX, 0, F(300), 6},
    {"FitVFitsThePage", "[5 0 R /FitV 100]", 1, 2, kZoomFitPage, kFixedOne, Point::kCorner, 0,
     0, 6},
    {"FitRZoomsToTheRectangle", "[5 0 R /FitR 0 0 150 200]", 1, 2, kZoomExplicit, kFixedOne,
     Point::kRectCentre, F(75), F(100)},
    {"PageBeyondTheEnd", "[10 /Fit]", 1, 1, kZoomExplicit, kFixedOne, Point::kUnchanged, 0, 0,
     0, "PDFViewer 1"},
    {"UnknownKindDoesNotMove", "[5 0 R /Foo]", 1, 1, kZoomExplicit, kFixedOne, Point::kUnchanged},
    {"KindThatIsNotAName", "[5 0 R (Fit)]", 1, 1, kZoomExplicit, kFixedOne, Point::kUnchanged, 0,
     0, 0, "velantria_runtime 2"},
    {"ParameterThatIsNotANumber", "[5 0 R /XYZ /Left 1 1]", 1, 1, kZoomExplicit, kFixedOne,
     Point::kUnchanged, 0, 0, 0, "velantria_runtime 2"},
    {"PageElementOfAWrongType", "[(p) /Fit]", 1, 1, kZoomExplicit, kFixedOne, Point::kUnchanged,
     0, 0, 0, "velantria_runtime 2"},
    {"IntegerValueDoesNothing", "7", 1, 1, kZoomExplicit, kFixedOne, Point::kUnchanged},
    {"NullValueDoesNothing", "null", 1, 1, kZoomExplicit, kFixedOne, Point::kUnchanged},
    {"NameWithoutDests", "/Chapter", 1, 1, kZoomExplicit, kFixedOne, Point::kUnchanged, 0, 0, 0,
     "velantria_runtime 2"},
    {"StringWithoutNames", "(Chapter)", 1, 1, kZoomExplicit, kFixedOne, Point::kUnchanged, 0, 0,
     0, "velantria_runtime 2"},
    // Actions.
    {"GoToAction", "<< /S /GoTo /D [5 0 R /XYZ 10 20 0] >>", 1, 2, kZoomExplicit, kFixedOne,
     Point::kGiven, F(10), F(20)},
    {"GoToThenNext", "<< /S /GoTo /D [5 0 R /Fit] /Next << /S /GoTo /D [8 0 R /XYZ 10 20 0] >> >>",
     1, 5, kZoomFitPage, kFixedOne, Point::kGiven, F(10), F(20)},
    {"UriCallsOnlyTheHost", "<< /S /URI /URI (http://example.org/) >>", 1, 1, kZoomExplicit,
     kFixedOne, Point::kUnchanged, 0, 0, 0, "", "OpenUri ;"},
    {"UriWithoutItsString", "<< /S /URI >>", 1, 1, kZoomExplicit, kFixedOne, Point::kUnchanged, 0,
     0, 0, "velantria_runtime 2"},
    {"GoToRCallsOnlyTheHost", "<< /S /GoToR /F (other.pdf) /D [0 /Fit] >>", 1, 1, kZoomExplicit,
     kFixedOne, Point::kUnchanged, 0, 0, 0, "", "OpenRemoteDocument ;"},
    {"GoToRWithoutItsFile", "<< /S /GoToR /D [0 /Fit] >>", 1, 1, kZoomExplicit, kFixedOne,
     Point::kUnchanged, 0, 0, 0, "velantria_runtime 2"},
    {"LaunchStillFollowsNext", "<< /S /Launch /Next << /S /GoTo /D [5 0 R /XYZ 10 20 0] >> >>", 1,
     2, kZoomExplicit, kFixedOne, Point::kGiven, F(10), F(20)},
    {"NextArrayFailsAfterTheMove", "<< /S /GoTo /D [5 0 R /XYZ 10 20 0] /Next [<< /S /GoTo /D [9 /Fit] >>] >>",
     1, 2, kZoomExplicit, kFixedOne, Point::kGiven, F(10), F(20), 0, "velantria_runtime 2"},
    {"DictionaryAsGoToDestination", "<< /S /GoTo /D << /S /GoTo >> >>", 1, 1, kZoomExplicit,
     kFixedOne, Point::kUnchanged, 0, 0, 0, "velantria_runtime 2"},
    {"ActionWithoutType", "<< /D [5 0 R /Fit] >>", 1, 1, kZoomExplicit, kFixedOne,
     Point::kUnchanged, 0, 0, 0, "velantria_runtime 2"},
    {"NextThatLoops", "<< /S /Launch /Next 60 0 R >>", 1, 1, kZoomExplicit, kFixedOne,
     Point::kUnchanged, 0, 0, 0, "velantria_runtime 4", "", {"<< /S /Launch /Next 60 0 R >>"}},
};

INSTANTIATE_TEST_SUITE_P(Cases, DestinationTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& param_info) {
                           return std::string(param_info.param.name);
                         });

struct NamedCase {
  const char* catalog;
  const char* value;
  // The page gone to, or -1 when the view stays.
  int page;
  std::string error = "";
  std::vector<std::string> objects = {};
};

class NamedDestinationTest : public DestinationTest {};

TEST_F(NamedDestinationTest, NamesAndStringsAreLookedUp) {
  const NamedCase cases[] = {
      {"/Dests << /Chapter << /D [5 0 R /Fit] >> >>", "/Chapter", 2},
      {"/Dests << /Chapter [6 0 R /Fit] >>", "/Chapter", 3},
      {"/Dests << /Chapter [6 0 R /Fit] >>", "/Other", -1, "velantria_runtime 2"},
      {"/Dests << /Chapter << /S /GoTo >> >>", "/Chapter", -1, "velantria_runtime 2"},
      {"/Dests << /Chapter 5 >>", "/Chapter", -1, "velantria_runtime 2"},
      // The same destination as a string: without Names it is not found at all.
      {"/Dests << /Chapter << /D [5 0 R /Fit] >> >>", "(Chapter)", -1, "velantria_runtime 2"},
      {"/Names << /Dests << /Names [(Chapter) [7 0 R /Fit] (Index) << /D [8 0 R /Fit] >>] >> >>",
       "(Index)", 5},
      {"/Names << /Dests << /Kids [60 0 R] >> >>", "(Chapter)", 4, "",
       {"<< /Limits [(A) (D)] /Names [(Chapter) [7 0 R /Fit]] >>"}},
      {"/Names << /Dests << /Names [(Chapter) [7 0 R /Fit]] >> >>", "(Else)", -1,
       "velantria_runtime 2"},
      {"/Names << /Dests << /Kids [60 0 R] >> >>", "(Chapter)", -1, "velantria_runtime 4",
       {"<< /Limits [(A) (D)] /Kids [60 0 R] >>"}},
  };
  for (const NamedCase& c : cases) {
    SCOPED_TRACE(std::string(c.catalog) + " " + c.value);
    ShowFile(NavigationFile(std::string(c.catalog) + " /Go " + c.value, c.objects),
             kLayoutSinglePage, kZoomExplicit, kFixedOne);
    MoveTo(1, 50, 50);
    EXPECT_EQ(Follow(1), c.error);
    EXPECT_EQ(Layout().current_page, c.page < 0 ? 1 : c.page);
  }
}

TEST_F(NamedDestinationTest, AReflowViewKeepsItsModeAndZoom) {
  ShowFile(NavigationFile("/Go [5 0 R /XYZ 0 300 4]"), kLayoutReflowContinuous, kZoomExplicit,
           kFixedOne);
  EXPECT_EQ(Follow(0), "");
  EXPECT_EQ(State().view.params.layout_mode, kLayoutReflowContinuous);
  EXPECT_EQ(State().view.params.zoom_mode, kZoomExplicit);
  EXPECT_EQ(State().view.params.explicit_scale, kFixedOne);
  EXPECT_EQ(Layout().current_page, 2);
}

TEST_F(NamedDestinationTest, TheOpenActionChoosesTheFirstPage) {
  Session().follow_open_action = &FollowOpenActionOfView;
  ShowFile(NavigationFile("/OpenAction [5 0 R /FitH 300]"));
  EXPECT_EQ(Layout().current_page, 2);
  EXPECT_EQ(State().view.params.zoom_mode, kZoomFitWidth);
  // One that fails leaves the view at its first layout.
  ShowFile(NavigationFile("/OpenAction << /S /GoTo /D [40 /Fit] >>"));
  EXPECT_EQ(Layout().current_page, 0);
  EXPECT_EQ(view_->swallowed_errors, 0);
  Session().follow_open_action = nullptr;
}

}  // namespace
}  // namespace scryva::testing
