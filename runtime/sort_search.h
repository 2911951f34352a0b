#pragma once
// Sorting and searching over plain arrays with three-way comparators, and small range
// helpers. Nothing here allocates or throws.
//
// A comparator returns a negative value, 0 or a positive value, like a subtraction of its
// arguments, and must return 0 for an element compared with itself. Sorted tables that come
// from files are searched with the same comparator they were sorted with.

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>

namespace scryva {

namespace sort_detail {

template <class T, class Compare>
void SiftDown(T* heap, ptrdiff_t root, ptrdiff_t count, Compare& compare) {
  using std::swap;
  for (;;) {
    ptrdiff_t child = 2 * root + 1;
    if (child >= count) return;
    if (child + 1 < count && compare(heap[child], heap[child + 1]) < 0) ++child;
    if (compare(heap[root], heap[child]) >= 0) return;
    swap(heap[root], heap[child]);
    root = child;
  }
}

// The fallback that bounds the worst case of the quicksort below.
template <class T, class Compare>
void HeapSort(T* first, ptrdiff_t count, Compare& compare) {
  using std::swap;
  for (ptrdiff_t root = count / 2 - 1; root >= 0; --root) SiftDown(first, root, count, compare);
  for (ptrdiff_t end = count - 1; end > 0; --end) {
    swap(first[0], first[end]);
    SiftDown(first, 0, end, compare);
  }
}

// Quicksort of first[0..last_index]. The pivot is the median of the first, middle and last
// elements, moved to the last place: sorted, reversed and constant inputs split evenly.
// Inputs built to defeat the median still cannot cost more than O(n log n): past `depth`
// partitions the range is heap-sorted instead.
template <class T, class Compare>
void QuickSort(T* first, ptrdiff_t last_index, Compare& compare, int depth) {
  using std::swap;
  while (last_index >= 1) {
    if (depth-- == 0) {
      HeapSort(first, last_index + 1, compare);
      return;
    }
    const ptrdiff_t middle = last_index / 2;
    if (compare(first[middle], first[0]) < 0) swap(first[middle], first[0]);
    if (compare(first[last_index], first[middle]) < 0) {
      swap(first[last_index], first[middle]);
      if (compare(first[middle], first[0]) < 0) swap(first[middle], first[0]);
    }
    if (last_index == 1) return;  // two elements: ordered by the median step
    swap(first[middle], first[last_index]);
    const T& pivot = first[last_index];
    // Both scans stop at elements equal to the pivot, so runs of equal keys are split across
    // both sides. The left scan stops at the pivot itself, the right one at the first element
    // (which the median step made no greater than the pivot); the explicit bounds keep a
    // comparator that breaks those rules inside the array.
    ptrdiff_t i = -1;
    ptrdiff_t j = last_index;
    for (;;) {
      do {
        ++i;
      } while (i < last_index && compare(first[i], pivot) < 0);
      do {
        --j;
      } while (j > 0 && compare(first[j], pivot) > 0);
      if (i >= j) break;
      swap(first[i], first[j]);
    }
    if (i != last_index) swap(first[i], first[last_index]);
    // Recurse into the smaller side and loop on the larger, so the stack stays logarithmic.
    const ptrdiff_t left_last = i - 1;
    const ptrdiff_t right_count = last_index - i;
    if (left_last + 1 < right_count) {
      QuickSort(first, left_last, compare, depth);
      first += i + 1;
      last_index = right_count - 1;
    } else {
      QuickSort(first + i + 1, right_count - 1, compare, depth);
      last_index = left_last;
    }
  }
}

}  // namespace sort_detail

// Sorts the elements from `first` to `last` inclusive in place; the order of elements that
// compare equal is not kept. compare(a, b) orders two elements.
template <class T, class Compare>
void SortRange(T* first, T* last, Compare compare) {
  if (first == nullptr || last <= first) return;
  const ptrdiff_t last_index = last - first;
  const int depth = 2 * std::bit_width(static_cast<size_t>(last_index) + 1);
  sort_detail::QuickSort(first, last_index, compare, depth);
}

template <class T, class Compare>
void SortArray(T* base, size_t count, Compare compare) {
  if (count >= 2) SortRange(base, base + (count - 1), compare);
}

template <class T, class Compare>
void SortArray(std::span<T> items, Compare compare) {
  SortArray(items.data(), items.size(), compare);
}

// An element for which compare(key, element) is 0, or null. compare(key, element) is negative
// when the key orders before the element; the array must be sorted in that order. The probes
// are those of the classic inclusive-bounds search, so of several equal elements the one it
// meets first is returned.
template <class Key, class T, class Compare>
T* BinarySearch(const Key& key, T* base, size_t count, Compare compare) {
  ptrdiff_t low = 0;
  ptrdiff_t high = static_cast<ptrdiff_t>(count) - 1;
  while (low <= high) {
    const ptrdiff_t middle = low + (high - low) / 2;
    const int order = compare(key, base[middle]);
    if (order > 0) {
      low = middle + 1;
    } else if (order < 0) {
      high = middle - 1;
    } else {
      return base + middle;
    }
  }
  return nullptr;
}

template <class Key, class T, class Compare>
T* BinarySearch(const Key& key, std::span<T> items, Compare compare) {
  return BinarySearch(key, items.data(), items.size(), compare);
}

// max(low, min(value, high)): low wins when high < low.
constexpr int64_t ClampInt64(int64_t low, int64_t value, int64_t high) {
  return std::max(low, std::min(value, high));
}

// Keeps, in order, the pointers of [first, last) for which the predicate is false and returns
// the new end; the slots after it keep stale values.
template <class T, class Predicate>
T** RemoveIfPointers(T** first, T** last, Predicate predicate) {
  T** out = first;
  for (T** p = first; p != last; ++p) {
    if (!predicate(*p)) *out++ = *p;
  }
  return out;
}

// Exchanges the rectangles of [first1, last1) with as many from first2, element by element;
// returns the end of the second range.
template <class Rect>
Rect* SwapRectRanges(Rect* first1, Rect* last1, Rect* first2) {
  using std::swap;
  for (; first1 != last1; ++first1, ++first2) swap(*first1, *first2);
  return first2;
}

}  // namespace scryva
