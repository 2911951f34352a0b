#pragma once
// The columns of the string table, one source file per language.

#include "viewer/strings/ui_strings.h"

namespace scryva {

extern const UiStringColumn kUiStringsEnglish;
extern const UiStringColumn kUiStringsJapanese;
extern const UiStringColumn kUiStringsChineseSimplified;
extern const UiStringColumn kUiStringsChineseHongKong;
extern const UiStringColumn kUiStringsChineseTraditional;
extern const UiStringColumn kUiStringsFrench;
extern const UiStringColumn kUiStringsGerman;
extern const UiStringColumn kUiStringsSpanish;
extern const UiStringColumn kUiStringsItalian;
extern const UiStringColumn kUiStringsSwedish;
extern const UiStringColumn kUiStringsDanish;
extern const UiStringColumn kUiStringsNorwegian;
extern const UiStringColumn kUiStringsFinnish;
extern const UiStringColumn kUiStringsPortuguesePortugal;
extern const UiStringColumn kUiStringsTurkish;
extern const UiStringColumn kUiStringsHungarian;
extern const UiStringColumn kUiStringsDutch;
extern const UiStringColumn kUiStringsCzech;
extern const UiStringColumn kUiStringsSlovak;
extern const UiStringColumn kUiStringsPolish;
extern const UiStringColumn kUiStringsGreek;
extern const UiStringColumn kUiStringsPortugueseBrazil;
extern const UiStringColumn kUiStringsRomanian;
extern const UiStringColumn kUiStringsRussian;
extern const UiStringColumn kUiStringsArabic;
extern const UiStringColumn kUiStringsKorean;

}  // namespace scryva
