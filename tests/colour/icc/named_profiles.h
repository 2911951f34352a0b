#pragma once
// The real profiles the colour tests read: every profile of the Debian packages that
// tools/install-deps.sh installs, by name. Every machine compares the same set; a profile
// that is missing is a failure that names its package, never a silent skip, and a profile
// that some other package put beside them is not read.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace scryva::testing {

inline constexpr char kSystemProfileFolder[] = "/usr/share/color/icc/";

struct ProfilePackage {
  const char* package;
  // Below kSystemProfileFolder.
  std::vector<const char*> files;
};

inline const std::vector<ProfilePackage>& NamedProfilePackages() {
  static const std::vector<ProfilePackage> packages = {
      {"icc-profiles-free",
       {"CineLogCurve.icc", "CineonLog_M.icc", "CineonLog_M_Knee_10.icc", "CineonLog_M_Knee_20.icc",
        "CineonLog_M_Knee_30.icc", "CineonLog_M_Knee_60.icc", "Gray-CIE_L.icc", "Gray.icc", "ITULab.icc",
        "LCMSLABI.ICM", "LCMSXYZI.ICM", "LStar-RGB.icc", "compatibleWithAdobeRGB1998.icc", "sRGB.icc"}},
      {"colord-data",
       {"colord/AdobeRGB1998.icc", "colord/AppleRGB.icc", "colord/BestRGB.icc", "colord/BetaRGB.icc",
        "colord/Bluish.icc", "colord/BruceRGB.icc", "colord/CIE-RGB.icc", "colord/ColorMatchRGB.icc",
        "colord/Crayons.icc", "colord/DonRGB4.icc", "colord/ECI-RGBv1.icc", "colord/ECI-RGBv2.icc",
        "colord/EktaSpacePS5.icc", "colord/Gamma5000K.icc", "colord/Gamma5500K.icc", "colord/Gamma6500K.icc",
        "colord/NTSC-RGB.icc", "colord/PAL-RGB.icc", "colord/ProPhotoRGB.icc", "colord/Rec709.icc",
        "colord/SMPTE-C-RGB.icc", "colord/SwappedRedAndGreen.icc", "colord/WideGamutRGB.icc",
        "colord/sRGB.icc", "colord/x11-colors.icc"}},
      {"libgs-common",
       {"ghostscript/a98.icc", "ghostscript/default_cmyk.icc", "ghostscript/default_gray.icc",
        "ghostscript/default_rgb.icc", "ghostscript/esrgb.icc", "ghostscript/gray_to_k.icc", "ghostscript/lab.icc",
        "ghostscript/ps_cmyk.icc", "ghostscript/ps_gray.icc", "ghostscript/ps_rgb.icc", "ghostscript/rommrgb.icc",
        "ghostscript/scrgb.icc", "ghostscript/sgray.icc", "ghostscript/srgb.icc"}},
  };
  return packages;
}

// The path of one named profile (a name of NamedProfilePackages).
inline std::string NamedProfilePath(const std::string& file) { return kSystemProfileFolder + file; }

// The paths of every named profile, in the table's order; each missing one adds a failure.
inline std::vector<std::string> NamedProfilePaths() {
  std::vector<std::string> paths;
  for (const ProfilePackage& package : NamedProfilePackages()) {
    for (const char* file : package.files) {
      const std::string path = NamedProfilePath(file);
      std::error_code error;
      if (!std::filesystem::is_regular_file(path, error)) {
        ADD_FAILURE() << path << " is missing: tools/install-deps.sh installs it (package " << package.package
                      << ")";
        continue;
      }
      paths.push_back(path);
    }
  }
  return paths;
}

}  // namespace scryva::testing
