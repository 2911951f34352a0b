#pragma once
// What the fallback chain of the font objects shares: a font whose own program is missing or
// refused is drawn by the substitute that fits its descriptor and name, with its own widths.
// The chain is the embedded program, else the standard or substitute program, else (CID
// fonts) a substitute or platform face chosen by the characters the codes stand for.

#include <cstdint>
#include <string_view>

#include "fonts/programs/substitution_request.h"
#include "pdf/objects/optional_object.h"

namespace scryva {

// The font's name: BaseFont when it is a name, else empty (some files write a string).
std::string_view FontBaseName(const PdfObject& dictionary);

// The descriptor's Flags; without a descriptor or Flags, what the name says (serif, fixed
// pitch, italic, bold as the force-bold flag) over the nonsymbolic flag.
uint32_t FallbackFlags(const OptionalObject& descriptor, std::string_view base_font);

// Whether a substitute for the font should be bold: the force-bold flag, or a bold weight
// ("Bold", "Black", "Heavy", "Semibold", "Demi") in its name whatever the descriptor says.
bool FallbackIsBold(uint32_t flags, std::string_view base_font);

// The substitute request of a font: the descriptor's metrics where present, else the values
// its flags suggest.
SubstitutionRequest FallbackSubstitutionRequest(const OptionalObject& descriptor,
                                                std::string_view base_font);

// The standard font (0-11) that looks most like a font of these flags: Courier for fixed
// pitch, Times for serif, else Helvetica, in the bold and italic variant the flags say. Its
// widths stand in for a font without a Widths array.
int32_t LookAlikeStandardFont(uint32_t flags);

}  // namespace scryva
