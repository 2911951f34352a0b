#include "app/button_texts.h"

namespace scryva::app {
namespace {

struct LanguageTexts {
  uint16_t language;
  const char16_t* ok;
  const char16_t* yes;
  const char16_t* no;
  const char16_t* done;
};

// English is the shell's own; a country without an entry uses its language's.
constexpr LanguageTexts kTexts[] = {
    {0x411, u"OK", u"\u306F\u3044", u"\u3044\u3044\u3048", u"OK"},
    {0x804, u"\u786E\u5B9A", u"\u662F", u"\u5426", u"\u786E\u5B9A"},
    {0xC04, u"\u78BA\u5B9A", u"\u662F", u"\u5426", u"\u78BA\u5B9A"},
    {0x404, u"\u78BA\u5B9A", u"\u662F", u"\u5426", u"\u78BA\u5B9A"},
    {0x40C, u"OK", u"Oui", u"Non", u"ok"},
    {0x407, u"OK", u"Ja", u"Nein", u"ok"},
    {0xC0A, u"Aceptar", u"S\u00ED", u"No", u"ok"},
    {0x410, u"OK", u"S\u00EC", u"No", u"ok"},
    {0x41D, u"OK", u"Ja", u"Nej", u"ok"},
    {0x406, u"OK", u"Ja", u"Nej", u"ok"},
    {0x414, u"OK", u"Ja", u"Nei", u"ok"},
    {0x40B, u"OK", u"Kyll\u00E4", u"Ei", u"ok"},
    {0x816, u"OK", u"Sim", u"N\u00E3o", u"ok"},
    {0x41F, u"Tamam", u"Evet", u"Hay\u0131r", u"tamam"},
    {0x40E, u"OK", u"Igen", u"Nem", u"ok"},
    {0x413, u"OK", u"Ja", u"Nee", u"ok"},
    {0x405, u"OK", u"Ano", u"Ne", u"ok"},
    {0x41B, u"OK", u"\u00C1no", u"Nie", u"ok"},
    {0x415, u"OK", u"Tak", u"Nie", u"ok"},
    {0x408, u"OK", u"\u039D\u03B1\u03B9", u"\u038C\u03C7\u03B9", u"ok"},
    {0x416, u"OK", u"Sim", u"N\u00E3o", u"ok"},
    {0x418, u"OK", u"Da", u"Nu", u"ok"},
    {0x419, u"\u041E\u041A", u"\u0414\u0430", u"\u041D\u0435\u0442", u"ok"},
    {0x401, u"\u0645\u0648\u0627\u0641\u0642", u"\u0646\u0639\u0645", u"\u0644\u0627",
     u"\u0645\u0648\u0627\u0641\u0642"},
    {0x412, u"\uD655\uC778", u"\uC608", u"\uC544\uB2C8\uC694", u"\uD655\uC778"},
};

}  // namespace

void SetShellButtonTexts(ui::Shell& shell) {
  for (const LanguageTexts& texts : kTexts) {
    shell.SetButtonTexts(texts.language, {texts.ok, texts.yes, texts.no, texts.done});
  }
}

}  // namespace scryva::app
