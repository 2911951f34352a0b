#include "viewer/strings/ui_string_columns.h"

namespace scryva {
namespace {

const UiStringColumn* const kUiStringTable[kUiLanguageCount] = {
    &kUiStringsEnglish,           &kUiStringsJapanese,          &kUiStringsChineseSimplified,
    &kUiStringsChineseHongKong,   &kUiStringsChineseTraditional, &kUiStringsFrench,
    &kUiStringsGerman,            &kUiStringsSpanish,           &kUiStringsItalian,
    &kUiStringsSwedish,           &kUiStringsDanish,            &kUiStringsNorwegian,
    &kUiStringsFinnish,           &kUiStringsPortuguesePortugal, &kUiStringsTurkish,
    &kUiStringsHungarian,         &kUiStringsDutch,             &kUiStringsCzech,
    &kUiStringsSlovak,            &kUiStringsPolish,            &kUiStringsGreek,
    &kUiStringsPortugueseBrazil,  &kUiStringsRomanian,          &kUiStringsRussian,
    &kUiStringsArabic,            &kUiStringsKorean,
};

}  // namespace

const char16_t* UiString(int32_t language, int32_t number) {
  if (number < 0 || number >= kUiStringCount) return u"";
  if (language < 0 || language >= kUiLanguageCount) language = 0;
  const char16_t* text = (*kUiStringTable[language])[number];
  return text != nullptr ? text : u"";
}

}  // namespace scryva
