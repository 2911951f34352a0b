#pragma once
// Files that do not open as documents, one or more of each reason, for the tests that hold
// every scryva-tool command and the program orvex-scryva to the same reason for a file.

#include <optional>
#include <string>
#include <vector>

#include "tests/support/external_tools.h"

namespace scryva::testing {

struct UnopenableFile {
  std::string name;      // the case, for messages
  std::string path;
  std::string password;  // given with --password, typed into the program's prompt; "" for none
  std::string reason;    // the program's words for why it does not open
  // Run as a user whom the file's permissions refuse (see UnprivilegedPrefix).
  bool unprivileged = false;
};

// Makes the files in `scratch`: a path that names nothing, a folder, a named pipe, an empty
// file, a text file, random bytes, a file whose cross-reference offset points nowhere and,
// when qpdf is installed, an RC4-encrypted file without its password and with a wrong one;
// when `unprivileged` is given, a PDF file its user may not read (the scratch folder is then
// opened to every user, so that the file itself refuses).
std::vector<UnopenableFile> MakeUnopenableFiles(const ScratchDirectory& scratch,
                                                const std::optional<std::string>& unprivileged);

// What runs `program` as a user that file permissions apply to: "" when this process is not
// root; as root, a setpriv call that becomes the user nobody, where the system allows it and
// nobody may run the program; nothing otherwise (root bypasses the permission check).
std::optional<std::string> UnprivilegedPrefix(const std::string& program);

// The reason as scryva-tool's open line ends with it: the tool says how to give a password.
std::string ToolReason(const UnopenableFile& file);

}  // namespace scryva::testing
