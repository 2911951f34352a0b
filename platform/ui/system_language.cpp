#include "platform/ui/system_language.h"

#include <cstdlib>
#include <string_view>

namespace scryva::ui {
namespace {

struct LocaleId {
  std::string_view locale;  // language, or language_TERRITORY
  uint16_t id;
};

// Language with territory first; a language alone gives its main identifier.
constexpr LocaleId kLocales[] = {
    {"af_ZA", 0x436},  {"ar_AE", 0x3801}, {"ar_BH", 0x3C01}, {"ar_DZ", 0x1401}, {"ar_EG", 0xC01},
    {"ar_IQ", 0x801},  {"ar_JO", 0x2C01}, {"ar_KW", 0x3401}, {"ar_LB", 0x3001}, {"ar_LY", 0x1001},
    {"ar_MA", 0x1801}, {"ar_OM", 0x2001}, {"ar_QA", 0x4001}, {"ar_SA", 0x401},  {"ar_SY", 0x2801},
    {"ar_TN", 0x1C01}, {"ar_YE", 0x2401}, {"bg_BG", 0x402},  {"ca_ES", 0x403},  {"cs_CZ", 0x405},
    {"da_DK", 0x406},  {"de_AT", 0xC07},  {"de_CH", 0x807},  {"de_DE", 0x407},  {"de_LI", 0x1407},
    {"de_LU", 0x1007}, {"el_GR", 0x408},  {"en_AU", 0xC09},  {"en_CA", 0x1009}, {"en_GB", 0x809},
    {"en_IE", 0x1809}, {"en_NZ", 0x1409}, {"en_US", 0x409},  {"en_ZA", 0x1C09}, {"es_ES", 0xC0A},
    {"es_MX", 0x80A},  {"et_EE", 0x425},  {"fi_FI", 0x40B},  {"fr_BE", 0x80C},  {"fr_CA", 0xC0C},
    {"fr_CH", 0x100C}, {"fr_FR", 0x40C},  {"fr_LU", 0x140C}, {"he_IL", 0x40D},  {"hr_HR", 0x41A},
    {"hu_HU", 0x40E},  {"id_ID", 0x421},  {"it_CH", 0x810},  {"it_IT", 0x410},  {"ja_JP", 0x411},
    {"ko_KR", 0x412},  {"lt_LT", 0x427},  {"lv_LV", 0x426},  {"nb_NO", 0x414},  {"nl_BE", 0x813},
    {"nl_NL", 0x413},  {"nn_NO", 0x814},  {"no_NO", 0x414},  {"pl_PL", 0x415},  {"pt_BR", 0x416},
    {"pt_PT", 0x816},  {"ro_RO", 0x418},  {"ru_RU", 0x419},  {"sk_SK", 0x41B},  {"sl_SI", 0x424},
    {"sv_FI", 0x81D},  {"sv_SE", 0x41D},  {"th_TH", 0x41E},  {"tr_TR", 0x41F},  {"uk_UA", 0x422},
    {"vi_VN", 0x42A},  {"zh_CN", 0x804},  {"zh_HK", 0xC04},  {"zh_MO", 0x1404}, {"zh_SG", 0x1004},
    {"zh_TW", 0x404},  {"af", 0x436},     {"ar", 0x401},     {"bg", 0x402},     {"ca", 0x403},
    {"cs", 0x405},     {"da", 0x406},     {"de", 0x407},     {"el", 0x408},     {"en", 0x409},
    {"es", 0xC0A},     {"et", 0x425},     {"fi", 0x40B},     {"fr", 0x40C},     {"he", 0x40D},
    {"hr", 0x41A},     {"hu", 0x40E},     {"id", 0x421},     {"it", 0x410},     {"ja", 0x411},
    {"ko", 0x412},     {"lt", 0x427},     {"lv", 0x426},     {"nb", 0x414},     {"nl", 0x413},
    {"nn", 0x814},     {"no", 0x414},     {"pl", 0x415},     {"pt", 0x816},     {"ro", 0x418},
    {"ru", 0x419},     {"sk", 0x41B},     {"sl", 0x424},     {"sv", 0x41D},     {"th", 0x41E},
    {"tr", 0x41F},     {"uk", 0x422},     {"vi", 0x42A},     {"zh", 0x804},
};

uint16_t Lookup(std::string_view locale) {
  // "de_AT.UTF-8@euro": the encoding and the modifier do not choose the language.
  const size_t cut = locale.find_first_of(".@");
  if (cut != std::string_view::npos) locale = locale.substr(0, cut);
  if (locale.empty() || locale == "C" || locale == "POSIX") return 0x409;
  for (const LocaleId& l : kLocales) {
    if (l.locale == locale) return l.id;
  }
  const size_t underscore = locale.find('_');
  if (underscore != std::string_view::npos) {
    const std::string_view language = locale.substr(0, underscore);
    for (const LocaleId& l : kLocales) {
      if (l.locale == language) return l.id;
    }
  }
  return 0x409;
}

}  // namespace

uint16_t LanguageFromLocale(const char* lc_all, const char* lc_messages, const char* lang) {
  for (const char* value : {lc_all, lc_messages, lang}) {
    if (value && value[0] != '\0') return Lookup(value);
  }
  return 0x409;
}

uint16_t SystemUiLanguage() {
  return LanguageFromLocale(std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"), std::getenv("LANG"));
}

}  // namespace scryva::ui
