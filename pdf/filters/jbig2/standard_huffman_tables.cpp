#include "pdf/filters/jbig2/standard_huffman_tables.h"

#include "pdf/filters/jbig2/jbig2_heap.h"

namespace scryva {
namespace {

// {prefix length, range length, range low}; the lower range line counts down from its range
// low, and range length 32 marks the two range lines.
constexpr Jbig2HuffmanLine Line(int prefix, int range, int64_t low) {
  return {low, static_cast<uint8_t>(prefix), static_cast<uint8_t>(range), false, false};
}
constexpr Jbig2HuffmanLine Lower(int prefix, int64_t low) {
  return {low, static_cast<uint8_t>(prefix), 32, true, false};
}
constexpr Jbig2HuffmanLine Upper(int prefix, int64_t low) {
  return {low, static_cast<uint8_t>(prefix), 32, false, false};
}
constexpr Jbig2HuffmanLine Oob(int prefix) {
  return {0, static_cast<uint8_t>(prefix), 0, false, true};
}

constexpr Jbig2HuffmanLine kB1[] = {Line(1, 4, 0), Line(2, 8, 16), Line(3, 16, 272),
                                    Upper(3, 65808)};
constexpr Jbig2HuffmanLine kB2[] = {Line(1, 0, 0), Line(2, 0, 1),  Line(3, 0, 2), Line(4, 3, 3),
                                    Line(5, 6, 11), Upper(6, 75), Oob(6)};
constexpr Jbig2HuffmanLine kB3[] = {Line(8, 8, -256), Line(1, 0, 0), Line(2, 0, 1),
                                    Line(3, 0, 2),    Line(4, 3, 3), Line(5, 6, 11),
                                    Lower(8, -257),   Upper(7, 75),  Oob(6)};
constexpr Jbig2HuffmanLine kB4[] = {Line(1, 0, 1), Line(2, 0, 2),  Line(3, 0, 3),
                                    Line(4, 3, 4), Line(5, 6, 12), Upper(5, 76)};
constexpr Jbig2HuffmanLine kB5[] = {Line(7, 8, -256), Line(1, 0, 1),  Line(2, 0, 2),
                                    Line(3, 0, 3),    Line(4, 3, 4),  Line(5, 6, 12),
                                    Lower(7, -257),   Upper(6, 76)};
constexpr Jbig2HuffmanLine kB6[] = {
    Line(5, 10, -2048), Line(4, 9, -1024), Line(4, 8, -512), Line(4, 7, -256),
    Line(5, 6, -128),   Line(5, 5, -64),   Line(4, 5, -32),  Line(2, 7, 0),
    Line(3, 7, 128),    Line(3, 8, 256),   Line(4, 9, 512),  Line(4, 10, 1024),
    Lower(6, -2049),    Upper(6, 2048)};
constexpr Jbig2HuffmanLine kB7[] = {
    Line(4, 9, -1024), Line(3, 8, -512), Line(4, 7, -256), Line(5, 6, -128),
    Line(5, 5, -64),   Line(4, 5, -32),  Line(4, 5, 0),    Line(5, 5, 32),
    Line(5, 6, 64),    Line(4, 7, 128),  Line(3, 8, 256),  Line(3, 9, 512),
    Line(3, 10, 1024), Lower(5, -1025),  Upper(5, 2048)};
constexpr Jbig2HuffmanLine kB8[] = {
    Line(8, 3, -15), Line(9, 1, -7),  Line(8, 1, -5),   Line(9, 0, -3),   Line(7, 0, -2),
    Line(4, 0, -1),  Line(2, 1, 0),   Line(5, 0, 2),    Line(6, 0, 3),    Line(3, 4, 4),
    Line(6, 1, 20),  Line(4, 4, 22),  Line(4, 5, 38),   Line(5, 6, 70),   Line(5, 7, 134),
    Line(6, 7, 262), Line(7, 8, 390), Line(6, 10, 646), Lower(9, -16),    Upper(9, 1670),
    Oob(2)};
constexpr Jbig2HuffmanLine kB9[] = {
    Line(8, 4, -31),  Line(9, 2, -15),  Line(8, 2, -11),  Line(9, 1, -7),    Line(7, 1, -5),
    Line(4, 1, -3),   Line(3, 1, -1),   Line(3, 1, 1),    Line(5, 1, 3),     Line(6, 1, 5),
    Line(3, 5, 7),    Line(6, 2, 39),   Line(4, 5, 43),   Line(4, 6, 75),    Line(5, 7, 139),
    Line(5, 8, 267),  Line(6, 8, 523),  Line(7, 9, 779),  Line(6, 11, 1291), Lower(9, -32),
    Upper(9, 3339),   Oob(2)};
constexpr Jbig2HuffmanLine kB10[] = {
    Line(7, 4, -21),  Line(8, 0, -5),   Line(7, 0, -4),    Line(5, 0, -3),    Line(2, 2, -2),
    Line(5, 0, 2),    Line(6, 0, 3),    Line(7, 0, 4),     Line(8, 0, 5),     Line(2, 6, 6),
    Line(5, 5, 70),   Line(6, 5, 102),  Line(6, 6, 134),   Line(6, 7, 198),   Line(6, 8, 326),
    Line(6, 9, 582),  Line(6, 10, 1094), Line(7, 11, 2118), Lower(8, -22),    Upper(8, 4166),
    Oob(2)};
constexpr Jbig2HuffmanLine kB11[] = {
    Line(1, 0, 1),  Line(2, 1, 2),  Line(4, 0, 4),  Line(4, 1, 5),  Line(5, 1, 7),
    Line(5, 2, 9),  Line(6, 2, 13), Line(7, 2, 17), Line(7, 3, 21), Line(7, 4, 29),
    Line(7, 5, 45), Line(7, 6, 77), Upper(7, 141)};
constexpr Jbig2HuffmanLine kB12[] = {
    Line(1, 0, 1),  Line(2, 0, 2),  Line(3, 1, 3),  Line(5, 0, 5),  Line(5, 1, 6),
    Line(6, 1, 8),  Line(7, 0, 10), Line(7, 1, 11), Line(7, 2, 13), Line(7, 3, 17),
    Line(7, 4, 25), Line(8, 5, 41), Upper(8, 73)};
constexpr Jbig2HuffmanLine kB13[] = {
    Line(1, 0, 1),  Line(3, 0, 2),  Line(4, 0, 3),  Line(5, 0, 4),  Line(4, 1, 5),
    Line(3, 3, 7),  Line(6, 1, 15), Line(6, 2, 17), Line(6, 3, 21), Line(6, 4, 29),
    Line(6, 5, 45), Line(7, 6, 77), Upper(7, 141)};
constexpr Jbig2HuffmanLine kB14[] = {Line(3, 0, -2), Line(3, 0, -1), Line(1, 0, 0),
                                     Line(3, 0, 1),  Line(3, 0, 2)};
constexpr Jbig2HuffmanLine kB15[] = {
    Line(7, 4, -24), Line(6, 2, -8), Line(5, 1, -4), Line(4, 0, -2), Line(3, 0, -1),
    Line(1, 0, 0),   Line(3, 0, 1),  Line(4, 0, 2),  Line(5, 1, 3),  Line(6, 2, 5),
    Line(7, 4, 9),   Lower(7, -25),  Upper(7, 25)};

constexpr std::span<const Jbig2HuffmanLine> kTables[kJbig2StandardTableCount] = {
    kB1, kB2, kB3, kB4, kB5, kB6, kB7, kB8, kB9, kB10, kB11, kB12, kB13, kB14, kB15};

}  // namespace

std::span<const Jbig2HuffmanLine> Jbig2StandardTableLines(int number) {
  return kTables[number - 1];
}

Jbig2StandardTables::Jbig2StandardTables(Jbig2Heap& heap) : heap_(heap) {
  // Should a build fail, the destructor is not run: the tables made so far stay in the heap,
  // which frees them when it goes.
  for (int i = 0; i < kJbig2StandardTableCount; ++i) {
    tables_[i] = heap.New<Jbig2HuffmanTable>(heap);
    tables_[i]->Build(kTables[i]);
  }
}

Jbig2StandardTables::~Jbig2StandardTables() {
  for (Jbig2HuffmanTable* table : tables_) heap_.Delete(table);
}

}  // namespace scryva
