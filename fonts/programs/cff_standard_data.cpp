#include "fonts/programs/cff_standard_data.h"

#include <array>
#include <string_view>

namespace scryva {

namespace {

constexpr const char* kStandardStrings[kCffStandardStringCount] = {
#include "fonts/data/cff_standard_strings.inc"
};

#include "fonts/data/cff_predefined_charsets.inc"

// The Standard Encoding: codes 32 to 126 carry SIDs 1 to 95; these codes carry SIDs 96 to 149
// in order.
constexpr uint8_t kStandardHighCodes[] = {
    161, 162, 163, 164, 165, 166, 167, 168, 169, 170, 171, 172, 173, 174, 175,  // 96..110
    177, 178, 179, 180,                                                         // 111..114
    182, 183, 184, 185, 186, 187, 188, 189,                                     // 115..122
    191,                                                                        // 123
    193, 194, 195, 196, 197, 198, 199, 200,                                     // 124..131
    202, 203,                                                                   // 132..133
    205, 206, 207, 208,                                                         // 134..137
    225, 227,                                                                   // 138..139
    232, 233, 234, 235,                                                         // 140..143
    241, 245,                                                                   // 144..145
    248, 249, 250, 251,                                                         // 146..149
};
static_assert(sizeof(kStandardHighCodes) == 149 - 96 + 1);

constexpr std::array<int16_t, 256> MakeStandardEncoding() {
  std::array<int16_t, 256> sids{};
  for (int code = 32; code <= 126; ++code) sids[code] = static_cast<int16_t>(code - 31);
  for (int i = 0; i < static_cast<int>(sizeof(kStandardHighCodes)); ++i) {
    sids[kStandardHighCodes[i]] = static_cast<int16_t>(96 + i);
  }
  return sids;
}
constexpr std::array<int16_t, 256> kStandardEncoding = MakeStandardEncoding();

struct CodeName {
  uint8_t code;
  const char* name;
};

// The Expert Encoding, code by code; the codes not listed are unencoded.
constexpr CodeName kExpertEncoding[] = {
    {32, "space"}, {33, "exclamsmall"}, {34, "Hungarumlautsmall"}, {36, "dollaroldstyle"},
    {37, "dollarsuperior"}, {38, "ampersandsmall"}, {39, "Acutesmall"},
    {40, "parenleftsuperior"}, {41, "parenrightsuperior"}, {42, "twodotenleader"},
    {43, "onedotenleader"}, {44, "comma"}, {45, "hyphen"}, {46, "period"}, {47, "fraction"},
    {48, "zerooldstyle"}, {49, "oneoldstyle"}, {50, "twooldstyle"}, {51, "threeoldstyle"},
    {52, "fouroldstyle"}, {53, "fiveoldstyle"}, {54, "sixoldstyle"}, {55, "sevenoldstyle"},
    {56, "eightoldstyle"}, {57, "nineoldstyle"}, {58, "colon"}, {59, "semicolon"},
    {60, "commasuperior"}, {61, "threequartersemdash"}, {62, "periodsuperior"},
    {63, "questionsmall"}, {65, "asuperior"}, {66, "bsuperior"}, {67, "centsuperior"},
    {68, "dsuperior"}, {69, "esuperior"}, {73, "isuperior"}, {76, "lsuperior"},
    {77, "msuperior"}, {78, "nsuperior"}, {79, "osuperior"}, {82, "rsuperior"},
    {83, "ssuperior"}, {84, "tsuperior"}, {86, "ff"}, {87, "fi"}, {88, "fl"}, {89, "ffi"},
    {90, "ffl"}, {91, "parenleftinferior"}, {93, "parenrightinferior"},
    {94, "Circumflexsmall"}, {95, "hyphensuperior"}, {96, "Gravesmall"}, {97, "Asmall"},
    {98, "Bsmall"}, {99, "Csmall"}, {100, "Dsmall"}, {101, "Esmall"}, {102, "Fsmall"},
    {103, "Gsmall"}, {104, "Hsmall"}, {105, "Ismall"}, {106, "Jsmall"}, {107, "Ksmall"},
    {108, "Lsmall"}, {109, "Msmall"}, {110, "Nsmall"}, {111, "Osmall"}, {112, "Psmall"},
    {113, "Qsmall"}, {114, "Rsmall"}, {115, "Ssmall"}, {116, "Tsmall"}, {117, "Usmall"},
    {118, "Vsmall"}, {119, "Wsmall"}, {120, "Xsmall"}, {121, "Ysmall"}, {122, "Zsmall"},
    {123, "colonmonetary"}, {124, "onefitted"}, {125, "rupiah"}, {126, "Tildesmall"},
    {161, "exclamdownsmall"}, {162, "centoldstyle"}, {163, "Lslashsmall"},
    {166, "Scaronsmall"}, {167, "Zcaronsmall"}, {168, "Dieresissmall"}, {169, "Brevesmall"},
    {170, "Caronsmall"}, {172, "Dotaccentsmall"}, {175, "Macronsmall"}, {178, "figuredash"},
    {179, "hypheninferior"}, {182, "Ogoneksmall"}, {183, "Ringsmall"}, {184, "Cedillasmall"},
    {188, "onequarter"}, {189, "onehalf"}, {190, "threequarters"},
    {191, "questiondownsmall"}, {192, "oneeighth"}, {193, "threeeighths"},
    {194, "fiveeighths"}, {195, "seveneighths"}, {196, "onethird"}, {197, "twothirds"},
    {200, "zerosuperior"}, {201, "onesuperior"}, {202, "twosuperior"},
    {203, "threesuperior"}, {204, "foursuperior"}, {205, "fivesuperior"},
    {206, "sixsuperior"}, {207, "sevensuperior"}, {208, "eightsuperior"},
    {209, "ninesuperior"}, {210, "zeroinferior"}, {211, "oneinferior"}, {212, "twoinferior"},
    {213, "threeinferior"}, {214, "fourinferior"}, {215, "fiveinferior"},
    {216, "sixinferior"}, {217, "seveninferior"}, {218, "eightinferior"},
    {219, "nineinferior"}, {220, "centinferior"}, {221, "dollarinferior"},
    {222, "periodinferior"}, {223, "commainferior"}, {224, "Agravesmall"},
    {225, "Aacutesmall"}, {226, "Acircumflexsmall"}, {227, "Atildesmall"},
    {228, "Adieresissmall"}, {229, "Aringsmall"}, {230, "AEsmall"}, {231, "Ccedillasmall"},
    {232, "Egravesmall"}, {233, "Eacutesmall"}, {234, "Ecircumflexsmall"},
    {235, "Edieresissmall"}, {236, "Igravesmall"}, {237, "Iacutesmall"},
    {238, "Icircumflexsmall"}, {239, "Idieresissmall"}, {240, "Ethsmall"},
    {241, "Ntildesmall"}, {242, "Ogravesmall"}, {243, "Oacutesmall"},
    {244, "Ocircumflexsmall"}, {245, "Otildesmall"}, {246, "Odieresissmall"},
    {247, "OEsmall"}, {248, "Oslashsmall"}, {249, "Ugravesmall"}, {250, "Uacutesmall"},
    {251, "Ucircumflexsmall"}, {252, "Udieresissmall"}, {253, "Yacutesmall"},
    {254, "Thornsmall"}, {255, "Ydieresissmall"},
};

constexpr std::array<const char*, 256> MakeExpertEncoding() {
  std::array<const char*, 256> names{};
  for (const CodeName& entry : kExpertEncoding) names[entry.code] = entry.name;
  return names;
}
constexpr std::array<const char*, 256> kExpertNames = MakeExpertEncoding();

}  // namespace

const char* CffStandardString(int32_t sid) {
  return sid >= 0 && sid < kCffStandardStringCount ? kStandardStrings[sid] : nullptr;
}

int32_t StandardEncodingSid(int32_t code) {
  return code >= 0 && code < 256 ? kStandardEncoding[static_cast<size_t>(code)] : 0;
}

const char* StandardEncodingName(int32_t code) {
  const int32_t sid = StandardEncodingSid(code);
  return sid == 0 ? nullptr : kStandardStrings[sid];
}

const char* ExpertEncodingName(int32_t code) {
  return code >= 0 && code < 256 ? kExpertNames[static_cast<size_t>(code)] : nullptr;
}

std::span<const uint16_t> PredefinedCharsetSids(int32_t id) {
  switch (id) {
    case 0: return kIsoAdobeCharsetSids;
    case 1: return kExpertCharsetSids;
    case 2: return kExpertSubsetCharsetSids;
    default: return {};
  }
}

}  // namespace scryva
