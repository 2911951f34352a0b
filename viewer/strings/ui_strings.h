#pragma once
// The user-interface strings: 91 texts in each of 26 languages, the same meaning per number.

#include <cstdint>

namespace scryva {

inline constexpr int32_t kUiStringCount = 91;
inline constexpr int32_t kUiLanguageCount = 26;

// The numbers the viewer's code names.
enum UiStringNumber : int32_t {
  kStrOpen = 0,
  kStrBookmarks = 3,
  kStrExit = 6,
  kStrZoom = 7,
  kStrZoomIn = 8,
  kStrZoomOut = 9,
  kStrZoomTo = 10,
  kStrFitScreen = 11,
  kStrFitWidth = 12,
  kStrFindText = 13,
  kStrFindNext = 14,
  kStrView = 15,
  kStrFullScreen = 16,
  kStrRotateRight = 17,
  kStrRotateLeft = 18,
  kStrSinglePage = 19,
  kStrContinuous = 20,
  kStrGoTo = 21,
  kStrPageNumber = 22,
  kStrNextPage = 23,
  kStrPreviousPage = 24,
  kStrFirstPage = 25,
  kStrLastPage = 26,
  kStrDetails = 27,
  kStrFind = 28,
  kStrMatchCase = 29,
  kStrWholeWord = 30,
  kStrBackwards = 31,
  kStrAboutProduct = 32,
  kStrEnterPassword = 34,
  kStrEnterPageNumber = 35,
  kStrTotalPages = 36,
  kStrCurrentZoom = 37,
  kStrNameColumn = 39,
  kStrLegalNotice = 47,
  kStrRecentFiles = 49,
  kStrMyDevice = 51,
  kStrOk = 52,
  kStrMenu = 53,
  kStrSelect = 55,
  kStrCancel = 56,
  kStrError = 58,
  kStrCouldNotDecrypt = 59,
  kStrUnsupportedSecurity = 60,
  kStrTools = 61,
  kStrRecentFilesPrompt = 62,
  kStrBrowseHint = 63,
  kStrPageNumberTooLarge = 64,
  kStrPageNumberNotPositive = 65,
  kStrFolderColumn = 66,
  kStrDateColumn = 67,
  kStrBrowse = 73,
  kStrFoundMatches = 74,
  kStrResumeFromBeginning = 77,
  kStrResumeFromEnd = 78,
  kStrSearchProgress = 79,
  kStrSearchFailed = 80,
  kStrClose = 81,
  kStrReflow = 82,
  kStrQuickZoom = 83,
  // A file that did not open: the first names it ("%s"), the others say why.
  kStrCannotOpenFile = 85,
  kStrFileNotFound = 86,
  kStrFileNotReadable = 87,
  kStrNotPdf = 88,
  kStrFileDamaged = 89,
  kStrNotEnoughMemory = 90,
};

// The string of the language's column; a language outside 0 to 25 reads English (0), a
// number outside 0 to 90 an empty string.
const char16_t* UiString(int32_t language, int32_t number);

// Each language's column, in the table's order of languages: 0 English, 1 Japanese,
// 2 Chinese (simplified), 3 Chinese (Hong Kong), 4 Chinese (traditional), 5 French, 6 German,
// 7 Spanish, 8 Italian, 9 Swedish, 10 Danish, 11 Norwegian, 12 Finnish, 13 Portuguese
// (Portugal), 14 Turkish, 15 Hungarian, 16 Dutch, 17 Czech, 18 Slovak, 19 Polish, 20 Greek,
// 21 Portuguese (Brazil), 22 Romanian, 23 Russian, 24 Arabic, 25 Korean.
using UiStringColumn = const char16_t* const[kUiStringCount];

}  // namespace scryva
