#include "content/paths/path_collector.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/display_list/display_list.h"
#include "content/display_list/display_list_text.h"
#include "runtime/arena.h"
#include "tests/content/content_test_document.h"
#include "tests/support/engine_scope.h"
#include "tests/support/test_engine.h"

namespace scryva {
namespace {

using testing::RunInEngine;

// Enough stored points that every later path is recorded by position.
std::string FortyThousandPoints() {
  std::string content;
  for (int i = 0; i < 8000; ++i) content += "0 0 1 1 re ";
  return content + "f\n";
}

// The paths after the stored ones, each ending with its painting operator.
const char* const kLaterPaths[] = {
    "q 5 5 m 6 6 l 7 7 8 8 9 9 c S Q\n",
    "1 1 2 2 re W n\n",
    "3 3 m 4 4 5 5 v 6 6 7 7 y h b\n",
};

std::string PointsText(PackedPath& path) {
  std::string text;
  for (const PackedPathPoint& point : path.Points()) {
    text += std::to_string(PackedPointKind(point)) + ":" + FormatFixed(PackedPointX(point)) + "," +
            FormatFixed(PackedPointY(point)) + " ";
  }
  return text;
}

class PathCollectorTest : public ::testing::Test {
 protected:
  EngineContext& ctx() { return engine.Context(); }

  // The by-position records' positions, in order.
  static std::vector<uint64_t> Positions(DisplayList& list) {
    std::vector<uint64_t> positions;
    DisplayListText text(list);
    std::string line;
    while (text.Next(line)) {
      const size_t at = line.find("path at ");
      if (at != std::string::npos) positions.push_back(std::stoull(line.substr(at + 8)));
    }
    return positions;
  }

  // The points that a list stores for `content` when its paths are stored.
  std::string StoredPoints(const std::string& content) {
    std::string points;
    testing::PageSpec spec;
    spec.content = content;
    testing::ContentTestDocument document(ctx(), spec);
    DisplayList list(ctx(), document.Scope());
    list.RecordAll();
    EXPECT_FALSE(list.StoredError().has_value());
    for (const PackedPathPoint& point : list.Points()) {
      points += std::to_string(PackedPointKind(point)) + ":" + FormatFixed(PackedPointX(point)) + "," +
                FormatFixed(PackedPointY(point)) + " ";
    }
    return points;
  }

  testing::TestEngine engine;
  Arena arena{engine.Context(), 4096, 1024};
};

// Paths beyond the first 40,000 stored points are recorded by position and read again,
// point for point as the recorder would have stored them.
TEST_F(PathCollectorTest, PathsRecordedByPositionAreReadAgain) {
  RunInEngine(ctx(), [&] {
    testing::PageSpec spec;
    spec.content = FortyThousandPoints();
    for (const char* path : kLaterPaths) spec.content += path;
    testing::ContentTestDocument document(ctx(), spec);
    DisplayList list(ctx(), document.Scope());
    list.RecordAll();
    ASSERT_FALSE(list.StoredError().has_value());
    EXPECT_EQ(list.Points().Count(), 40000u);
    const std::vector<uint64_t> positions = Positions(list);
    ASSERT_EQ(positions.size(), 3u);
    // One path record precedes the first by position: it widens that record's box, and so
    // does the next one.
    const std::string text = testing::ListText(list);
    EXPECT_NE(text.find("q\npath at " + std::to_string(positions[0]) +
                        " stroke fill none box widened\nQ\npath at " +
                        std::to_string(positions[1]) + " fill none clip W box widened\npath at " +
                        std::to_string(positions[2]) + " stroke fill nonzero box widened\n"),
              std::string::npos)
        << text.substr(text.size() - 200);
    // The stored path's box, widened in place to hold the three.
    EXPECT_NE(text.find("h fill nonzero box [0 0 9 9]\n"), std::string::npos);
    // A path's operands begin after the operator before them.
    const size_t first = spec.content.find("q 5 5 m");
    EXPECT_EQ(positions[0], first + 1);
    EXPECT_EQ(positions[1], spec.content.find("1 1 2 2 re W n") - 1);

    PathRereader rereader(document.Scope());
    for (size_t i = 0; i < 3; ++i) {
      PackedPath path(arena, 10);
      rereader.RereadPath(ctx(), positions[i], path);
      EXPECT_EQ(PointsText(path), StoredPoints(kLaterPaths[i])) << kLaterPaths[i];
    }
    // Forward re-reads share one opening of the content.
    EXPECT_EQ(rereader.Openings(), 1);
    // A path behind the collector's position is read after reopening the content, not left
    // empty.
    PackedPath again(arena, 10);
    rereader.RereadPath(ctx(), positions[0], again);
    EXPECT_EQ(PointsText(again), StoredPoints(kLaterPaths[0]));
    EXPECT_EQ(rereader.Openings(), 2);
  });
}

// The consumer that asks for a chunk gets the points of a path recorded by position in its
// sink, labelled with the path's position; a stored path labels the sink -1.
TEST_F(PathCollectorTest, TheChunkFillsTheConsumersSink) {
  RunInEngine(ctx(), [&] {
    testing::PageSpec spec;
    spec.content = FortyThousandPoints() + kLaterPaths[1];
    testing::ContentTestDocument document(ctx(), spec);
    DisplayList list(ctx(), document.Scope());
    PackedPath path(arena, 10);
    PathSink sink{&path, 12345};
    list.RecordMore(&sink);  // the stored path
    EXPECT_EQ(sink.position, -1);
    while (!list.IsComplete()) list.RecordMore(&sink);  // the path by position
    EXPECT_EQ(sink.position, static_cast<int64_t>(spec.content.find("1 1 2 2 re") - 1));
    EXPECT_EQ(PointsText(path), StoredPoints(kLaterPaths[1]));
  });
}

TEST_F(PathCollectorTest, CollectorRules) {
  RunInEngine(ctx(), [&] {
    struct Row {
      const char* content;
      const char* points;  // "error N" for an error
    };
    static const Row kRows[] = {
        // v as the first segment takes its first control point from the packed move point.
        {"0.3 0.3 m 1 1 2 2 v f", "0:0.29687,0.29687 2:0.29687,0.29687 2:1,1 2:2,2 "},
        {"0 0 m BT ET 1 0 l S 5 5 m S", "0:0,0 1:1,0 "},
        {"2 2 3 4 re n", "0:2,2 1:5,2 1:5,6 1:2,6 3:0,0 "},
        // v without a current point is dropped, as the recorder drops it.
        {"1 2 3 4 5 6 v", ""},
        {"0 0 m BI /W 1 ID x EI 1 1 l f", "error 5"},
        {"0 0 m 1 1 l", "0:0,0 1:1,1 "},
    };
    for (const Row& row : kRows) {
      testing::PageSpec spec;
      spec.content = row.content;
      testing::ContentTestDocument document(ctx(), spec);
      PathRereader rereader(document.Scope());
      PackedPath path(arena, 10);
      const auto error =
          testing::CaptureError(ctx(), [&] { rereader.RereadPath(ctx(), 0, path); });
      EXPECT_EQ(error ? "error " + std::to_string(error->code) : PointsText(path), row.points)
          << row.content;
    }
  });
}

}  // namespace
}  // namespace scryva
