#pragma once
// Screenshots: a bitmap written as an 8-bit RGB PNG file.

#include <string>

namespace scryva::ui {

class Dib;

// False when the file cannot be written.
bool WritePng(const Dib& dib, const std::string& path);

}  // namespace scryva::ui
